#pragma once
// Grid points through the view transform and onto the screen many at a time, for the projector's
// pass over every point of a picture. The arithmetic is the one-point path's, step for step, done
// on four points at once in vector registers; the rare point whose value lies exactly on a tie of
// a Real48 rounding is done again on the one-point path, so every state comes out bit for bit as
// that path gives it.

#include <cstdint>

#include "gfx/geometry.h"
#include "model/grid_records.h"
#include "projection/projection_frame.h"
#include "projection/view_tables.h"

namespace moravane {

// What the cells need of one grid point: its outcode against the view pyramid and, when it lies
// inside, its pixel (Placed is 0 for a point at the camera). Pixel means nothing unless Placed.
struct TPointState {
  TPoint16 Pixel;
  std::uint8_t Code;
  std::uint8_t Placed;
};

// The state of a point inside the tables' ranges, one at a time:
// frame.ScreenFromNormalised(tables.NormalisedFromMap(point)) and its outcode.
inline TPointState StateOfPoint(const TViewTables& tables, const TProjectionFrame& frame, const TGridPoint& point) {
  const TVector3 w = tables.ViewFromMap(point);
  const TViewPoint normal = frame.NormalisedFromView(w.X, w.Y, w.Z);
  TPointState state{};
  state.Code = OutCode3D(normal);
  state.Placed = state.Code == 0 && frame.ScreenFromNormalised(normal, state.Pixel);
  return state;
}

// The states of points[0 .. count), every point inside the tables' ranges (which were prepared
// for the frame), as StateOfPoint gives them.
void StatesOfPoints(const TViewTables& tables, const TProjectionFrame& frame, const TGridPoint* points,
                    std::int64_t count, TPointState* states);

}  // namespace moravane
