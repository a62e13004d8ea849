#pragma once
// TPolygonRasteriser: turns a polygon into the horizontal pixel spans that alternate (even-odd)
// filling paints. The canvas fill and TRegion share it, so a region holds exactly the filled
// pixels.
//
// Rule: pixel (x, y) is inside when its centre (x + 0.5, y + 0.5) is inside by the even-odd rule.
// A centre that lies exactly on an edge belongs to the pixel when the edge is a left edge of the
// span (the top-left convention), so two polygons sharing an edge paint it once. Vertices are
// integers and centres lie at half rows, so no scan row ever passes through a vertex.
//
// A row's crossing of the edge (xa, ya)-(xb, yb) (ya < yb, rows ya..yb-1) is the first pixel
// whose centre is at or right of the edge:
//   s(y) = ceil(((2(y - ya) + 1)(xb - xa) + (2xa - 1)(yb - ya)) / (2(yb - ya)))
// computed once per edge and then stepped exactly with integers, row by row.
//
// Polygons that fit an 8 x 8 box, the cells of a dense grid, take a shortcut with the same
// result (FillTiny). Coordinates are limited to +-2^28 (larger ones are clamped) so every step
// fits 32 bits.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "gfx/geometry.h"

namespace moravane {

// The tiny polygons' edge masks (TPolygonRasteriser::TinyEdgeCoverage): for dx in [-8, 8],
// dy in [0, 8] and the upper end's column c in [0, 8] of an 8 x 8 box, the edge's crossing bits
// in its rows 0 .. dy-1, row r in byte r and column x in bit x.
struct TTinyEdgeMasks {
  std::uint64_t Masks[2 * 8 + 1][8 + 1][8 + 1] = {};
  constexpr TTinyEdgeMasks() {
    for (int dx = -8; dx <= 8; ++dx) {
      for (int dy = 1; dy <= 8; ++dy) {
        for (int c = 0; c <= 8; ++c) {
          std::uint64_t m = 0;
          for (int r = 0; r < dy; ++r) {
            // s = c + ceil(((2r + 1) dx - dy) / 2dy), kept to the box's columns.
            const int n = (2 * r + 1) * dx - dy, d = 2 * dy;
            int s = c + (n >= 0 ? (n + d - 1) / d : -((-n) / d));
            s = s < 0 ? 0 : (s > 8 ? 8 : s);
            m |= std::uint64_t{(0xFFu << s) & 0xFFu} << (8 * r);
          }
          Masks[dx + 8][dy][c] = m;
        }
      }
    }
  }
  constexpr std::uint64_t Of(int dx, int dy, int c) const { return Masks[dx + 8][dy][c]; }
};

class TPolygonRasteriser {
 public:
  static constexpr int kCoordinateLimit = 1 << 28;
  static constexpr int kTiny = 8;  // largest box side, in pixels, of the tiny shortcuts

  // Calls emit(y, left, right) for every maximal run [left, right) of filled pixels of row y
  // inside clip, rows in rising order, runs of a row from left to right. Fewer than 3 vertices
  // fill nothing.
  template <typename TVertex, typename TEmit>
  void Fill(const TVertex* v, int count, const TRect& clip, TEmit&& emit) {
    if (count < 3 || clip.IsEmpty()) return;
    if (count <= kSmall && FillTiny(v, count, clip, emit)) return;
    FillScanlines(v, count, clip, emit);
  }

