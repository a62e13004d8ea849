/*
 * Computes the per-coordinate terms of one picture's view-space sums: Prepare sets the ranges and
 * makes room, then Fill must cover every entry before points are looked up.
 */
#include "projection/view_tables.h"

#include <new>

namespace moravane {

bool TViewTables::Prepare(const TProjectionFrame& frame, const TRange& x, const TRange& y, const TRange& z) {
  // Only the address is kept, so the frame must outlive Fill and the lookups.
  Frame_ = &frame;
  for (int row = 0; row < 3; ++row) HasHeight_[row] = frame.RowHasHeight(row);
  XLow_ = x.Low;
  YLow_ = y.Low;
  ZLow_ = z.Low;
  XCount_ = x.Count();
  YCount_ = y.Count();
  ZCount_ = z.Count();
  try {
    // Only grown: the tables stay between pictures.
    if (X_.size() < XCount_) X_.resize(XCount_);
    if (Y_.size() < YCount_) Y_.resize(YCount_);
    if (Z_.size() < ZCount_) Z_.resize(ZCount_);
  } catch (const std::bad_alloc&) {
    // The counts are already set but a table may be shorter, so Fill must not follow.
    return false;
  }
  return true;
}

// Disjoint ranges write disjoint entries, so threads can share the work.
void TViewTables::Fill(std::size_t from, std::size_t to) {
  const TProjectionFrame& f = *Frame_;
  for (std::size_t i = from; i < to; ++i) {
    if (i < XCount_) {
      const double vx = f.OffsetX(static_cast<std::int16_t>(XLow_ + static_cast<std::int32_t>(i)));
      for (int row = 0; row < 3; ++row) X_[i].First[row] = f.FirstTerm(row, vx);
    } else if (i < XCount_ + YCount_) {
      // With 10 X and 5 Y values, entry 12 is Y_[2], for YLow_ + 2.
      const std::size_t k = i - XCount_;
      const double vy = f.OffsetY(static_cast<std::int16_t>(YLow_ + static_cast<std::int32_t>(k)));
      for (int row = 0; row < 3; ++row) Y_[k].Second[row] = f.Term(row, 1, vy);
    } else {
      const std::size_t k = i - XCount_ - YCount_;
      const double vz = f.OffsetZ(static_cast<std::int16_t>(ZLow_ + static_cast<std::int32_t>(k)));
      for (int row = 0; row < 3; ++row) Z_[k].Third[row] = f.Term(row, 2, vz);
    }
  }
}

}  // namespace moravane
