#pragma once
// TRegion: the pixels a polygon covers under alternate (even-odd) filling, exactly those that
// TCanvas::Polygon paints with its brush (both use TPolygonRasteriser), held as row spans.
// The region lives in the plane [-32768, 32768) x [-32768, 32768); TPoint vertices beyond it are
// cut there (TPoint16 vertices always fit).

#include <vector>

#include "gfx/geometry.h"
#include "gfx/polygon_rasteriser.h"

namespace moravane {

// Pixels [Left, Right) of row Y.
struct TSpan {
  int Y;
  int Left;
  int Right;
  friend constexpr bool operator==(TSpan, TSpan) = default;
};

class TRegion {
 public:
  // An empty region.
  TRegion() = default;
  // The region of a polygon of count vertices (fewer than 3: empty).
  static TRegion FromPolygon(const TPoint16* vertices, int count);
  static TRegion FromPolygon(const TPoint* vertices, int count);
  // The same into this region, reusing its storage (for one region per cell of a picture).
  void SetPolygon(const TPoint16* vertices, int count);
  void SetPolygon(const TPoint* vertices, int count);

  bool IsEmpty() const { return Spans_.empty(); }
  // The smallest rectangle holding every pixel, right and bottom exclusive; {0, 0, 0, 0} when empty.
  TRect BoundingBox() const { return Box_; }
  // Whether pixel (x, y) belongs to the region.
  bool Contains(int x, int y) const {
    if (!Box_.Contains(x, y)) return false;
    const int row = y - Box_.Top;
    for (int i = RowStart_[row], end = RowStart_[row + 1]; i < end; ++i) {
      if (x < Spans_[i].Left) return false;
      if (x < Spans_[i].Right) return true;
    }
    return false;
  }
  // The spans, rows top-down and each row left to right.
  const std::vector<TSpan>& Spans() const { return Spans_; }

 private:
  template <typename TVertex>
  void Build(const TVertex* vertices, int count);

  std::vector<TSpan> Spans_;
  std::vector<int> RowStart_;  // spans of row Box_.Top + i are [RowStart_[i], RowStart_[i + 1])
  TRect Box_{0, 0, 0, 0};
  TPolygonRasteriser Rasteriser_;
};

}  // namespace moravane
