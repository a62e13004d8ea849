#include "model/net.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/status_poll.h"
#include "util/numeric.h"

namespace moravane {

TNet::TNet() = default;
TNet::~TNet() = default;

void TNet::DeriveScale() {
  long double a = RoundReal48(Header.ExtentX / 10.0L);
  long double b = RoundReal48(Header.ExtentY / 10.0L);
  long double s = Header.ExtentX < Header.ExtentY ? a : b;
  if (s == 0.0L) return;  // no extent to derive a scale from: keep what the header has
  long double k = Header.MapUnits == 0 ? 5280.0L : 1000.0L;
  Header.NetScale = Wrap16(RoundHalfEven(k / s));
  Header.HeightDivisor = Wrap16(RoundHalfEven(s));
}

std::int32_t TNet::CornerIndex(int k, std::int16_t cols, const TGridCell& cell) {
  switch (k) {
    case 2: return cell.FirstPoint + 1;
    case 3: return cell.FirstPoint + cols + 1;
    case 4: return cell.FirstPoint + cols;
    default: return cell.FirstPoint;
  }
}

TWorkerPool& TNet::Workers(std::int64_t records) { return PoolOf(TWorkerPool::ThreadsFor(records, Threads)); }

TWorkerPool& TNet::PoolOf(int threads) {
  if (threads <= 1) return SingleThread_;
  if (Workers_ == nullptr || Workers_->Threads() != threads) Workers_ = std::make_unique<TWorkerPool>(threads);
  return *Workers_;
}

TCellValues TNet::ComputeCell(const std::int16_t h[4]) const { return ComputeCellValues(h, Header.CellSpacing); }

void TNet::RecomputeCells() { RecomputeCells(1, CellCount()); }

void TNet::RecomputeCells(std::int32_t first, std::int32_t last) {
  const std::int16_t cols = Header.GridCols;
  const TAtanDegrees& degrees = TAtanDegrees::Table();
  last = std::min(last, CellCount());
  for (std::int32_t i = std::max(first, 1); i <= last; ++i) {
    TGridCell& c = *CellStore().RecordAtUnchecked(i - 1);
    std::int16_t h[4];
    for (int k = 0; k < 4; ++k) {
      const TGridPoint* p = GetPoint(CornerIndex(k + 1, cols, c));
      h[k] = p ? p->Z : kNoHeight;
    }
    const TCellValues v = ComputeCellValues(h, Header.CellSpacing, degrees);
    c.HasGap = v.HasGap;
    c.MeanHeight = v.Mean;
    c.Aspect = v.Aspect;
    c.Slope = v.Slope;
  }
}

namespace {

// Why a grid was not built: its n records (cells or points) find no room.
std::string NoRoomFor(std::int16_t rows, std::int16_t cols, std::int64_t n, const char* records) {
  return "not enough memory to build a grid of " + std::to_string(cols) + " x " + std::to_string(rows) + " points (" +
         std::to_string(n) + " " + records + ")";
}

}  // namespace

template <typename Record, typename Fill>
TResult<void> TNet::AppendInBulk(TRecordCollection<Record>& records, std::int64_t n, const std::string& noRoom,
                                 TStatus* status, Fill fill) {
  if (n <= 0) return {};
  const std::int32_t before = records.Count();
  Record* first = n <= TRecordCollection<Record>::kMaxLimit ? records.Grow(static_cast<std::int32_t>(n)) : nullptr;
  if (first == nullptr) return TError::Failure(noRoom);
  TStatusPoll poll(status);
  const bool whole = Workers(n).ForChunks(
      n, TStatusPoll::kRecords, [&](std::int64_t from, std::int64_t to) { fill(first, from, to); },
      [&](std::int64_t) { return poll.Now(); });
  if (!whole) {  // nothing half made stays
    records.Truncate(before);
    return TError::Cancel("building the grid was cancelled");
  }
  return {};
}

TResult<void> TNet::BuildGrid(std::int16_t rows, std::int16_t cols, TStatus* status) {
  if (rows < 2 || cols < 2) return {};
  OwnGrid(true);
  const std::int64_t perRow = cols - 1;
  return AppendInBulk(CellStore(), perRow * (rows - 1), NoRoomFor(rows, cols, perRow * (rows - 1), "cells"), status,
                      [&](TGridCell* first, std::int64_t from, std::int64_t to) {
                        std::int64_t row = from / perRow, col = from % perRow;
                        for (std::int64_t i = from; i < to; ++i) {
                          first[i] = EmptyCell(static_cast<std::int32_t>(row * cols + col + 1));
                          if (++col == perRow) col = 0, ++row;
                        }
                      });
}

TResult<void> TNet::LayoutGrid(std::int16_t rows, std::int16_t cols, long double xMin, long double xMax, long double yMin,
                      long double yMax, TStatus* status) {
  xMin = RoundReal48(xMin);
  xMax = RoundReal48(xMax);
  yMin = RoundReal48(yMin);
  yMax = RoundReal48(yMax);
  // The steps divide by the number of columns and rows, not by the gaps between them, so the last
  // column and row fall one step short of the ranges' ends. Rows run downwards from yMax.
  const long double stepX = cols != 0 ? RoundReal48((xMax - xMin) / cols) : 0.0L;
  const long double stepY = rows != 0 ? RoundReal48((yMin - yMax) / rows) : 0.0L;

  Header.GridXMin = Real48::From(xMin);
  Header.GridYMin = Real48::From(yMin);
  Header.GridXMax = Real48::From(xMax);
  Header.GridYMax = Real48::From(yMax);
  if (rows < 1 || cols < 1) return {};
  OwnGrid(true);

  // Every row starts again at xMin and every column at yMax, so the coordinates of one row and
  // of one column are all there is to work out; each is the sum of the steps before it, held as
  // a 6-byte real after each addition, rounded as AddPoint rounds.
  std::vector<std::int16_t> xs(static_cast<std::size_t>(cols)), ys(static_cast<std::size_t>(rows));
  for (long double x = xMin; std::int16_t& v : xs) {
    v = Wrap16(RoundHalfEven(x));
    x = RoundReal48(x + stepX);
  }
  for (long double y = yMax; std::int16_t& v : ys) {
    v = Wrap16(RoundHalfEven(y));
    y = RoundReal48(y + stepY);
  }
  return AppendInBulk(PointStore(), std::int64_t{rows} * cols, NoRoomFor(rows, cols, std::int64_t{rows} * cols, "points"),
                      status,
                      [&](TGridPoint* first, std::int64_t from, std::int64_t to) {
                        std::int64_t row = from / cols, col = from % cols;
                        for (std::int64_t i = from; i < to; ++i) {
                          first[i] = {xs[static_cast<std::size_t>(col)], ys[static_cast<std::size_t>(row)], kNoHeight};
                          if (++col == cols) col = 0, ++row;
                        }
                      });
}

}  // namespace moravane
