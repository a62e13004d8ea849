// Cast shadows and sky view: the rules on grids whose answer is known, and the bulk routines
// against the rules on random grids.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "render/relief_light.h"

namespace moravane {
namespace {

TReliefGeometry Geometry(int cols, int rows, double step, double zScale, double altitude, int lightAzimuth) {
  TReliefGeometry g;
  g.Cols = cols;
  g.Rows = rows;
  g.StepX = g.StepY = step;
  g.ZScale = zScale;
  g.SunAltitude = altitude;
  g.SunToward = 270.0 - lightAzimuth;
  return g;
}

struct TWallCase {
  int LightAzimuth;  // the sun toward 270 - azimuth: 0 is south, 90 west, 180 north, 270 east
  double Altitude;
};

// A wall of height 100 across the sun's path on a plain of 0, points 10 map units apart: a point
// on the far side is in shadow when the ray back to the wall, k crossings long, climbs less than
// the wall stands, k d tan(altitude) < 100 (d = 10 along an axis, 10 sqrt 2 along a diagonal).
TEST(ShadowRule, AWallCastsAShadowAsLongAsItsHeightOverTheSunsSlope) {
  constexpr int kSize = 61, kWall = 30, kHeight = 100;
  std::vector<TWallCase> cases;
  for (int azimuth = 0; azimuth < 360; azimuth += 45)
    for (double altitude : {5.0, 20.0, 45.0, 63.0, 85.0}) cases.push_back({azimuth, altitude});
  for (const TWallCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "azimuth " << c.LightAzimuth << ", altitude " << c.Altitude);
    const TReliefGeometry g = Geometry(kSize, kSize, 10, 1, c.Altitude, c.LightAzimuth);
    const double toward = g.SunToward * std::numbers::pi / 180;
    const int sunColumns = static_cast<int>(std::lround(std::cos(toward))), sunRows = -static_cast<int>(std::lround(std::sin(toward)));
    // The wall runs along a column when the sun has an east-west part, else along a row.
    const bool columnWall = sunColumns != 0;
    std::vector<std::int16_t> z(kSize * kSize, 0);
    for (int i = 0; i < kSize; ++i) z[columnWall ? i * kSize + kWall : kWall * kSize + i] = kHeight;
    const double run = sunColumns != 0 && sunRows != 0 ? 10 * std::numbers::sqrt2 : 10;
    const double slope = std::tan(c.Altitude * std::numbers::pi / 180);
    int shadowed = 0;
    for (int k = 1; k < kWall; ++k) {
      // The point k crossings from the wall, away from the sun, on the middle line.
      const int col = kWall - k * sunColumns, row = kWall - k * sunRows;
      const bool expected = k * run * slope < kHeight * (1 - 1e-12);
      EXPECT_EQ(ShadowAtReference(z.data(), g, col, row), expected) << "k " << k;
      shadowed += expected;
    }
    // The shadow's length: the wall's height over the slope of the sun's ray.
    EXPECT_EQ(shadowed, std::min(kWall - 1, static_cast<int>(std::ceil(kHeight / (run * slope) - 1e-9)) - 1));
    // The sunny side and the wall's top are lit.
    EXPECT_FALSE(ShadowAtReference(z.data(), g, kWall + sunColumns, kWall + sunRows));
    EXPECT_FALSE(ShadowAtReference(z.data(), g, columnWall ? kWall : 3, columnWall ? 3 : kWall));
  }
}

TEST(ShadowRule, NoShadowsWithTheSunOverheadOrTheTerrainFlat) {
  std::vector<std::int16_t> z{0, 0, 0, 0, 500, 0, 0, 0, 0};
  EXPECT_TRUE(ShadowAtReference(z.data(), Geometry(3, 3, 10, 1, 80, 0), 1, 0));
  EXPECT_FALSE(ShadowAtReference(z.data(), Geometry(3, 3, 10, 1, 90, 0), 1, 0));
  EXPECT_FALSE(ShadowAtReference(z.data(), Geometry(3, 3, 10, 0, 10, 0), 1, 0));
  // At the horizon, anything higher toward the sun shades; the same height does not.
  std::vector<std::int16_t> level{7, 7, 7, 7};
  EXPECT_FALSE(ShadowAtReference(level.data(), Geometry(2, 2, 10, 1, 0, 270), 0, 0));
}

// The part of the sky a point sees.
TEST(SkyViewRule, APlainSeesAllOfItAndAPitWithWallsAt45DegreesAQuarterLess) {
  constexpr int kSize = 61, kMiddle = 30;
  std::vector<std::int16_t> plain(kSize * kSize, 12);
  const TReliefGeometry g = Geometry(kSize, kSize, 1, 0.001, 45, 0);
  EXPECT_EQ(SkyViewAtReference(plain.data(), g, kMiddle, kMiddle), 255);
  EXPECT_EQ(SkyViewAtReference(plain.data(), g, 0, 0), 255);
  // A cone-shaped pit whose walls rise one map unit per map unit: from its bottom every horizon
  // stands at 45 degrees, and 1 - sin 45 degrees of the sky is seen (75 of 255).
  std::vector<std::int16_t> pit(kSize * kSize);
  for (int r = 0; r < kSize; ++r)
    for (int c = 0; c < kSize; ++c)
      pit[r * kSize + c] = static_cast<std::int16_t>(std::lround(1000 * std::hypot(c - kMiddle, r - kMiddle)));
  EXPECT_NEAR(SkyViewAtReference(pit.data(), g, kMiddle, kMiddle), 255 * (1 - std::sin(std::numbers::pi / 4)), 1.0);
  // At the foot of a cliff that blocks the sky to the east: about half of it is seen.
  std::vector<std::int16_t> cliff(kSize * kSize, 0);
  for (int r = 0; r < kSize; ++r)
    for (int c = kMiddle + 1; c < kSize; ++c) cliff[r * kSize + c] = 30000;
  EXPECT_NEAR(SkyViewAtReference(cliff.data(), g, kMiddle, kMiddle), 255 / 2, 255 * 0.1);
}

// Random terrains under suns from every side: the bulk routines give exactly what the rules give,
// point by point, with either code of the sky view's sweeps. A rough surface (with gaps and
// heights below zero) of sizes that fill the sweeps' bundles of lines partly and wholly, and
// cliffs between the extreme heights, at vertical scales from flat to sheer.
TEST(ReliefLight, BulkRoutinesGiveWhatTheRulesGive) {
  std::mt19937 random(20240611);
  TWorkerPool pool(4);
  struct TTerrain {
    int Cols, Rows;
    bool Extreme;
    std::vector<double> ZScales;
  };
  const TTerrain terrains[] = {
      {2, 2, false, {0.5}}, {37, 23, false, {0.5}}, {64, 65, false, {0.5}}, {9, 130, false, {0.5}}, {41, 19, true, {1e-6, 0.5, 1e4}}};
  for (const TTerrain& t : terrains) {
    const int cols = t.Cols, rows = t.Rows;
    std::vector<std::int16_t> z(static_cast<std::size_t>(cols) * rows);
    std::uniform_int_distribution<int> noise(-40, 40), coin(0, 99);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const int left = c > 0 ? z[r * cols + c - 1] : 0, up = r > 0 ? z[(r - 1) * cols + c] : 0;
        z[r * cols + c] = t.Extreme ? static_cast<std::int16_t>(coin(random) < 50 ? 32767 : -32768)
                                    : static_cast<std::int16_t>(coin(random) == 0 ? -1 : (left + up) / 2 + noise(random) * 3);
      }
    for (double zScale : t.ZScales)
      for (double stepY : {10.0, 17.0}) {
        // The sky view does not depend on the sun: once for each scale.
        SCOPED_TRACE(::testing::Message() << cols << " x " << rows << (t.Extreme ? " cliffs" : "") << ", vertical scale "
                                          << zScale << ", row step " << stepY);
        TReliefGeometry g = Geometry(cols, rows, 10, zScale, 30, 0);
        g.StepY = stepY;
        std::vector<std::uint8_t> sky(z.size()), portable(z.size());
        ASSERT_TRUE(ComputeSkyView(z.data(), g, sky.data(), pool));
        ASSERT_TRUE(ComputeSkyView(z.data(), g, portable.data(), pool, {}, TSkySweeps::Portable));
        int mismatches = 0;
        for (int r = 0; r < rows; ++r)
          for (int c = 0; c < cols; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * cols + c;
            const std::uint8_t view = SkyViewAtReference(z.data(), g, c, r);
            mismatches += sky[i] != view;
            mismatches += portable[i] != view;
          }
        ASSERT_EQ(mismatches, 0);
        for (int azimuth : {0, 30, 45, 90, 135, 200, 225, 270, 333})
          for (double altitude : {0.0, 4.0, 30.0, 62.0, 89.0}) {
            SCOPED_TRACE(::testing::Message() << "azimuth " << azimuth << ", altitude " << altitude);
            TReliefGeometry sun = Geometry(cols, rows, 10, zScale, altitude, azimuth);
            sun.StepY = stepY;
            std::vector<std::uint8_t> shadow(z.size());
            ASSERT_TRUE(ComputeShadows(z.data(), sun, shadow.data(), pool));
            for (int r = 0; r < rows; ++r)
              for (int c = 0; c < cols; ++c)
                mismatches += shadow[static_cast<std::size_t>(r) * cols + c] != (ShadowAtReference(z.data(), sun, c, r) ? 1 : 0);
            ASSERT_EQ(mismatches, 0);
          }
      }
  }
}

