// The heights proposed for a camera and a target without one, and the height steps the editor
// shows for stored heights.
#include "params/propose_heights.h"

#include <gtest/gtest.h>

#include <limits>

namespace moravane {
namespace {

TMapHeader Header(long double verticalScale, std::int16_t divisor, std::int16_t top, double cameraZ, double targetZ) {
  TMapHeader h{};
  h.VerticalScale = Real48::From(verticalScale);
  h.HeightDivisor = divisor;
  h.MaxTerrainHeight = top;
  h.CameraZ = cameraZ;
  h.TargetZ = targetZ;
  return h;
}

TEST(ProposeHeights, FillsOnlyWhatIsMissingTruncatedToMapUnits) {
  struct TCase {
    const char* What;
    TMapHeader Before;
    double CameraZ, TargetZ;
  } cases[] = {
      // 0.2 map units per step: Trunc(880 x 0.2), Trunc(840 x 0.2).
      {"never positioned", Header(2.0L, 10, 830, -1, -1), 176, 168},
      // 0.375 per step: 885 x 0.375 = 331.875 and 845 x 0.375 = 316.875 are cut, not rounded.
      {"cut toward zero", Header(1.5L, 4, 835, -1, -1), 331, 316},
      // Stored heights stay as they are, also where the editor's steps would move them.
      {"both set", Header(2.0L, 10, 830, 99.3, 0), 99.3, 0},
      {"camera only missing", Header(2.0L, 10, 830, -0.5, 12), 176, 12},
      // A divisor of 0 counts as 1: 1 map unit per step.
      {"divisor 0", Header(1.0L, 0, 100, -1, -1), 150, 110},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TMapHeader h = c.Before;
    ProposeHeights(h);
    EXPECT_EQ(static_cast<double>(h.CameraZ), c.CameraZ);
    EXPECT_EQ(static_cast<double>(h.TargetZ), c.TargetZ);
  }
}

TEST(ProposeHeights, HeightStepsOfStoredAndMissingHeights) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct TCase {
    const char* What;
    TMapHeader Header;
    std::int32_t Camera, Target;
  } cases[] = {
      {"never positioned", Header(2.0L, 10, 830, -1, -1), 880, 840},
      {"stored camera 99 at 0.2 per step", Header(2.0L, 10, 830, 99, -1), 495, 840},
      // 0.5 per step: 2.5 and 3.5 steps go to the even neighbour.
      {"halves to even", Header(1.0L, 2, 830, 1.25, 1.75), 2, 4},
      {"far camera saturates", Header(1.0L, 2, 830, 1e300, 0), kMax, 0},
      {"height factor 0 saturates", Header(0.0L, 10, 830, 5, 0), kMax, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    const THeightSteps steps = HeightStepsOf(c.Header);
    EXPECT_EQ(steps.Camera, c.Camera);
    EXPECT_EQ(steps.Target, c.Target);
  }
}

}  // namespace
}  // namespace moravane
