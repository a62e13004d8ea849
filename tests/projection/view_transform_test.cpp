#include "projection/view_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/real48.h"

namespace moravane {
namespace {

TEST(SetupView, EightHundredBySixHundredAtFullMagnification) {
  const TViewTransform view = SetupView(800, 600, 500, 0, 90, 1.0);
  EXPECT_EQ(view.VirtualWidth, 800);
  EXPECT_EQ(view.VirtualHeight, 600);
  EXPECT_EQ(view.ViewDistance, 500);
  EXPECT_NEAR(view.SinHalfX, 0.624695, 1e-6);
  EXPECT_NEAR(view.SinHalfY, 0.514496, 1e-6);
  EXPECT_NEAR(view.FrustumX, 500 * 0.624695, 1e-3);
  EXPECT_NEAR(view.FrustumY, 500 * 0.514496, 1e-3);
  EXPECT_NEAR(view.XScale, 0.800391, 1e-6);
  EXPECT_NEAR(view.YScale, 0.971825, 1e-6);
  // The two axes have different focal lengths.
  EXPECT_NEAR(view.VirtualWidth * view.XScale, 640.3, 0.05);
  EXPECT_NEAR(view.VirtualHeight * view.YScale, 583.1, 0.05);
  EXPECT_EQ(view.ClipRect.Left, 0);
  EXPECT_EQ(view.ClipRect.Top, 0);
  EXPECT_EQ(view.ClipRect.Right, 799);
  EXPECT_EQ(view.ClipRect.Bottom, 599);
}

TEST(SetupView, MagnificationTruncatesThePictureSize) {
  struct TCase {
    std::int16_t Width, Magnification, VirtualWidth;
  } cases[] = {
      {800, 50, 800},
      {801, 10, 160},  // 160.2
      {800, 25, 400},
      {800, 15, 240},  // 0.3 is not exact as a double, yet 800 x 0.3 comes out as 240
      {800, 0, 0},
      {800, -20, 0},       // a picture cannot be narrower than nothing
      {30000, 200, 32767},  // nor wider than 16 bits hold
  };
  for (const auto& c : cases) {
    TMapHeader h{};
    h.Magnification = c.Magnification;
    const TViewTransform view = SetupView(c.Width, 100, 500, 0, 90, MagFactorOf(h));
    EXPECT_EQ(view.VirtualWidth, c.VirtualWidth) << c.Width << " at " << c.Magnification;
    EXPECT_EQ(view.ClipRect.Right, c.VirtualWidth - 1);
  }
}

TEST(BuildViewMatrix, RowsFromTheAnglesWithTheCoarseDegreeConstant) {
  // 0.017453 instead of pi / 180, held as a Real48.
  EXPECT_EQ(DegToRad(90), RoundReal48(90 * 0.017453L));
  EXPECT_NE(DegToRad(90), RoundReal48(std::acos(-1.0L) / 2));

  const long double azimuth = 30, polar = 60;
  double m[3][3];
  BuildViewMatrix(azimuth, polar, m);
  const double a = static_cast<double>(DegToRad(azimuth)), b = static_cast<double>(DegToRad(polar));
  const double expected[3][3] = {
      {-std::sin(a), std::cos(a), 0},
      {-std::cos(a) * std::cos(b), -std::sin(a) * std::cos(b), std::sin(b)},
      {std::cos(a) * std::sin(b), std::sin(a) * std::sin(b), 0},  // no height term in the depth
  };
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m[r][c], expected[r][c]) << "row " << r + 1 << " column " << c + 1;

  // A level camera on the +X side: screen x runs along +Y, depth along +X.
  BuildViewMatrix(0, 90, m);
  EXPECT_EQ(m[0][1], 1);
  EXPECT_NEAR(m[2][0], 1, 1e-9);
  EXPECT_NEAR(m[1][2], 1, 1e-9);
}

TEST(ViewFromMap, SumsEachRowInAReal48) {
  // 1 + 2^-45 + 2^-45: a double sum keeps 1 + 2^-44, a Real48 sum rounds each partial sum back to
  // 1, since 2^-45 is below half the last place of a 40-bit value near 1.
  const double m[3][3] = {{1, 1, 1}, {0, 0, 1}, {1, 0, 0}};
  const TVector3 w = ViewFromMap(m, {1.0, 0x1p-45, 0x1p-45});
  EXPECT_EQ(w.X, 1.0);
  EXPECT_EQ(w.Y, 0x1p-45);  // a single term is held as it is
  EXPECT_EQ(w.Z, 1.0);
  // Each term is rounded with the sum: 1/3 keeps only 40 bits.
  const TVector3 third = ViewFromMap(m, {1.0 / 3, 0, 0});
  EXPECT_EQ(third.X, static_cast<double>(RoundReal48(1.0L / 3)));
}

TEST(ZScaleOf, HeightFactorFromTheHeader) {
  struct TCase {
    long double VerticalScale;
    std::int16_t Divisor, Units;
    long double Expected;
  } cases[] = {
      {1.5L, 10, 1, RoundReal48(1.5L / 10)},
      {1.5L, 10, 0, RoundReal48(1.5L / 10)},
      {1.5L, 10, 2, RoundReal48(1.5L / 10 * 100)},  // "MicroMetric (M/M)"
      {2.0L, 0, 1, 2.0L},                           // a divisor of 0 counts as 1
      {1e38L, 1, 2, 0x1.fffffffffep126L},           // beyond a Real48: the largest one
  };
  for (const auto& c : cases) {
    TMapHeader h{};
    h.VerticalScale = Real48::From(c.VerticalScale);
    h.HeightDivisor = c.Divisor;
    h.MapUnits = c.Units;
    EXPECT_EQ(ZScaleOf(h), c.Expected) << static_cast<double>(c.VerticalScale) << " / " << c.Divisor;
  }
}

}  // namespace
}  // namespace moravane
