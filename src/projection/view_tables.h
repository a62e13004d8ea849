#pragma once
// TViewTables: the parts of a grid point's view-space position that depend on one coordinate
// only, held per coordinate value for one picture. A dot product of the view matrix is summed in
// a Real48 term by term; its first term depends on X alone, its second (before the sum is rounded)
// on Y alone and its third on the height alone, so a picture computes each of them once per
// distinct value instead of once per point. The sums come out bit for bit as
// TProjectionFrame::ViewFromMap computes them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/grid_records.h"
#include "projection/projection_frame.h"

namespace moravane {

struct TPointStates;

class TViewTables {
 public:
  // The coordinate values present, lowest and highest.
  struct TRange {
    std::int16_t Low = 32767;
    std::int16_t High = -32768;
    void Add(std::int16_t v) {
      if (v < Low) Low = v;
      if (v > High) High = v;
    }
    void Add(const TRange& other) {
      if (other.Low < Low) Low = other.Low;
      if (other.High > High) High = other.High;
    }
    std::size_t Count() const { return High < Low ? 0 : static_cast<std::size_t>(High - Low + 1); }
  };

  // Makes room for the three ranges; false when memory ran out. Entries are filled by Fill.
  bool Prepare(const TProjectionFrame& frame, const TRange& x, const TRange& y, const TRange& z);
  // Entries of all three tables together, for sharing the filling out.
  std::size_t EntryCount() const { return XCount_ + YCount_ + ZCount_; }
  // Fills entries [from, to) of the three tables together.
  void Fill(std::size_t from, std::size_t to);

  // The view-space position of a point inside the prepared ranges (before the normalisation),
  // as Frame.ViewFromMap computes it.
  TVector3 ViewFromMap(const TGridPoint& point) const {
    const TXTerms& a = X_[static_cast<std::size_t>(point.X - XLow_)];
    const TYTerms& b = Y_[static_cast<std::size_t>(point.Y - YLow_)];
    const TZTerms& c = Z_[static_cast<std::size_t>(point.Z - ZLow_)];
    double w[3];
    for (int row = 0; row < 3; ++row) {
      const double sum = HoldReal48Sum(a.First[row], b.Second[row]);
      w[row] = HasHeight_[row] ? HoldReal48Sum(sum, c.Third[row]) : sum;
    }
    return {w[0], w[1], w[2]};
  }

  // The same as Frame.NormalisedFromMap(point) for a point inside the prepared ranges.
  TViewPoint NormalisedFromMap(const TGridPoint& point) const {
    const TVector3 w = ViewFromMap(point);
    return Frame_->NormalisedFromView(w.X, w.Y, w.Z);
  }

  std::size_t BytesReserved() const {
    return X_.capacity() * sizeof(TXTerms) + Y_.capacity() * sizeof(TYTerms) + Z_.capacity() * sizeof(TZTerms);
  }

 // What each table holds per coordinate value, one entry for each row of the view matrix.
  struct TXTerms {
    double First[3];  // held as Real48s
  };
  struct TYTerms {
    TSplit Second[3];
  };
  struct TZTerms {
    TSplit Third[3];
  };

 private:
  friend void StatesOfPoints(const TViewTables&, const TProjectionFrame&, const TGridPoint*, std::int64_t,
                             TPointStates);

  const TProjectionFrame* Frame_ = nullptr;
  bool HasHeight_[3] = {};
  std::int32_t XLow_ = 0, YLow_ = 0, ZLow_ = 0;
  std::size_t XCount_ = 0, YCount_ = 0, ZCount_ = 0;
  std::vector<TXTerms> X_;
  std::vector<TYTerms> Y_;
  std::vector<TZTerms> Z_;
};

}  // namespace moravane
