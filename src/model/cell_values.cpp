#include "model/cell_values.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace moravane {
namespace {

double FromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

}  // namespace

int TAtanDegrees::Direct(double q) { return static_cast<int>(std::atan(q) * 180.0 / std::numbers::pi); }

const TAtanDegrees& TAtanDegrees::Table() {
  static const TAtanDegrees table;
  return table;
}

// Each range [start, next start) holds at most one whole-degree step (the formula grows with q):
// its degrees at the start, and the first q whose degrees are one more, found by halving the
// range's bit patterns (positive doubles sort as their bits do).
TAtanDegrees::TAtanDegrees() {
  int atStart = Direct(FromBits(kFirstRange << kRangeShift));
  for (std::uint64_t i = 0; i < kRangeCount; ++i) {
    const std::uint64_t from = (kFirstRange + i) << kRangeShift, to = (kFirstRange + i + 1) << kRangeShift;
    const int atEnd = Direct(FromBits(to));
    TRange& r = Ranges_[i];
    r.Degrees = atStart;
    r.Step = std::numeric_limits<double>::infinity();
    if (atEnd == atStart + 1) {
      std::uint64_t below = from, at = to;  // Direct(below) == atStart, Direct(at) == atStart + 1
      while (at - below > 1) {
        const std::uint64_t mid = below + (at - below) / 2;
        (Direct(FromBits(mid)) > atStart ? at : below) = mid;
      }
      r.Step = FromBits(at);
    } else if (atEnd != atStart) {
      r.Degrees = -1;  // more than one step in a range: not with any arc tangent seen so far
    }
    atStart = atEnd;
  }
}

TCellValueTables::TCellValueTables(std::int16_t cellSpacing)
    : Degrees_(TAtanDegrees::Table()), CellSpacing_(cellSpacing) {
  static const std::vector<std::int16_t> smallAspects = [] {
    const TAtanDegrees& degrees = TAtanDegrees::Table();
    std::vector<std::int16_t> table(4 * kSmallDiagonal * kSmallDiagonal);
    for (int d1 = -kSmallDiagonal; d1 < kSmallDiagonal; ++d1)
      for (int d2 = -kSmallDiagonal; d2 < kSmallDiagonal; ++d2)
        table[static_cast<std::size_t>((d1 + kSmallDiagonal) * 2 * kSmallDiagonal + d2 + kSmallDiagonal)] =
            static_cast<std::int16_t>(AspectOf(d1, d2, degrees));
    return table;
  }();
  SmallAspects_ = smallAspects.data();
  // The slope changes with the drop at most 90 times, always the same way: each run of one
  // slope is filled at once, its end found by halving.
  for (int drop = 0; drop < kSmallDrops;) {
    const int slope = SlopeOf(drop, cellSpacing, Degrees_);
    int last = drop, beyond = kSmallDrops;  // SlopeOf(last) == slope; beyond: past the run or the table
    while (beyond - last > 1) {
      const int mid = last + (beyond - last) / 2;
      (SlopeOf(mid, cellSpacing, Degrees_) == slope ? last : beyond) = mid;
    }
    std::fill(SmallSlopes_ + drop, SmallSlopes_ + last + 1, static_cast<std::int16_t>(slope));
    drop = last + 1;
  }
}

}  // namespace moravane
