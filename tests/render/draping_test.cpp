// Draping bitmaps over cells: outline preparation, line meetings, angles, the mapping from screen
// to bitmap, area sampling, and the painting rules (blank cells skipped, white transparent,
// nothing past the bitmap, parts of the picture apart, matching on an indexed picture).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/picture_file.h"
#include "gfx/region.h"
#include "render/drape_geometry.h"
#include "render/drape.h"
#include "support/map_fixture.h"

namespace moravane {
namespace {

using TOutline = std::vector<TPoint16>;

constexpr TColour kCellColour = Rgb(0, 160, 0);
constexpr TColour kRed = Rgb(255, 0, 0);
constexpr TColour kBlue = Rgb(0, 0, 255);
constexpr TColour kBlack = Rgb(0, 0, 0);
constexpr TColour kWhite = Rgb(255, 255, 255);

// A cell seen in perspective: its far side P3-P0 short and high, its near side P2-P1 long and
// low (vertices in the order P0, P1, P2, P3 that projection gives).
const TOutline kTrapezoid = {{80, 20}, {110, 90}, {10, 90}, {40, 20}};

std::string Str(const TOutline& o) {
  std::string s;
  for (TPoint16 p : o) s += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
  return s;
}

// A 120 x 110 picture filled with the cell colour, as DrawCell leaves it before draping, and a
// drape for a 3 x 3 grid (2 x 2 cells).
struct TScene {
  TBitmap Picture;
  TDrape Drape;
  explicit TScene(TPixelFormat format = TPixelFormat::TrueColour) : Picture(120, 110, format) {
    Picture.Fill(kCellColour);
  }
  bool DrapeCell(const TBitmap& bitmap, const TOutline& o, int column = 0, int row = 0, bool areaSampling = false,
                 TRect clip = {0, 0, 120, 110}) {
    return Drape.DrapeCell(Picture, bitmap, areaSampling, 3, 3, o.data(), static_cast<int>(o.size()), column, row, clip);
  }
  TColour At(int x, int y) const { return Picture.GetPixel(x, y); }
};

// A 30 x 30 bitmap for the 3 x 3 grid (10 x 10 pixels per grid step): pixels whose column (or
// row) is below 5 take `first`, the others `second`; so cell (0, 0), covering 0..10, is split
// in the middle.
TBitmap SplitBitmap(bool byColumns, TColour first, TColour second) {
  TBitmap b(30, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) b.SetPixel(x, y, (byColumns ? x : y) < 5 ? first : second);
  return b;
}

TBitmap WhiteBitmapWith(const TRect& black) {
  TBitmap b(30, 30);
  for (int y = black.Top; y < black.Bottom; ++y)
    for (int x = black.Left; x < black.Right; ++x) b.SetPixel(x, y, kBlack);
  return b;
}

void SaveForLook(const TBitmap& b, const std::string& name) {
  (void)WritePngFile(b, testing::TestOutputDir() + "/" + name + ".png");
}

// --- Outline preparation -----------------------------------------------------------------------

TEST(CompleteTriangle, MirrorsAcrossTheFirstSharedCoordinateOrRepeatsTheLastVertex) {
  struct TCase {
    TOutline In, Out;
  } cases[] = {
      // P0, P1 share x: k = 1, o = 2, N = (2 * 0 - 10, 10) goes before P1.
      {{{0, 0}, {0, 10}, {10, 10}}, {{0, 0}, {-10, 10}, {0, 10}, {10, 10}}},
      // P1, P2 share x: k = 2, o = 0, N = (2 * 5 - 0, 3) before P2.
      {{{0, 3}, {5, 0}, {5, 8}}, {{0, 3}, {5, 0}, {10, 3}, {5, 8}}},
      // P2, P0 share x: k = 0, o = 1, N = (2 * 4 - 9, 6) before P0.
      {{{4, 0}, {9, 6}, {4, 9}}, {{-1, 6}, {4, 0}, {9, 6}, {4, 9}}},
      // An x match wins over an earlier y match (P0, P1 share y; P1, P2 share x).
      {{{0, 0}, {5, 0}, {5, 9}}, {{0, 0}, {5, 0}, {10, 0}, {5, 9}}},
      // Only P1, P2 share y: k = 2, o = 0, N = (0, 2 * 7 - 0) before P2.
      {{{0, 0}, {3, 7}, {9, 7}}, {{0, 0}, {3, 7}, {0, 14}, {9, 7}}},
      // Nothing shared: the last vertex is repeated.
      {{{0, 0}, {3, 7}, {9, 2}}, {{0, 0}, {3, 7}, {9, 2}, {9, 2}}},
      // The mirror image wraps in 16 bits like the outline's own numbers.
      {{{-20000, 0}, {-20000, 10}, {20000, 10}}, {{-20000, 0}, {5536, 10}, {-20000, 10}, {20000, 10}}},
  };
  for (const TCase& c : cases) {
    TOutline o = c.In;
    o.resize(4);
    int count = 3;
    CompleteTriangle(count, o.data());
    EXPECT_EQ(count, 4) << Str(c.In);
    EXPECT_EQ(o, c.Out) << Str(c.In) << " gave " << Str(o);
  }
}

TEST(ReduceOutline, DropsAVertexOfTheShortestEdgeUntilFourRemain) {
  struct TCase {
    const char* What;
    TOutline In, Out;
  } cases[] = {
      // Edges 100, 5, 81, 144, 1, 81: the vertex (0, 10) of the shortest goes; then edges
      // 100, 5, 81, 145, 81: the vertex (10, 0) goes. Reduced twice.
      {"six vertices", {{0, 0}, {10, 0}, {12, 1}, {12, 10}, {0, 10}, {0, 9}}, {{0, 0}, {12, 1}, {12, 10}, {0, 9}}},
      // The closing edge (0, 1)-(0, 0) is the shortest: vertex 0 goes.
      {"closing edge", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}}, {{10, 0}, {10, 10}, {0, 10}, {0, 1}}},
      // Edges 0 and 3 tie at 4: the first wins; then (10, 8) of the edge of 4 to (10, 10).
      {"tie", {{0, 0}, {2, 0}, {10, 0}, {10, 8}, {10, 10}, {0, 10}}, {{2, 0}, {10, 0}, {10, 10}, {0, 10}}},
      // Four vertices are left as they are.
      {"four", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
  };
  for (const TCase& c : cases) {
    TOutline o = c.In;
    int count = static_cast<int>(o.size());
    ReduceOutline(count, o.data());
    o.resize(count);
    EXPECT_EQ(o, c.Out) << c.What << ": " << Str(o);
  }
}

TEST(ReduceOutline, UsesTheFirstTenVerticesOfALongerOutline) {
  TOutline twelve;
  for (int i = 0; i < 12; ++i)
    twelve.push_back({static_cast<std::int16_t>(i * i * 7 % 97), static_cast<std::int16_t>(i * 13 % 31)});
  TOutline all = twelve, firstTen(twelve.begin(), twelve.begin() + 10);
  int allCount = 12, tenCount = 10;
  ReduceOutline(allCount, all.data());
  ReduceOutline(tenCount, firstTen.data());
  all.resize(allCount);
  firstTen.resize(tenCount);
  EXPECT_EQ(all, firstTen);
}

TEST(ReduceOutline, RemovesTheLastVertexWhenNoEdgeIsShorterThanTheStartingBest) {
  // A zigzag whose every edge is 60 000 pixels long (3.6e9 squared, above 2^31 - 1).
  TOutline o = {{-30000, 0}, {30000, 0}, {-30000, 1}, {30000, 1}, {-30000, 2}, {30000, 2}};
  int count = 6;
  RemoveShortestEdgeVertex(count, o.data());
  o.resize(count);
  EXPECT_EQ(o, (TOutline{{-30000, 0}, {30000, 0}, {-30000, 1}, {30000, 1}, {-30000, 2}}));
}

TEST(ReduceOutline, OutlinesBeyondTheBufferKeepTheirCornersWhenDraping) {
  // The square 20..100 as a clipped cell might give it: 12 vertices in clusters at its corners,
  // the top-left one last. Every vertex takes part in the reduction, so each corner keeps one.
  const TOutline twelve = {{100, 20}, {100, 21}, {100, 22}, {100, 23}, {100, 100}, {99, 100},
                           {98, 100}, {20, 100},  {20, 99},   {20, 98},  {20, 20},   {21, 20}};
  TOutline o = twelve;
  int count = 12;
  ReduceOutlineTo(count, o.data(), kDrapeOutlineSize);
  ReduceOutline(count, o.data());
  o.resize(count);
  EXPECT_EQ(o, (TOutline{{100, 23}, {98, 100}, {20, 98}, {21, 20}}));

  // Draped, a bitmap split into halves, by columns and by rows, lands on the matching halves of
  // the square.
  for (bool byColumns : {true, false}) {
    TScene scene;
    EXPECT_TRUE(scene.DrapeCell(SplitBitmap(byColumns, kRed, kBlue), twelve));
    SaveForLook(scene.Picture, byColumns ? "drape_twelve_columns" : "drape_twelve_rows");
    const TPoint farLeft{25, 25}, nearLeft{25, 95}, farRight{95, 25}, nearRight{95, 95};
    EXPECT_EQ(scene.At(farLeft.X, farLeft.Y), kRed) << byColumns;
    EXPECT_EQ(scene.At(nearLeft.X, nearLeft.Y), byColumns ? kRed : kBlue) << byColumns;
    EXPECT_EQ(scene.At(farRight.X, farRight.Y), byColumns ? kBlue : kRed) << byColumns;
    EXPECT_EQ(scene.At(nearRight.X, nearRight.Y), kBlue) << byColumns;
  }
}

// --- Geometry ---------------------------------------------------------------------------------

TEST(LineIntersection, MeetingPointsAndParallelLines) {
  struct TCase {
    TPoint16 Q1, Q2, Q3, Q4;
    TDrapeVector Expected;
  } cases[] = {
      // Parallel: 20 edge lengths beyond Q3 along Q3 -> Q4.
      {{0, 0}, {10, 0}, {0, 5}, {10, 5}, {200, 5}},
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, {5, 5}},
      // The meeting point may lie behind Q3 (T = -1).
      {{0, 0}, {10, 0}, {5, 5}, {5, 10}, {5, 0}},
      {{0, 0}, {4, 2}, {10, 0}, {10, 1}, {10, 5}},
      // A degenerate first line counts as parallel.
      {{3, 3}, {3, 3}, {1, 2}, {2, 4}, {21, 42}},
      // Parallel far out: 30000 + 20 x 1000 wraps in 16 bits to -15536.
      {{0, 0}, {1, 0}, {30000, 7}, {31000, 7}, {-15536, 7}},
  };
  for (const TCase& c : cases) {
    const TDrapeVector v = LineIntersection(c.Q1, c.Q2, c.Q3, c.Q4);
    EXPECT_DOUBLE_EQ(v.X, c.Expected.X) << Str({c.Q1, c.Q2, c.Q3, c.Q4});
    EXPECT_DOUBLE_EQ(v.Y, c.Expected.Y) << Str({c.Q1, c.Q2, c.Q3, c.Q4});
  }
}

