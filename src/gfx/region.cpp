/*
 * Turns a polygon into row spans, their bounding box and a per-row index, so that a point lookup
 * scans one row only. Factories and setters share one template.
 */
#include "gfx/region.h"

#include <algorithm>
#include <climits>

namespace moravane {

template <typename TVertex>
void TRegion::Build(const TVertex* vertices, int count) {
  // Clearing first leaves the region empty, not stale, when the input is null or fills nothing.
  Spans_.clear();
  RowStart_.clear();
  Box_ = {0, 0, 0, 0};
  if (vertices == nullptr) return;
  const TRect plane{-32768, -32768, 32768, 32768};
  int left = INT_MAX, right = INT_MIN;
  Rasteriser_.Fill(vertices, count, plane, [&](int y, int l, int r) {
    Spans_.push_back({y, l, r});
    left = std::min(left, l);
    right = std::max(right, r);
  });
  if (Spans_.empty()) return;
  // Spans come in row order, so only left and right needed tracking.
  Box_ = {left, Spans_.front().Y, right, Spans_.back().Y + 1};
  // Row index: rows come in rising order, so one pass finds where each starts.
  RowStart_.assign(static_cast<std::size_t>(Box_.Height()) + 1, 0);
  std::size_t i = 0;
  // Runs one past the last row to store the end index: spans in rows 5, 5, 7 give 0, 2, 2, 3, row
  // 6 being empty.
  for (int row = 0; row <= Box_.Height(); ++row) {
    while (i < Spans_.size() && Spans_[i].Y < Box_.Top + row) ++i;
    RowStart_[row] = static_cast<int>(i);
  }
}

TRegion TRegion::FromPolygon(const TPoint16* vertices, int count) {
  TRegion r;
  r.Build(vertices, count);
  return r;
}

TRegion TRegion::FromPolygon(const TPoint* vertices, int count) {
  TRegion r;
  r.Build(vertices, count);
  return r;
}

void TRegion::SetPolygon(const TPoint16* vertices, int count) { Build(vertices, count); }
void TRegion::SetPolygon(const TPoint* vertices, int count) { Build(vertices, count); }

}  // namespace moravane
