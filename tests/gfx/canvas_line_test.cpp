// Lines: the end point is left out, the path is the rounded exact line, wide pens stamp a round
// nib, and joined lines draw every joint once.

#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/canvas.h"
#include "gfx/line_path.h"
#include "picture_fixture.h"

namespace moravane {
namespace {

constexpr TColour kWhite = Rgb(255, 255, 255);
constexpr TColour kBlack = Rgb(0, 0, 0);

using TPixelSet = std::set<std::pair<int, int>>;

TPixelSet Painted(const TBitmap& b, TColour background = kWhite) {
  TPixelSet s;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.GetPixel(x, y) != background) s.insert({x, y});
  return s;
}

TPixelSet Path(TPoint a, TPoint b, const TRect& clip) {
  TPixelSet s;
  TraceLine(a, b, clip, [&](int x, int y) { s.insert({x, y}); });
  return s;
}

TEST(CanvasLine, LeavesOutItsEndPoint) {
  struct TCase {
    TPoint A, B;
  } cases[] = {
      {{2, 5}, {12, 5}}, {{12, 5}, {2, 5}},   {{5, 2}, {5, 14}}, {{5, 14}, {5, 2}},
      {{1, 1}, {9, 9}},  {{9, 1}, {1, 9}},    {{2, 3}, {15, 7}}, {{3, 15}, {6, 1}},
      {{4, 4}, {5, 4}},  {{4, 4}, {4, 4}},  // a one-pixel line and an empty one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.A.X << "," << c.A.Y << " -> " << c.B.X << "," << c.B.Y);
    TBitmap b(20, 20);
    TCanvas canvas(b);
    canvas.MoveTo(c.A.X, c.A.Y);
    canvas.LineTo(c.B.X, c.B.Y);
    const int n = std::max(std::abs(c.B.X - c.A.X), std::abs(c.B.Y - c.A.Y));
    EXPECT_EQ(static_cast<int>(Painted(b).size()), n);
    EXPECT_EQ(b.GetPixel(c.B.X, c.B.Y), kWhite);
    if (n > 0) {
      EXPECT_EQ(b.GetPixel(c.A.X, c.A.Y), kBlack);
    }
    EXPECT_EQ(canvas.PenPos(), c.B);
  }
}

TEST(CanvasLine, SpotStrokesCoverNinePixels) {
  // A spot mark at grid (10, 20) and scale 9: strokes from 4 before to 4 after the centre (90, 180).
  TBitmap b(120, 200);
  TCanvas canvas(b);
  canvas.MoveTo(86, 180);
  canvas.LineTo(95, 180);
  canvas.MoveTo(90, 176);
  canvas.LineTo(90, 185);
  TPixelSet expected;
  for (int x = 86; x <= 94; ++x) expected.insert({x, 180});
  for (int y = 176; y <= 184; ++y) expected.insert({90, y});
  EXPECT_EQ(Painted(b), expected);
}

TEST(CanvasLine, PathIsTheExactLineRoundedAndReversible) {
  // Each pixel lies within half a pixel of the exact line (a tie goes to the smaller
  // coordinate), there is one pixel per step of the major axis, and the reverse line covers
  // the same pixels apart from the two ends.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-40, 40);
  const TRect everywhere{-100, -100, 100, 100};
  for (int i = 0; i < 500; ++i) {
    TPoint a{coordinate(random), coordinate(random)}, b{coordinate(random), coordinate(random)};
    if (a == b) continue;
    SCOPED_TRACE(::testing::Message() << a.X << "," << a.Y << " -> " << b.X << "," << b.Y);
    TPixelSet forward = Path(a, b, everywhere), backward = Path(b, a, everywhere);
    const bool xMajor = std::abs(b.X - a.X) >= std::abs(b.Y - a.Y);
    EXPECT_EQ(static_cast<int>(forward.size()), std::max(std::abs(b.X - a.X), std::abs(b.Y - a.Y)));
    for (auto [x, y] : forward) {
      // Twice the distance along the minor axis from the exact line, in whole units.
      const long long dx = b.X - a.X, dy = b.Y - a.Y;
      const long long twice = xMajor ? 2 * ((y - a.Y) * dx - (x - a.X) * dy) : 2 * ((x - a.X) * dy - (y - a.Y) * dx);
      const long long n = xMajor ? std::llabs(dx) : std::llabs(dy);
      const long long signedN = xMajor ? dx : dy;
      // twice / signedN is twice the minor offset (pixel minus exact): within [-1, 1), with a
      // tie only at -1 (the smaller coordinate).
      const long long scaled = signedN > 0 ? twice : -twice;
      EXPECT_GE(scaled, -n);
      EXPECT_LT(scaled, n);
    }
    forward.insert({b.X, b.Y});
    backward.insert({a.X, a.Y});
    EXPECT_EQ(forward, backward);
  }
}

TEST(CanvasLine, ClippedLongLineMatchesItsVisiblePart) {
  // A line far longer than the picture paints exactly the visible part of its path: in each
  // column the exact line's row rounded, a tie going up (ceil(y - 1/2), in integers).
  const TPoint a{-200000, -3980}, b{150000, 3023};
  TBitmap bitmap(64, 48);
  TCanvas canvas(bitmap);
  canvas.MoveTo(a.X, a.Y);
  canvas.LineTo(b.X, b.Y);
  TPixelSet expected;
  const long long dx = b.X - a.X, dy = b.Y - a.Y;
  for (int x = 0; x < 64; ++x) {
    // y = a.Y + (x - a.X) dy / dx; ceil(y - 1/2) = ceil((2 a.Y dx + 2 (x - a.X) dy - dx) / (2 dx)).
    const long long num = 2 * a.Y * dx + 2 * (x - a.X) * dy - dx, den = 2 * dx;
    const long long y = num >= 0 ? (num + den - 1) / den : -((-num) / den);
    if (y >= 0 && y < 48) expected.insert({x, static_cast<int>(y)});
  }
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(Painted(bitmap), expected);
}

TEST(CanvasLine, WidePenNibs) {
  // One step of a line stamps the nib once, placed on the path pixel (5, 5) as below.
  struct TCase {
    int Width;
    const char* Mask;
  } cases[] = {
      {2, "..........\n"
          "..........\n"
          "..........\n"
          "..........\n"
          "....##....\n"
          "....##....\n"
          "..........\n"},
      {3, "..........\n"
          "..........\n"
          "..........\n"
          "..........\n"
          "....###...\n"
          "....###...\n"
          "....###...\n"},
      {4, "..........\n"
          "..........\n"
          "..........\n"
          "....##....\n"
          "...####...\n"
          "...####...\n"
          "....##....\n"},
      {5, "..........\n"
          "..........\n"
          "..........\n"
          "....###...\n"
          "...#####..\n"
          "...#####..\n"
          "...#####..\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Width);
    TBitmap b(10, 9);
    TCanvas canvas(b);
    canvas.SetPenWidth(c.Width);
    canvas.MoveTo(5, 5);
    canvas.LineTo(6, 5);
    std::string mask = test::Mask(b, {0, 0, 10, 7}, kWhite);
    EXPECT_EQ(mask, c.Mask);
  }
}

TEST(CanvasLine, WideLineIsTheUnionOfItsStampsAndInvertsOnce) {
  // Reference: the nib of a one-step line stamped at every pixel of the thin path.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coordinate(-5, 45);
  for (int width = 2; width <= 7; ++width) {
    TBitmap nibPicture(40, 40);
    TCanvas nibCanvas(nibPicture);
    nibCanvas.SetPenWidth(width);
    nibCanvas.MoveTo(20, 20);
    nibCanvas.LineTo(21, 20);
    TPixelSet nib;
    for (auto [x, y] : Painted(nibPicture)) nib.insert({x - 20, y - 20});

    for (int i = 0; i < 20; ++i) {
      TPoint a{coordinate(random), coordinate(random)}, b{coordinate(random), coordinate(random)};
      SCOPED_TRACE(::testing::Message() << "width " << width << ": " << a.X << "," << a.Y << " -> " << b.X << "," << b.Y);
      TPixelSet expected;
      for (auto [x, y] : Path(a, b, {-100, -100, 100, 100})) {
        for (auto [dx, dy] : nib) {
          if (x + dx >= 0 && x + dx < 40 && y + dy >= 0 && y + dy < 40) expected.insert({x + dx, y + dy});
        }
      }

      TBitmap copied(40, 40), inverted(40, 40);
      for (TBitmap* target : {&copied, &inverted}) {
        TCanvas canvas(*target);
        canvas.SetPenWidth(width);
        if (target == &inverted) {
          canvas.SetMixMode(TMixMode::Invert);
        }
        canvas.MoveTo(a.X, a.Y);
        canvas.LineTo(b.X, b.Y);
      }
      EXPECT_EQ(Painted(copied), expected);
      EXPECT_EQ(Painted(inverted), expected);  // painted twice would have turned white again
    }
  }
}

TEST(CanvasLine, APolylineIsItsLinesDrawnOneByOne) {
  // Random polylines of every kind of pen (thin, square, round, wider than the picture), reaching
  // far out of the picture and back, with repeated points: the same pixels and pen position as
  // LineTo to each point in turn, on both kinds of picture.
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> coordinate(-150, 310), count(1, 30), far(0, 9);
  const int widths[] = {1, 2, 3, 4, 5, 6, 9, 16, 33, 100, 255};
  for (int trial = 0; trial < 120; ++trial) {
    const int width = widths[trial % std::size(widths)];
    const TPixelFormat format = trial % 3 == 0 ? TPixelFormat::Indexed8 : TPixelFormat::TrueColour;
    const bool invert = trial % 7 == 3;
    std::vector<TPoint> points(static_cast<std::size_t>(count(random)));
    for (TPoint& p : points) {
      p = {coordinate(random), coordinate(random)};
      if (far(random) == 0) p.X *= 1000;  // far beyond the picture
    }
    if (points.size() > 2) points[2] = points[1];
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", width " << width);
    TBitmap lines(160, 120, format), polyline(160, 120, format);
    for (TBitmap* b : {&lines, &polyline}) {
      for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) b->SetPixel(x, y, Rgb(x, y, 90));
    }
    TCanvas a(lines), b(polyline);
    for (TCanvas* c : {&a, &b}) {
      c->SetPen({Rgb(200, 30, 40), width, TPenStyle::Solid});
      if (invert) c->SetMixMode(TMixMode::Invert);
      c->MoveTo(40, 50);
    }
    for (const TPoint& p : points) a.LineTo(p.X, p.Y);
    b.PolylineTo(points.data(), static_cast<int>(points.size()));
    EXPECT_EQ(b.PenPos(), a.PenPos());
    ASSERT_EQ(test::CountDifferences(lines, polyline), 0);
  }
}

