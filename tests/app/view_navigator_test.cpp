#include "app/view_navigator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "app/hill_map.h"
#include "projection/view_transform.h"
#include "render/view_net.h"

namespace moravane {
namespace {

// The hill (9 x 9 points over -50..50, 40 height steps at its centre, 4 fewer per point away
// from it) with the camera south-west of it, looking at its centre.
class NavigatorTest : public ::testing::Test {
 protected:
  NavigatorTest() : Net(testing::MakeNet(testing::Hill())), Navigator(*Net) {
    Header = Net->Header;
    testing::Aim(Header);
  }

  double Steps(int heightSteps) const { return heightSteps * static_cast<double>(ZScaleOf(Net->Header)); }
  void ExpectAboveGround(const TMapHeader& h) const {
    EXPECT_GE(h.CameraZ, Navigator.GroundAt(h.CameraX, h.CameraY) + Navigator.Clearance() - 1e-9)
        << "camera at " << h.CameraX << ", " << h.CameraY << ", " << h.CameraZ;
  }

  std::unique_ptr<TNet> Net;
  TViewNavigator Navigator;
  TMapHeader Header;
};

TEST_F(NavigatorTest, TheGroundIsTheHighestCornerOfTheCellBelowOrOfTheNearestAtTheEdge) {
  struct TCase {
    double X, Y;
    int Steps;
  } cases[] = {
      {0.5, 0.5, 40},       // a cell with the peak for a corner
      {-40.0, 40.0, 16},    // the north-west cell: corners at 8, 12, 12 and 16 steps
      {-500.0, 500.0, 16},  // beyond the map: its north-west cell
      {500.0, -500.0, 16},  // beyond it to the south-east: the last cell of the grid
  };
  for (const TCase& c : cases) EXPECT_NEAR(Navigator.GroundAt(c.X, c.Y), Steps(c.Steps), 1e-9) << c.X << ", " << c.Y;
}

// A drag of N pixels turns the camera about the target by N times the rate: right grows the
// azimuth, up (a negative dy) raises the camera; the target and the distance stay.
TEST_F(NavigatorTest, ADragOrbitsTheCameraAboutTheTarget) {
  struct TCase {
    double Dx, Dy;
  } cases[] = {{100, 0}, {-50, 30}, {0, -40}, {1300, 10}};
  for (const TCase& c : cases) {
    TMapHeader h = Header;
    const TOrbit before = OrbitOf(PoseOf(h));
    Navigator.Orbit(h, c.Dx, c.Dy);
    const TOrbit after = OrbitOf(PoseOf(h));
    EXPECT_EQ(PoseOf(h).Target, PoseOf(Header).Target);
    EXPECT_NEAR(std::remainder(after.Azimuth - before.Azimuth - c.Dx * TViewNavigator::kDegreesPerPixel, 360.0), 0.0,
                1e-9)
        << c.Dx;
    EXPECT_NEAR(after.Polar - before.Polar, c.Dy * TViewNavigator::kDegreesPerPixel, 1e-9) << c.Dy;
    EXPECT_NEAR(after.Distance, before.Distance, 1e-9);
  }
  // Right as seen from the camera: south-west of the target, a turn to the right takes it south.
  TMapHeader h = Header;
  Navigator.Orbit(h, 10, 0);
  EXPECT_GT(h.CameraX, Header.CameraX);
}

TEST_F(NavigatorTest, AnOrbitStopsShortOfStraightAboveAndAtLevelAboveTheGround) {
  TMapHeader h = Header;
  Navigator.Orbit(h, 0, -10000);
  EXPECT_NEAR(OrbitOf(PoseOf(h)).Polar, TViewNavigator::kLeastPolar, 1e-9);
  EXPECT_GT(std::hypot(h.CameraX, h.CameraY), 0.0);  // the azimuth survives

  // Level with a target high above the ground; nearer, over the hill, with the target on its
  // peak, the camera is lifted clear of the ground.
  h.TargetZ = 20;
  Navigator.Orbit(h, 0, 10000);
  EXPECT_NEAR(OrbitOf(PoseOf(h)).Polar, TViewNavigator::kLevelPolar, 1e-6);
  ExpectAboveGround(h);
  h.TargetZ = Steps(40);
  for (int i = 0; i < 10; ++i) Navigator.Zoom(h, 1);
  Navigator.Orbit(h, 0, 10000);
  ExpectAboveGround(h);
  EXPECT_LT(OrbitOf(PoseOf(h)).Polar, TViewNavigator::kLevelPolar);
}

TEST_F(NavigatorTest, AWheelStepScalesTheDistanceAndNeverReachesTheTarget) {
  struct TCase {
    double Steps, Factor;
  } cases[] = {{1, TViewNavigator::kZoomFactor}, {-1, 1 / TViewNavigator::kZoomFactor}, {0.5, std::sqrt(0.8)},
               {3, 0.512}};
  for (const TCase& c : cases) {
    TMapHeader h = Header;
    const TOrbit before = OrbitOf(PoseOf(h));
    Navigator.Zoom(h, c.Steps);
    const TOrbit after = OrbitOf(PoseOf(h));
    EXPECT_NEAR(after.Distance / before.Distance, c.Factor, 1e-9) << c.Steps;
    EXPECT_NEAR(after.Azimuth, before.Azimuth, 1e-9);
    EXPECT_NEAR(after.Polar, before.Polar, 1e-9);
    EXPECT_EQ(PoseOf(h).Target, PoseOf(Header).Target);
  }
  TMapHeader h = Header;
  for (int i = 0; i < 200; ++i) Navigator.Zoom(h, 1);
  EXPECT_GE(OrbitOf(PoseOf(h)).Distance, Navigator.NearestDistance() - 1e-9);
  EXPECT_GT(Navigator.NearestDistance(), 0.0);
  for (int i = 0; i < 400; ++i) Navigator.Zoom(h, -1);
  EXPECT_LE(OrbitOf(PoseOf(h)).Distance, Navigator.FarthestDistance() + 1e-6);
}

// Camera and target move together, against the pointer in the picture's directions, by the
// span of a pixel at the target's distance.
TEST_F(NavigatorTest, APanMovesCameraAndTargetTogetherOverTheGround) {
  const TOrbit orbit = OrbitOf(PoseOf(Header));
  const double perPixel = orbit.Distance * MagFactorOf(Header) / TViewNet::kViewDistance;
  const double a = orbit.Azimuth * std::numbers::pi / 180;
  const double rightX = -std::sin(a), rightY = std::cos(a), farX = -std::cos(a), farY = -std::sin(a);
  struct TCase {
    double Dx, Dy, Right, Far;  // the move along the picture's right and its far side, in pixels
  } cases[] = {{10, 0, -10, 0}, {0, 20, 0, 20}, {-7, -3, 7, -3}};
  for (const TCase& c : cases) {
    TMapHeader h = Header;
    Navigator.Pan(h, c.Dx, c.Dy);
    const double mx = (c.Right * rightX + c.Far * farX) * perPixel, my = (c.Right * rightY + c.Far * farY) * perPixel;
    EXPECT_NEAR(h.TargetX - Header.TargetX, mx, 1e-9);
    EXPECT_NEAR(h.TargetY - Header.TargetY, my, 1e-9);
    EXPECT_NEAR(h.CameraX - Header.CameraX, mx, 1e-9);
    EXPECT_NEAR(h.CameraY - Header.CameraY, my, 1e-9);
    EXPECT_EQ(h.CameraZ, Header.CameraZ);
  }
}

TEST_F(NavigatorTest, TheKeysTurnAdvanceAndClimb) {
  const TOrbit orbit = OrbitOf(PoseOf(Header));

  TMapHeader turned = Header;
  Navigator.Turn(turned, 2);  // 10 degrees to the left about the camera
  EXPECT_EQ(PoseOf(turned).Camera, PoseOf(Header).Camera);
  EXPECT_NEAR(OrbitOf(PoseOf(turned)).Distance, orbit.Distance, 1e-9);
  const double heading = std::atan2(Header.TargetY - Header.CameraY, Header.TargetX - Header.CameraX);
  EXPECT_NEAR(std::atan2(turned.TargetY - turned.CameraY, turned.TargetX - turned.CameraX) - heading,
              2 * TViewNavigator::kTurnDegrees * std::numbers::pi / 180, 1e-9);

  TMapHeader forward = Header;
  Navigator.Advance(forward, 1);
  const double step = TViewNavigator::kMoveShare * orbit.Distance;
  EXPECT_NEAR(forward.TargetX - Header.TargetX, step * std::cos(heading), 1e-9);
  EXPECT_NEAR(forward.CameraY - Header.CameraY, step * std::sin(heading), 1e-9);
  EXPECT_EQ(forward.CameraZ, Header.CameraZ);

  // A climb of a twentieth of the distance, at least a grid cell (as here).
  TMapHeader up = Header;
  Navigator.Climb(up, 1);
  const double climb = std::max(TViewNavigator::kClimbShare * orbit.Distance, Navigator.NearestDistance());
  EXPECT_GT(climb, TViewNavigator::kClimbShare * orbit.Distance);
  EXPECT_NEAR(up.CameraZ - Header.CameraZ, climb, 1e-9);
  EXPECT_NEAR(up.TargetZ - Header.TargetZ, climb, 1e-9);
  EXPECT_EQ(up.CameraX, Header.CameraX);
}

// Whatever the user does, the camera stays above the ground and off the target.
TEST_F(NavigatorTest, NoMoveTakesTheCameraBelowTheGround) {
  const std::function<void(TMapHeader&)> moves[] = {
      [&](TMapHeader& h) { Navigator.Orbit(h, 37, 90); },   [&](TMapHeader& h) { Navigator.Zoom(h, 1); },
      [&](TMapHeader& h) { Navigator.Pan(h, 0, 60); }, [&](TMapHeader& h) { Navigator.Climb(h, -3); },
      [&](TMapHeader& h) { Navigator.Advance(h, 1); },      [&](TMapHeader& h) { Navigator.Turn(h, 1); },
  };
  TMapHeader h = Header;
  for (int round = 0; round < 40; ++round)
    for (const auto& move : moves) {
      move(h);
      ExpectAboveGround(h);
      ASSERT_GT(OrbitOf(PoseOf(h)).Distance, 0.0);
    }
}

}  // namespace
}  // namespace moravane
