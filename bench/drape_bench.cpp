// Draping bitmaps over every cell of a 129 x 129 map (16 384 cells) in an 800 x 600 picture.
// The baseline fills the same cells in the same order without draping; the draping benchmarks
// fill and drape, so their ratio to it (fill_only) is what draping costs:
// - plan_objects: the overlay plan with the landscape's own objects (a road, a shore, a spot):
//   most cells are blank and skipped by the blank test;
// - plan_full: the plan covered with colour (nothing white), so that every cell is draped;
// - image, image_area_sampling: a 1024 x 1024 overlay image under "BMP Overlay".
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "gfx/region.h"
#include "model/codes.h"
#include "model/landscape_generator.h"
#include "render/view_net.h"

namespace {

using namespace moravane;

// Stripes of three colours, none of them white.
void PaintPattern(TBitmap& b) {
  constexpr TColour kColours[3] = {Rgb(200, 40, 40), Rgb(40, 160, 60), Rgb(50, 60, 200)};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, kColours[(x / 9 + y / 7) % 3]);
}

struct TScene {
  TViewNet Net;
  TBitmap ObjectsPlan;
  TBitmap FullPlan;
  TBitmap Image{1024, 1024};
  std::int64_t CellPixels = 0;  // pixels inside the visible cells' polygons

  TScene() {
    if (!GenerateLandscape(Net, {129, 1})) std::abort();
    Net.SetPictureSize(800, 600);
    TMapHeader& h = Net.Header;
    h.ColourScheme = kSchemeSummer;
    h.Background = kBackgroundWhite;
    h.DrawMapText = 0;
    h.DrawOverlays = 1;
    // Projects every cell and draws the overlay objects into the plan.
    if (!Net.Render()) std::abort();
    ObjectsPlan = Net.OverlayPlan;
    FullPlan = Net.OverlayPlan;
    PaintPattern(FullPlan);
    PaintPattern(Image);
    TRegion region;
    for (std::int32_t i = 1; i <= Net.CellCount; ++i) {
      const TGridCell& cell = *Net.GetCell(i);
      region.SetPolygon(cell.Vertices, cell.VertexCount);
      for (const TSpan& s : region.Spans()) CellPixels += s.Right - s.Left;
    }
  }
};

TScene& Scene() {
  static TScene scene;
  return scene;
}

enum TDrapeKind { kNone, kPlanObjects, kPlanFull, kImage, kImageAreaSampling };

void BM_DrawCells(benchmark::State& state, TDrapeKind kind) {
  TScene& scene = Scene();
  TViewNet& net = scene.Net;
  TMapHeader& h = net.Header;
  h.DrawOverlays = kind == kPlanObjects || kind == kPlanFull;
  h.ColourScheme = kind == kImage || kind == kImageAreaSampling ? kSchemeBmpOverlay : kSchemeSummer;
  h.AreaSampling = kind == kImageAreaSampling;
  if (kind == kPlanObjects) net.OverlayPlan = scene.ObjectsPlan;
  if (kind == kPlanFull) net.OverlayPlan = scene.FullPlan;
  net.OverlayImage = kind == kImage || kind == kImageAreaSampling ? scene.Image : TBitmap();
  for (auto _ : state) {
    // No outlines in any variant: a drape clears the pen at its first pixel, so the baseline
    // starts without one too.
    net.Canvas.SetPenStyle(TPenStyle::Clear);
    for (std::int32_t i = 1; i <= net.CellCount; ++i) net.DrawCell(i);
    benchmark::DoNotOptimize(net.Picture.Data());
    benchmark::ClobberMemory();
  }
  state.counters["cells"] = net.CellCount;
  state.counters["cell_pixels"] = static_cast<double>(scene.CellPixels);
}
BENCHMARK_CAPTURE(BM_DrawCells, fill_only, kNone)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawCells, plan_objects, kPlanObjects)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawCells, plan_full, kPlanFull)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawCells, image, kImage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawCells, image_area_sampling, kImageAreaSampling)->Unit(benchmark::kMillisecond);

}  // namespace
