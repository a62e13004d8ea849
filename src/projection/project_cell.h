#pragma once
// ProjectCell: the screen polygon of one cell, for a picture's view transform.

#include <cstdint>

#include "model/net.h"
#include "projection/view_transform.h"

namespace moravane {

// Projects cell index (1-based) of the net for a camera at distance from the target, with the
// height factor zScale (a Real48 value, see ZScaleOf), and stores the polygon in the cell: up to
// 16 vertices in picture pixels, pan included; VertexCount 0 when nothing of the cell is visible.
// - An index outside 1..Cells.Count() changes nothing.
// - A cell whose corner points do not all exist, or a view that projects nothing (see
//   TProjectionFrame), leaves the cell without a polygon.
// Returns false only when no memory was available for the vertices; the cell then has no polygon.
// The vertex array comes from the net's polygon storage (PolygonLane(0)); the previous one is reused when the
// new polygon fits in it. Not to be called while a TProjector works on the same net.
bool ProjectCell(TNet& net, const TViewTransform& view, double distance, long double zScale, std::int32_t index);

}  // namespace moravane