TEST(AngleBetween, AnglesAndTheirFractions) {
  constexpr double kPi = std::numbers::pi;
  struct TCase {
    TDrapeVector A, B;
    double Angle;
  } cases[] = {
      {{1, 0}, {0, 1}, kPi / 2}, {{1, 0}, {1, 1}, kPi / 4}, {{1, 0}, {-1, 1}, 3 * kPi / 4}, {{2, 0}, {5, 0}, 0},
      {{0, 0}, {1, 0}, 0},   // no length: 0
      {{3, 4}, {0, 0}, 0},
  };
  for (const TCase& c : cases)
    EXPECT_NEAR(AngleBetween(c.A, c.B), c.Angle, 1e-9) << c.A.X << "," << c.A.Y << " " << c.B.X << "," << c.B.Y;
  EXPECT_EQ(DotProduct({2, 3}, {4, -5}), -7);
  EXPECT_EQ(VectorLength({3, 4}), 5);

  // Seen from (2, 2), the point (3, 3) is 45 degrees from the ray (1, 0): half of a right angle.
  EXPECT_NEAR(AngleFraction(kPi / 2, {1, 0}, {3, 3}, {2, 2}), 0.5, 1e-9);
  EXPECT_EQ(AngleFraction(0, {1, 0}, {3, 3}, {2, 2}), 0);
}

