/*
 * Converts both ways between map units and box pixels with one pair of scales, map units per plan
 * pixel, fixed at construction: MarkOf divides by them and PositionOf multiplies. The vertical
 * difference changes sign on the way, because pixel rows count downwards.
 */
#include "params/plan_position.h"

#include "util/numeric.h"

namespace moravane {
namespace {

std::int16_t Pixel16(long double v) {
  // Clamping comes before the cast, so a mark far outside the box stays at the edge of the 16-bit
  // range instead of wrapping round to the other side.
  return static_cast<std::int16_t>(Clamp<std::int64_t>(RoundHalfEven(v), -32768, 32767));
}

void DrawCross(TCanvas& canvas, TPoint16 mark, TColour colour) {
  TCanvasGuard guard(canvas);
  canvas.SetPen({colour, 2, TPenStyle::Solid});
  canvas.SetMixMode(TMixMode::CopyPen);
  canvas.MoveTo(mark.X, mark.Y - 4);
  canvas.LineTo(mark.X, mark.Y + 4);
  canvas.MoveTo(mark.X - 4, mark.Y);
  canvas.LineTo(mark.X + 4, mark.Y);
}

}  // namespace

TPlanScale::TPlanScale(int boxWidth, int boxHeight, int mapWidth, int mapHeight, int planWidth, int planHeight)
    : BoxWidth_(boxWidth),
      BoxHeight_(boxHeight),
      Sx_(static_cast<long double>(mapWidth) / (planWidth > 0 ? planWidth : 1)),
      Sy_(static_cast<long double>(mapHeight) / (planHeight > 0 ? planHeight : 1)) {}

TPoint16 TPlanScale::MarkOf(TPlanPosition p) const {
  // A map 1000 units wide on a plan of 200 pixels gives an Sx_ of 5, so X = 100 lies 20 pixels
  // right of the middle.
  const long double dx = Sx_ != 0 ? p.X / Sx_ : 0.0L;
  const long double dy = Sy_ != 0 ? p.Y / Sy_ : 0.0L;
  return {Pixel16(BoxWidth_ / 2.0L + dx), Pixel16(BoxHeight_ / 2.0L - dy)};
}

TPlanPosition TPlanScale::PositionOf(TPoint16 pixel) const {
  return {static_cast<double>(RoundHalfEven((pixel.X - BoxWidth_ / 2.0L) * Sx_)),
          static_cast<double>(RoundHalfEven((BoxHeight_ / 2.0L - pixel.Y) * Sy_))};
}

void DrawTargetMark(TCanvas& canvas, TPoint16 mark) { DrawCross(canvas, mark, Rgb(255, 255, 255)); }
void DrawCameraMark(TCanvas& canvas, TPoint16 mark) { DrawCross(canvas, mark, Rgb(0, 0, 0)); }

}  // namespace moravane
