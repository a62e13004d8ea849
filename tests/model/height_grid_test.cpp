/*
 * Checks how samples are brought onto a grid of another size, heights by area-weighted average and
 * codes by the nearest sample, and how float heights become 16-bit ones.
 */
#include "model/height_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace moravane {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// In the second case each point covers 1.5 samples: (0 * 1 + 6 * 0.5) / 1.5 = 2 and (6 * 0.5 + 12
// * 1) / 1.5 = 10.
TEST(HeightGrid, AverageOntoWeighsTheCoveredPartOfEachSample) {
  struct TCase {
    const char* What;
    int Width, Height, Cols, Rows;
    std::vector<float> Samples, Points;
  } cases[] = {
      {"two by two blocks", 4, 2, 2, 1, {1, 3, 5, 7, 1, 3, 5, 7}, {2, 6}},
      // Point 0 covers samples 0 and half of 1, point 1 the other half of 1 and sample 2.
      {"a third of the points", 3, 1, 2, 1, {0, 6, 12}, {2, 10}},
      {"samples without a height are left out", 2, 2, 1, 1, {kNaN, 4, 8, kNaN}, {6}},
      {"no sample with a height gives none", 2, 1, 1, 1, {kNaN, kNaN}, {kNaN}},
      {"the same grid is kept as it is", 2, 2, 2, 2, {1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const std::vector<float> points = AverageOnto(c.Samples, c.Width, c.Height, c.Cols, c.Rows);
    ASSERT_EQ(points.size(), c.Points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      // NaN equals nothing, itself included, so a missing height needs its own check.
      if (std::isnan(c.Points[i])) EXPECT_TRUE(std::isnan(points[i])) << i;
      else EXPECT_FLOAT_EQ(points[i], c.Points[i]) << i;
    }
  }
}

TEST(HeightGrid, NearestOntoTakesTheSampleUnderEachCentre) {
  // 4 x 2 codes onto 2 x 1 cells: the centres lie over samples 1 and 3 of the second row.
  EXPECT_EQ(NearestOnto({0, 1, 2, 3, 4, 5, 6, 7}, 4, 2, 2, 1), (std::vector<int>{5, 7}));
  EXPECT_EQ(NearestOnto({9, 8, 7, 6}, 2, 2, 2, 2), (std::vector<int>{9, 8, 7, 6}));
}

// -1.2 and -0.6 would both round to -1, which means no height, so they go to -2 and count as
// nudged. A height beyond 16 bits, or no height at all, is refused.
TEST(HeightGrid, RoundHeightsKeepsMinusOneFreeForNoHeight) {
  auto rounded = RoundHeights(std::vector<float>{-1.2f, 2.5f, kNaN, -0.6f}, TVerticalUnit::Metre);
  ASSERT_TRUE(rounded.Ok());
  EXPECT_EQ(rounded.Value().Z, (std::vector<std::int16_t>{-2, 2, kNoHeight, -2}));
  EXPECT_EQ(rounded.Value().Known, 3);
  EXPECT_EQ(rounded.Value().Nudged, 2);
  EXPECT_EQ(rounded.Value().Min, -2);
  EXPECT_EQ(rounded.Value().Max, 2);
  EXPECT_NE(RoundHeights(std::vector<float>{1, 40000}, TVerticalUnit::Foot).Error().Reason.find("40000 ft"), std::string::npos);
  EXPECT_FALSE(RoundHeights(std::vector<float>{kNaN}, TVerticalUnit::Metre).Ok());
}

}  // namespace
}  // namespace moravane
