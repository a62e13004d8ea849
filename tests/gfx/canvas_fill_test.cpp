// Filled figures: polygons by the even-odd rule with shared edges painted once, regions equal to
// the fill, rectangles and ellipses inside their rectangles, and inverting.

#include <cmath>
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/canvas.h"
#include "gfx/region.h"
#include "picture_fixture.h"

namespace moravane {
namespace {

// Draws figures on small in-memory bitmaps and checks the painted pixels against a second way to
// the same answer: a coordinate formula, a text mask, a TRegion built from the same vertices, or
// another drawing of the same figures. A new bitmap is white, so with copying pens and brushes in
// other colours a pixel that is no longer white has been painted. The random tests seed their
// generators with fixed numbers, so a failure can be repeated. Rectangles, regions and clip bands
// are half-open: Left and Top belong to them, Right and Bottom do not.
constexpr TColour kWhite = Rgb(255, 255, 255);
constexpr TColour kBlack = Rgb(0, 0, 0);
constexpr TColour kGreen = Rgb(0, 128, 0);

// A canvas that fills with green and draws no outline.
struct TFillOnly {
  // Paints into the caller's bitmap. With the pen clear, a green pixel can only come from the
  // fill, so no outline blurs the comparison with a formula or a region. The brush style stays at
  // the canvas's default, Solid.
  explicit TFillOnly(TBitmap& b) : Canvas(b) {
    Canvas.SetPenStyle(TPenStyle::Clear);
    Canvas.SetBrushColour(kGreen);
  }
  TCanvas Canvas;
};

TEST(CanvasPolygon, AxisAlignedPolygonFillsItsHalfOpenBox) {
  TBitmap b(12, 12);
  TFillOnly f(b);
  const TPoint16 box[] = {{2, 3}, {7, 3}, {7, 9}, {2, 9}};
  f.Canvas.Polygon(box, 4);
  // Vertices at x 2 and 7, y 3 and 9 give columns 2 to 6 and rows 3 to 8. Column 7 and row 9 are
  // left for a neighbour that starts there.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(b.GetPixel(x, y) == kGreen, x >= 2 && x < 7 && y >= 3 && y < 9) << x << "," << y;
}

TEST(CanvasPolygon, EvenOddLeavesOverlapsEmpty) {
  // A pentagram's inner pentagon is crossed twice; a square walked round twice is empty.
  TBitmap b(60, 60);
  TFillOnly f(b);
  TPoint star[5];
  // Each step turns by 4*pi/5, or 144 degrees, so the path goes to every second corner and its
  // edges cross. The first vertex is the top one, (30, 2), because y grows downwards and the
  // cosine is subtracted.
  for (int i = 0; i < 5; ++i) {
    star[i] = {static_cast<int>(std::lround(30 + 28 * std::sin(i * 4 * M_PI / 5))),
               static_cast<int>(std::lround(30 - 28 * std::cos(i * 4 * M_PI / 5)))};
  }
  f.Canvas.Polygon(star, 5);
  // Going right from the centre, two edges are crossed. An even count means outside, so the middle
  // stays white.
  EXPECT_EQ(b.GetPixel(30, 31), kWhite);  // centre
  EXPECT_EQ(b.GetPixel(30, 6), kGreen);   // in the top point

  TBitmap twice(10, 10);
  TFillOnly g(twice);
  // The fifth vertex repeats the first, which closes the first lap before the second begins. Each
  // edge is then there twice, so every crossing count is even and all 10 x 10 pixels stay white.
  const TPoint16 square[] = {{1, 1}, {8, 1}, {8, 8}, {1, 8}, {1, 1}, {8, 1}, {8, 8}, {1, 8}};
  g.Canvas.Polygon(square, 8);
  EXPECT_EQ(test::CountColour(twice, kWhite), 100);
}

// A grid of cells with jittered corners, as a projected terrain gives: every cell shares its
// edges with its neighbours.
std::vector<std::vector<TPoint16>> JitteredCells(int cols, int rows, int step, unsigned seed) {
  std::mt19937 random(seed);
  // Integer division sets the range: step 2 gives no jitter, step 3 gives -1 to 1 and step 16
  // gives -5 to 5. Two neighbouring corners can approach each other by at most 2 * (step / 3),
  // which is less than step, so they never swap order.
  std::uniform_int_distribution<int> jitter(-step / 3, step / 3);
  std::vector<TPoint16> corners;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) {
      // Corners on the rim are not moved, so the cells together cover exactly cols * step by rows
      // * step pixels. The shared-edge test relies on that when it expects every pixel to be
      // covered.
      const bool edge = r == 0 || c == 0 || r == rows || c == cols;
      corners.push_back({static_cast<std::int16_t>(c * step + (edge ? 0 : jitter(random))),
                         static_cast<std::int16_t>(r * step + (edge ? 0 : jitter(random)))});
    }
  std::vector<std::vector<TPoint16>> cells;
  // Corners are stored row by row with cols + 1 in each row, one more than there are cells.
  auto at = [&](int c, int r) { return corners[static_cast<std::size_t>(r * (cols + 1) + c)]; };
  // Each cell is listed top right, bottom right, bottom left, top left. A side shared by two cells
  // is therefore walked in opposite directions, and the fill must give the same pixels for both.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) cells.push_back({at(c + 1, r), at(c + 1, r + 1), at(c, r + 1), at(c, r)});
  return cells;
}

TEST(CanvasPolygon, SharedEdgesArePaintedOnce) {
  // Every pixel of the grid's area is in exactly one cell's region, and inverting every cell's
  // fill onto white turns the whole area black (a pixel painted twice would be white again).
  for (int step : {2, 3, 7, 16}) {
    SCOPED_TRACE(step);
    // Rounds down to whole cells: step 7 gives 13 x 9 cells and a 91 x 63 bitmap. The bitmap is
    // sized from the cells, so no uncovered strip is left at the right or bottom.
    const int cols = 96 / step, rows = 64 / step;
    auto cells = JitteredCells(cols, rows, step, 5u + static_cast<unsigned>(step));
    std::vector<int> count(static_cast<std::size_t>(cols * step * rows * step), 0);
    TBitmap b(cols * step, rows * step);
    TCanvas canvas(b);
    canvas.SetPenStyle(TPenStyle::Clear);
    canvas.SetBrushColour(kBlack);
    canvas.SetMixMode(TMixMode::Invert);
    for (const auto& cell : cells) {
      canvas.Polygon(cell.data(), 4);
      TRegion region = TRegion::FromPolygon(cell.data(), 4);
      for (const TSpan& s : region.Spans())
        for (int x = s.Left; x < s.Right; ++x) ++count[static_cast<std::size_t>(s.Y * b.Width() + x)];
    }
    int wrong = 0;
    // Counts gaps (0) and overlaps (2 or more) alike. The bitmap check below does the same for the
    // fill, since a pixel inverted no times or twice is white.
    for (int c : count) wrong += c != 1;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(test::CountColour(b, kBlack), b.Width() * b.Height());
    if (HasFailure()) test::SaveForInspection(b, "shared_edges");
  }
}

TEST(CanvasPolygon, RegionHoldsExactlyTheFilledPixels) {
  // Random polygons of 3 to 20 vertices, partly outside the picture, and 16-bit as well as
  // 32-bit vertices: the region's point test, its spans and its bounding box agree with the fill.
  std::mt19937 random(3);
  // Coordinates from -20 to 80 on a 60 x 60 bitmap put some vertices beyond each side, so clipping
  // is exercised too.
  std::uniform_int_distribution<int> coordinate(-20, 80), vertexCount(3, 20);
  for (int i = 0; i < 200; ++i) {
    std::vector<TPoint16> v16(static_cast<std::size_t>(vertexCount(random)));
    std::vector<TPoint> v32;
    for (auto& p : v16) {
      p = {static_cast<std::int16_t>(coordinate(random)), static_cast<std::int16_t>(coordinate(random))};
      v32.push_back({p.X, p.Y});
    }
    TBitmap filled(60, 60), filled32(60, 60);
    TFillOnly f(filled), f32(filled32);
    f.Canvas.Polygon(v16.data(), static_cast<int>(v16.size()));
    f32.Canvas.Polygon(v32.data(), static_cast<int>(v32.size()));
    EXPECT_EQ(test::CountDifferences(filled, filled32), 0);

    TRegion region = TRegion::FromPolygon(v16.data(), static_cast<int>(v16.size()));
    // Starts inside out, with Left and Top very large and Right and Bottom very small, so the
    // first pixel found replaces all four sides.
    TRect box{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
    // Scans past the vertex range of -20 to 80 on every side, so a region pixel just outside the
    // polygon would still widen the box and show up.
    for (int y = -25; y < 85; ++y)
      for (int x = -25; x < 85; ++x) {
        if (!region.Contains(x, y)) continue;
        // Right and Bottom take x + 1 and y + 1 because the box is half-open: the single pixel (4,
        // 7) gives {4, 7, 5, 8}.
        box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
      }
    int mismatches = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) mismatches += region.Contains(x, y) != (filled.GetPixel(x, y) == kGreen);
    EXPECT_EQ(mismatches, 0) << "polygon " << i;
    if (region.IsEmpty()) {
      // An empty region reports a box of zeros, not the inside-out start value that the scan would
      // leave in box.
      EXPECT_EQ(region.BoundingBox(), (TRect{0, 0, 0, 0}));
    } else {
      EXPECT_EQ(region.BoundingBox(), box) << "polygon " << i;
    }
  }
}

TEST(CanvasPolygon, RegionEdgeCases) {
  const TPoint16 line[] = {{0, 0}, {10, 10}};
  EXPECT_TRUE(TRegion::FromPolygon(line, 2).IsEmpty());
  const TPoint16 flat[] = {{0, 5}, {10, 5}, {20, 5}};
  EXPECT_TRUE(TRegion::FromPolygon(flat, 3).IsEmpty());
  const TPoint16 pixel[] = {{4, 7}, {5, 7}, {5, 8}, {4, 8}};
  TRegion one = TRegion::FromPolygon(pixel, 4);
  EXPECT_EQ(one.BoundingBox(), (TRect{4, 7, 5, 8}));
  EXPECT_TRUE(one.Contains(4, 7));
  EXPECT_FALSE(one.Contains(5, 7));
  EXPECT_FALSE(one.Contains(4, 8));
  // A region reused for another polygon forgets the first.
  const TPoint16 far[] = {{-32768, -32768}, {-32760, -32768}, {-32760, -32760}};
  // The coordinates start at -32768, the lowest 16-bit value, so the edge arithmetic is also tried
  // at the end of its range.
  one.SetPolygon(far, 3);
  EXPECT_FALSE(one.Contains(4, 7));
  EXPECT_TRUE(one.Contains(-32762, -32767));
}

TEST(CanvasPolygon, ManyVerticesAndOutlineOverFill) {
  // A 1000-gon of radius 40 covers about pi r^2 pixels; the outline pen paints the edge pixels
  // over the fill.
  TBitmap b(100, 100);
  TCanvas canvas(b);
  canvas.SetBrushColour(kGreen);
  canvas.SetPenColour(kBlack);
  std::vector<TPoint> circle;
  // 1000 points on a circle about 251 pixels round must round to many repeated vertices, so the
  // polygon also has zero-length edges.
  for (int i = 0; i < 1000; ++i) {
    circle.push_back({static_cast<int>(std::lround(50 + 40 * std::cos(i * 2 * M_PI / 1000))),
                      static_cast<int>(std::lround(50 + 40 * std::sin(i * 2 * M_PI / 1000)))});
  }
  canvas.Polygon(circle.data(), static_cast<int>(circle.size()));
  const int inside = test::CountColour(b, kGreen) + test::CountColour(b, kBlack);
  // pi * 40 * 40 is about 5027. The tolerance of 200 leaves room for the outline, which also
  // covers pixels on the rim that the fill alone would leave out.
  EXPECT_NEAR(inside, M_PI * 40 * 40, 200);
  EXPECT_EQ(b.GetPixel(90, 50), kBlack);
  EXPECT_EQ(b.GetPixel(50, 50), kGreen);
  EXPECT_EQ(b.GetPixel(91, 50), kWhite);
}

TEST(CanvasPolygon, TwoVerticesDrawTheirEdgeBothWays) {
  TBitmap b(10, 10);
  TCanvas canvas(b);
  const TPoint16 pair[] = {{2, 2}, {6, 2}};
  canvas.Polygon(pair, 2);
  // The mask shows rows 1 to 3, with a dot for white and # for anything else. Both end points are
  // painted: columns 2 to 6, five pixels.
  EXPECT_EQ(test::Mask(b, {0, 1, 10, 4}, kWhite), "..........\n"
                                                  "..#####...\n"
                                                  "..........\n");
}

TEST(CanvasRectangle, ClearPenCoversTheHalfOpenRectangleAndAPenFramesIt) {
  TBitmap b(10, 8);
  TCanvas canvas(b);
  canvas.SetBrushColour(kGreen);
  canvas.SetPenStyle(TPenStyle::Clear);
  canvas.Rectangle(1, 1, 4, 3);  // 3 x 2 pixels
  canvas.SetPenStyle(TPenStyle::Solid);
  canvas.Rectangle(5, 1, 10, 6);
  canvas.SetPenWidth(2);
  canvas.SetBrushStyle(TBrushStyle::Hollow);
  // A 2-pixel frame lies inside the 4 x 4 rectangle, and 4 - 2 - 2 leaves no interior. The block
  // is solid in the mask although the brush is hollow.
  canvas.Rectangle(0, 4, 4, 8);
  EXPECT_EQ(test::Mask(b, b.Bounds(), kWhite), "..........\n"
                                               ".###.#####\n"
                                               ".###.#####\n"
                                               ".....#####\n"
                                               "####.#####\n"
                                               "####.#####\n"
                                               "####......\n"
                                               "####......\n");
  // The mask cannot tell pen from brush, so these two reads check that the inside is green and the
  // frame black.
  EXPECT_EQ(b.GetPixel(7, 3), kGreen);
  EXPECT_EQ(b.GetPixel(5, 3), kBlack);
}

TEST(CanvasRectangle, TwoByTwoBlocksAndFillRectCopies) {
  // Draping paints 2 x 2 blocks with FillRect; FillRect copies even in invert mode, and an
  // inverted rectangle paints nothing.
  TBitmap b(6, 6);
  TCanvas canvas(b);
  canvas.SetMixMode(TMixMode::Invert);
  canvas.SetBrushColour(kGreen);
  canvas.FillRect({1, 1, 3, 3});
  canvas.FillRect({2, 2, 4, 4});
  canvas.FillRect({5, 5, 4, 4});
  EXPECT_EQ(test::Mask(b, b.Bounds(), kWhite), "......\n"
                                               ".##...\n"
                                               ".###..\n"
                                               "..##..\n"
                                               "......\n"
                                               "......\n");
  // The blocks share pixel (2, 2), so 4 + 4 - 1 = 7. Had FillRect inverted, that pixel would have
  // turned back to white.
  EXPECT_EQ(test::CountColour(b, kGreen), 7);
}

TEST(CanvasEllipse, StaysInsideItsRectangleAndIsSymmetric) {
  // The sizes run from 1 x 1 and 1 x 7 up to 57 x 39, with odd and even sides, and some are
  // thinner than the 3-pixel pen.
  for (TRect r : {TRect{2, 2, 3, 3}, TRect{2, 2, 3, 9}, TRect{2, 2, 4, 4}, TRect{1, 3, 8, 6}, TRect{0, 0, 10, 10},
                  TRect{5, 4, 16, 10}, TRect{3, 1, 60, 40}}) {
    for (int width : {1, 2, 3}) {
      for (TBrushStyle brush : {TBrushStyle::Hollow, TBrushStyle::Solid}) {
        SCOPED_TRACE(::testing::Message() << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << " pen " << width);
        TBitmap b(64, 48);
        TCanvas canvas(b);
        canvas.SetPenWidth(width);
        canvas.SetBrush({kGreen, brush});
        canvas.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
        int outside = 0, painted = 0;
        bool left = false, right = false, top = false, bottom = false;
        for (int y = 0; y < 48; ++y)
          for (int x = 0; x < 64; ++x) {
            if (b.GetPixel(x, y) == kWhite) continue;
            ++painted;
            outside += !r.Contains(x, y);
            // Staying inside is not enough: the figure must also touch all four sides, the last
            // column being Right - 1 and the last row Bottom - 1.
            left |= x == r.Left, right |= x == r.Right - 1, top |= y == r.Top, bottom |= y == r.Bottom - 1;
            // Mirror images across both axes of the rectangle.
            EXPECT_EQ(b.GetPixel(r.Left + r.Right - 1 - x, y), b.GetPixel(x, y));
            // Row y mirrors to Top + Bottom - 1 - y: with Top 4 and Bottom 10, row 4 pairs with
            // row 9. Colours are compared, so pen and brush pixels must each be symmetric.
            EXPECT_EQ(b.GetPixel(x, r.Top + r.Bottom - 1 - y), b.GetPixel(x, y));
          }
        EXPECT_EQ(outside, 0);
        EXPECT_TRUE(left && right && top && bottom);
      }
    }
  }
}

TEST(CanvasEllipse, OutlineIsTheEdgeOfTheFilledEllipse) {
  // With a hollow brush the 1-pixel outline is the filled set's pixels that have a neighbour
  // outside it; together with the brush's pixels it is the filled set.
  TBitmap filled(40, 30), outline(40, 30), both(40, 30);
  {
    TCanvas c(filled);
    c.SetPenStyle(TPenStyle::Clear);
    c.SetBrushColour(kBlack);
    c.Ellipse(3, 2, 37, 27);
  }
  {
    TCanvas c(outline);
    c.SetBrushStyle(TBrushStyle::Hollow);
    c.Ellipse(3, 2, 37, 27);
  }
  {
    TCanvas c(both);
    c.SetBrushColour(kGreen);
    c.Ellipse(3, 2, 37, 27);
  }
  auto in = [&](int x, int y) { return filled.GetPixel(x, y) == kBlack; };
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      // Only the four direct neighbours count; a pixel whose sole outside neighbour is diagonal is
      // not part of the outline.
      const bool edge = in(x, y) && (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1));
      EXPECT_EQ(outline.GetPixel(x, y) == kBlack, edge) << x << "," << y;
      EXPECT_EQ(both.GetPixel(x, y) != kWhite, in(x, y)) << x << "," << y;
    }
}