TEST(SetupCellMapping, CornersMapToTheCornersOfTheCellsPart) {
  // u, v of P3, P0, P1, P2 must be (0, 0), (1, 0), (1, 1), (0, 1). Exactly so where opposite
  // sides meet; with parallel sides the far meeting point bends the far corners a little.
  struct TCase {
    TOutline Quad;  // P0, P1, P2, P3
    double Tolerance;
  } cases[] = {
      {kTrapezoid, 0.06},  // its far and near sides are parallel
      {{{90, 10}, {100, 80}, {5, 60}, {30, 15}}, 1e-5},
      {{{60, 40}, {30, 95}, {0, 30}, {40, 0}}, 1e-5},
      {{{70, 10}, {70, 50}, {10, 50}, {10, 10}}, 0.06},  // a rectangle: both pairs parallel
  };
  for (const TCase& c : cases) {
    const TCellMapping m = SetupCellMapping(c.Quad.data());
    const TDrapeVector p0 = VectorOf(c.Quad[0]), p1 = VectorOf(c.Quad[1]), p2 = VectorOf(c.Quad[2]),
                       p3 = VectorOf(c.Quad[3]);
    EXPECT_EQ(m.U(p3), 0) << Str(c.Quad);
    EXPECT_EQ(m.V(p3), 0) << Str(c.Quad);
    EXPECT_NEAR(m.U(p0), 1, 1e-12) << Str(c.Quad);
    EXPECT_NEAR(m.V(p0), 0, c.Tolerance) << Str(c.Quad);
    EXPECT_NEAR(m.U(p1), 1, 1e-5) << Str(c.Quad);
    EXPECT_NEAR(m.V(p1), 1, c.Tolerance) << Str(c.Quad);
    EXPECT_NEAR(m.U(p2), 0, c.Tolerance) << Str(c.Quad);
    EXPECT_NEAR(m.V(p2), 1, 1e-12) << Str(c.Quad);
    // Halfway along the far side is about halfway across.
    const TDrapeVector mid{(p3.X + p0.X) / 2, (p3.Y + p0.Y) / 2};
    EXPECT_NEAR(m.U(mid), 0.5, 0.1) << Str(c.Quad);
    // The per-cell shortcut agrees with the routine it stands for, to the bit.
    for (int y = 0; y < 100; y += 7)
      for (int x = 0; x < 120; x += 11) {
        const TDrapeVector p{static_cast<double>(x), static_cast<double>(y)};
        ASSERT_EQ(m.U(p), AngleFraction(m.A1, m.R1, p, m.V1)) << x << "," << y;
        ASSERT_EQ(m.V(p), AngleFraction(m.A2, m.R2, p, m.V2)) << x << "," << y;
      }
  }
}

