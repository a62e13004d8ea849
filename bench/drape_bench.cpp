// Draping bitmaps with TDrape over every cell of a 129 x 129 map (16 384 cells) in an 800 x 600
// picture. The baseline fills the same cells in the same order without draping; the draping
// benchmarks fill and drape, so their ratio to it (fill_only) is what draping costs:
// - plan_objects: the overlay plan with the landscape's own objects (a road, a shore, a spot):
//   most cells are blank and skipped by the blank test;
// - plan_full: the plan covered with colour (nothing white), so that every cell is draped;
// - image, image_area_sampling: a 1024 x 1024 overlay image, sampled by pixel or by area.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "gfx/canvas.h"
#include "gfx/region.h"
#include "model/codes.h"
#include "model/landscape_generator.h"
#include "render/drape.h"
#include "render/overlay_plan.h"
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
    h.DrawOverlays = 0;
    // Projects every cell.
    if (!Net.Render()) std::abort();
    DrawOverlayPlan(ObjectsPlan, Net.Overlays, h.GridCols, h.GridRows);
    FullPlan = ObjectsPlan;
    PaintPattern(FullPlan);
    PaintPattern(Image);
    TRegion region;
    for (std::int32_t i = 1; i <= Net.CellCount(); ++i) {
      TPoint16 buffer[kMaxCellVertices];
      const std::span<const TPoint16> polygon = Net.Polygons().Of(i, buffer);
      region.SetPolygon(polygon.data(), static_cast<int>(polygon.size()));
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
  const TViewNet& net = scene.Net;
  const TBitmap& bitmap = kind == kPlanObjects ? scene.ObjectsPlan : kind == kPlanFull ? scene.FullPlan : scene.Image;
  const std::int32_t cols = net.Header.GridCols, rows = net.Header.GridRows;
  TBitmap picture(800, 600);
  TCanvas canvas(picture);
  canvas.SetPenStyle(TPenStyle::Clear);
  canvas.SetBrushColour(Rgb(0, 130, 0));
  TDrape drape;
  for (auto _ : state) {
    for (std::int32_t i = 1; i <= net.CellCount(); ++i) {
      TPoint16 buffer[kMaxCellVertices];
      const std::span<const TPoint16> polygon = net.Polygons().Of(i, buffer);
      const int count = static_cast<int>(polygon.size());
      if (count <= 0) continue;
      canvas.Polygon(polygon.data(), count);
      if (kind == kNone) continue;
      const int row = (i - 1) / (cols - 1), column = (i - 1) % (cols - 1);
      drape.DrapeCell(picture, bitmap, kind == kImageAreaSampling, cols, rows, polygon.data(), count, column, row,
                      picture.Bounds());
    }
    benchmark::DoNotOptimize(picture.Data());
    benchmark::ClobberMemory();
  }
  state.counters["cells"] = net.CellCount();
  state.counters["cell_pixels"] = static_cast<double>(scene.CellPixels);
}
BENCHMARK_CAPTURE(BM_DrawCells, fill_only, kNone)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawCells, plan_objects, kPlanObjects)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawCells, plan_full, kPlanFull)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawCells, image, kImage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawCells, image_area_sampling, kImageAreaSampling)->Unit(benchmark::kMillisecond);

}  // namespace
