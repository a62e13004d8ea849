#pragma once
// Where a camera and a target without a height are put: a map that has never been positioned
// stores a height below 0, and the program proposes one a little above the highest point, so that
// the first picture looks down on the whole landscape. The command line fills in such heights
// before it renders; the parameters editor opens its "Heights" fields with them.

#include <cstdint>

#include "model/map_header.h"

namespace moravane {

// Height steps above MaxTerrainHeight proposed for a camera and a target without a height.
inline constexpr int kCameraStepsAboveTop = 50;
inline constexpr int kTargetStepsAboveTop = 10;

// Map units per height step: VerticalScale / HeightDivisor, as a double. A divisor of 0 (which a
// loaded map never has) counts as 1, as it does for the renderer's height factor.
double HeightFactorOf(const TMapHeader& header);

// The camera's and the target's heights in height steps (the steps of the grid's point heights):
// a stored height (map units) divided by the height factor and rounded to nearest, halves to even;
// a height not set (below 0) the proposal above the highest point. A quotient beyond the 32-bit
// range (a height factor of 0, a far camera) saturates.
struct THeightSteps {
  std::int32_t Camera;
  std::int32_t Target;
};
THeightSteps HeightStepsOf(const TMapHeader& header);

// A camera or a target without a height gets the proposed one, Trunc(steps x height factor) in map
// units; a height that is set stays exactly as it is.
void ProposeHeights(TMapHeader& header);

}  // namespace moravane
