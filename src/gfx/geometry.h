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

}  // namespace moravane