  // The same spans, always by scan rows (Fill takes a shortcut for tiny polygons; tests compare).
  template <typename TVertex, typename TEmit>
  void FillScanlines(const TVertex* v, int count, const TRect& clip, TEmit&& emit) {
    if (count < 3 || clip.IsEmpty()) return;
    if (count <= kSmall) {
      // Projected cells: edges on the stack, and every edge looked at in every row.
      TEdge edges[kSmall];
      int n = 0, top = clip.Bottom, bottom = clip.Top;
      for (int i = 0; i < count; ++i) {
        const TVertex& p = v[i];
        const TVertex& q = v[i + 1 == count ? 0 : i + 1];
        n += AddEdge(Limit(p.X), Limit(p.Y), Limit(q.X), Limit(q.Y), clip, top, bottom, edges[n]);
      }
      if (n < 2) return;
      int crossings[kSmall];
      for (int y = top; y < bottom; ++y) {
        int k = 0;
        for (int i = 0; i < n; ++i) {
          TEdge& e = edges[i];
          if (y < e.YStart || y >= e.YEnd) continue;
          InsertSorted(crossings, k++, e.S);
          Step(e);
        }
        EmitRow(crossings, k, y, clip, emit);
      }
      return;
    }

    // Any vertex count: an edge table in order of first rows and a list of the active edges.
    Edges_.resize(static_cast<std::size_t>(count));
    int n = 0, top = clip.Bottom, bottom = clip.Top;
    for (int i = 0; i < count; ++i) {
      const TVertex& p = v[i];
      const TVertex& q = v[i + 1 == count ? 0 : i + 1];
      n += AddEdge(Limit(p.X), Limit(p.Y), Limit(q.X), Limit(q.Y), clip, top, bottom, Edges_[n]);
    }
    if (n < 2) return;
    std::sort(Edges_.begin(), Edges_.begin() + n, [](const TEdge& a, const TEdge& b) { return a.YStart < b.YStart; });
    Active_.clear();
    std::size_t next = 0;
    for (int y = top; y < bottom; ++y) {
      while (next < static_cast<std::size_t>(n) && Edges_[next].YStart == y) Active_.push_back(static_cast<int>(next++));
      Crossings_.resize(Active_.size());
      int k = 0;
      std::size_t kept = 0;
      for (int a : Active_) {
        TEdge& e = Edges_[a];
        InsertSorted(Crossings_.data(), k++, e.S);
        Step(e);
        if (e.YEnd != y + 1) Active_[kept++] = a;
      }
      Active_.resize(kept);
      EmitRow(Crossings_.data(), k, y, clip, emit);
    }
  }

  // The filled pixels of a polygon whose vertices lie in [minX, minX + kTiny] x
  // [minY, minY + kTiny]: bit 8 k + i is pixel (minX + i, minY + k).
  template <typename TVertex>
  static std::uint64_t TinyCoverage(const TVertex* v, int count, int minX, int minY) {
    std::uint64_t inside = 0;
    for (int i = 0; i < count; ++i) {
      const int j = i + 1 == count ? 0 : i + 1;
      inside ^= TinyEdgeCoverage(v[i].X - minX, v[i].Y - minY, v[j].X - minX, v[j].Y - minY);
    }
    return inside;
  }
  // One edge's part of TinyCoverage, its ends given relative to the box's corner; the exclusive
  // or of all edges' parts is the coverage.
  static std::uint64_t TinyEdgeCoverage(int x0, int y0, int x1, int y1) {
    static constexpr TTinyEdgeMasks kMasks{};
    const bool down = y0 <= y1;
    const int xa = down ? x0 : x1, ya = down ? y0 : y1, xb = down ? x1 : x0, yb = down ? y1 : y0;
    return kMasks.Of(xb - xa, yb - ya, xa) << (8 * (ya & 7));
  }

 private:
  static constexpr int kSmall = 16;

  // Polygons whose vertices span at most kTiny pixels each way, inside the clip, which is what
  // the cells of a dense grid project to. The box's pixels are the 64 bits of a word, row k in
  // byte k. An edge's crossings over the box depend only on its dx, dy and the column of its
  // upper end, so its mask (bits at or right of s(y) in each row it crosses) comes from a
  // constant table and is shifted down to its first row; the exclusive or of all edges' masks
  // is the set of pixels with an odd count of crossings: the filled pixels, exactly as the scan
  // rows find them. Horizontal edges have empty masks. Returns false, doing nothing, for any
  // other polygon.
  template <typename TVertex, typename TEmit>
  static bool FillTiny(const TVertex* v, int count, const TRect& clip, TEmit& emit) {
    const auto [minX, minY, maxX, maxY] = BoundsOf(v, count);
    if (maxX - minX > kTiny || maxY - minY > kTiny || minX < clip.Left || maxX > clip.Right || minY < clip.Top ||
        maxY > clip.Bottom) {
      return false;
    }
    std::uint64_t inside = TinyCoverage(v, count, minX, minY);
    for (int row = 0; inside != 0; ++row, inside >>= 8) {
      // Runs of set bits in the row's byte are its spans.
      unsigned bits = static_cast<unsigned>(inside & 0xFF);
      while (bits != 0) {
        const int l = __builtin_ctz(bits);
        const int run = __builtin_ctz(~(bits >> l));
        emit(minY + row, minX + l, minX + l + run);
        bits &= ~(((1u << run) - 1) << l);
      }
    }
    return true;
  }



