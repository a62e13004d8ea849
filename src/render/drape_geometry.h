#pragma once
// The geometry of draping a bitmap over one projected cell.
//
// A cell's outline is brought to four vertices P0..P3 (P0 the projection of the cell's second
// corner, then around: P1, P2, P3 the first corner). Bitmap columns run from the side P3-P2 to the
// side P0-P1 and bitmap rows from the side P3-P0 to the side P2-P1. Each pair of opposite sides
// meets in a vanishing point (V1 for the column sides, V2 for the row sides); a pixel's position
// across the cell is the angle under which it is seen from the vanishing point, as a fraction of
// the angle between the two sides:
//
//            V1             u = angle(P3 - V1, pixel - V1) / angle(P3 - V1, P0 - V1)
//           /  \            v = angle(P3 - V2, pixel - V2) / angle(P3 - V2, P2 - V2)
//         P3----P0          row 0 along P3-P0
//        /        \         u = 0 on P3-P2, u = 1 on P0-P1
//      P2----------P1       the last row along P2-P1
//
// Parallel sides meet "at" a point 20 side lengths away, which makes the angles nearly even.
// Everything here is pure: no state, no allocation.

#include <cmath>
#include <cstdint>

#include "gfx/bitmap.h"
#include "gfx/colour.h"
#include "gfx/geometry.h"
#include "projection/camera_angles.h"

namespace moravane {

// The mapping works on outlines of at most this many vertices.
inline constexpr int kDrapeOutlineSize = 10;

struct TDrapeVector {
  double X = 0;
  double Y = 0;
  friend constexpr bool operator==(TDrapeVector, TDrapeVector) = default;
};

constexpr TDrapeVector operator-(TDrapeVector a, TDrapeVector b) { return {a.X - b.X, a.Y - b.Y}; }
constexpr TDrapeVector VectorOf(TPoint16 p) { return {static_cast<double>(p.X), static_cast<double>(p.Y)}; }

inline double DotProduct(TDrapeVector a, TDrapeVector b) { return a.X * b.X + a.Y * b.Y; }
inline double VectorLength(TDrapeVector a) { return std::sqrt(a.X * a.X + a.Y * a.Y); }

// The angle between a vector a of length aLength and b, as AngleBetween gives it.
inline double AngleAfterLength(TDrapeVector a, double aLength, TDrapeVector b) {
  const double p = aLength * VectorLength(b);
  if (p == 0) return 0;
  return static_cast<double>(ArcCos(static_cast<long double>(DotProduct(a, b)) / p));
}

// The angle between two vectors in radians, 0..pi; 0 when either has no length. The cosine is
// held as a Real48 on its way into ArcCos.
inline double AngleBetween(TDrapeVector a, TDrapeVector b) { return AngleAfterLength(a, VectorLength(a), b); }

// The angle under which p is seen from v, measured from the ray r, as a fraction of the angle a;
// 0 when a is 0.
inline double AngleFraction(double a, TDrapeVector r, TDrapeVector p, TDrapeVector v) {
  if (a == 0) return 0;
  return AngleBetween(r, p - v) / a;
}

// Where the line q1-q2 meets the line q3-q4. Parallel (or degenerate) lines give
// q3 + 20 x (q4 - q3), computed in 16-bit integers that wrap as the outline's own numbers do.
TDrapeVector LineIntersection(TPoint16 q1, TPoint16 q2, TPoint16 q3, TPoint16 q4);

// The vanishing points and reference angles of a four-vertex outline.
struct TCellMapping {
  TDrapeVector V1;  // where the sides P3-P2 and P0-P1 meet
  TDrapeVector V2;  // where the sides P3-P0 and P2-P1 meet
  TDrapeVector R1;  // P3 - V1: the ray of column 0
  TDrapeVector R2;  // P3 - V2: the ray of row 0
  double A1 = 0;    // angle from R1 to P0 - V1: the width of the cell as seen from V1
  double A2 = 0;    // angle from R2 to P2 - V2: the height of the cell as seen from V2
  double LengthR1 = 0;
  double LengthR2 = 0;

  // The position of a pixel across the cell: u from the side P3-P2 (0) to the side P0-P1 (1).
  // AngleFraction(A1, R1, p, V1), with the ray's length computed once per cell.
  double U(TDrapeVector p) const { return A1 == 0 ? 0 : AngleAfterLength(R1, LengthR1, p - V1) / A1; }
  // v from the side P3-P0 (0) to the side P2-P1 (1): AngleFraction(A2, R2, p, V2).
  double V(TDrapeVector p) const { return A2 == 0 ? 0 : AngleAfterLength(R2, LengthR2, p - V2) / A2; }
};

// The mapping of the outline P0..P3 (outline[0..3]).
TCellMapping SetupCellMapping(const TPoint16* outline);

// The pixel of bitmap at a position held in 64 bits; kInvalidColour outside the bitmap.
TColour PixelAt(const TBitmap& bitmap, std::int64_t x, std::int64_t y);

// The colour of bitmap around (bx, by): the four pixels at the columns Trunc(bx), Trunc(bx + 1)
// and the rows Trunc(by), Trunc(by + 1), weighted by nearness, each component summed as whole
// numbers and limited to 0..255. A pixel outside the bitmap counts as white. Four white pixels
// give white, so that white stays transparent between white pixels.
TColour SampleOverlayArea(const TBitmap& bitmap, double bx, double by);

// Outline preparation (count and outline are changed in place; outline has room for 4 vertices).
// A triangle gains a fourth vertex: a mirror image across the first pair of vertices found with
// the same x (or else the same y), or its last vertex repeated when there is none.
void CompleteTriangle(int& count, TPoint16* outline);
// An outline of five or more vertices is brought to four: only its first kDrapeOutlineSize count,
// and one vertex of the shortest edge goes at a time (RemoveShortestEdgeVertex).
void ReduceOutline(int& count, TPoint16* outline);
// Removes one vertex of the shortest edge of the closed outline (the first of the shortest edges,
// the closing edge last): the edge's first vertex, vertex 0 for the closing edge, and the last
// vertex when no edge is shorter than 2^31 - 1 squared pixels. An empty outline stays empty.
void RemoveShortestEdgeVertex(int& count, TPoint16* outline);
// Removes vertices so, one at a time, until at most target remain.
void ReduceOutlineTo(int& count, TPoint16* outline, int target);

}  // namespace moravane
