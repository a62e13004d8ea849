#pragma once
// The screen polygon of one cell from its four corners in normalised view space: the outline
// 1 -> 2 -> 3 -> 4 -> 1 clipped against the view pyramid, projected to whole pixels, cleared of
// repeated points and closed around the corners of the clip rectangle.

#include <cstdint>

#include "gfx/geometry.h"
#include "model/grid_records.h"
#include "model/vertex_arena.h"
#include "projection/clipping.h"
#include "projection/projection_frame.h"

namespace moravane {

// A corner's pixel, when the corner lies inside the view pyramid. Placed is false for a corner at
// the camera, which has no pixel.
struct TCornerPixel {
  TPoint16 Pixel{};
  bool Placed = false;
};

// Builds the polygon of a cell into out (room for kMaxCellVertices) and returns its vertex count,
// 0 when nothing is visible. codes[k] is OutCode3D of corner k + 1; pixels[k] must be given for
// every corner whose code is 0 (an inside corner is never moved by clipping, so its pixel depends
// on the point alone); corners may be null when every code is 0, since nothing is clipped then.
// The pan is not applied.
int BuildCellPolygon(const TProjectionFrame& frame, const TViewPoint* corners, const std::uint8_t codes[4],
                     const TCornerPixel pixels[4], TPoint16* out);

// Stores count vertices, shifted by the frame's pan and saturated to 16 bits, as the cell's
// polygon. The array comes from lane, or, when reuseOld is set, is the cell's previous one if that
// is large enough. False, leaving the cell without a polygon, when no memory was available.
bool StoreCellPolygon(TGridCell& cell, const TPoint16* vertices, int count, const TProjectionFrame& frame,
                      TVertexArena::TLane& lane, bool reuseOld);

// Leaves the cell without a polygon.
inline void ClearCellPolygon(TGridCell& cell) {
  cell.VertexCount = 0;
  cell.Vertices = nullptr;
}

}  // namespace moravane