TEST(CanvasLine, AKeepGoingCheckThatSaysNoStopsLongDrawing) {
  // Four thousand lines across the picture with a pen 200 wide: the check is asked within the
  // first lines, and once it says no nothing more is drawn.
  TBitmap b(400, 400);
  TCanvas canvas(b);
  canvas.SetPenWidth(200);
  int asked = 0;
  canvas.SetKeepGoing([&] { return ++asked < 2; });
  std::vector<TPoint> zigzag;
  for (int i = 0; i < 4000; ++i) zigzag.push_back({i % 2 ? 390 : 10, (i * 37) % 400});
  canvas.PolylineTo(zigzag.data(), static_cast<int>(zigzag.size()));
  EXPECT_TRUE(canvas.Stopped());
  EXPECT_EQ(asked, 2);
  const int painted = b.Width() * b.Height() - test::CountColour(b, kWhite);
  canvas.MoveTo(0, 0);
  canvas.LineTo(400, 400);
  EXPECT_EQ(b.Width() * b.Height() - test::CountColour(b, kWhite), painted);

  // Lines one by one stop the same way; a new check starts drawing again.
  TBitmap c(400, 400);
  TCanvas lines(c);
  lines.SetPenWidth(200);
  asked = 0;
  lines.SetKeepGoing([&] { return ++asked < 2; });
  for (const TPoint& p : zigzag) lines.LineTo(p.X, p.Y);
  EXPECT_TRUE(lines.Stopped());
  EXPECT_EQ(asked, 2);
  lines.SetKeepGoing(nullptr);
  EXPECT_FALSE(lines.Stopped());
}

