#include "projection/clipping.h"

namespace moravane {

namespace {

// The point where the edge from a to b meets the plane of the first outside bit of code.
TViewPoint Intersect(const TViewPoint& a, const TViewPoint& b, std::uint8_t code) {
  const long double x1 = a.X, y1 = a.Y, z1 = a.Z;
  const long double x2 = b.X, y2 = b.Y, z2 = b.Z;
  long double t, px, py, pz;
  if (code & kOutBehind) {
    t = -z1 / (z2 - z1);
    px = x1 + t * (x2 - x1);
    py = y1 + t * (y2 - y1);
    pz = 0.0L;
  } else {
    if (code & kOutTop) t = (-z1 - y1) / ((y2 - y1) + (z2 - z1));
    else if (code & kOutBottom) t = (z1 - y1) / ((y2 - y1) - (z2 - z1));
    else if (code & kOutRight) t = (-z1 - x1) / ((x2 - x1) + (z2 - z1));
    else t = (z1 - x1) / ((x2 - x1) - (z2 - z1));
    px = x1 + t * (x2 - x1);
    py = y1 + t * (y2 - y1);
    if (code & kOutTop) pz = -py;
    else if (code & kOutBottom) pz = py;
    else if (code & kOutRight) pz = -px;
    else pz = px;
  }
  return {static_cast<double>(px), static_cast<double>(py), static_cast<double>(pz)};
}

}  // namespace

bool ClipEdge3D(TViewPoint& a, TViewPoint& b) {
  std::uint8_t codeA = OutCode3D(a);
  std::uint8_t codeB = OutCode3D(b);
  for (int pass = 0; pass < 7; ++pass) {
    if (codeA == 0 && codeB == 0) return true;
    if (codeA & codeB) return false;
    if (codeA != 0) {
      a = Intersect(a, b, codeA);
      codeA = OutCode3D(a);
    } else {
      b = Intersect(a, b, codeB);
      codeB = OutCode3D(b);
    }
  }
  return false;  // undecided after 7 passes: treated as outside
}

}  // namespace moravane
