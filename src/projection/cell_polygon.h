#pragma once
// The screen polygon of one cell from its four corners in normalised view space: the outline
// 1 -> 2 -> 3 -> 4 -> 1 clipped against the view pyramid, projected to whole pixels, cleared of
// repeated points and closed around the corners of the clip rectangle.

#include <cstdint>

#include "gfx/geometry.h"
#include "model/grid_records.h"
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

// Shifts count vertices by the frame's pan, saturated to 16 bits.
void ShiftByPan(TPoint16* vertices, int count, const TProjectionFrame& frame);

}  // namespace moravane