TEST(SampleOverlayArea, WeighsTheFourNeighboursAndTruncatesEachPart) {
  TBitmap b(2, 2);
  b.SetPixel(0, 0, Rgb(100, 0, 0));
  b.SetPixel(1, 0, Rgb(0, 100, 0));
  b.SetPixel(0, 1, Rgb(0, 0, 100));
  b.SetPixel(1, 1, Rgb(200, 200, 200));
  TBitmap grey(2, 2);
  grey.Fill(Rgb(101, 101, 101));
  TBitmap white(2, 2);
  struct TCase {
    const TBitmap* Bitmap;
    double X, Y;
    TColour Expected;
  } cases[] = {
      {&b, 0, 0, Rgb(100, 0, 0)},        // on a pixel: that pixel alone
      {&b, 1, 1, Rgb(200, 200, 200)},
      {&b, 0.25, 0, Rgb(75, 25, 0)},     // 3/4 of (0, 0) and 1/4 of (1, 0)
      {&b, 0.5, 0.5, Rgb(75, 75, 75)},   // a quarter of each
      {&b, 1.5, 0, Rgb(127, 177, 127)},  // column 2 lies outside and counts as 255
      {&grey, 0.5, 0.5, Rgb(100, 100, 100)},  // 4 x Trunc(101 / 4)
      {&white, 0.5, 0.5, kWhite},        // white stays white (4 x 63 would be 252)
      {&b, 10, 10, kWhite},              // wholly outside
  };
  for (const TCase& c : cases) EXPECT_EQ(SampleOverlayArea(*c.Bitmap, c.X, c.Y), c.Expected) << c.X << "," << c.Y;
}

