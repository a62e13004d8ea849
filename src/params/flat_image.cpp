#include "params/flat_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/colour_tables.h"
#include "util/numeric.h"

namespace moravane {

TFlatImage::TFlatImage(const TDisplay& display)
    : Plan(display.MakeBitmap(0, 0)), Picture(display.MakeBitmap(0, 0)), Display_(display) {}

void TFlatImage::SizeToGrid(TPoint grid) {
  const int cols = grid.X, rows = grid.Y;
  Plan.SetSize(cols, rows);
  const int cx = Left + Width / 2, cy = Top + Height / 2;
  if (cols > rows) {
    Width = BoxSize;
    Height = static_cast<int>(RoundHalfEven(static_cast<double>(rows) / cols * BoxSize));
  } else {
    Height = BoxSize;
    // A 0 x 0 grid is square and gets a box without proportions to keep.
    Width = rows == 0 ? BoxSize : static_cast<int>(RoundHalfEven(static_cast<double>(cols) / rows * BoxSize));
  }
  Left = cx - Width / 2;
  Top = cy - Height / 2;
}

TColour TFlatImage::HeightColour(std::int16_t z) const {
  const std::int32_t above = std::int32_t{z} - MinZ;
  const std::int32_t range = std::int32_t{MaxZ} - MinZ;
  if (!Display_.HasPalette()) {
    // A flat map (no range) shows every height as the lowest.
    const double level = range == 0 ? 0.0 : static_cast<double>(above) / range;
    const double pi = std::numbers::pi;
    // Components beyond 0..255 (heights outside the range) keep their low 8 bits, as Rgb does.
    const auto component = [](double v) { return static_cast<unsigned>(RoundHalfEven(v)); };
    return Rgb(component(255 * std::sin(pi * level / 2)), component(255 * std::sin(pi * level)),
               component(255 * std::cos(pi * level / 2)));
  }
  // 15 bands over the range, the lowest black (entry 14) and the highest grey (entry 0). A range
  // below 14 steps gives bands one step high; heights beyond the bands stay inside the table.
  const std::int32_t step = std::max<std::int32_t>(1, range / 14);
  const std::int32_t band = above / step;
  return kContourColours16[Clamp<std::int32_t>(14 - band, 0, 15)];
}

void TFlatImage::PlotHeight(TPoint pixel, std::int16_t z) { Plan.SetPixel(pixel.X, pixel.Y, HeightColour(z)); }

void TFlatImage::ShowPlan() {
  Picture = Display_.MakeBitmap(Width, Height);
  StretchDraw(Picture, Picture.Bounds(), Plan);
}

}  // namespace moravane
