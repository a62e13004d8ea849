// Drawing of overlay objects in plan view. Every point (X, Y) in grid steps lands on pixel
// (nearest(scale x X), nearest(scale x Y)), halves going to the even neighbour; the products are
// formed in extended precision, as the pictures depend on them to the pixel.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/graph_object.h"
#include "util/numeric.h"

namespace moravane {
namespace {

// Far beyond any bitmap, yet safe to add a few pixels to: the canvas limits coordinates itself.
constexpr std::int64_t kCoordinateLimit = std::int64_t{1} << 30;

// A scaled coordinate as a pixel coordinate. A point far outside the plan (a damaged file) is
// held at the limit instead of wrapping around into the picture.
int Pixel(long double scaled) {
  return static_cast<int>(std::clamp(RoundHalfEven(scaled), -kCoordinateLimit, kCoordinateLimit));
}

TPoint Scaled(const TOverlayPoint& p, long double scale) {
  return {Pixel(scale * p.X.Value()), Pixel(scale * p.Y.Value())};
}

}  // namespace

void TGraphObject::BeginDraw(TCanvas& canvas) {
  SavedPen_ = canvas.Pen();
  SavedBrush_ = canvas.Brush();
  SavedMixMode_ = canvas.MixMode();
  // The canvas draws a width below 1 one pixel wide, as a zero-width pen is.
  canvas.SetPen({Record.Colour, Record.PenWidth, TPenStyle::Solid});
  canvas.SetBrushStyle(TBrushStyle::Hollow);
  canvas.SetMixMode(TMixMode::CopyPen);
}

void TGraphObject::Draw(TCanvas&, long double) {}

void TGraphObject::EndDraw(TCanvas& canvas) {
  canvas.SetPen(SavedPen_);
  canvas.SetBrush(SavedBrush_);
  canvas.SetMixMode(SavedMixMode_);
}

void TGraphEllipse::Draw(TCanvas& canvas, long double scale) {
  if (Points.size() != 2) return;
  const TPoint a = Scaled(Points[0], scale), b = Scaled(Points[1], scale);
  BeginDraw(canvas);
  canvas.Ellipse(a.X, a.Y, b.X, b.Y);
  EndDraw(canvas);
}

void TGraphLine::Draw(TCanvas& canvas, long double scale) {
  if (Points.size() != 2) return;
  const TPoint a = Scaled(Points[0], scale), b = Scaled(Points[1], scale);
  BeginDraw(canvas);
  canvas.MoveTo(a.X, a.Y);
  canvas.LineTo(b.X, b.Y);
  EndDraw(canvas);
}

void TGraphPen::Draw(TCanvas& canvas, long double scale) {
  if (Points.empty()) return;
  BeginDraw(canvas);
  std::vector<TPoint> path;
  path.reserve(Points.size());
  for (const TOverlayPoint& p : Points) path.push_back(Scaled(p, scale));
  canvas.MoveTo(path[0].X, path[0].Y);
  // The walk starts again at the first point: a zero-length first segment, which draws nothing.
  canvas.PolylineTo(path.data(), static_cast<int>(path.size()));
  EndDraw(canvas);
}

void TGraphSpot::Draw(TCanvas& canvas, long double scale) {
  if (Points.empty()) return;
  const long double x = scale * Points[0].X.Value(), y = scale * Points[0].Y.Value();
  const int cx = Pixel(x), cy = Pixel(y);
  BeginDraw(canvas);
  // Each stroke runs from 4 before the centre toward 5 after it; the end is left out, so it
  // covers 9 pixels centred on a whole-pixel point.
  canvas.MoveTo(Pixel(x - 5 + 1), cy);
  canvas.LineTo(Pixel(x + 5), cy);
  canvas.MoveTo(cx, Pixel(y - 5 + 1));
  canvas.LineTo(cx, Pixel(y + 5));
  EndDraw(canvas);
}

}  // namespace moravane