// A line whose far end (the grid's last point) is the horizon of a point far down it, over a dome
// of more hull points than the sweeps keep at hand: the hull is read back from memory down to
// that end.
TEST(ReliefLight, DeepHullsAreReadBack) {
  constexpr int kCols = 40, kRows = 2;
  std::vector<std::int16_t> z(kCols * kRows, 0);
  std::int16_t* last = z.data() + kCols;  // the last row, its far end (along the rows eastward) at the right
  last[kCols - 1] = 30000;
  for (int at = 1; at < 8; ++at) last[kCols - 1 - at] = static_cast<std::int16_t>(30000 - 500 * at * at);
  for (int at = 8; at < kCols - 1; ++at) last[kCols - 1 - at] = -30000;
  last[0] = 29990;
  const TReliefGeometry g = Geometry(kCols, kRows, 1, 1, 45, 0);
  TWorkerPool pool(1);
  std::vector<std::uint8_t> sky(z.size());
  ASSERT_TRUE(ComputeSkyView(z.data(), g, sky.data(), pool));
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) EXPECT_EQ(sky[r * kCols + c], SkyViewAtReference(z.data(), g, c, r)) << c << ", " << r;
}

// The layers a net keeps are those of the routines one by one, worked out together.
TEST(ReliefLight, LayersAreTheRoutinesResults) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> height(-300, 900);
  constexpr int kCols = 53, kRows = 47;
  std::vector<std::int16_t> z(kCols * kRows);
  for (std::int16_t& h : z) h = static_cast<std::int16_t>(height(random));
  TWorkerPool pool(3);
  const TReliefGeometry g = Geometry(kCols, kRows, 10, 1, 20, 100);
  std::vector<std::uint8_t> shadow(z.size()), sky(z.size());
  ASSERT_TRUE(ComputeShadows(z.data(), g, shadow.data(), pool));
  ASSERT_TRUE(ComputeSkyView(z.data(), g, sky.data(), pool));
  const struct {
    bool Shadows, SkyView;
  } asked[] = {{true, true}, {true, false}, {false, true}};
  for (const auto [shadows, skyView] : asked) {
    TReliefLayers layers;
    ASSERT_TRUE(ComputeReliefLayers(z.data(), z.size(), g, shadows, skyView, pool, {}, layers));
    EXPECT_EQ(layers.Shadow, shadows ? shadow : std::vector<std::uint8_t>{});
    EXPECT_EQ(layers.SkyView, skyView ? sky : std::vector<std::uint8_t>{});
  }
}

