#pragma once
// Clipping against the field of view. In normalised view space the camera is at the origin and
// the field of view is the pyramid |x| <= -z, |y| <= -z, z <= 0; on the screen the clip rectangle
// bounds the picture.

#include <cstdint>

#include "projection/view_transform.h"

namespace moravane {

// A point in normalised view space.
struct TViewPoint {
  double X;
  double Y;
  double Z;
  friend constexpr bool operator==(const TViewPoint&, const TViewPoint&) = default;
};

// Outcode bits of a normalised point: 1 left, 2 right, 4 bottom, 8 top, 16 behind the camera.
enum : std::uint8_t { kOutLeft = 1, kOutRight = 2, kOutBottom = 4, kOutTop = 8, kOutBehind = 16 };

// Which sides of the pyramid a point lies outside of; a point on a side plane is inside.
inline std::uint8_t OutCode3D(const TViewPoint& p) {
  std::uint8_t code = 0;
  if (p.X > -p.Z) code |= kOutRight;
  else if (p.X < p.Z) code |= kOutLeft;
  if (p.Y > -p.Z) code |= kOutTop;
  else if (p.Y < p.Z) code |= kOutBottom;
  if (p.Z > 0.0) code |= kOutBehind;
  return code;
}

// Cohen-Sutherland on the pyramid: moves the outside endpoints of the edge a-b onto the planes
// they cross, at most 7 times, intersecting in extended precision. True when (the rest of) the
// edge is inside; false when it is outside, and also when 7 passes have not decided (possible only
// in degenerate numeric cases). An endpoint that starts inside is never moved.
bool ClipEdge3D(TViewPoint& a, TViewPoint& b);

// Where a screen point lies against the clip rectangle: 1 left, 2 right, 4 bottom, 8 top. A point
// on the rectangle's border counts as outside.
inline std::uint8_t OutCode2D(int x, int y, const TClipRect& clip) {
  std::uint8_t code = 0;
  if (x >= clip.Right) code |= 2;
  else if (x <= clip.Left) code |= 1;
  if (y >= clip.Bottom) code |= 4;
  else if (y <= clip.Top) code |= 8;
  return code;
}

}  // namespace moravane
