/*
 * Turns stored heights into height steps and replaces negative ones by a proposal worked out in
 * steps and converted back to map units. ProposeHeights takes its steps from HeightStepsOf, so
 * what is shown and what is stored rest on the same proposal.
 */
#include "params/propose_heights.h"

#include <limits>

#include "util/numeric.h"

namespace moravane {
namespace {

std::int32_t StepsOf(double height, int stepsAboveTop, double factor, std::int16_t top) {
  // With a top of 200 the camera gets 250 steps and the target 210; the factor plays no part here.
  if (height < 0) return top + stepsAboveTop;
  constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(Clamp(RoundHalfEven(height / factor), kLow, kHigh));
}

}  // namespace

double HeightFactorOf(const TMapHeader& header) {
  const std::int16_t divisor = header.HeightDivisor;
  return static_cast<double>(header.VerticalScale.Value()) / (divisor == 0 ? 1 : divisor);
}

THeightSteps HeightStepsOf(const TMapHeader& header) {
  const double factor = HeightFactorOf(header);
  const std::int16_t top = header.MaxTerrainHeight;
  return {StepsOf(header.CameraZ, kCameraStepsAboveTop, factor, top),
          StepsOf(header.TargetZ, kTargetStepsAboveTop, factor, top)};
}

void ProposeHeights(TMapHeader& header) {
  const double factor = HeightFactorOf(header);
  const THeightSteps steps = HeightStepsOf(header);
  // 250 steps at a factor of 0.25 make 62.5, stored as 62.
  if (header.CameraZ < 0) header.CameraZ = static_cast<double>(Trunc(steps.Camera * factor));
  if (header.TargetZ < 0) header.TargetZ = static_cast<double>(Trunc(steps.Target * factor));
}

}  // namespace moravane
