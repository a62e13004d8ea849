// The geometry of draping a bitmap over one projected cell: vanishing points and angles, outline
// preparation, area sampling.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "render/drape_geometry.h"
#include "util/numeric.h"

namespace moravane {
namespace {

constexpr TColour kWhite = Rgb(255, 255, 255);

bool IsWhite(TColour c) { return PlainOf(c) == kWhite; }

}  // namespace

TColour PixelAt(const TBitmap& bitmap, std::int64_t x, std::int64_t y) {
  if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height()) return kInvalidColour;
  return bitmap.GetPixel(static_cast<int>(x), static_cast<int>(y));
}

TDrapeVector LineIntersection(TPoint16 q1, TPoint16 q2, TPoint16 q3, TPoint16 q4) {
  // 64-bit products: screen coordinates keep them far inside 32 bits, where they agree.
  const std::int64_t ax = q2.X - q1.X, ay = q2.Y - q1.Y;
  const std::int64_t bx = q4.X - q3.X, by = q4.Y - q3.Y;
  const std::int64_t d = ax * by - ay * bx;
  if (d == 0) return {static_cast<double>(Wrap16(q3.X + 20 * bx)), static_cast<double>(Wrap16(q3.Y + 20 * by))};
  const double t = static_cast<double>(ay * (q3.X - q1.X) - ax * (q3.Y - q1.Y)) / static_cast<double>(d);
  return {q3.X + t * static_cast<double>(bx), q3.Y + t * static_cast<double>(by)};
}

TCellMapping SetupCellMapping(const TPoint16* outline) {
  const TPoint16 p0 = outline[0], p1 = outline[1], p2 = outline[2], p3 = outline[3];
  TCellMapping m;
  m.V1 = LineIntersection(p3, p2, p0, p1);
  m.V2 = LineIntersection(p3, p0, p2, p1);
  m.R1 = VectorOf(p3) - m.V1;
  m.R2 = VectorOf(p3) - m.V2;
  m.A1 = AngleBetween(m.R1, VectorOf(p0) - m.V1);
  m.A2 = AngleBetween(m.R2, VectorOf(p2) - m.V2);
  m.LengthR1 = VectorLength(m.R1);
  m.LengthR2 = VectorLength(m.R2);
  return m;
}

TColour SampleOverlayArea(const TBitmap& bitmap, double bx, double by) {
  const std::int64_t xs[2] = {Trunc(bx), Trunc(bx + 1.0)};
  const std::int64_t ys[2] = {Trunc(by), Trunc(by + 1.0)};
  std::int64_t red = 0, green = 0, blue = 0;
  bool allWhite = true;
  for (std::int64_t y : ys) {
    for (std::int64_t x : xs) {
      const double wx = 1.0 - std::fabs(static_cast<double>(x) - bx);
      const double wy = 1.0 - std::fabs(static_cast<double>(y) - by);
      const double weight = wx * wy;
      // Outside the bitmap the invalid colour reads as 255 in every component.
      const TColour c = PixelAt(bitmap, x, y);
      allWhite = allWhite && IsWhite(c);
      red += Trunc(RedOf(c) * weight);
      green += Trunc(GreenOf(c) * weight);
      blue += Trunc(BlueOf(c) * weight);
    }
  }
  // The truncated weights lose up to 3 of 255; white must stay white to stay transparent.
  if (allWhite) return kWhite;
  auto limit = [](std::int64_t v) { return static_cast<unsigned>(Clamp<std::int64_t>(v, 0, 255)); };
  return Rgb(limit(red), limit(green), limit(blue));
}

void CompleteTriangle(int& count, TPoint16* outline) {
  if (count != 3) return;
  // The pairs (P0, P1), (P1, P2), (P2, P0); k is the second vertex of the pair.
  constexpr int kPairs[3][2] = {{0, 1}, {1, 2}, {2, 0}};
  int k = -1;
  bool xMatch = true;
  for (const auto& pair : kPairs)
    if (outline[pair[0]].X == outline[pair[1]].X) {
      k = pair[1];
      break;
    }
  if (k < 0) {
    xMatch = false;
    for (const auto& pair : kPairs)
      if (outline[pair[0]].Y == outline[pair[1]].Y) {
        k = pair[1];
        break;
      }
  }
  if (k < 0) {
    outline[3] = outline[2];
    count = 4;
    return;
  }
  const TPoint16 pk = outline[k], po = outline[(k + 1) % 3];
  const TPoint16 n = xMatch ? TPoint16{Wrap16(2 * pk.X - po.X), po.Y} : TPoint16{po.X, Wrap16(2 * pk.Y - po.Y)};
  // N goes in just before Pk.
  for (int i = 3; i > k; --i) outline[i] = outline[i - 1];
  outline[k] = n;
  count = 4;
}

void RemoveShortestEdgeVertex(int& count, TPoint16* outline) {
  if (count <= 0) return;
  // Edge i runs from vertex i to vertex i + 1; edge count - 1 is the closing one back to 0.
  double best = 2147483647.0;
  int winner = -1;
  for (int i = 0; i < count; ++i) {
    const TPoint16 a = outline[i], b = outline[i + 1 < count ? i + 1 : 0];
    const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
    const double length = dx * dx + dy * dy;
    if (length < best) {
      best = length;
      winner = i;
    }
  }
  const int removed = winner < 0 ? count - 1 : (winner == count - 1 ? 0 : winner);
  std::copy(outline + removed + 1, outline + count, outline + removed);
  --count;
}

void ReduceOutlineTo(int& count, TPoint16* outline, int target) {
  while (count > target) RemoveShortestEdgeVertex(count, outline);
}

void ReduceOutline(int& count, TPoint16* outline) {
  count = std::min(count, kDrapeOutlineSize);
  ReduceOutlineTo(count, outline, 4);
}

}  // namespace moravane
