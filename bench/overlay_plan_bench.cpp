// The overlay pass on a hostile map: four pens of 32 767 points spread over the whole plan of a
// 129 x 129 grid (896 x 896 pixels), 200 pixels wide. Painted line by line, every line stamps its
// whole length with the nib over the last one's (about 20 s for the four pens); the polyline
// paints the union of the stamps once. The baselines in the same run: one flat fill of the plan,
// and the first 500 points of one pen drawn line by line, the way a polyline was drawn before.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "gfx/canvas.h"
#include "model/graph_object.h"
#include "render/overlay_plan.h"

namespace {

using namespace moravane;

std::vector<std::unique_ptr<TGraphObject>> HostilePens() {
  std::vector<std::unique_ptr<TGraphObject>> pens;
  std::mt19937 random(1);
  std::uniform_real_distribution<double> anywhere(0, 128);
  for (int k = 0; k < 4; ++k) {
    auto pen = std::make_unique<TGraphPen>();
    pen->Record.Colour = Rgb(200, 40 * k, 0);
    pen->Record.PenWidth = 200;
    for (int i = 0; i < 32767; ++i) pen->Points.push_back({Real48::From(anywhere(random)), Real48::From(anywhere(random))});
    pens.push_back(std::move(pen));
  }
  return pens;
}

void BM_HostilePens(benchmark::State& state) {
  const auto pens = HostilePens();
  TBitmap plan;
  for (auto _ : state) {
    DrawOverlayPlan(plan, pens, 129, 129);
    benchmark::DoNotOptimize(plan.Data());
  }
}
BENCHMARK(BM_HostilePens)->Unit(benchmark::kMillisecond);

void BM_BaselineLineByLine(benchmark::State& state) {
  const auto pens = HostilePens();
  TBitmap plan(896, 896);
  TCanvas canvas(plan);
  canvas.SetPenWidth(200);
  const auto& points = pens[0]->Points;
  for (auto _ : state) {
    canvas.MoveTo(static_cast<int>(7 * points[0].X.Value()), static_cast<int>(7 * points[0].Y.Value()));
    for (int i = 1; i < 500; ++i)
      canvas.LineTo(static_cast<int>(7 * points[i].X.Value()), static_cast<int>(7 * points[i].Y.Value()));
    benchmark::DoNotOptimize(plan.Data());
  }
}
BENCHMARK(BM_BaselineLineByLine)->Unit(benchmark::kMillisecond);

void BM_BaselineFill(benchmark::State& state) {
  TBitmap plan(896, 896);
  for (auto _ : state) {
    plan.Fill(Rgb(255, 255, 255));
    benchmark::DoNotOptimize(plan.Data());
  }
}
BENCHMARK(BM_BaselineFill)->Unit(benchmark::kMicrosecond);

}  // namespace