TEST(CanvasMix, InvertingTwiceRestoresThePicture) {
  // Every figure drawn twice in invert mode, on both kinds of bitmap, leaves the picture as it
  // was, whatever the pen width and brush.
  auto figures = [](TCanvas& c) {
    c.MoveTo(3, 4);
    c.LineTo(50, 33);
    c.SetPenWidth(4);
    c.MoveTo(60, 2);
    c.LineTo(10, 38);
    const TPoint16 poly[] = {{5, 5}, {40, 9}, {33, 30}, {12, 25}, {20, 15}};
    c.Polygon(poly, 5);
    c.SetPenWidth(1);
    c.Rectangle(30, 10, 62, 36);
    c.SetBrushStyle(TBrushStyle::Hollow);
    c.Rectangle(8, 8, 20, 20);  // the path editor's vertex squares
    c.SetPenWidth(3);
    c.Ellipse(2, 2, 45, 38);
  };
  for (TPixelFormat format : {TPixelFormat::TrueColour, TPixelFormat::Indexed8}) {
    TBitmap b(64, 40, format);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 64; ++x) b.SetPixel(x, y, Rgb(x * 4, y * 6, (x * y) & 255));
    // A copy taken before anything is drawn; both comparisons below need the untouched picture.
    const TBitmap original = b;
    TCanvas canvas(b);
    canvas.SetMixMode(TMixMode::Invert);
    canvas.SetBrushColour(kGreen);
    // Saved after the mix mode and brush colour are set, so restoring keeps both.
    const TCanvasState start = canvas.Save();
    figures(canvas);
    // Shows that the first pass really changed the picture; otherwise the final check would pass
    // even if nothing were drawn.
    EXPECT_GT(test::CountDifferences(original, b), 500);
    // The figures leave the pen 3 wide and the brush hollow. Without this, the second pass would
    // start with those settings, paint other pixels and not cancel the first.
    canvas.Restore(start);
    figures(canvas);
    EXPECT_EQ(test::CountDifferences(original, b), 0);
  }
}

