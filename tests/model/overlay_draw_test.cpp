// Overlay objects drawn in plan view: where each kind's points land (halves to even), which point
// counts draw nothing, the spot's two strokes, the pen set-up and what it puts back.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/bitmap.h"
#include "gfx/canvas.h"
#include "model/graph_object.h"

namespace moravane {
namespace {

constexpr TColour kWhite = Rgb(255, 255, 255);
constexpr TColour kRed = Rgb(255, 0, 0);
constexpr TColour kGreen = Rgb(0, 160, 0);

using TPixels = std::vector<TPoint>;

// The pixels that are no longer white, row by row.
TPixels Painted(const TBitmap& b) {
  TPixels out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.GetPixel(x, y) != kWhite) out.push_back({x, y});
  return out;
}

TPixels Row(int y, int x0, int x1) {
  TPixels out;
  for (int x = x0; x <= x1; ++x) out.push_back({x, y});
  return out;
}

TPixels Sorted(TPixels p) {
  std::sort(p.begin(), p.end(), [](TPoint a, TPoint b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; });
  return p;
}

template <typename TObject>
TObject Make(std::vector<std::pair<long double, long double>> points, TColour colour = kGreen, int width = 1) {
  TObject object;
  object.Record.Colour = colour;
  object.Record.PenWidth = static_cast<std::int16_t>(width);
  for (auto [x, y] : points) object.Points.push_back({Real48::From(x), Real48::From(y)});
  return object;
}

TEST(OverlayDraw, SpotAtTenTwentyScaleNineCoversNinePixelsEachWay) {
  TBitmap plan(200, 200);
  TCanvas canvas(plan);
  TGraphSpot spot = Make<TGraphSpot>({{10, 20}});
  spot.Draw(canvas, 9);
  // Horizontal stroke from (86, 180) toward (95, 180), vertical from (90, 176) toward (90, 185).
  TPixels expected = Row(180, 86, 94);
  for (int y = 176; y <= 184; ++y)
    if (y != 180) expected.push_back({90, y});
  EXPECT_EQ(Painted(plan), Sorted(expected));
  EXPECT_EQ(plan.GetPixel(90, 180), kGreen);
}

TEST(OverlayDraw, SpotUsesOnlyItsFirstPointAndRoundsHalvesToEven) {
  TBitmap plan(40, 40);
  TCanvas canvas(plan);
  // 2 x 10.25 = 20.5 -> 20 and 2 x 5.75 = 11.5 -> 12; the strokes run from x - 4 and y - 4 on
  // the unrounded centre, 16.5 -> 16 and 7.5 -> 8, toward 25.5 -> 26 and 16.5 -> 16.
  TGraphSpot spot = Make<TGraphSpot>({{10.25L, 5.75L}, {1, 1}});
  spot.Draw(canvas, 2);
  TPixels expected = Row(12, 16, 25);
  for (int y = 8; y <= 15; ++y)
    if (y != 12) expected.push_back({20, y});
  EXPECT_EQ(Painted(plan), Sorted(expected));
}

TEST(OverlayDraw, LinePointsRoundHalvesToTheEvenNeighbour) {
  struct TCase {
    long double X0, Y0, X1, Y1, Scale;
    TPixels Expected;
  };
  const TCase cases[] = {
      {0.5L, 0, 2.5L, 0, 1, Row(0, 0, 1)},       // drawn from (0, 0) toward (2, 0)
      {1.5L, 3, 3.5L, 3, 1, Row(3, 2, 3)},       // from (2, 3) toward (4, 3)
      {0.25L, 1, 1.25L, 1, 2, Row(2, 0, 1)},     // 0.5 -> 0, 2.5 -> 2, y 2
      {2.5L, 2, 0.5L, 2, 1, {{2, 2}, {1, 2}}},   // backwards: from (2, 2) toward (0, 2)
      {1, 1, 1, 1, 1, {}},                       // no length: nothing
  };
  for (const TCase& c : cases) {
    TBitmap plan(10, 10);
    TCanvas canvas(plan);
    TGraphLine line = Make<TGraphLine>({{c.X0, c.Y0}, {c.X1, c.Y1}});
    line.Draw(canvas, c.Scale);
    EXPECT_EQ(Painted(plan), Sorted(c.Expected)) << c.X0 << "," << c.Y0 << " -> " << c.X1 << "," << c.Y1;
  }
}

TEST(OverlayDraw, PenPassesThroughEveryPointLeavingOutTheLast) {
  TBitmap plan(10, 10);
  TCanvas canvas(plan);
  TGraphPen pen = Make<TGraphPen>({{1, 1}, {4, 1}, {4, 3}, {2, 3}});
  pen.Draw(canvas, 1);
  TPixels expected = Row(1, 1, 4);
  expected.push_back({4, 2});
  expected.push_back({4, 3});
  expected.push_back({3, 3});
  EXPECT_EQ(Painted(plan), Sorted(expected));
  EXPECT_EQ(canvas.PenPos(), (TPoint{2, 3}));
}

TEST(OverlayDraw, EllipseIsTheHollowOutlineOfItsScaledRectangle) {
  TBitmap plan(40, 40), reference(40, 40);
  TCanvas canvas(plan), direct(reference);
  canvas.SetBrushColour(kRed);  // the object's hollow brush must leave the inside alone
  TGraphEllipse ellipse = Make<TGraphEllipse>({{1.25L, 0.75L}, {6.75L, 4.5L}}, kGreen, 2);
  ellipse.Draw(canvas, 4);
  // (5, 3) to (27, 18) after rounding.
  direct.SetPen({kGreen, 2, TPenStyle::Solid});
  direct.SetBrushStyle(TBrushStyle::Hollow);
  direct.Ellipse(5, 3, 27, 18);
  EXPECT_FALSE(Painted(plan).empty());
  EXPECT_EQ(Painted(plan), Painted(reference));
  EXPECT_EQ(plan.GetPixel(16, 10), kWhite);
}

TEST(OverlayDraw, WrongPointCountsDrawNothing) {
  std::vector<std::pair<long double, long double>> none, one{{3, 3}}, three{{1, 1}, {5, 5}, {8, 2}};
  auto drawn = [](TGraphObject&& object) {
    TBitmap plan(10, 10);
    TCanvas canvas(plan);
    object.Draw(canvas, 1);
    return Painted(plan).size();
  };
  EXPECT_EQ(drawn(Make<TGraphEllipse>(three)), 0u);
  EXPECT_EQ(drawn(Make<TGraphEllipse>(one)), 0u);
  EXPECT_EQ(drawn(Make<TGraphLine>(three)), 0u);
  EXPECT_EQ(drawn(Make<TGraphLine>(one)), 0u);
  EXPECT_EQ(drawn(Make<TGraphPen>(one)), 0u);  // a single zero-length segment
  EXPECT_EQ(drawn(Make<TGraphPen>(none)), 0u);
  EXPECT_EQ(drawn(Make<TGraphSpot>(none)), 0u);
  EXPECT_EQ(drawn(TGraphObject{}), 0u);
}

TEST(OverlayDraw, DrawsWithItsOwnCopyingPenAndPutsTheCanvasBack) {
  TBitmap plan(20, 20);
  TCanvas canvas(plan);
  // Whatever the canvas had: a clear wide pen, a solid brush and the inverting mode.
  const TPen pen{kRed, 5, TPenStyle::Clear};
  const TBrush brush{kRed, TBrushStyle::Solid};
  canvas.SetPen(pen);
  canvas.SetBrush(brush);
  canvas.SetMixMode(TMixMode::Invert);

  TGraphLine line = Make<TGraphLine>({{2, 5}, {12, 5}}, kGreen, 0);
  line.Draw(canvas, 1);
  EXPECT_EQ(Painted(plan), Row(5, 2, 11));  // a zero width draws one pixel wide, copied green
  EXPECT_EQ(plan.GetPixel(2, 5), kGreen);

  EXPECT_EQ(canvas.Pen().Colour, pen.Colour);
  EXPECT_EQ(canvas.Pen().Width, pen.Width);
  EXPECT_EQ(canvas.Pen().Style, pen.Style);
  EXPECT_EQ(canvas.Brush().Colour, brush.Colour);
  EXPECT_EQ(canvas.Brush().Style, brush.Style);
  EXPECT_EQ(canvas.MixMode(), TMixMode::Invert);

  // Between BeginDraw and EndDraw the object's pen, a hollow brush and copy-pen are selected.
  TGraphPen wide = Make<TGraphPen>({}, kGreen, 3);
  wide.BeginDraw(canvas);
  EXPECT_EQ(canvas.Pen().Colour, kGreen);
  EXPECT_EQ(canvas.Pen().Width, 3);
  EXPECT_EQ(canvas.Pen().Style, TPenStyle::Solid);
  EXPECT_EQ(canvas.Brush().Style, TBrushStyle::Hollow);
  EXPECT_EQ(canvas.MixMode(), TMixMode::CopyPen);
  wide.EndDraw(canvas);
  EXPECT_EQ(canvas.Pen().Width, 5);
  EXPECT_EQ(canvas.Brush().Style, TBrushStyle::Solid);
}

TEST(OverlayDraw, PointsFarOutsideThePlanDrawNothingAndDoNotWrap) {
  TBitmap plan(20, 20);
  TCanvas canvas(plan);
  // 2^33 grid steps would wrap a 32-bit coordinate back to 0.
  TGraphLine line = Make<TGraphLine>({{8589934592.0L, 3}, {8589934594.0L, 3}});
  line.Draw(canvas, 1);
  TGraphSpot spot = Make<TGraphSpot>({{-1.0e30L, 1.0e30L}});
  spot.Draw(canvas, 9);
  EXPECT_TRUE(Painted(plan).empty());
}

}  // namespace
}  // namespace moravane
