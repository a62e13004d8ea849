#pragma once
// The pixel path of a line: the Bresenham path from a towards b, with b left out, so that lines
// joined end to start (a polyline, a closed outline) draw every joint once.
//
// Along the major axis (x when |dx| >= |dy|) step i = 0 .. n-1 sits at a + i; its minor
// coordinate is the exact one, a + i * dminor / n, rounded to the nearest pixel, a tie going to
// the smaller coordinate. So a line and its reverse cover the same pixels apart from their ends.
// The start of a clipped line is found directly, so a line far longer than the picture costs no
// more than the part that crosses it. Coordinates are limited to +-2^28.

#include <algorithm>
#include <cstdint>

#include "gfx/geometry.h"

namespace moravane {

inline constexpr int kLineCoordinateLimit = 1 << 28;

// Calls plot(x, y) for every pixel of the path from a to b (b excluded) that lies inside clip.
template <typename TPlot>
void TraceLine(TPoint a, TPoint b, const TRect& clip, TPlot&& plot) {
  auto limit = [](int c) { return std::clamp(c, -kLineCoordinateLimit, kLineCoordinateLimit); };
  const std::int64_t ax = limit(a.X), ay = limit(a.Y), bx = limit(b.X), by = limit(b.Y);
  const std::int64_t dx = bx - ax, dy = by - ay;
  const std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  if ((adx == 0 && ady == 0) || clip.IsEmpty()) return;

  const bool xMajor = adx >= ady;
  const std::int64_t n = xMajor ? adx : ady, am = xMajor ? ady : adx, d = 2 * n;
  const int sMaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int sMin = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int majX = xMajor ? sMaj : 0, majY = xMajor ? 0 : sMaj;
  const int minX = xMajor ? 0 : sMin, minY = xMajor ? sMin : 0;

  // The minor offset m(i) grows by one whenever the remainder r falls below 0. For ties to go to
  // the smaller coordinate, m = ceil((2 i am - n) / 2n) when the minor axis rises and
  // floor((2 i am + n) / 2n) when it falls; both start at m = 0, r = n and lose 2 am a step
  // (the falling case is kept as d - 1 - its own remainder so that the step is the same).
  std::int64_t i0 = 0, i1 = n, m = 0, r = sMin > 0 ? n : d - 1 - n;
  const bool inside = clip.Contains(static_cast<int>(ax), static_cast<int>(ay)) && clip.Contains(static_cast<int>(bx), static_cast<int>(by));
  if (!inside) {
    // Steps whose major coordinate lies inside the clip, and the minor offset at the first.
    const std::int64_t maj0 = xMajor ? ax : ay;
    const std::int64_t lo = xMajor ? clip.Left : clip.Top, hi = xMajor ? clip.Right : clip.Bottom;
    if (sMaj > 0) {
      i0 = std::max<std::int64_t>(0, lo - maj0);
      i1 = std::min<std::int64_t>(n, hi - maj0);
    } else {
      i0 = std::max<std::int64_t>(0, maj0 - hi + 1);
      i1 = std::min<std::int64_t>(n, maj0 - lo + 1);
    }
    if (i0 >= i1) return;
    auto floorDiv = [](std::int64_t p, std::int64_t q) {
      const std::int64_t v = p / q;
      return (p % q != 0 && p < 0) ? v - 1 : v;
    };
    if (sMin > 0) {
      const std::int64_t num = 2 * i0 * am - n;
      m = -floorDiv(-num, d);
      r = m * d - num;
    } else {
      const std::int64_t num = 2 * i0 * am + n;
      m = floorDiv(num, d);
      r = d - 1 - (num - m * d);
    }
  }

  std::int64_t x = ax + majX * i0 + minX * m, y = ay + majY * i0 + minY * m;
  const std::int64_t step = 2 * am;
  for (std::int64_t i = i0; i < i1; ++i) {
    if (inside || (x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom)) {
      plot(static_cast<int>(x), static_cast<int>(y));
    }
    x += majX;
    y += majY;
    r -= step;
    if (r < 0) {
      x += minX;
      y += minY;
      r += d;
    }
  }
}

// The path of a line with |dx|, |dy| <= 7 (its end left out) as a mask over the 8 x 8 box whose
// corner is the line's top-left end point (min x, min y of its two ends): bit 8 y + x is pixel
// (x, y) of the box. The same pixels as TraceLine, from a constant table; cells of a dense grid
// draw their outlines with it.
inline std::uint64_t TinyLinePath(int dx, int dy) {
  struct TTable {
    std::uint64_t Masks[15][15] = {};
    constexpr TTable() {
      for (int dx = -7; dx <= 7; ++dx) {
        for (int dy = -7; dy <= 7; ++dy) {
          const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
          const bool xMajor = adx >= ady;
          const int n = xMajor ? adx : ady, step = 2 * (xMajor ? ady : adx), d = 2 * n;
          const int majX = xMajor ? (dx < 0 ? -1 : 1) : 0, majY = xMajor ? 0 : (dy < 0 ? -1 : 1);
          const bool rising = (xMajor ? dy : dx) >= 0;
          const int minX = xMajor ? 0 : (rising ? 1 : -1), minY = xMajor ? (rising ? 1 : -1) : 0;
          int x = dx < 0 ? -dx : 0, y = dy < 0 ? -dy : 0, r = rising ? n : n - 1;
          std::uint64_t m = 0;
          for (int i = 0; i < n; ++i) {
            m |= std::uint64_t{1} << (8 * y + x);
            x += majX;
            y += majY;
            r -= step;
            if (r < 0) {
              x += minX;
              y += minY;
              r += d;
            }
          }
          Masks[dx + 7][dy + 7] = m;
        }
      }
    }
  };
  static constexpr TTable kTable{};
  return kTable.Masks[dx + 7][dy + 7];
}

}  // namespace moravane