TEST(CanvasMix, InvertFlipsColourBitsOrSlotBits) {
  TBitmap rgb(1, 1), indexed(1, 1, TPixelFormat::Indexed8);
  rgb.SetPixel(0, 0, Rgb(10, 200, 99));
  indexed.SetPixel(0, 0, Rgb(0, 0, 0));  // static black, slot 0
  for (TBitmap* b : {&rgb, &indexed}) {
    TCanvas c(*b);
    c.SetMixMode(TMixMode::Invert);
    c.MoveTo(0, 0);
    c.LineTo(1, 0);
  }
  // Each channel becomes 255 minus itself: 10 to 245, 200 to 55, 99 to 156.
  EXPECT_EQ(rgb.GetPixel(0, 0), Rgb(245, 55, 156));
  // On an indexed bitmap the slot number is inverted, not the colour: 0 becomes 255, which is
  // white in the default table.
  EXPECT_EQ(indexed.Row8(0)[0], 255);
  EXPECT_EQ(indexed.GetPixel(0, 0), kWhite);
}

TEST(CanvasState, GuardRestoresPenBrushFontAndModes) {
  TBitmap b(4, 4);
  TCanvas canvas(b);
  canvas.SetPen({Rgb(1, 2, 3), 3, TPenStyle::Solid});
  canvas.MoveTo(1, 2);
  {
    TCanvasGuard guard(canvas);
    canvas.SetPen({kWhite, 1, TPenStyle::Clear});
    canvas.SetBrushStyle(TBrushStyle::Hollow);
    canvas.SetMixMode(TMixMode::Invert);
    canvas.SetTextColour(kGreen);
    canvas.SetBackgroundMode(TBackgroundMode::Transparent);
    canvas.MoveTo(3, 3);
  }
  EXPECT_EQ(canvas.Pen().Colour, Rgb(1, 2, 3));
  EXPECT_EQ(canvas.Pen().Width, 3);
  EXPECT_EQ(canvas.Pen().Style, TPenStyle::Solid);
  // Brush, mix mode, text colour and background mode were not set before the guard, so the
  // expected values here are the canvas's starting ones.
  EXPECT_EQ(canvas.Brush().Style, TBrushStyle::Solid);
  EXPECT_EQ(canvas.MixMode(), TMixMode::CopyPen);
  EXPECT_EQ(canvas.TextColour(), kBlack);
  EXPECT_EQ(canvas.BackgroundMode(), TBackgroundMode::Opaque);
  EXPECT_EQ(canvas.PenPos(), (TPoint{1, 2}));
}

