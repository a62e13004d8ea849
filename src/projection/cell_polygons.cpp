/*
 * Gathers the clipped polygons of one picture from several threads and finds them again by cell
 * number. Renew comes first and empties the lists. Store then copies a polygon's vertices into the
 * storage of the calling thread's lane and notes them in that lane's list. Finish joins the lists
 * into one sorted list, and OfStored finds nothing before that.
 */
#include "projection/cell_polygons.h"

#include <algorithm>
#include <new>

namespace moravane {

void TCellPolygons::Renew(std::int64_t cellCount, std::int64_t pointCount, std::int16_t cols, std::int16_t panX,
                          std::int16_t panY, std::size_t lanes) {
  // Stays 0 until the marks have room: if Reserve throws, lookups find every number out of range.
  CellCount_ = 0;
  Kinds_.Reserve(static_cast<std::size_t>(std::max<std::int64_t>(cellCount, 1)));
  try {
    const std::size_t points = static_cast<std::size_t>(std::max<std::int64_t>(pointCount, 1));
    Pixels_.Reserve(points);
    Codes_.Reserve(points);
    HaveStates_ = true;
  } catch (const std::bad_alloc&) {
    HaveStates_ = false;  // every cell computes its own corners and is stored
  }
  CellCount_ = cellCount;
  // OfCorners divides by Cols_ - 1, which must not be 0.
  Cols_ = std::max<std::int16_t>(cols, 2);
  PanX_ = panX;
  PanY_ = panY;
  Storage_.Reset();
  Storage_.EnsureLanes(lanes);
  Lanes_.resize(std::max<std::size_t>(lanes, 1));
  for (TLaneList& lane : Lanes_) lane.Cells.clear();
  // Its entries point into Storage_, which was reset above.
  Stored_.clear();
}

bool TCellPolygons::Store(std::int64_t index, const TPoint16* vertices, int count, std::size_t lane) {
  if (count <= 0) {
    MarkNone(index);
    return true;
  }
  TPoint16* target = Storage_.Lane(lane).Allocate(static_cast<std::size_t>(count));
  if (target == nullptr) {
    MarkNone(index);
    return false;
  }
  std::copy_n(vertices, count, target);
  Lanes_[lane].Cells.push_back({index, target, count});
  Kinds_.Data()[index - 1] = kStored;
  return true;
}

void TCellPolygons::Finish() {
  std::size_t total = 0;
  for (const TLaneList& lane : Lanes_) total += lane.Cells.size();
  Stored_.reserve(total);
  for (TLaneList& lane : Lanes_) {
    Stored_.insert(Stored_.end(), lane.Cells.begin(), lane.Cells.end());
    lane.Cells.clear();
  }
  // Lanes holding 2, 7 and 4 are joined as 2, 7, 4 and sorted to 2, 4, 7 for the binary search.
  std::sort(Stored_.begin(), Stored_.end(), [](const TStored& a, const TStored& b) { return a.Index < b.Index; });
}

std::span<const TPoint16> TCellPolygons::OfStored(std::int64_t index) const {
  const auto at = std::lower_bound(Stored_.begin(), Stored_.end(), index,
                                   [](const TStored& s, std::int64_t i) { return s.Index < i; });
  // The search stops at the first number not below index: among 2, 4, 7, asking for 5 lands on 7.
  if (at == Stored_.end() || at->Index != index) return {};
  return {at->Vertices, static_cast<std::size_t>(at->Count)};
}

std::size_t TCellPolygons::BytesReserved() const {
  std::size_t lists = Stored_.capacity() * sizeof(TStored);
  // Capacity, not size: Finish clears these lists but they keep their memory.
  for (const TLaneList& lane : Lanes_) lists += lane.Cells.capacity() * sizeof(TStored);
  return Kinds_.Capacity() + Pixels_.Capacity() * sizeof(TPoint16) + Codes_.Capacity() + Storage_.BytesReserved() + lists;
}

void TCellPolygons::Release() {
  // With a count of 0, lookups return before they read the released marks.
  CellCount_ = 0;
  HaveStates_ = false;
  Kinds_.Release();
  Pixels_.Release();
  Codes_.Release();
  Stored_ = {};
  for (TLaneList& lane : Lanes_) lane.Cells = {};
  Storage_.Reset();
}

}  // namespace moravane