// --- Painting ----------------------------------------------------------------------------------

TEST(Drape, BitmapColumnsAndRowsLandOnTheirSidesOfTheCell) {
  // Points inside the trapezoid near P3 (far left), P0 (far right), P1 (near right), P2 (near left).
  const TPoint nearP3{45, 25}, nearP0{75, 25}, nearP1{100, 85}, nearP2{20, 85};
  struct TCase {
    const char* Name;
    bool ByColumns;
    TColour First, Second;
    TColour AtP3, AtP0, AtP1, AtP2;
  } cases[] = {
      {"columns", true, kRed, kBlue, kRed, kBlue, kBlue, kRed},
      {"rows", false, kRed, kBlue, kRed, kRed, kBlue, kBlue},
      // White is transparent: the cell keeps its colour there.
      {"columns_white", true, kRed, kWhite, kRed, kCellColour, kCellColour, kRed},
  };
  const TRegion region = TRegion::FromPolygon(kTrapezoid.data(), 4);
  for (const TCase& c : cases) {
    TScene scene;
    EXPECT_TRUE(scene.DrapeCell(SplitBitmap(c.ByColumns, c.First, c.Second), kTrapezoid));
    SaveForLook(scene.Picture, std::string("drape_") + c.Name);
    EXPECT_EQ(scene.At(nearP3.X, nearP3.Y), c.AtP3) << c.Name;
    EXPECT_EQ(scene.At(nearP0.X, nearP0.Y), c.AtP0) << c.Name;
    EXPECT_EQ(scene.At(nearP1.X, nearP1.Y), c.AtP1) << c.Name;
    EXPECT_EQ(scene.At(nearP2.X, nearP2.Y), c.AtP2) << c.Name;
    // Inside, every pixel is painted (or kept where white); outside, only the 2 x 2 blocks of
    // the last pixels of a row or column reach one pixel further right or down.
    int outsideChanged = 0;
    for (int y = 0; y < 110; ++y)
      for (int x = 0; x < 120; ++x) {
        const TColour p = scene.At(x, y);
        if (region.Contains(x, y)) {
          EXPECT_TRUE(p == c.First || p == c.Second || (c.Second == kWhite && p == kCellColour)) << x << "," << y;
        } else if (p != kCellColour) {
          ++outsideChanged;
          EXPECT_TRUE(region.Contains(x - 1, y) || region.Contains(x, y - 1) || region.Contains(x - 1, y - 1))
              << x << "," << y;
        }
      }
    EXPECT_GT(outsideChanged, 0) << c.Name;
  }
}

TEST(Drape, PartsOfThePictureDrapedApartGiveTheWholeDrape) {
  // Clipped to bands of rows (and columns) that split the cell, the drapes add up to the whole
  // one pixel for pixel: the blocks that reach over a band's edge are painted in the next band.
  const TBitmap bitmap = SplitBitmap(true, kRed, kBlue);
  TScene whole;
  ASSERT_TRUE(whole.DrapeCell(bitmap, kTrapezoid, 0, 0, true));
  for (const std::vector<TRect>& parts : {std::vector<TRect>{{0, 0, 120, 37}, {0, 37, 120, 38}, {0, 38, 120, 110}},
                                          std::vector<TRect>{{0, 0, 61, 110}, {61, 0, 120, 110}}}) {
    TScene pieces;
    for (const TRect& clip : parts) EXPECT_TRUE(pieces.DrapeCell(bitmap, kTrapezoid, 0, 0, true, clip));
    for (int y = 0; y < 110; ++y)
      for (int x = 0; x < 120; ++x) ASSERT_EQ(pieces.At(x, y), whole.At(x, y)) << x << "," << y;
  }
}

