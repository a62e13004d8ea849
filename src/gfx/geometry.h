#pragma once
// Integer points and rectangles in pixel coordinates. Pixel (x, y) covers [x, x+1) x [y, y+1);
// a rectangle covers x in [Left, Right) and y in [Top, Bottom), so Left == Right is empty.

#include <cstdint>

namespace moravane {

// A screen vertex as projection stores it: two 16-bit coordinates, 4 bytes.
struct TPoint16 {
  std::int16_t X;
  std::int16_t Y;
  friend constexpr bool operator==(TPoint16, TPoint16) = default;
};
static_assert(sizeof(TPoint16) == 4);

struct TPoint {
  int X;
  int Y;
  friend constexpr bool operator==(TPoint, TPoint) = default;
};

struct TRect {
  int Left;
  int Top;
  int Right;
  int Bottom;

  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  friend constexpr bool operator==(TRect, TRect) = default;
};

// The smallest and largest coordinates of a polygon's vertices. Both ends are inclusive, unlike a
// TRect's far edges: the pixels of a thin outline lie in columns MinX..MaxX and rows MinY..MaxY.
struct TVertexBounds {
  int MinX, MinY, MaxX, MaxY;

  // Whether the bounds, widened by margin on every side, share a pixel with the rectangle.
  constexpr bool Meets(const TRect& r, int margin = 0) const {
    return MaxX + margin >= r.Left && MinX - margin < r.Right && MaxY + margin >= r.Top && MinY - margin < r.Bottom;
  }
};

// The bounds of count >= 1 vertices (anything with X and Y members).
template <typename TVertex>
constexpr TVertexBounds BoundsOf(const TVertex* v, int count) {
  auto minOf = [](int a, int b) { return a < b ? a : b; };
  auto maxOf = [](int a, int b) { return a > b ? a : b; };
  if (count <= 4) {
    // Vertices 0..3 with the last repeated: no loop whose end a branch would have to guess, for
    // the four vertices that most cells of a picture have.
    const TVertex& a = v[0];
    const TVertex& b = v[count > 1 ? 1 : 0];
    const TVertex& c = v[count > 2 ? 2 : 0];
    const TVertex& d = v[count > 3 ? 3 : 0];
    return {minOf(minOf(a.X, b.X), minOf(c.X, d.X)), minOf(minOf(a.Y, b.Y), minOf(c.Y, d.Y)),
            maxOf(maxOf(a.X, b.X), maxOf(c.X, d.X)), maxOf(maxOf(a.Y, b.Y), maxOf(c.Y, d.Y))};
  }
  TVertexBounds box{v[0].X, v[0].Y, v[0].X, v[0].Y};
  for (int k = 1; k < count; ++k) {
    box.MinX = minOf(box.MinX, v[k].X);
    box.MinY = minOf(box.MinY, v[k].Y);
    box.MaxX = maxOf(box.MaxX, v[k].X);
    box.MaxY = maxOf(box.MaxY, v[k].Y);
  }
  return box;
}

}  // namespace moravane
