// Places between a net's points and back: grid coordinates to map positions and heights, map
// positions to grid coordinates, and points of a reference system to grid coordinates.
#include "model/grid_place.h"

#include <gtest/gtest.h>

#include "support/map_fixture.h"

namespace moravane {
namespace {

TEST(GridPlace, GridCoordinatesAndMapPositionsAreEachOthersInverse) {
  // 5 x 4 points laid out as every map is, the steps a fifth and a quarter of the extents: x -500
  // .. 300, y 500 .. -250.
  testing::TMapRecipe r;
  r.Cols = 5, r.Rows = 4;
  r.ExtentX = r.ExtentY = 1000;
  r.Height = [](int row, int col) { return static_cast<std::int16_t>(row == 3 && col == 4 ? -1 : 10 * col + row); };
  const auto net = testing::MakeNet(r);
  struct TCase {
    double Column, Row;
    double X, Y;
    std::optional<double> Z;
  } cases[] = {
      {0, 0, -500, 500, 0},
      {1, 0, -300, 500, 10},
      {0.5, 1.5, -400, 125, 6.5},
      {4, 2, 300, 0, 42},
      // Beside the point without a height: the others' alone.
      {3.5, 2.5, 200, -125, (32 + 42 + 33) / 3.0},
  };
  for (const TCase& c : cases) {
    const std::optional<TGridPlace> p = PlaceOnGrid(*net, c.Column, c.Row);
    ASSERT_TRUE(p) << c.Column << ", " << c.Row;
    EXPECT_NEAR(p->X, c.X, 1e-9);
    EXPECT_NEAR(p->Y, c.Y, 1e-9);
    ASSERT_TRUE(p->Z);
    EXPECT_NEAR(*p->Z, *c.Z, 1e-9) << c.Column << ", " << c.Row;
    const std::optional<TGridXY> back = GridOfPlace(*net, p->X, p->Y);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->X, c.Column, 1e-9);
    EXPECT_NEAR(back->Y, c.Row, 1e-9);
  }
  for (const auto& [c, row] : {std::pair{-0.01, 1.0}, {4.01, 1.0}, {2.0, -0.5}, {2.0, 3.5}})
    EXPECT_FALSE(PlaceOnGrid(*net, c, row)) << c << ", " << row;
}

TEST(GridPlace, PointsOfTheReferenceSystemGoThroughTheInverseOfTheTransform) {
  // A grid turned by a quarter: columns run north, rows east.
  TGeoreference g;
  g.Transform = {1000, 0, 20, 5000, 10, 0};
  const TGridXY at = GridOfPoint(g, 1000 + 20 * 3, 5000 + 10 * 7);
  EXPECT_DOUBLE_EQ(at.X, 7);
  EXPECT_DOUBLE_EQ(at.Y, 3);
}

}  // namespace
}  // namespace moravane
