#include "model/raster_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace moravane {
namespace {

TEST(RasterGeometry, PlanKeepsSquareCellsAndResamplesTheRest) {
  struct TCase {
    const char* What;
    int Width, Height;
    TCellSize Cell;
    int MaxSize;
    int Cols, Rows;
    bool Resampled, Squared, Coarsened;
  } cases[] = {
      {"square cells within the limit stay", 87, 61, {10, 10}, 1025, 87, 61, false, false, false},
      {"nearly square cells stay", 100, 50, {30, 30.2}, 1025, 100, 50, false, false, false},
      {"the longer side is cut to the limit", 3000, 2000, {30, 30}, 1025, 1025, 683, true, false, false},
      {"cells twice as tall become squares of their height", 200, 100, {15, 30}, 1025, 100, 100, true, true, false},
      {"cells finer than a height step are widened to one", 40, 20, {0.5, 0.5}, 1025, 20, 10, true, false, true},
      {"a thin raster keeps two points across", 2, 4000, {10, 10}, 1000, 2, 1000, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const TGridPlan plan = PlanGrid(c.Width, c.Height, c.Cell, c.MaxSize);
    EXPECT_EQ(plan.Cols, c.Cols);
    EXPECT_EQ(plan.Rows, c.Rows);
    EXPECT_EQ(plan.Resampled, c.Resampled);
    EXPECT_EQ(plan.SquaredCells, c.Squared);
    EXPECT_EQ(plan.Coarsened, c.Coarsened);
    // The resampled grid covers the raster's extent exactly.
    EXPECT_DOUBLE_EQ(plan.Cols * plan.SpacingX, c.Width * c.Cell.X);
    EXPECT_DOUBLE_EQ(plan.Rows * plan.SpacingY, c.Height * c.Cell.Y);
    if (plan.SquaredCells) {
      EXPECT_NEAR(plan.SpacingX / plan.SpacingY, 1.0, 0.02);
    }
  }
}

TEST(RasterGeometry, MapUnitsAgreeWithHeightStepsWithin16Bits) {
  struct TCase {
    int Cols, Rows;
    double Spacing;
  } cases[] = {{87, 61, 10}, {1025, 683, 30}, {1025, 1025, 1000}, {8192, 3000, 5000}, {2, 2, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Cols) + " x " + std::to_string(c.Rows) + " at " + std::to_string(c.Spacing));
    TGridPlan plan;
    plan.Cols = c.Cols, plan.Rows = c.Rows, plan.SpacingX = plan.SpacingY = c.Spacing;
    auto g = MapGeometry(plan);
    ASSERT_TRUE(g.Ok()) << g.Error().Message();
    EXPECT_GE(g.Value().HeightDivisor, 1);
    EXPECT_GE(g.Value().CellSpacing, 1);
    EXPECT_LE(g.Value().ExtentX, 32766);
    EXPECT_LE(g.Value().ExtentY, 32766);
    EXPECT_EQ(g.Value().ExtentX % 2, 0);
    // One map unit is HeightDivisor height steps in both directions: the grid's step in map units
    // times the divisor is the spacing in height steps (to the rounding of the extent).
    const double step = static_cast<double>(g.Value().ExtentX) / c.Cols * g.Value().HeightDivisor;
    EXPECT_NEAR(step / c.Spacing, 1.0, 1.0 / g.Value().ExtentX + 1e-9);
    EXPECT_EQ(g.Value().CellSpacing, std::lround(c.Spacing));
  }
  TGridPlan wide;
  wide.Cols = wide.Rows = 1025, wide.SpacingX = wide.SpacingY = 40000;
  EXPECT_FALSE(MapGeometry(wide).Ok());  // 40 km between points: beyond a 16-bit cell spacing
}

TEST(RasterGeometry, GeographicCellsAreMeasuredAtTheCentre) {
  TRasterReference wgs84;
  wgs84.Kind = TReferenceKind::Geographic;
  wgs84.AngularUnit = M_PI / 180;
  // Three arc-seconds around 60 degrees north: a degree of latitude is about 111.4 km there and
  // a degree of longitude half of 111.7 km.
  const double arc = 1.0 / 1200;
  const double gt[6] = {10, arc, 0, 60 + 50 * arc, 0, -arc};
  const TCellSize cell = GroundCellSize(gt, 100, 100, wgs84, 1.0);
  EXPECT_NEAR(cell.Y, 111412.0 / 1200, 0.5);
  EXPECT_NEAR(cell.X, 55800.0 / 1200, 0.5);
  // A whole degree from 61 down to 60 degrees north in cells of half a minute, measured at 60.5
  // degrees: a cell is 457.97 m wide there (at the northern edge it would be 450.90 m).
  const double half = 1.0 / 120;
  const double tile[6] = {10, half, 0, 61, 0, -half};
  const TCellSize wide = GroundCellSize(tile, 120, 120, wgs84, 1.0);
  EXPECT_NEAR(wide.X, 457.966, 0.01);
  EXPECT_NEAR(wide.Y, 928.506, 0.01);
  // In feet the same cells are 1 / 0.3048 times as many units.
  EXPECT_NEAR(GroundCellSize(gt, 100, 100, wgs84, 0.3048).Y, cell.Y / 0.3048, 1e-9);
  // A projected raster in US survey feet.
  TRasterReference feet;
  feet.Kind = TReferenceKind::Projected;
  feet.LinearUnit = 1200.0 / 3937;
  const double ft[6] = {0, 10, 0, 0, 0, -10};
  EXPECT_NEAR(GroundCellSize(ft, 10, 10, feet, 1.0).X, 3.048006, 1e-6);
}

}  // namespace
}  // namespace moravane