TEST(CanvasClip, BandsDrawnApartGiveTheWholePicture) {
  // The same random figures (polygons small and large with thin and wide outlines, lines, wide
  // polylines, rectangles, ellipses, fills, inverting ones too) drawn once on the whole picture
  // and once in horizontal bands, each band's canvas clipped to it and drawing every figure.
  std::mt19937 random(99);
  std::uniform_int_distribution<int> coordinate(-40, 200), size(1, 12), pen(1, 9), choice(0, 99);
  struct TFigure {
    int Kind;
    std::vector<TPoint> Points;
    TPen Pen;
    TBrush Brush;
    TMixMode Mix;
  };
  std::vector<TFigure> figures;
  for (int i = 0; i < 400; ++i) {
    TFigure f;
    // Kinds 0 to 5 are polygon, line, rectangle, polyline, ellipse and FillRect, as the switch in
    // draw reads them.
    f.Kind = choice(random) % 6;
    const TPoint at{coordinate(random), coordinate(random)};
    const int spread = choice(random) < 70 ? size(random) : 80;  // mostly cells of a dense grid
    // Polygons get 3 to 8 points, polylines 2 to 6, and the other kinds the two points they use.
    const int n = f.Kind == 0 ? 3 + choice(random) % 6 : (f.Kind == 3 ? 2 + choice(random) % 5 : 2);
    // The remainder keeps the sign of the random value, so points can lie on either side of the
    // base point, at most spread away: with spread 5, -40 % 6 is -4.
    for (int k = 0; k < n; ++k)
      f.Points.push_back({at.X + coordinate(random) % (spread + 1), at.Y + coordinate(random) % (spread + 1)});
    f.Pen = {Rgb(choice(random), 40, 200), choice(random) < 80 ? 1 : pen(random),
             choice(random) < 15 ? TPenStyle::Clear : TPenStyle::Solid};
    f.Brush = {Rgb(250, choice(random), 30), choice(random) < 10 ? TBrushStyle::Hollow : TBrushStyle::Solid};
    f.Mix = choice(random) < 10 ? TMixMode::Invert : TMixMode::CopyPen;
    figures.push_back(std::move(f));
  }
  // Sets pen, brush and mix mode for every figure, and lines start with MoveTo, so nothing carries
  // over from the figure before. Each band can thus replay the whole list and differ only in its
  // clip rectangle.
  auto draw = [&](TCanvas& c) {
    for (const TFigure& f : figures) {
      c.SetPen(f.Pen);
      c.SetBrush(f.Brush);
      c.SetMixMode(f.Mix);
      const std::vector<TPoint>& p = f.Points;
      switch (f.Kind) {
        case 0: c.Polygon(p.data(), static_cast<int>(p.size())); break;
        case 1: c.MoveTo(p[0].X, p[0].Y), c.LineTo(p[1].X, p[1].Y); break;
        case 2: c.Rectangle(p[0].X, p[0].Y, p[1].X, p[1].Y); break;
        case 3: c.MoveTo(p[0].X, p[0].Y), c.PolylineTo(p.data() + 1, static_cast<int>(p.size()) - 1); break;
        case 4: c.Ellipse(p[0].X, p[0].Y, p[1].X, p[1].Y); break;
        default: c.FillRect({p[0].X, p[0].Y, p[1].X, p[1].Y}); break;
      }
    }
  };
  for (TPixelFormat format : {TPixelFormat::TrueColour, TPixelFormat::Indexed8}) {
    TBitmap whole(170, 150, format), banded(170, 150, format);
    TCanvas all(whole);
    draw(all);
    for (int top = 0; top < 150;) {
      // Bands are 1 to 23 rows high and the last is cut at 150. Each starts where the one above
      // ended, so no row is missed or drawn twice; a second drawing would undo the inverting
      // figures.
      const int bottom = std::min(150, top + 1 + choice(random) % 23);
      TCanvas band(banded);
      band.SetClipRect({0, top, 170, bottom});
      draw(band);
      top = bottom;
    }
    // A single differing pixel means that clipping changed which pixels a figure covers, for
    // example where a wide pen reaches in from a figure outside the band.
    EXPECT_EQ(test::CountDifferences(whole, banded), 0) << (format == TPixelFormat::Indexed8 ? "indexed" : "true colour");
  }
}

}  // namespace
}  // namespace moravane
