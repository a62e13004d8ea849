#include "projection/camera_angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "model/real48.h"

namespace moravane {
namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

bool HeldAsReal48(long double v) { return RoundReal48(v) == v; }

TEST(CameraAngles, DirectionAndDistanceFromTheTarget) {
  struct TCase {
    TVector3 Camera, Target;
    double Azimuth, Polar, Distance;
    double Tolerance;  // 0: exact
  } cases[] = {
      {{1000, 0, 0}, {0, 0, 0}, 0, 90, 1000, 0},
      {{0, 1000, 0}, {0, 0, 0}, 90, 90, 1000, 0},
      {{0, -1000, 0}, {0, 0, 0}, 270, 90, 1000, 0},
      {{-1000, 0, 0}, {0, 0, 0}, 180, 90, 1000, 0},
      {{1000, 0, 1000}, {0, 0, 0}, 0, 45, 1414.2135623731, 1e-6},
      {{1000, 0, -1000}, {0, 0, 0}, 0, 135, 1414.2135623731, 1e-6},
      {{1000, 1000, 0}, {0, 0, 0}, 45, 90, 1414.2135623731, 1e-6},
      {{-1000, 1000, 0}, {0, 0, 0}, 135, 90, 1414.2135623731, 1e-6},
      {{-1000, -1000, 0}, {0, 0, 0}, 225, 90, 1414.2135623731, 1e-6},
      {{1000, -1000, 0}, {0, 0, 0}, 315, 90, 1414.2135623731, 1e-6},
      // Only the offset counts, not where the target is.
      {{600, 250, 70}, {100, 250, 70}, 0, 90, 500, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "camera " << c.Camera.X << ", " << c.Camera.Y << ", " << c.Camera.Z);
    const TCameraAngles a = CameraAngles(c.Camera, c.Target);
    EXPECT_NEAR(static_cast<double>(a.Azimuth), c.Azimuth, c.Tolerance + 1e-9);
    EXPECT_NEAR(static_cast<double>(a.Polar), c.Polar, c.Tolerance + 1e-9);
    EXPECT_NEAR(static_cast<double>(a.Distance), c.Distance, c.Tolerance);
    if (c.Tolerance == 0) {
      EXPECT_EQ(a.Azimuth, c.Azimuth);
      EXPECT_EQ(a.Polar, c.Polar);
      EXPECT_EQ(a.Distance, c.Distance);
    }
    EXPECT_TRUE(HeldAsReal48(a.Azimuth) && HeldAsReal48(a.Polar) && HeldAsReal48(a.Distance));
  }
}

TEST(CameraAngles, JustOffTheXAxisStaysOnItsSide) {
  // Just below the -X axis: slightly above 180. Just below the +X axis: slightly below 360, not
  // wrapped to a small angle.
  const TCameraAngles west = CameraAngles({-1000, -1, 0}, {0, 0, 0});
  EXPECT_GT(west.Azimuth, 180);
  EXPECT_LT(west.Azimuth, 180.1L);
  const TCameraAngles east = CameraAngles({1000, -1, 0}, {0, 0, 0});
  EXPECT_LT(east.Azimuth, 360);
  EXPECT_GT(east.Azimuth, 359.9L);
}

TEST(CameraAngles, StraightAboveOrBelowHasAzimuthZero) {
  const TCameraAngles above = CameraAngles({50, 60, 900}, {50, 60, 100});
  EXPECT_EQ(above.Azimuth, 0);
  EXPECT_EQ(above.Polar, 0);
  EXPECT_EQ(above.Distance, 800);
  const TCameraAngles below = CameraAngles({50, 60, -700}, {50, 60, 100});
  EXPECT_EQ(below.Azimuth, 0);
  EXPECT_EQ(below.Polar, 180);
  EXPECT_EQ(below.Distance, 800);
}

TEST(CameraAngles, NothingToSeeWhenTheCameraCannotBePlaced) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    TVector3 Camera, Target;
  } cases[] = {
      {{10, 20, 30}, {10, 20, 30}},  // at the target
      {{inf, 0, 0}, {0, 0, 0}},
      {{0, nan, 0}, {0, 0, 0}},
      {{1e300, 0, 0}, {-1e300, 0, 0}},  // farther than a Real48 holds
  };
  for (const auto& c : cases) {
    const TCameraAngles a = CameraAngles(c.Camera, c.Target);
    EXPECT_EQ(a.Azimuth, 0);
    EXPECT_EQ(a.Polar, 0);
    EXPECT_EQ(a.Distance, 0);
  }
}

TEST(CameraAngles, ArcSinAndArcCos) {
  EXPECT_EQ(ArcSin(1), kPi / 2);
  EXPECT_EQ(ArcSin(-1), kPi / 2);  // as the camera model takes it
  EXPECT_EQ(ArcSin(0), 0);
  EXPECT_NEAR(static_cast<double>(ArcSin(0.5L)), std::asin(0.5), 1e-12);
  EXPECT_NEAR(static_cast<double>(ArcSin(-0.5L)), std::asin(-0.5), 1e-12);
  // Just above 1 (an offset divided by a horizontal distance rounded below it): nothing to divide
  // by, so the angle is taken as a right angle.
  EXPECT_EQ(ArcSin(1.0L + 0x1p-38L), kPi / 2);
  EXPECT_EQ(ArcSin(1.5L), kPi / 2);

  EXPECT_EQ(ArcCos(0), kPi / 2);
  EXPECT_EQ(ArcCos(1), 0);
  EXPECT_NEAR(static_cast<double>(ArcCos(0.5L)), std::acos(0.5), 1e-12);
  EXPECT_NEAR(static_cast<double>(ArcCos(-0.5L)), std::acos(-0.5), 1e-12);  // beyond pi/2
  EXPECT_EQ(ArcCos(1.0L + 0x1p-38L), 0);  // its square lowered to 1
  EXPECT_EQ(ArcCos(-1), kPi);             // opposite vectors: pi, not the -0 of the arctangent
  EXPECT_EQ(ArcCos(-1.0L - 0x1p-38L), kPi);
}

TEST(CameraAngles, SharedXGivesExactlyNinetyOrTwoSeventy) {
  // The horizontal distance is held as a Real48 while the Y offset is not; whatever the rounding,
  // a camera due north or south of the target lies exactly at 90 or 270.
  const double y = 1234567.0 + 0x1p-21;  // more bits than a Real48 keeps
  EXPECT_EQ(CameraAngles({5, y, 0}, {5, 0, 0}).Azimuth, 90);
  EXPECT_EQ(CameraAngles({5, -y, 3}, {5, 0, 0}).Azimuth, 270);
}

TEST(CameraAngles, HeaderPositions) {
  TMapHeader h{};
  h.CameraX = 1;
  h.CameraY = 2;
  h.CameraZ = 3;
  h.TargetX = 4;
  h.TargetY = 5;
  h.TargetZ = 6;
  EXPECT_EQ(CameraOf(h), (TVector3{1, 2, 3}));
  EXPECT_EQ(TargetOf(h), (TVector3{4, 5, 6}));
}

}  // namespace
}  // namespace moravane
