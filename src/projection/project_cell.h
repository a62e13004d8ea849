#pragma once
// ProjectCell: the screen polygon of one cell, for a picture's view transform.

#include <cstdint>

#include "gfx/geometry.h"
#include "model/net.h"
#include "projection/view_transform.h"

namespace moravane {

// The polygon of cell index (1-based) of the net for a camera at distance from the target, with
// the height factor zScale (a Real48 value, see ZScaleOf), into out (room for kMaxCellVertices):
// up to 16 vertices in picture pixels, pan included. Returns the vertex count, 0 when nothing of
// the cell is visible, for an index outside 1..CellCount(), for a cell whose corner points do not
// all exist, and for a view that projects nothing (see TProjectionFrame).
int ProjectCell(const TNet& net, const TViewTransform& view, double distance, long double zScale, std::int32_t index,
                TPoint16* out);

}  // namespace moravane
