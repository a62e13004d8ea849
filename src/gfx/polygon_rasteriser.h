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
// Coordinates are limited to +-2^28 (larger ones are clamped) so every step fits 32 bits.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gfx/geometry.h"

namespace moravane {

class TPolygonRasteriser {
 public:
  static constexpr int kCoordinateLimit = 1 << 28;

  // Calls emit(y, left, right) for every non-empty span [left, right) of row y inside clip, rows
  // in rising order, spans of a row from left to right. Fewer than 3 vertices paint nothing.
  template <typename TVertex, typename TEmit>
  void Fill(const TVertex* v, int count, const TRect& clip, TEmit&& emit) {
    if (count < 3 || clip.IsEmpty()) return;
    Edges_.clear();
    int top = clip.Bottom, bottom = clip.Top;
    for (int i = 0; i < count; ++i) {
      const TVertex& p = v[i];
      const TVertex& q = v[i + 1 == count ? 0 : i + 1];
      AddEdge(Limit(p.X), Limit(p.Y), Limit(q.X), Limit(q.Y), clip, top, bottom);
    }
    if (Edges_.size() < 2) return;
    // Edges in order of their first row (insertion sort: projected cells have a handful).
    for (std::size_t i = 1; i < Edges_.size(); ++i) {
      TEdge e = Edges_[i];
      std::size_t j = i;
      for (; j > 0 && Edges_[j - 1].YStart > e.YStart; --j) Edges_[j] = Edges_[j - 1];
      Edges_[j] = e;
    }

    Active_.clear();
    std::size_t next = 0;
    for (int y = top; y < bottom; ++y) {
      while (next < Edges_.size() && Edges_[next].YStart == y) Active_.push_back(static_cast<int>(next++));
      Crossings_.clear();
      for (int a : Active_) Crossings_.push_back(Edges_[a].S);
      for (std::size_t i = 1; i < Crossings_.size(); ++i) {
        int c = Crossings_[i];
        std::size_t j = i;
        for (; j > 0 && Crossings_[j - 1] > c; --j) Crossings_[j] = Crossings_[j - 1];
        Crossings_[j] = c;
      }
      for (std::size_t k = 0; k + 1 < Crossings_.size(); k += 2) {
        int l = std::max(Crossings_[k], clip.Left), r = std::min(Crossings_[k + 1], clip.Right);
        if (l < r) emit(y, l, r);
      }
      // Step the active edges to the next row and drop those that end.
      std::size_t kept = 0;
      for (int a : Active_) {
        TEdge& e = Edges_[a];
        if (e.YEnd == y + 1) continue;
        e.Rem -= e.R;
        if (e.Rem < 0) {
          ++e.S;
          e.Rem += e.D;
        }
        e.S += e.Q;
        Active_[kept++] = a;
      }
      Active_.resize(kept);
    }
  }

 private:
  struct TEdge {
    int YStart, YEnd;  // rows [YStart, YEnd) after clipping
    int S;             // first pixel at or right of the crossing in the current row
    int Rem;           // S * D - numerator, in [0, D)
    int D;             // 2 (yb - ya)
    int Q, R;          // 2 (xb - xa) = Q * D + R, 0 <= R < D
  };

  static int Limit(int c) { return std::clamp(c, -kCoordinateLimit, kCoordinateLimit); }
  static std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
  }

  void AddEdge(int xa, int ya, int xb, int yb, const TRect& clip, int& top, int& bottom) {
    if (ya == yb) return;  // horizontal edges cross no row centre
    if (ya > yb) {
      std::swap(xa, xb);
      std::swap(ya, yb);
    }
    int ys = std::max(ya, clip.Top), ye = std::min(yb, clip.Bottom);
    if (ys >= ye) return;
    const std::int64_t dx = std::int64_t{xb} - xa, dy = std::int64_t{yb} - ya, d = 2 * dy;
    const std::int64_t n = (2 * (std::int64_t{ys} - ya) + 1) * dx + (2 * std::int64_t{xa} - 1) * dy;
    const std::int64_t s = -FloorDiv(-n, d);  // ceil(n / d)
    const std::int64_t q = FloorDiv(2 * dx, d);
    TEdge e;
    e.YStart = ys;
    e.YEnd = ye;
    e.S = static_cast<int>(s);
    e.Rem = static_cast<int>(s * d - n);
    e.D = static_cast<int>(d);
    e.Q = static_cast<int>(q);
    e.R = static_cast<int>(2 * dx - q * d);
    Edges_.push_back(e);
    top = std::min(top, ys);
    bottom = std::max(bottom, ye);
  }

  std::vector<TEdge> Edges_;
  std::vector<int> Active_;
  std::vector<int> Crossings_;
};

}  // namespace moravane
