#pragma once
// A coarse copy of a map's grid, for drawing a moving view quickly where the whole grid cannot be
// drawn fast enough: every step-th point each way (the first and, when the step divides the grid,
// the last), at the same place and height, the cells' terrain that of the fine cell at their
// top-left corner, their slopes for cells step times as wide. The texts (placed on the picture)
// are the fine map's; overlay objects are left out. The view settings are the fine map's.

#include "model/net.h"
#include "util/result.h"

namespace moravane {

// The points a coarse grid has along a side of count points.
inline int CoarseCount(int count, int step) { return count < 1 ? 0 : (count - 1) / step + 1; }

// Fills the empty net coarse from fine; step >= 2. Fails when the grid does not fit in memory.
TResult<void> BuildCoarseNet(const TNet& fine, int step, TNet& coarse);

}  // namespace moravane
