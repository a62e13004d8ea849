// Cast shadows and sky view (16 directions) of a 1025 x 1025 map and of an 8192 x 8192 one, on
// one core and on all. Targets: 1025 x 1025 in at most 40 ms on all cores with at most 8 bytes a
// point of working memory (the "peak bytes/point" counter: everything allocated while the light is
// worked out, the heights' copy included); 8192 x 8192 within 3 s on all cores.
//
// The physical limit is one pass over the grid per direction: BM_OnePassPerDirection reads every
// height and updates a 2-byte sum per point 17 times (16 sky directions and the sun), the memory
// traffic the sweeps cannot do without; the "x limit" counter of each run is its time over that
// baseline's (measured in the same run, on as many threads).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "model/landscape_generator.h"
#include "render/relief_light.h"
#include "util/usable_cores.h"

// Every allocation of the process counted, for the peak that working out the light reaches.
namespace {
std::atomic<std::int64_t> gAllocated{0}, gPeak{0};
void Count(std::int64_t bytes) {
  const std::int64_t now = gAllocated.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  std::int64_t peak = gPeak.load(std::memory_order_relaxed);
  while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}
}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  Count(static_cast<std::int64_t>(malloc_usable_size(p)));
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  Count(-static_cast<std::int64_t>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace moravane;

struct TTerrain {
  TReliefGeometry Geometry;
  std::vector<std::int16_t> Z;
};

// The generated landscape's heights and light; the large map is the same landscape at eight
// times the resolution (bilinear), so its relief and its shadows are alike.
const TTerrain& Terrain(int size) {
  static TTerrain small, large;
  TTerrain& t = size == 1025 ? small : large;
  if (!t.Z.empty()) return t;
  if (small.Z.empty()) {
    TNet net;
    if (!GenerateLandscape(net, {1025, 7})) std::abort();
    net.Header.LightAltitude = 35;
    net.Header.LightAzimuth = 135;
    small.Geometry = ReliefGeometryOf(net.Header);
    small.Z.assign(net.Heights().begin(), net.Heights().end());
  }
  if (size == 8192) {
    large.Geometry = small.Geometry;
    large.Geometry.Cols = large.Geometry.Rows = 8192;
    large.Geometry.StepX /= 8;
    large.Geometry.StepY /= 8;
    large.Z.resize(std::size_t{8192} * 8192);
    for (int r = 0; r < 8192; ++r)
      for (int c = 0; c < 8192; ++c) {
        const double x = c / 8.0, y = r / 8.0;
        const int x0 = std::min(static_cast<int>(x), 1023), y0 = std::min(static_cast<int>(y), 1023);
        const double fx = x - x0, fy = y - y0;
        auto h = [&](int cc, int rr) { return double(small.Z[static_cast<std::size_t>(rr) * 1025 + cc]); };
        const double top = h(x0, y0) + fx * (h(x0 + 1, y0) - h(x0, y0));
        const double bottom = h(x0, y0 + 1) + fx * (h(x0 + 1, y0 + 1) - h(x0, y0 + 1));
        large.Z[static_cast<std::size_t>(r) * 8192 + c] = static_cast<std::int16_t>(std::lround(top + fy * (bottom - top)));
      }
  }
  return t;
}

int ThreadsOf(const benchmark::State& state) { return state.range(1) == 0 ? UsableCores() : static_cast<int>(state.range(1)); }

// The baseline of each size and thread count, for the "x limit" counters.
double& OnePassSeconds(int size, int threads) {
  static double seconds[2][2] = {};
  return seconds[size == 8192][threads > 1];
}

void BM_OnePassPerDirection(benchmark::State& state) {
  const TTerrain& t = Terrain(static_cast<int>(state.range(0)));
  TWorkerPool pool(ThreadsOf(state));
  std::vector<std::uint16_t> sum(t.Z.size());
  double seconds = 0;
  std::int64_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int direction = 0; direction < 17; ++direction)
      pool.ForChunks(
          static_cast<std::int64_t>(t.Z.size()), 1 << 16,
          [&](std::int64_t from, std::int64_t to) {
            for (std::int64_t i = from; i < to; ++i)
              sum[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(sum[static_cast<std::size_t>(i)] + (t.Z[static_cast<std::size_t>(i)] & 7));
          },
          [](std::int64_t) { return true; });
    benchmark::DoNotOptimize(sum.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  OnePassSeconds(static_cast<int>(state.range(0)), ThreadsOf(state)) = seconds / static_cast<double>(runs);
}

void Light(benchmark::State& state, bool shadows, bool sky) {
  const int size = static_cast<int>(state.range(0));
  const TTerrain& t = Terrain(size);
  TWorkerPool pool(ThreadsOf(state));
  std::int64_t peak = 0;
  double seconds = 0;
  std::int64_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t before = gAllocated.load();
    gPeak.store(before);
    // What a net does: the heights copied out of the points' records, then the layers it keeps.
    std::vector<std::int16_t> z(t.Z);
    std::vector<std::uint8_t> shadow(shadows ? z.size() : 0), view(sky ? z.size() : 0);
    if (shadows) ComputeShadows(z.data(), t.Geometry, shadow.data(), pool);
    if (sky) ComputeSkyView(z.data(), t.Geometry, view.data(), pool);
    peak = std::max(peak, gPeak.load() - before);
    benchmark::DoNotOptimize(shadow.data());
    benchmark::DoNotOptimize(view.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  if (const double limit = OnePassSeconds(size, ThreadsOf(state)); limit > 0)
    state.counters["x limit"] = seconds / static_cast<double>(runs) / limit;
  state.counters["peak bytes/point"] = static_cast<double>(peak) / static_cast<double>(t.Z.size());
}

void BM_Shadows(benchmark::State& state) { Light(state, true, false); }
void BM_SkyView(benchmark::State& state) { Light(state, false, true); }
void BM_ShadowsAndSkyView(benchmark::State& state) { Light(state, true, true); }

// {size, threads (0: every usable core)}.
BENCHMARK(BM_OnePassPerDirection)->Args({1025, 1})->Args({1025, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Shadows)->Args({1025, 1})->Args({1025, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkyView)->Args({1025, 1})->Args({1025, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadowsAndSkyView)->Args({1025, 1})->Args({1025, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OnePassPerDirection)->Args({8192, 0})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ShadowsAndSkyView)->Args({8192, 0})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