// A cancel asked for at once, and one asked for between chunks of the work (on one thread, so that
// the chunks come one after another), stops every routine.
TEST(ReliefLight, StopsWhenAskedTo) {
  constexpr int kSide = 200;
  std::vector<std::int16_t> z(kSide * kSide);
  for (std::size_t i = 0; i < z.size(); ++i) z[i] = static_cast<std::int16_t>(i * 7919 % 1000);
  std::vector<std::uint8_t> out(z.size());
  const TReliefGeometry g = Geometry(kSide, kSide, 10, 1, 30, 0);
  for (const int threads : {1, 2})
    for (const int yes : {0, 2}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, going on " << yes << " times");
      TWorkerPool pool(threads);
      int asked = 0;
      const TReliefKeepGoing keepGoing = [&] { return asked++ < yes; };
      EXPECT_FALSE(ComputeShadows(z.data(), g, out.data(), pool, keepGoing));
      asked = 0;
      EXPECT_FALSE(ComputeSkyView(z.data(), g, out.data(), pool, keepGoing));
      asked = 0;
      TReliefLayers layers;
      EXPECT_FALSE(ComputeReliefLayers(z.data(), z.size(), g, true, true, pool, keepGoing, layers));
      if (threads == 2) break;  // later cancels depend on how the chunks fall to the threads
    }
}

}  // namespace
}  // namespace moravane
