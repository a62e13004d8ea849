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
  if (adx == 0 && ady == 0) return;
  if (clip.IsEmpty()) return;

  const bool xMajor = adx >= ady;
  const std::int64_t n = xMajor ? adx : ady, am = xMajor ? ady : adx;
  const int sMaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int sMin = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const std::int64_t maj0 = xMajor ? ax : ay, min0 = xMajor ? ay : ax;
  const std::int64_t lo = xMajor ? clip.Left : clip.Top, hi = xMajor ? clip.Right : clip.Bottom;
  const std::int64_t minLo = xMajor ? clip.Top : clip.Left, minHi = xMajor ? clip.Bottom : clip.Right;

  // Steps whose major coordinate lies inside the clip.
  std::int64_t i0, i1;
  if (sMaj > 0) {
    i0 = std::max<std::int64_t>(0, lo - maj0);
    i1 = std::min<std::int64_t>(n, hi - maj0);
  } else {
    i0 = std::max<std::int64_t>(0, maj0 - hi + 1);
    i1 = std::min<std::int64_t>(n, maj0 - lo + 1);
  }
  if (i0 >= i1) return;

  // Minor offset m at step i0, and the remainder that steps it exactly.
  auto floorDiv = [](std::int64_t p, std::int64_t q) {
    std::int64_t r = p / q;
    return (p % q != 0 && p < 0) ? r - 1 : r;
  };
  const std::int64_t d = 2 * n;
  std::int64_t m, rem;
  if (sMin > 0) {  // ties round down: m = ceil((2 i am - n) / 2n)
    std::int64_t num = 2 * i0 * am - n;
    m = -floorDiv(-num, d);
    rem = m * d - num;
  } else {  // ties round up (towards the smaller coordinate): m = floor((2 i am + n) / 2n)
    std::int64_t num = 2 * i0 * am + n;
    m = floorDiv(num, d);
    rem = num - m * d;
  }

  for (std::int64_t i = i0; i < i1; ++i) {
    const std::int64_t major = maj0 + sMaj * i, minor = min0 + sMin * m;
    if (minor >= minLo && minor < minHi) {
      if (xMajor) plot(static_cast<int>(major), static_cast<int>(minor));
      else plot(static_cast<int>(minor), static_cast<int>(major));
    }
    if (sMin > 0) {
      rem -= 2 * am;
      if (rem < 0) {
        ++m;
        rem += d;
      }
    } else {
      rem += 2 * am;
      if (rem >= d) {
        ++m;
        rem -= d;
      }
    }
  }
}

}  // namespace moravane