TEST(CanvasLine, CrossMarksWithATwoPixelPen) {
  // The positioning crosses: pen width 2, strokes of 4 pixels each side, the end left out. The
  // black camera cross drawn over the white target cross on the same pixel hides it.
  TBitmap b(20, 20);
  TCanvas canvas(b);
  canvas.SetBrushColour(Rgb(0, 128, 0));
  canvas.FillRect(b.Bounds());
  for (TColour colour : {kWhite, kBlack}) {
    canvas.SetPen({colour, 2, TPenStyle::Solid});
    canvas.MoveTo(10, 6);
    canvas.LineTo(10, 14);
    canvas.MoveTo(6, 10);
    canvas.LineTo(14, 10);
  }
  EXPECT_EQ(test::Mask(b, {3, 3, 17, 17}, Rgb(0, 128, 0)),
            "..............\n"
            "..............\n"
            "......##......\n"
            "......##......\n"
            "......##......\n"
            "......##......\n"
            "..#########...\n"
            "..#########...\n"
            "......##......\n"
            "......##......\n"
            "......##......\n"
            "..............\n"
            "..............\n"
            "..............\n");
  EXPECT_EQ(test::CountColour(b, kWhite), 0);
}

TEST(CanvasLine, PolylineJointsAreDrawnOnce) {
  // Inverting a closed polyline onto white: every pixel of it turns black once, none twice.
  TBitmap b(30, 30);
  TCanvas canvas(b);
  canvas.SetMixMode(TMixMode::Invert);
  const TPoint points[] = {{3, 3}, {25, 5}, {20, 26}, {4, 18}, {3, 3}};
  canvas.MoveTo(points[0].X, points[0].Y);
  int length = 0;
  for (int i = 1; i < 5; ++i) {
    canvas.LineTo(points[i].X, points[i].Y);
    length += std::max(std::abs(points[i].X - points[i - 1].X), std::abs(points[i].Y - points[i - 1].Y));
  }
  EXPECT_EQ(test::CountColour(b, kBlack), length);
  EXPECT_EQ(test::CountColour(b, kBlack) + test::CountColour(b, kWhite), 30 * 30);
}

TEST(CanvasLine, ClearPenMovesWithoutDrawing) {
  TBitmap b(10, 10);
  TCanvas canvas(b);
  canvas.SetPenStyle(TPenStyle::Clear);
  canvas.LineTo(9, 9);
  EXPECT_EQ(test::CountColour(b, kWhite), 100);
  EXPECT_EQ(canvas.PenPos(), (TPoint{9, 9}));
}

}  // namespace
}  // namespace moravane
