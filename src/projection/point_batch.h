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
// inside, its pixel. Code is the outcode with kNoPixel added for a point inside the view that has
// no pixel (one at the camera), so that a point is placed exactly when its Code is 0. Pixel means
// nothing unless the point is placed.
struct TPointState {
  static constexpr std::uint8_t kNoPixel = 0x80;  // above every bit of an outcode
  TPoint16 Pixel;
  std::uint8_t Code;
  bool Placed() const { return Code == 0; }
  std::uint8_t OutCode() const { return static_cast<std::uint8_t>(Code & ~kNoPixel); }
};

// The states of a picture's points as the projection keeps them: the pixels and the codes in
// arrays of their own, so that a point takes kPointStateBytes and the cells inside the view, which
// need only the pixels, read no codes.
struct TPointStates {
  TPoint16* Pixels = nullptr;
  std::uint8_t* Codes = nullptr;
  TPointState operator[](std::int64_t i) const { return {Pixels[i], Codes[i]}; }
  void Set(std::int64_t i, const TPointState& state) const {
    Pixels[i] = state.Pixel;
    Codes[i] = state.Code;
  }
  // The states from point i on.
  TPointStates From(std::int64_t i) const { return {Pixels + i, Codes + i}; }
  explicit operator bool() const { return Pixels != nullptr; }
};
constexpr std::size_t kPointStateBytes = sizeof(TPoint16) + sizeof(std::uint8_t);

// A point's Code from its outcode and whether it got a pixel.
inline std::uint8_t PointCode(std::uint8_t outCode, bool placed) {
  return static_cast<std::uint8_t>(outCode | (outCode == 0 && !placed ? TPointState::kNoPixel : 0));
}

// The state of a point inside the tables' ranges, one at a time:
// frame.ScreenFromNormalised(tables.NormalisedFromMap(point)) and its outcode.
inline TPointState StateOfPoint(const TViewTables& tables, const TProjectionFrame& frame, const TGridPoint& point) {
  const TVector3 w = tables.ViewFromMap(point);
  const TViewPoint normal = frame.NormalisedFromView(w.X, w.Y, w.Z);
  TPointState state{};
  const std::uint8_t code = OutCode3D(normal);
  state.Code = PointCode(code, code == 0 && frame.ScreenFromNormalised(normal, state.Pixel));
  return state;
}

// The states of points[0 .. count), every point inside the tables' ranges (which were prepared
// for the frame), as StateOfPoint gives them.
void StatesOfPoints(const TViewTables& tables, const TProjectionFrame& frame, const TGridPoint* points,
                    std::int64_t count, TPointStates states);

}  // namespace moravane
