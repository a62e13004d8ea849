// Projecting every cell of a 1025 x 1025 net (1 048 576 cells) for an 800 x 600 picture, from a
// camera that sees most of the map. Targets: at most 60 ms on one thread, and a speed-up of at
// least 0.7 x the number of cores on all of them (BM_SpeedUpOnAllCores measures both in one run).
// The baseline projects the same cells one by one with ProjectCell, which transforms every corner
// of every cell (four times per grid point).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "projection/camera_angles.h"
#include "projection/project_cell.h"
#include "projection/projector.h"
#include "projection/view_transform.h"

namespace {

// Stops a benchmark whose scene cannot be built.
void Require(const moravane::TResult<void>& r) {
  if (!r) std::abort();
}

using namespace moravane;

constexpr std::int16_t kSize = 1025;

struct TScene {
  TNet Net;
  TCameraAngles Angles;
  TViewTransform View;
  long double ZScale = 0;

  TScene() {
    TMapHeader& h = Net.Header;
    h.GridCols = kSize;
    h.GridRows = kSize;
    h.HeightDivisor = 1;
    h.MapUnits = 1;
    h.VerticalScale = Real48::From(1.0L);
    h.Perspective = Real48::From(1.0L);
    h.Magnification = 50;
    Require(Net.BuildGrid(kSize, kSize));
    Require(Net.LayoutGrid(kSize, kSize, -5125, 5125, -5125, 5125));
    // Rolling hills up to about 900 height units.
    for (std::int32_t i = 1; i <= Net.PointCount(); ++i) {
      const TGridPoint p = *Net.GetPoint(i);
      Net.SetHeight(i, static_cast<std::int16_t>(450 + 250 * std::sin(p.X / 700.0) * std::cos(p.Y / 900.0) +
                                      200 * std::sin((p.X + p.Y) / 1900.0)));
    }
    // From beyond the south-west corner, looking at the map's centre.
    h.CameraX = -7400;
    h.CameraY = -7400;
    h.CameraZ = 5200;
    h.TargetX = 0;
    h.TargetY = 0;
    h.TargetZ = 0;
    Angles = CameraAngles(CameraOf(h), TargetOf(h));
    View = SetupView(800, 600, 500, Angles.Azimuth, Angles.Polar, MagFactorOf(h));
    ZScale = ZScaleOf(h);
  }

  // The share of the cells that have a polygon.
  double VisibleShare(const TCellPolygons& polygons) const {
    std::int64_t visible = 0;
    TPoint16 buffer[kMaxCellVertices];
    for (std::int32_t i = 1; i <= Net.CellCount(); ++i) visible += !polygons.Of(i, buffer).empty();
    return static_cast<double>(visible) / Net.CellCount();
  }
};

TScene& Scene() {
  static TScene scene;
  return scene;
}

void BM_ProjectAllCells(benchmark::State& state) {
  TScene& scene = Scene();
  TProjector projector;
  TProjectionOptions options;
  options.Threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    projector.Project(scene.Net, scene.View, static_cast<double>(scene.Angles.Distance), scene.ZScale, options);
    benchmark::ClobberMemory();
  }
  state.counters["cells"] = scene.Net.CellCount();
  state.counters["visible"] = scene.VisibleShare(projector.Polygons());
  state.counters["threads"] = options.Threads;
}
BENCHMARK(BM_ProjectAllCells)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One thread against every core in one run: each is timed over about a quarter of a second of
// pictures (idle cores of a virtual machine take a while to come up to speed) and the fastest
// picture counts. The counters give the speed-up and its target, 0.7 x the number of cores.
void BM_SpeedUpOnAllCores(benchmark::State& state) {
  TScene& scene = Scene();
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  TProjector projector;
  const double distance = static_cast<double>(scene.Angles.Distance);
  auto fastest = [&](int threads) {
    TProjectionOptions options;
    options.Threads = threads;
    double best = 1e30, spent = 0;
    while (spent < 250) {
      const auto start = std::chrono::steady_clock::now();
      projector.Project(scene.Net, scene.View, distance, scene.ZScale, options);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      best = std::min(best, ms);
      spent += ms;
    }
    return best;
  };
  double one = 0, all = 0;
  for (auto _ : state) {
    one = fastest(1);
    all = fastest(cores);
  }
  state.counters["one_thread_ms"] = one;
  state.counters["all_cores_ms"] = all;
  state.counters["cores"] = cores;
  state.counters["speedup"] = one / all;
  state.counters["speedup_target"] = 0.7 * cores;
}
BENCHMARK(BM_SpeedUpOnAllCores)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same with a progress report at every whole percentage, as the render pipeline asks for.
void BM_ProjectAllCellsReportingProgress(benchmark::State& state) {
  TScene& scene = Scene();
  TProjector projector;
  TProjectionOptions options;
  options.Threads = static_cast<int>(state.range(0));
  int reports = 0;
  options.OnPercent = [&reports](int) {
    ++reports;
    return true;
  };
  for (auto _ : state) {
    projector.Project(scene.Net, scene.View, static_cast<double>(scene.Angles.Distance), scene.ZScale, options);
    benchmark::ClobberMemory();
  }
  state.counters["reports"] = static_cast<double>(reports) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProjectAllCellsReportingProgress)
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BaselineProjectCellByCell(benchmark::State& state) {
  TScene& scene = Scene();
  const double distance = static_cast<double>(scene.Angles.Distance);
  for (auto _ : state) {
    TPoint16 polygon[kMaxCellVertices];
    for (std::int32_t i = 1; i <= scene.Net.CellCount(); ++i)
      benchmark::DoNotOptimize(ProjectCell(scene.Net, scene.View, distance, scene.ZScale, i, polygon));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BaselineProjectCellByCell)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