TEST(Drape, TheBlankTestCoversTheCellsPartWithItsFarColumnAndRow) {
  struct TCase {
    const char* What;
    TRect Black;
    int Column, Row;
    bool Painted;
  } cases[] = {
      {"another cell's part only", {12, 12, 18, 18}, 0, 0, false},
      {"the cell's own part", {12, 12, 18, 18}, 1, 1, true},
      {"the far column, shared with the next cell", {10, 0, 11, 30}, 0, 0, true},
      {"beyond the last cell", {22, 0, 30, 30}, 1, 1, false},
  };
  for (const TCase& c : cases) {
    TScene scene;
    const TBitmap before = scene.Picture;
    EXPECT_EQ(scene.DrapeCell(WhiteBitmapWith(c.Black), kTrapezoid, c.Column, c.Row), c.Painted) << c.What;
    bool changed = false;
    for (int y = 0; y < 110 && !changed; ++y)
      for (int x = 0; x < 120 && !changed; ++x) changed = scene.At(x, y) != before.GetPixel(x, y);
    EXPECT_EQ(changed, c.Painted) << c.What;
  }
}

TEST(Drape, PositionsPastTheBitmapPaintNothing) {
  // Column 2 of a 3 x 3 grid has no cell; its part of a 30-pixel bitmap is 20..30, and column 30
  // lies outside: the pixels along the side P0-P1 (u near 1) keep the cell's colour.
  TScene scene;
  TBitmap black(30, 30);
  black.Fill(kBlack);
  scene.DrapeCell(black, kTrapezoid, 2, 0);
  const TRegion region = TRegion::FromPolygon(kTrapezoid.data(), 4);
  const int y = 55;
  int right = 0;
  for (int x = 0; x < 120; ++x)
    if (region.Contains(x, y)) right = x;
  EXPECT_EQ(scene.At(right, y), kCellColour);
  EXPECT_EQ(scene.At(right - 10, y), kBlack);
}

TEST(Drape, AreaSamplingBlends) {
  for (bool areaSampling : {false, true}) {
    TScene scene;
    scene.DrapeCell(SplitBitmap(true, kRed, kBlue), kTrapezoid, 0, 0, areaSampling);
    int blends = 0;
    for (int y = 0; y < 110; ++y)
      for (int x = 0; x < 120; ++x) {
        const TColour p = scene.At(x, y);
        blends += p != kRed && p != kBlue && p != kCellColour;
      }
    EXPECT_EQ(blends > 0, areaSampling);
  }
}

TEST(Drape, AnIndexedPictureMatchesTheBitmapInItsOwnPalette) {
  // A 256-colour picture drawn with its own palette, draped with an image whose palette differs:
  // the image's colours are matched to the picture's entries.
  TScene scene(TPixelFormat::Indexed8);
  TLogPalette own;
  own.Entries[100] = EntryOf(Rgb(178, 187, 218));
  own.Entries[101] = EntryOf(kRed);
  scene.Picture.SetPalette(own);
  scene.Picture.Fill(PaletteRgb(178, 187, 218));
  TLogPalette other;
  other.Entries[100] = EntryOf(kRed);
  TBitmap image(30, 30, TPixelFormat::Indexed8);
  image.SetColourTable(other);
  image.Fill(kRed);
  EXPECT_TRUE(scene.DrapeCell(image, kTrapezoid));
  EXPECT_EQ(scene.At(0, 0), Rgb(178, 187, 218));
  EXPECT_EQ(scene.At(60, 50), kRed);
}

TEST(Drape, DegenerateOutlinesAndEmptyBitmapsPaintNothing) {
  struct TCase {
    const char* What;
    TOutline Outline;
  } cases[] = {
      {"two vertices", {{10, 10}, {50, 50}}},
      {"a line", {{10, 10}, {30, 30}, {50, 50}}},
      {"one pixel's corner", {{10, 10}, {10, 10}, {10, 10}, {10, 10}}},
  };
  for (const TCase& c : cases) {
    TScene scene;
    EXPECT_FALSE(scene.DrapeCell(SplitBitmap(true, kRed, kBlue), c.Outline)) << c.What;
    EXPECT_EQ(scene.At(30, 30), kCellColour) << c.What;
  }
  // An empty bitmap ("Virtual Summer" before any overlay image was loaded) drapes nothing.
  TScene empty;
  EXPECT_FALSE(empty.DrapeCell(TBitmap(), kTrapezoid));
}

}  // namespace
}  // namespace moravane
