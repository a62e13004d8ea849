#include "projection/project_cell.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "projection/view_transform.h"
#include "view_fixture.h"

namespace moravane {
namespace {

using testing::ApplyView;
using testing::TAppliedView;
using testing::PixelOf;
using testing::CellPolygon;
using testing::QuadNet;
using testing::TViewRecipe;

// The first worked view: target at the origin, camera at (1000, 0, 0), 800 x 600, full
// magnification, Perspective 1, height factor 1, no pan.
TEST(ProjectPoint, WorkedExamples) {
  struct TCase {
    TVector3 Camera;
    TGridPoint Point;
    TPoint16 Pixel;
  } cases[] = {
      {{1000, 0, 0}, {0, 100, 0}, {464, 300}},
      {{1000, 0, 0}, {0, -100, 0}, {336, 300}},
      {{1000, 0, 0}, {0, 0, 100}, {400, 242}},
      {{1000, 0, 0}, {-1000, 300, 0}, {496, 300}},
      {{1000, 0, 0}, {500, 0, 0}, {400, 300}},
      // Polar 45: a raised point keeps the depth of its foot.
      {{1000, 0, 1000}, {100, 0, 0}, {400, 331}},
      {{1000, 0, 1000}, {0, 0, 100}, {400, 271}},
  };
  for (const auto& c : cases) {
    TNet net;
    TViewRecipe view;
    view.Camera = c.Camera;
    const TAppliedView applied = ApplyView(net, view);
    const auto pixel = PixelOf(net, applied.View, static_cast<double>(applied.Distance), 1, c.Point);
    ASSERT_TRUE(pixel.has_value());
    EXPECT_EQ(*pixel, c.Pixel) << "point " << c.Point.X << ", " << c.Point.Y << ", " << c.Point.Z;
  }
}

// A transform made by hand, exact in every step: the camera on the +X side at distance 1000 from
// the origin, map y to the right, height up, screen x = 400 + y and screen y = 300 - 0.6 z for a
// point at x = 0 (the screen scale is 1 across, the perspective factor 1, the pyramid's scales
// powers of two).
TViewTransform HandMadeView(TNet& net) {
  TViewTransform view;
  view.VirtualWidth = 800;
  view.VirtualHeight = 600;
  view.ViewDistance = 500;
  view.FrustumX = view.FrustumY = 512;
  view.XScale = 1.25;  // 800 / 1000 x 1.25 = 1
  view.YScale = 1;
  view.ClipRect = {0, 0, 799, 599};
  const double rows[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) view.ViewMatrix[r][c] = rows[r][c];
  net.Header.Perspective = Real48::From(1.0L);
  return view;
}

TEST(ProjectPoint, HalvesRoundToEven) {
  TNet net;
  const TViewTransform view = HandMadeView(net);
  for (const auto& [targetY, expected] : {std::pair{399.5, 100}, {398.5, 102}, {399.25, 101}, {399.75, 100}}) {
    net.Header.TargetY = targetY;
    const auto pixel = PixelOf(net, view, 1000, 1, {0, 100, 0});
    ASSERT_TRUE(pixel.has_value());
    EXPECT_EQ(pixel->X, expected) << "screen x " << 400 + 100 - targetY;
  }
}

// A vertical quad in the plane x = 0 facing the camera of the first worked view, from y0 to y1
// and z0 to z1; corners 1..4 go round it.
std::unique_ptr<TNet> FacingQuad(int y0, int y1, int z0, int z1) {
  return QuadNet({TGridPoint{0, static_cast<std::int16_t>(y0), static_cast<std::int16_t>(z0)},
                  TGridPoint{0, static_cast<std::int16_t>(y1), static_cast<std::int16_t>(z0)},
                  TGridPoint{0, static_cast<std::int16_t>(y1), static_cast<std::int16_t>(z1)},
                  TGridPoint{0, static_cast<std::int16_t>(y0), static_cast<std::int16_t>(z1)}});
}

std::vector<TPoint16> ProjectOnly(TNet& net, const TViewRecipe& view = {}) {
  const TAppliedView applied = ApplyView(net, view);
  return CellPolygon(net, applied.View, static_cast<double>(applied.Distance), 1, 1);
}

TEST(ProjectCell, AnInsideCellGivesItsCornersFromTheSecond) {
  auto net = FacingQuad(-100, 100, 0, 100);
  const std::vector<TPoint16> polygon = ProjectOnly(*net);
  // Corners 1 (336, 300), 2 (464, 300), 3 (464, 242), 4 (336, 242), listed 2, 3, 4, 1.
  EXPECT_EQ(polygon, (std::vector<TPoint16>{{464, 300}, {464, 242}, {336, 242}, {336, 300}}));
}

TEST(ProjectCell, InvisibleCellsHaveNoVertices) {
  struct TCase {
    const char* What;
    std::array<TGridPoint, 4> Corners;
  } cases[] = {
      // Far away and one unit wide: every corner lands on the same pixel, the first included.
      {"on one pixel", {TGridPoint{-9000, 0, 0}, {-9000, 1, 0}, {-9001, 1, 0}, {-9001, 0, 0}}},
      {"behind the camera", {TGridPoint{2000, -50, 0}, {2000, 50, 0}, {2100, 50, 0}, {2100, -50, 0}}},
      {"beyond the right edge", {TGridPoint{0, 2000, 0}, {0, 2100, 0}, {0, 2100, 10}, {0, 2000, 10}}},
  };
  for (const auto& c : cases) {
    auto net = QuadNet(c.Corners);
    EXPECT_TRUE(ProjectOnly(*net).empty()) << c.What;
  }
}

TEST(ProjectCell, GoesRoundTheCornerBetweenTwoBorders) {
  // Covers the lower left corner of the view: between its points on the left and the bottom
  // border the outline gains (Left, Bottom).
  const std::vector<TPoint16> lowerLeft = ProjectOnly(*FacingQuad(-2000, -200, -100, -2000));
  ASSERT_FALSE(lowerLeft.empty());
  EXPECT_NE(std::find(lowerLeft.begin(), lowerLeft.end(), TPoint16{0, 599}), lowerLeft.end());

  // A point exactly on a border counts as outside: the upper left corner is gained as (0, 0).
  const std::vector<TPoint16> upperLeft = ProjectOnly(*FacingQuad(-2000, -200, 100, 2000));
  EXPECT_NE(std::find(upperLeft.begin(), upperLeft.end(), TPoint16{0, 0}), upperLeft.end());

  // A band from the left border straight to the right border gains nothing between them.
  const std::vector<TPoint16> band = ProjectOnly(*FacingQuad(-2000, 2000, -50, 50));
  EXPECT_EQ(band.size(), 4u);
  for (const TPoint16& p : band) {
    EXPECT_TRUE(p.X == 0 || p.X == 800) << p.X;
    EXPECT_TRUE(p.Y > 0 && p.Y < 599) << p.Y;
  }
}

TEST(ProjectCell, PanMovesTheWholePicture) {
  auto net = FacingQuad(-100, 100, 0, 100);
  const std::vector<TPoint16> still = ProjectOnly(*net);
  for (const auto& [panX, panY, dx, dy] : {std::tuple{0.25L, 0.0L, 200, 0}, {-0.25L, 0.0L, -200, 0},
                                            {0.0L, 0.25L, 0, 150}, {0.1L, -0.1L, 80, -60}}) {
    TViewRecipe view;
    view.PanX = panX;
    view.PanY = panY;
    const std::vector<TPoint16> moved = ProjectOnly(*net, view);
    ASSERT_EQ(moved.size(), still.size());
    for (std::size_t i = 0; i < still.size(); ++i) {
      EXPECT_EQ(moved[i].X, still[i].X + dx);
      EXPECT_EQ(moved[i].Y, still[i].Y + dy);
    }
  }
  // A pan far beyond the picture (a damaged header) pins the vertices at the 16-bit limit
  // instead of wrapping them round to the other side.
  TViewRecipe far;
  far.PanX = 100;
  far.PanY = -100;
  for (const TPoint16& p : ProjectOnly(*net, far)) EXPECT_EQ(p, (TPoint16{32767, -32768}));
  // The clip rectangle is applied before the pan: corners gained move with the picture.
  TViewRecipe view;
  view.PanX = 0.25L;
  const std::vector<TPoint16> lowerLeft = ProjectOnly(*FacingQuad(-2000, -200, -100, -2000), view);
  EXPECT_NE(std::find(lowerLeft.begin(), lowerLeft.end(), TPoint16{200, 599}), lowerLeft.end());
}

TEST(ProjectCell, HalfMagnificationFillsTheUpperLeftQuarter) {
  // Standing in hills and looking across them: cells are cut at the left, right and bottom borders.
  auto net = testing::HillNet(65, 65, 2000, 300);
  TViewRecipe view;
  view.Camera = {-300, -1200, 400};
  view.Target = {200, 1500, 100};
  view.Magnification = 25;
  const TAppliedView applied = ApplyView(*net, view);
  int widest = 0, lowest = 0;
  for (std::int32_t i = 1; i <= net->CellCount(); ++i) {
    for (const TPoint16& p : CellPolygon(*net, applied.View, static_cast<double>(applied.Distance), 1, i)) {
      ASSERT_GE(p.X, 0);
      ASSERT_LE(p.X, 400);
      ASSERT_GE(p.Y, 0);
      ASSERT_LE(p.Y, 300);
      widest = std::max<int>(widest, p.X);
      lowest = std::max<int>(lowest, p.Y);
    }
  }
  EXPECT_EQ(widest, 400);  // the right side plane lands on the picture's half width
  EXPECT_EQ(lowest, 300);
}

TEST(ProjectCell, NumbersOutsideTheCellsGiveNoPolygon) {
  auto net = FacingQuad(-100, 100, 0, 100);
  const TAppliedView applied = ApplyView(*net, {});
  const double d = static_cast<double>(applied.Distance);
  EXPECT_EQ(CellPolygon(*net, applied.View, d, 1, 1).size(), 4u);
  for (std::int32_t index : {0, 2, -7}) EXPECT_TRUE(CellPolygon(*net, applied.View, d, 1, index).empty()) << index;
}

TEST(ProjectCell, UnusableInputGivesNoPolygonAndNoFault) {
  // Each spoils one part of an otherwise visible cell's view.
  struct TCase {
    const char* What;
    void (*Spoil)(TNet&, TViewTransform&, double&, long double&);
  } cases[] = {
      {"no perspective", [](TNet& n, TViewTransform&, double&, long double&) { n.Header.Perspective = Real48{}; }},
      {"no picture", [](TNet&, TViewTransform& v, double&, long double&) { v = SetupView(800, 600, 500, 0, 90, 0.0); }},
      {"no viewing distance", [](TNet&, TViewTransform& v, double&, long double&) { v.ViewDistance = 0; }},
      {"no distance", [](TNet&, TViewTransform&, double& d, long double&) { d = 0; }},
      {"endless distance", [](TNet&, TViewTransform&, double& d, long double&) { d = 1.0 / 0.0; }},
      {"target far off", [](TNet& n, TViewTransform&, double&, long double&) { n.Header.TargetX = 1e300; }},
      {"huge height factor", [](TNet&, TViewTransform&, double&, long double& z) { z = 1e30L; }},
      {"corner point missing", [](TNet& n, TViewTransform&, double&, long double&) { n.SetFirstPoint(1, 3); }},
      {"corner number below 1", [](TNet& n, TViewTransform&, double&, long double&) { n.SetFirstPoint(1, -1); }},
  };
  for (const auto& c : cases) {
    auto net = FacingQuad(-100, 100, 0, 100);
    TAppliedView applied = ApplyView(*net, {});
    double d = static_cast<double>(applied.Distance);
    long double zScale = 1;
    ASSERT_EQ(CellPolygon(*net, applied.View, d, zScale, 1).size(), 4u);
    c.Spoil(*net, applied.View, d, zScale);
    EXPECT_TRUE(CellPolygon(*net, applied.View, d, zScale, 1).empty()) << c.What;
  }
}

TEST(ProjectCell, APointAtTheCameraIsDropped) {
  // Corner 1 is the camera itself, exactly: it has no pixel, the other three make the polygon.
  auto net = QuadNet({TGridPoint{1000, 0, 0}, {0, 100, 0}, {0, 100, 100}, {0, -100, 100}});
  const TViewTransform view = HandMadeView(*net);
  EXPECT_EQ(CellPolygon(*net, view, 1000, 1, 1), (std::vector<TPoint16>{{500, 300}, {500, 240}, {300, 240}}));
}

}  // namespace
}  // namespace moravane
