#pragma once
// The values a cell gets from its four corner heights: whether a corner has no height, the
// rounded mean, the aspect (the direction of the tilt) and the slope, in whole degrees.
//
// The angles are truncated whole degrees of arc tangents, trunc(atan(q) x 180 / pi) worked in
// double arithmetic. A load computes them for a million cells, so instead of an arc tangent per
// cell they come from a table: q's bit pattern picks one of a few thousand narrow ranges of q,
// each known to hold one whole degree or the step from one to the next at a known q. The table
// is made once per process with the same arc tangent and gives exactly what the formula gives.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

namespace moravane {

struct TCellValues {
  std::int16_t Mean;
  std::int16_t Aspect;  // 0..359, -1 for a level cell
  std::int16_t Slope;   // 0..89 (negative for a negative cell spacing)
  std::uint8_t HasGap;
};

class TAtanDegrees {
 public:
  // The table, made on first use (safe from several threads).
  static const TAtanDegrees& Table();

  // trunc(atan(q) x 180 / pi) for 0 <= q <= 65535, the quotients of 16-bit height differences.
  int operator()(double q) const {
    if (q < kLow) return 0;
    if (q >= kHigh) return 89;
    const std::uint64_t range = (std::bit_cast<std::uint64_t>(q) >> kRangeShift) - kFirstRange;
    const TRange& r = Ranges_[range];
    if (r.Degrees < 0) return Direct(q);
    return r.Degrees + (q >= r.Step ? 1 : 0);
  }

  // The formula itself, with the arc tangent.
  static int Direct(double q);

 private:
  // Below 2^-6 every angle is under one degree; from 2^6 on every angle is 89 degrees and some.
  static constexpr double kLow = 0x1p-6;
  static constexpr double kHigh = 0x1p6;
  // A range is one 256th of a binade: a degree spans at least 3.5 % of q, a range 0.4 %.
  static constexpr int kRangeShift = 52 - 8;
  static constexpr std::uint64_t kFirstRange = std::bit_cast<std::uint64_t>(kLow) >> kRangeShift;
  static constexpr std::uint64_t kRangeCount = (std::bit_cast<std::uint64_t>(kHigh) >> kRangeShift) - kFirstRange;

  struct TRange {
    double Step;          // from this q on the angle is Degrees + 1 (beyond the range: never)
    std::int32_t Degrees;  // at the range's start; -1: ask the formula (never seen so far)
  };
  TRange Ranges_[kRangeCount];

  TAtanDegrees();
};

// The aspect of diagonals D1 and D2 (see ComputeCellValues): the quadrant and the truncated angle.
inline int AspectOf(int d1, int d2, const TAtanDegrees& degrees) {
  if (d1 != 0 && d2 != 0) {
    const int angle = degrees(static_cast<double>(std::abs(d2)) / std::abs(d1));
    const int centre = d1 > 0 ? 90 : 270;
    return (d1 > 0) == (d2 > 0) ? centre - angle : centre + angle;
  }
  if (d1 != 0) return d1 > 0 ? 90 : 270;
  return d2 > 0 ? 0 : (d2 < 0 ? 180 : -1);
}

// The slope of a drop between the highest and the lowest corner over a cell spacing.
inline int SlopeOf(int drop, std::int16_t cellSpacing, const TAtanDegrees& degrees) {
  if (cellSpacing == 0) return drop == 0 ? 0 : 90;
  const int slope = degrees(static_cast<double>(drop) / std::abs(int{cellSpacing}));
  return cellSpacing < 0 ? -slope : slope;
}

// The gap flag and the mean of the corners: sum / 4 to the nearest, a half to the even
// neighbour (-1 / 4 gives 0, 10 / 4 gives 2).
inline void SetGapAndMean(int a, int b, int c, int d, TCellValues& v) {
  v.HasGap = (a == -1) | (b == -1) | (c == -1) | (d == -1);
  const int sum = a + b + c + d;
  v.Mean = static_cast<std::int16_t>((sum + 1 + ((sum >> 2) & 1)) >> 2);
}

// The cell values of corner heights h[0..3] (top left, top right, bottom right, bottom left) for
// a cell spacing: gap when a corner is -1 (the -1 takes part in the rest like any height); the
// mean of the four rounded half to even; the aspect from the diagonals D1 = h[0] - h[2] and
// D2 = h[1] - h[3] (quadrant 0, 90, 180 or 270 and the truncated angle of D2 / D1); the slope
// from the largest corner difference over the spacing (a spacing of 0 gives 0 or 90).
inline TCellValues ComputeCellValues(const std::int16_t h[4], std::int16_t cellSpacing,
                                     const TAtanDegrees& degrees = TAtanDegrees::Table()) {
  const int a = h[0], b = h[1], c = h[2], d = h[3];
  TCellValues v;
  SetGapAndMean(a, b, c, d, v);
  v.Aspect = static_cast<std::int16_t>(AspectOf(a - c, b - d, degrees));
  const int drop = std::max(std::max(a, b), std::max(c, d)) - std::min(std::min(a, b), std::min(c, d));
  v.Slope = static_cast<std::int16_t>(SlopeOf(drop, cellSpacing, degrees));
  return v;
}

// ComputeCellValues for the many cells of one grid, faster: the aspects of small diagonals and
// the slopes of small drops, which real ground mostly has, are looked up.
class TCellValueTables {
 public:
  explicit TCellValueTables(std::int16_t cellSpacing);

  // The tables by plain pointers, for a loop to hold in locals: a store of a cell, which has a
  // one-byte field, could alias anything and would otherwise make every table be found anew.
  struct TView {
    const std::int16_t* SmallAspects;
    const std::int16_t* SmallSlopes;
    const TAtanDegrees* Degrees;
    std::int16_t CellSpacing;

    TCellValues operator()(const std::int16_t h[4]) const {
      const int a = h[0], b = h[1], c = h[2], d = h[3];
      TCellValues v;
      SetGapAndMean(a, b, c, d, v);
      const unsigned i1 = static_cast<unsigned>(a - c + kSmallDiagonal);
      const unsigned i2 = static_cast<unsigned>(b - d + kSmallDiagonal);
      v.Aspect = i1 < 2 * kSmallDiagonal && i2 < 2 * kSmallDiagonal
                     ? SmallAspects[i1 * 2 * kSmallDiagonal + i2]
                     : static_cast<std::int16_t>(AspectOf(a - c, b - d, *Degrees));
      const int drop = std::max(std::max(a, b), std::max(c, d)) - std::min(std::min(a, b), std::min(c, d));
      v.Slope = drop < kSmallDrops ? SmallSlopes[drop] : static_cast<std::int16_t>(SlopeOf(drop, CellSpacing, *Degrees));
      return v;
    }
  };
  TView View() const { return {SmallAspects_, SmallSlopes_, &Degrees_, CellSpacing_}; }
  TCellValues operator()(const std::int16_t h[4]) const { return View()(h); }

 private:
  static constexpr int kSmallDiagonal = 32;  // diagonals in -32..31 are looked up
  static constexpr int kSmallDrops = 4096;   // and drops up to 4095
  const TAtanDegrees& Degrees_;
  const std::int16_t* SmallAspects_;
  std::int16_t CellSpacing_;
  std::int16_t SmallSlopes_[kSmallDrops];
};

}  // namespace moravane
