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

std::int32_t TNet::CornerIndex(int k, std::int16_t cols, std::int32_t firstPoint) {
  switch (k) {
    case 2: return firstPoint + 1;
    case 3: return firstPoint + cols + 1;
    case 4: return firstPoint + cols;
    default: return firstPoint;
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
  first = std::max(first, 1);
  if (first > last) return;
  const std::span<const std::int16_t> heights = Heights();
  TFirstPointWalk corners = FirstPointsFrom(first - 1);
  for (std::int32_t i = first; i <= last; ++i) {
    TGridCell& c = *CellStore().RecordAtUnchecked(i - 1);
    const std::int32_t topLeft = corners.Next();
    std::int16_t h[4];
    for (int k = 0; k < 4; ++k) {
      const std::size_t point = static_cast<std::size_t>(CornerIndex(k + 1, cols, topLeft)) - 1;
      h[k] = point < heights.size() ? heights[point] : kNoHeight;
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
  const std::int64_t perRow = cols - 1, n = perRow * (rows - 1);
  const std::string noRoom = NoRoomFor(rows, cols, n, "cells");
  TGrid& g = *Grid_;
  const std::int32_t before = g.Cells.Count();
  // Cells after others: each one's corner listed, as for cells added one by one.
  const bool listed = before > 0;
  if (!listed) {
    g.FirstPoints.FreeAll();
    g.CellCols = cols;
  } else if (!ListFirstPoints()) {
    return TError::Failure(noRoom);
  }
  TResult<void> made = AppendInBulk(g.Cells, n, noRoom, status, [](TGridCell* first, std::int64_t from, std::int64_t to) {
    std::fill(first + from, first + to, EmptyCell());
  });
  if (!made || !listed) return made;
  std::int32_t* corners = g.FirstPoints.Grow(static_cast<std::int32_t>(n));
  if (corners == nullptr) {
    g.Cells.Truncate(before);
    return TError::Failure(noRoom);
  }
  for (std::int64_t row = 0, i = 0; row < rows - 1; ++row)
    for (std::int64_t col = 0; col < perRow; ++col) corners[i++] = static_cast<std::int32_t>(row * cols + col + 1);
  return {};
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
  const std::int64_t n = std::int64_t{rows} * cols;
  const std::string noRoom = NoRoomFor(rows, cols, n, "points");
  TGrid& g = *Grid_;
  const std::int32_t before = g.Points.Count();
  // Points after others: each one's place listed, as for points added one by one.
  const bool listed = before > 0;
  if (listed && !ListPlaces()) return TError::Failure(noRoom);
  TResult<void> made = AppendInBulk(g.Points, n, noRoom, status, [](std::int16_t* first, std::int64_t from, std::int64_t to) {
    std::fill(first + from, first + to, kNoHeight);
  });
  if (!made) return made;
  if (!listed) {
    g.Places.FreeAll();
    g.ColumnX = std::move(xs);
    g.RowY = std::move(ys);
    return {};
  }
  TPointPlace* places = g.Places.Grow(static_cast<std::int32_t>(n));
  if (places == nullptr) {
    g.Points.Truncate(before);
    return TError::Failure(noRoom);
  }
  for (std::size_t row = 0, i = 0; row < ys.size(); ++row)
    for (const std::int16_t x : xs) places[i++] = {x, ys[row]};
  return {};
}

}  // namespace moravane
