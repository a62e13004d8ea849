// Draping bitmaps over the projected cells: the overlay image under "BMP Overlay" and "Virtual
// Summer", the plan of overlay objects when overlays are on.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "render/drape_geometry.h"
#include "render/view_net.h"
#include "util/numeric.h"

namespace moravane {
namespace {

constexpr TColour kWhite = Rgb(255, 255, 255);

// The pixel of bitmap at a position held in 64 bits; kInvalidColour outside the bitmap.
TColour PixelAt(const TBitmap& bitmap, std::int64_t x, std::int64_t y) {
  if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height()) return kInvalidColour;
  return bitmap.GetPixel(static_cast<int>(x), static_cast<int>(y));
}

bool IsWhite(TColour c) { return PlainOf(c) == kWhite; }

// Whether the cell's part of the bitmap is pure white, its far column and row included. Pixels
// outside the bitmap read as the invalid colour, whose red, green and blue are white, so the
// test only needs the part that lies inside.
bool IsBlankPart(const TBitmap& bitmap, int column, int row, double sx, double sy) {
  const std::int64_t x0 = std::max<std::int64_t>(RoundHalfEven(column * sx), 0);
  const std::int64_t x1 = std::min<std::int64_t>(RoundHalfEven((column + 1) * sx), bitmap.Width() - 1);
  const std::int64_t y0 = std::max<std::int64_t>(RoundHalfEven(row * sy), 0);
  const std::int64_t y1 = std::min<std::int64_t>(RoundHalfEven((row + 1) * sy), bitmap.Height() - 1);
  for (std::int64_t x = x0; x <= x1; ++x)
    for (std::int64_t y = y0; y <= y1; ++y)
      if (!IsWhite(bitmap.GetPixel(static_cast<int>(x), static_cast<int>(y)))) return false;
  return true;
}

}  // namespace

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

void CompleteTriangleOutline(int& count, TPoint16* outline) {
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

void TViewNet::ReduceOutline(int& count, TPoint16* outline) {
  count = std::min(count, kDrapeOutlineSize);
  ReduceOutlineTo(count, outline, 4);
}

void TViewNet::CompleteTriangle(int& count, TPoint16* outline) { CompleteTriangleOutline(count, outline); }

void TViewNet::DrapeOverlayImage(const TPoint16* vertices, int count, int column, int row) {
  Drape(OverlayImage, true, vertices, count, column, row);
}

void TViewNet::DrapeOverlayPlan(const TPoint16* vertices, int count, int column, int row) {
  Drape(OverlayPlan, false, vertices, count, column, row);
}

void TViewNet::Drape(const TBitmap& bitmap, bool overlayImage, const TPoint16* vertices, int count, int column,
                     int row) {
  const int cols = Header.GridCols, rows = Header.GridRows;
  if (vertices == nullptr || count < 3 || cols <= 0 || rows <= 0 || bitmap.IsEmpty()) return;

  // One grid step covers sx x sy bitmap pixels; a cell whose part is all white changes nothing.
  const double sx = static_cast<double>(bitmap.Width()) / cols;
  const double sy = static_cast<double>(bitmap.Height()) / rows;
  if (IsBlankPart(bitmap, column, row, sx, sy)) return;

  DrapeRegion_.SetPolygon(vertices, count);
  if (DrapeRegion_.IsEmpty()) return;

  // The mapping outline: four vertices. Projection gives up to 16; all of them take part in
  // reducing to the outline buffer's 10, so that a far corner at the end of a long outline is
  // not cut off. (Longer outlines come from no projection; their first 16 are used.)
  TPoint16 outline[kMaxCellVertices];
  int n = std::min(count, kMaxCellVertices);
  std::copy_n(vertices, n, outline);
  ReduceOutlineTo(n, outline, kDrapeOutlineSize);
  if (n == 3) CompleteTriangle(n, outline);
  else if (n >= 5) ReduceOutline(n, outline);
  if (n < 4) return;
  const TCellMapping mapping = SetupCellMapping(outline);

  // The overlay image brings its palette to the picture. An image without one (true colour) has
  // nothing to bring, and an indexed picture keeps the palette it was drawn with, since giving it
  // another would recolour everything already painted (the sky behind "Virtual Summer").
  if (overlayImage && bitmap.IsIndexed() && !Picture.IsIndexed()) Picture.SetPalette(bitmap.Palette());

  const bool areaSampling = overlayImage && Header.AreaSampling != 0;
  for (const TSpan& span : DrapeRegion_.Spans()) {
    for (int x = span.Left; x < span.Right; ++x) {
      const TDrapeVector p{static_cast<double>(x), static_cast<double>(span.Y)};
      const double u = mapping.U(p), v = mapping.V(p);
      const double bx = column * sx + u * sx, by = row * sy + v * sy;
      const TColour c = areaSampling ? SampleOverlayArea(bitmap, bx, by)
                                     : PixelAt(bitmap, RoundHalfEven(bx), RoundHalfEven(by));
      if (c == kInvalidColour || IsWhite(c)) continue;  // white is transparent
      // The pen stays clear for the rest of the picture and the brush keeps the last colour.
      Canvas.SetBrushColour(PaletteRgb(RedOf(c), GreenOf(c), BlueOf(c)));
      Canvas.SetPenStyle(TPenStyle::Clear);
      Canvas.FillRect({x, span.Y, x + 2, span.Y + 2});
    }
  }
}

}  // namespace moravane
