// Polygon drawing speed: the small cells of a dense grid and a fill of the whole picture.
//
// Targets on one core: a million 1-4 pixel cells with outlines in 60 ms or less; a whole-picture
// fill at 500 million pixels per second or more.

#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "gfx/bitmap.h"
#include "gfx/canvas.h"

namespace moravane {
namespace {

constexpr int kWidth = 800, kHeight = 600;

TPoint16 P(int x, int y) { return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}; }

// A million quadrilaterals of 1 to 4 pixels, four vertices each, as a 1000 x 1000 grid seen from
// above at a slant projects: cell after cell along a row, rows one below the other, each cell
// 1 or 2 pixels a side with the shear of the terrain under it, overlapping its neighbours (the
// grid is denser than the picture) as the back-to-front painting does.
const std::vector<TPoint16>& GridCells() {
  static const std::vector<TPoint16> cells = [] {
    std::mt19937 random(1);
    std::uniform_int_distribution<int> side(1, 2), shear(-1, 1);
    std::vector<TPoint16> v;
    v.reserve(4'000'000);
    for (int r = 0; r < 1000; ++r) {
      for (int c = 0; c < 1000; ++c) {
        const int x0 = c * 4 / 5, y0 = r * 3 / 5 - 1 + static_cast<int>(3 * std::sin(c / 40.0 + r / 90.0));
        const int w = side(random), h = side(random), s = shear(random) * (w > 1), t = shear(random) * (h > 1);
        v.push_back(P(x0 + w, y0 + s));
        v.push_back(P(x0 + w + t, y0 + h + s));
        v.push_back(P(x0 + t, y0 + h));
        v.push_back(P(x0, y0));
      }
    }
    return v;
  }();
  return cells;
}

// The same cells scattered over the picture in random order: every cell a cache miss, the worst
// case for memory rather than for drawing.
const std::vector<TPoint16>& ScatteredCells() {
  static const std::vector<TPoint16> cells = [] {
    std::mt19937 random(2);
    std::uniform_int_distribution<int> x(0, kWidth - 3), y(0, kHeight - 3), side(1, 2), shear(-1, 1);
    std::vector<TPoint16> v;
    v.reserve(4'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
      const int x0 = x(random), y0 = y(random), w = side(random), h = side(random), s = shear(random) * (w > 1), t = shear(random) * (h > 1);
      v.push_back(P(x0 + w, y0 + s));
      v.push_back(P(x0 + w + t, y0 + h + s));
      v.push_back(P(x0 + t, y0 + h));
      v.push_back(P(x0, y0));
    }
    return v;
  }();
  return cells;
}

void DrawCells(benchmark::State& state, const std::vector<TPoint16>& cells, TPixelFormat format) {
  TBitmap picture(kWidth, kHeight, format);
  TCanvas canvas(picture);
  canvas.SetPenColour(Rgb(200, 200, 200));
  for (auto _ : state) {
    for (std::size_t i = 0; i < cells.size(); i += 4) {
      // One brush colour per cell, as the cell shading gives.
      canvas.SetBrushColour(PaletteRgb(0, static_cast<unsigned>(i >> 4) & 0xFF, 0));
      canvas.Polygon(&cells[i], 4);
    }
    benchmark::DoNotOptimize(picture.Data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(cells.size() / 4));
}

void BM_MillionGridCellsWithOutlines(benchmark::State& state) { DrawCells(state, GridCells(), TPixelFormat::TrueColour); }
BENCHMARK(BM_MillionGridCellsWithOutlines)->Unit(benchmark::kMillisecond);

void BM_MillionGridCellsIndexed(benchmark::State& state) {
  // On an 8-bit picture every brush colour is matched (through the cache) per cell.
  DrawCells(state, GridCells(), TPixelFormat::Indexed8);
}
BENCHMARK(BM_MillionGridCellsIndexed)->Unit(benchmark::kMillisecond);

void BM_MillionScatteredCells(benchmark::State& state) { DrawCells(state, ScatteredCells(), TPixelFormat::TrueColour); }
BENCHMARK(BM_MillionScatteredCells)->Unit(benchmark::kMillisecond);

void BM_WholePictureFill(benchmark::State& state) {
  // One polygon over the whole picture (a slight slant so that the edges are not trivial).
  TBitmap picture(kWidth, kHeight, state.range(0) ? TPixelFormat::Indexed8 : TPixelFormat::TrueColour);
  TCanvas canvas(picture);
  canvas.SetPenStyle(TPenStyle::Clear);
  const TPoint16 whole[] = {{-2, 0}, {kWidth + 2, -1}, {kWidth, kHeight}, {0, kHeight + 1}};
  unsigned k = 0;
  for (auto _ : state) {
    canvas.SetBrushColour(Rgb(k++ & 0xFF, 128, 64));
    canvas.Polygon(whole, 4);
    benchmark::DoNotOptimize(picture.Data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_WholePictureFill)->Arg(0)->Arg(1)->ArgName("indexed");

}  // namespace
}  // namespace moravane
