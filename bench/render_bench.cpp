// A whole picture of a 1025 x 1025 map (1 048 576 cells) at 800 x 600, as the command line makes
// it: "Summer" on white, the same with the fractal sky, and with the overlay objects draped.
// Target on one core: the Summer picture in at most 100 ms. The baselines in the same run show
// where the time goes: the projection alone, and one flat fill of the picture.
#include <benchmark/benchmark.h>

#include "model/codes.h"
#include "model/landscape_generator.h"
#include "projection/camera_angles.h"
#include "projection/view_transform.h"
#include "render/view_net.h"

namespace {

using namespace moravane;

// One loaded net for all benchmarks: generating a million cells takes a while.
TViewNet& Net() {
  static TViewNet* net = [] {
    auto* n = new TViewNet();
    if (!GenerateLandscape(*n, {1025, 7})) std::abort();
    n->SetPictureSize(800, 600);
    n->SkySeed = 12345;
    return n;
  }();
  return *net;
}

void Configure(TViewNet& net, int scheme, int background, bool overlays) {
  net.Header.ColourScheme = static_cast<std::uint8_t>(scheme);
  net.Header.Background = static_cast<std::int16_t>(background);
  net.Header.DrawOverlays = overlays ? 1 : 0;
  net.Header.DrawMapText = 0;
  net.Header.GridColour = kGridNone;
}

void BM_RenderSummerWhite(benchmark::State& state) {
  TViewNet& net = Net();
  Configure(net, kSchemeSummer, kBackgroundWhite, false);
  net.ProjectionThreads = static_cast<int>(state.range(0));
  for (auto _ : state)
    if (!net.Render()) state.SkipWithError("render failed");
  state.counters["cells"] = static_cast<double>(net.CellCount());
}
BENCHMARK(BM_RenderSummerWhite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderSummerFractalSky(benchmark::State& state) {
  TViewNet& net = Net();
  Configure(net, kSchemeSummer, kBackgroundFractalSky, false);
  net.Header.CloudDensity = 160;
  net.ProjectionThreads = 1;
  for (auto _ : state)
    if (!net.Render()) state.SkipWithError("render failed");
}
BENCHMARK(BM_RenderSummerFractalSky)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderSummerDraped(benchmark::State& state) {
  TViewNet& net = Net();
  Configure(net, kSchemeSummer, kBackgroundWhite, true);
  net.ProjectionThreads = 1;
  for (auto _ : state)
    if (!net.Render()) state.SkipWithError("render failed");
}
BENCHMARK(BM_RenderSummerDraped)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the projection of every cell, which every picture starts with.
void BM_BaselineProjection(benchmark::State& state) {
  TViewNet& net = Net();
  const TCameraAngles angles = CameraAngles(CameraOf(net.Header), TargetOf(net.Header));
  TProjector projector;
  for (auto _ : state) {
    const TViewTransform view =
        SetupView(800, 600, TViewNet::kViewDistance, angles.Azimuth, angles.Polar, MagFactorOf(net.Header));
    projector.Project(net, view, static_cast<double>(angles.Distance), ZScaleOf(net.Header));
  }
}
BENCHMARK(BM_BaselineProjection)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: one flat fill of the picture.
void BM_BaselineFill(benchmark::State& state) {
  TViewNet& net = Net();
  for (auto _ : state) net.Canvas.FillRect(net.Picture.Bounds());
}
BENCHMARK(BM_BaselineFill)->Unit(benchmark::kMicrosecond);

}  // namespace
