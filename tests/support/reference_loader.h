#pragma once
// The map loader as it was before loading went in bulk: every cell and point appended one at a
// time through the net's AddQuad and AddPoint, every height and terrain code read and stored one
// record at a time, and the cell values computed with the arc tangent. Tests hold the bulk
// loader's nets against the nets this one makes.

#include <cstdint>
#include <vector>

#include "model/net.h"

namespace moravane::testing {

// Gap, mean, aspect and slope of a cell as the arc-tangent formulas give them.
TCellValues ReferenceCellValues(const std::int16_t h[4], std::int16_t cellSpacing);

// Loads a complete, valid map file into an empty net; false when the bytes are not one.
bool ReferenceLoad(TNet& net, const std::vector<std::uint8_t>& bytes);

}  // namespace moravane::testing