  struct TEdge {
    int YStart, YEnd;  // rows [YStart, YEnd) after clipping
    int S;             // first pixel at or right of the crossing in the current row
    int Rem;           // S * D - numerator, in [0, D)
    int D;             // 2 (yb - ya)
    int Q, R;          // 2 (xb - xa) = Q * D + R, 0 <= R < D
  };

  static int Limit(int c) { return c < -kCoordinateLimit ? -kCoordinateLimit : (c > kCoordinateLimit ? kCoordinateLimit : c); }
  // floor(a / b) and ceil(a / b) for b > 0, in 32 bits when the values allow (much the common case).
  static std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    if (a >= INT32_MIN && a <= INT32_MAX && b <= INT32_MAX) {
      const std::int32_t a32 = static_cast<std::int32_t>(a), b32 = static_cast<std::int32_t>(b);
      const std::int32_t q = a32 / b32;
      return (a32 % b32 != 0 && a32 < 0) ? q - 1 : q;
    }
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
  }

  static void InsertSorted(int* list, int n, int value) {
    int j = n;
    for (; j > 0 && list[j - 1] > value; --j) list[j] = list[j - 1];
    list[j] = value;
  }
  static void Step(TEdge& e) {
    e.Rem -= e.R;
    if (e.Rem < 0) {
      ++e.S;
      e.Rem += e.D;
    }
    e.S += e.Q;
  }
  // Emits the row's spans between crossings 0-1, 2-3, ..., joining spans that touch, so that
  // every row comes out as its maximal runs (as the tiny path's bit runs do).
  template <typename TEmit>
  static void EmitRow(const int* crossings, int k, int y, const TRect& clip, TEmit& emit) {
    int runLeft = 0, runRight = 0;
    bool open = false;
    for (int i = 0; i + 1 < k; i += 2) {
      const int l = crossings[i] < clip.Left ? clip.Left : crossings[i];
      const int r = crossings[i + 1] > clip.Right ? clip.Right : crossings[i + 1];
      if (l >= r) continue;
      if (open && l == runRight) {
        runRight = r;
        continue;
      }
      if (open) emit(y, runLeft, runRight);
      runLeft = l;
      runRight = r;
      open = true;
    }
    if (open) emit(y, runLeft, runRight);
  }

  // Sets up e for the edge and returns 1, or returns 0 when the edge crosses no row in clip.
  static int AddEdge(int xa, int ya, int xb, int yb, const TRect& clip, int& top, int& bottom, TEdge& e) {
    if (ya == yb) return 0;  // horizontal edges cross no row centre
    if (ya > yb) {
      std::swap(xa, xb);
      std::swap(ya, yb);
    }
    const int ys = ya > clip.Top ? ya : clip.Top, ye = yb < clip.Bottom ? yb : clip.Bottom;
    if (ys >= ye) return 0;
    const std::int64_t dx = std::int64_t{xb} - xa, dy = std::int64_t{yb} - ya, d = 2 * dy;
    e.YStart = ys;
    e.YEnd = ye;
    e.D = static_cast<int>(d);
    if (dx == 0) {
      // Vertical: every row starts at xa.
      e.S = xa;
      e.Rem = static_cast<int>(dy);
      e.Q = e.R = 0;
    } else {
      // s = xa + ceil(((2r + 1) dx - dy) / 2dy) for row ys = ya + r.
      const std::int64_t n = (2 * (std::int64_t{ys} - ya) + 1) * dx - dy;
      const std::int64_t c = -FloorDiv(-n, d);
      e.S = static_cast<int>(xa + c);
      e.Rem = static_cast<int>(c * d - n);
      if (ye - ys > 1) {
        const std::int64_t q = FloorDiv(2 * dx, d);
        e.Q = static_cast<int>(q);
        e.R = static_cast<int>(2 * dx - q * d);
      } else {
        e.Q = e.R = 0;  // one row: never stepped
      }
    }
    if (ys < top) top = ys;
    if (ye > bottom) bottom = ye;
    return 1;
  }

  std::vector<TEdge> Edges_;
  std::vector<int> Active_;
  std::vector<int> Crossings_;
};

}  // namespace moravane
