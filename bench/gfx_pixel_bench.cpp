// The pixel paths of the sky and the draping: single pixels read and written through the
// bitmap's inline accessors, and the draping's region test with 2 x 2 blocks. Neither may make
// a virtual call or allocate per pixel.

#include <benchmark/benchmark.h>

#include "gfx/bitmap.h"
#include "gfx/canvas.h"
#include "gfx/region.h"

namespace moravane {
namespace {

constexpr int kWidth = 800, kHeight = 600;

void BM_SkyPixels(benchmark::State& state) {
  // The sky's path: read every pixel, compare, write a palette-relative gradient colour.
  TBitmap picture(kWidth, kHeight / 2, state.range(0) ? TPixelFormat::Indexed8 : TPixelFormat::TrueColour);
  for (auto _ : state) {
    for (int y = 0; y < picture.Height(); ++y) {
      const unsigned g = static_cast<unsigned>(y * 16 / picture.Height());
      for (int x = 0; x < picture.Width(); ++x) {
        const TColour sky = PaletteRgb(133 + g * 5 + static_cast<unsigned>(x >> 7), 156 + g * 3, 209 + g);
        const TColour here = picture.GetPixel(x, y);
        if (RedOf(here) + GreenOf(here) + BlueOf(here) < RedOf(sky) + GreenOf(sky) + BlueOf(sky) + 1000) picture.SetPixel(x, y, sky);
      }
    }
    benchmark::DoNotOptimize(picture.Data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * picture.Width() * picture.Height());
}
BENCHMARK(BM_SkyPixels)->Arg(0)->Arg(1)->ArgName("indexed");

void BM_DrapeBlocks(benchmark::State& state) {
  // The draping's path for one cell of 24 x 24 pixels: the region's point test for every pixel
  // of its box, then a 2 x 2 block in a palette-relative colour read from a source bitmap.
  TBitmap picture(kWidth, kHeight, TPixelFormat::TrueColour), source(256, 256, TPixelFormat::TrueColour);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) source.SetPixel(x, y, Rgb(x, y, (x + y) & 255));
  TCanvas canvas(picture);
  canvas.SetPenStyle(TPenStyle::Clear);
  const TPoint16 cell[] = {{324, 200}, {350, 205}, {345, 226}, {320, 222}};
  TRegion region;
  std::int64_t pixels = 0;
  for (auto _ : state) {
    region.SetPolygon(cell, 4);
    const TRect box = region.BoundingBox();
    for (int y = box.Top; y <= box.Bottom; ++y)
      for (int x = box.Left; x <= box.Right; ++x) {
        if (!region.Contains(x, y)) continue;
        const TColour c = source.GetPixel(x - box.Left, y - box.Top);
        if (c == kInvalidColour || c == Rgb(255, 255, 255)) continue;
        canvas.SetBrushColour(c | (TColour{kPaletteRelativeKind} << 24));
        canvas.FillRect({x, y, x + 2, y + 2});
        ++pixels;
      }
    benchmark::DoNotOptimize(picture.Data());
  }
  state.SetItemsProcessed(pixels);
}
BENCHMARK(BM_DrapeBlocks);

}  // namespace
}  // namespace moravane
