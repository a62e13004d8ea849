// Loading a generated 1025 x 1025 map (1 048 576 cells) from memory, freeing the net included, on
// one thread and on one per core, with a progress display whose message pass does nothing.
// Targets on the 15-core build machine: at most 30 ms on one thread and 12 ms on all cores; the
// net's records take 31 MB (6 bytes a point, 24 a cell). The baseline copies the same heights and terrain codes into flat
// arrays: the least work any reader must do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "model/landscape_generator.h"
#include "model/net.h"

namespace {

using namespace moravane;

const std::vector<std::uint8_t>& MapBytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    TNet net;
    if (!GenerateLandscape(net, {1025, 7})) std::abort();
    TMemoryStream out;
    if (!WriteMap(net, out)) std::abort();
    return out.Bytes();
  }();
  return bytes;
}

// Argument: the threads of the load, 0 for one per core.
void BM_LoadMap(benchmark::State& state) {
  const auto& bytes = MapBytes();
  double recordBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TMemoryStream stream(bytes);
    state.ResumeTiming();
    {
      TNet net;
      net.Threads = static_cast<int>(state.range(0));
      if (TResult<void> loaded = net.LoadFromStream(stream); !loaded) state.SkipWithError(loaded.Error().Message().c_str());
      benchmark::DoNotOptimize(net.GetCell(net.CellCount()));
      recordBytes = static_cast<double>(net.RecordBytes());
    }
  }
  state.counters["threads"] = static_cast<double>(state.range(0) > 0 ? state.range(0) : std::thread::hardware_concurrency());
  state.counters["records_MB"] = recordBytes / (1024.0 * 1024.0);
}
// The fastest of the repetitions as well: on a shared machine the mean mostly measures the others.
BENCHMARK(BM_LoadMap)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(10)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly()
    ->UseRealTime();

void BM_BaselineFlatCopy(benchmark::State& state) {
  const auto& bytes = MapBytes();
  const std::size_t points = 1025 * 1025, cells = 1024 * 1024;
  for (auto _ : state) {
    std::vector<std::int16_t> heights(points), terrains(cells);
    std::memcpy(heights.data(), bytes.data() + kMapHeaderSize + 4, points * 2);
    std::memcpy(terrains.data(), bytes.data() + kMapHeaderSize + 8 + points * 2, cells * 2);
    benchmark::DoNotOptimize(heights.data());
    benchmark::DoNotOptimize(terrains.data());
  }
}
BENCHMARK(BM_BaselineFlatCopy)->Unit(benchmark::kMillisecond);

}  // namespace
