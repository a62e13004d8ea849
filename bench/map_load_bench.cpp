// Loading a 1025 x 1025 map (1 048 576 cells) from memory, with a progress display whose message
// pass does nothing. Target: at most 0.25 s and 100 MB resident for the loaded net, on one core.
// The baseline copies the same heights and terrain codes into flat arrays: the least work any
// reader must do.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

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

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

void BM_LoadMap(benchmark::State& state) {
  const auto& bytes = MapBytes();
  long residentGrowth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    long before = ResidentBytes();
    TMemoryStream stream(bytes);
    state.ResumeTiming();
    {
      TNet net;
      if (TResult<void> loaded = net.LoadFromStream(stream); !loaded) state.SkipWithError(loaded.Error().Message().c_str());
      benchmark::DoNotOptimize(net.GetCell(net.CellCount));
      state.PauseTiming();
      residentGrowth = std::max(residentGrowth, ResidentBytes() - before);
      state.ResumeTiming();
    }
  }
  state.counters["cells"] = 1024.0 * 1024.0;
  state.counters["net_MB"] = static_cast<double>(residentGrowth) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond)->Iterations(5);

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
