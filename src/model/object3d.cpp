/*
 * Holds a terrain net's records in one of two forms: a point's place and a cell's corner are
 * either worked out from the record's number or listed beside the records. Readers choose the form
 * by testing whether ColumnX is empty and whether CellCols is 0. AddPoint and AddCell first detach
 * from a shared grid through OwnGrid, then have the listed form written out, then append to two
 * parallel collections. A reference to the grid has to be taken after OwnGrid, which may replace
 * Grid_.
 */
#include "model/object3d.h"

#include <algorithm>
#include <new>

#include "util/numeric.h"

namespace moravane {

namespace {

// Room in to for as many records as from holds (first: the first of them); false when there is
// none.
template <typename Record>
bool GrowLike(TRecordCollection<Record>& to, const TRecordCollection<Record>& from, Record*& first) {
  first = to.Grow(from.Count());
  // An empty source is a success even with a null first, because a collection that has not yet
  // obtained its storage returns null for zero records.
  return from.Count() == 0 || first != nullptr;
}

}  // namespace

T3DObject::T3DObject() = default;

T3DObject::~T3DObject() = default;

void T3DObject::OwnGrid(bool keepRecords) {
  if (!SharesGrid()) return;
  auto own = std::make_shared<TGrid>();
  // The copy is finished before Grid_ is replaced, so when it throws the net still holds the
  // shared grid.
  if (keepRecords && !CopyRecords(*own, *Grid_, {})) throw std::bad_alloc();
  Grid_ = std::move(own);
}

void T3DObject::ShareGrid(const T3DObject& other) { Grid_ = other.Grid_; }

void T3DObject::ClearNet() {
  OwnGrid(false);
  TGrid& g = *Grid_;
  g.Points.FreeAll();
  g.Cells.FreeAll();
  g.Places.FreeAll();
  g.FirstPoints.FreeAll();
  // With these empty and CellCols 0, lookups read Places and FirstPoints, the collections that
  // AddPoint and AddCell fill.
  g.ColumnX.clear();
  g.RowY.clear();
  g.CellCols = 0;
}

bool T3DObject::ListPlaces() {
  TGrid& g = *Grid_;
  if (g.ColumnX.empty()) return true;
  g.Places.FreeAll();
  TPointPlace* places = g.Places.Grow(g.Points.Count());
  if (places == nullptr && g.Points.Count() > 0) return false;
  const std::size_t cols = g.ColumnX.size();
  for (std::int64_t k = 0, n = g.Points.Count(); k < n; ++k)
    places[k] = {g.ColumnX[static_cast<std::size_t>(k) % cols], g.RowY[static_cast<std::size_t>(k) / cols]};
  // Cleared only once each place is written: if Grow fails above, the net goes on reading places
  // from the columns and rows. With 3 columns, record 7 gets column 1 and row 2.
  g.ColumnX.clear();
  g.RowY.clear();
  return true;
}

bool T3DObject::ListFirstPoints() {
  TGrid& g = *Grid_;
  if (g.CellCols == 0) return true;
  g.FirstPoints.FreeAll();
  std::int32_t* first = g.FirstPoints.Grow(g.Cells.Count());
  if (first == nullptr && g.Cells.Count() > 0) return false;
  // The walk has to start while CellCols is still set; at 0 it would read the very list being
  // filled.
  TFirstPointWalk walk = FirstPointsFrom(0);
  for (std::int32_t k = 0; k < g.Cells.Count(); ++k) first[k] = walk.Next();
  g.CellCols = 0;
  return true;
}

bool T3DObject::AddPoint(long double x, long double y, long double z) {
  OwnGrid(true);
  if (!ListPlaces()) return false;
  TGrid& g = *Grid_;
  if (!g.Points.Append(Wrap16(RoundHalfEven(z)))) return false;
  if (g.Places.Append({Wrap16(RoundHalfEven(x)), Wrap16(RoundHalfEven(y))})) return true;
  // Takes back the height just added, so that heights and places keep equal counts.
  g.Points.Truncate(g.Points.Count() - 1);
  return false;
}

bool T3DObject::AddCell(std::int32_t firstPoint, const TGridCell& cell) {
  OwnGrid(true);
  if (!ListFirstPoints()) return false;
  TGrid& g = *Grid_;
  if (!g.Cells.Append(cell)) return false;
  if (g.FirstPoints.Append(firstPoint)) return true;
  g.Cells.Truncate(g.Cells.Count() - 1);
  return false;
}

bool T3DObject::AddQuad(std::int32_t c1, std::int32_t, std::int32_t, std::int32_t) { return AddCell(c1, EmptyCell()); }

void T3DObject::TruncatePoints(std::int32_t count) {
  OwnGrid(true);
  PointStore().Truncate(count);
  // On a laid-out grid Places is empty and this does nothing; the remaining points keep their
  // places, which depend on the number of columns and not on the count.
  Grid_->Places.Truncate(count);
}

void T3DObject::TruncateCells(std::int32_t count) {
  OwnGrid(true);
  CellStore().Truncate(count);
  Grid_->FirstPoints.Truncate(count);
}

bool T3DObject::CopyRecords(TGrid& to, const TGrid& from, const std::function<bool()>& keepGoing) {
  // Records copied between two questions whether to go on: a few milliseconds' worth.
  static constexpr std::int32_t kStretch = std::int32_t{1} << 18;
  std::int16_t* z;
  TGridCell* c;
  TPointPlace* p;
  std::int32_t* f;
  // All room is obtained before anything is copied, so the four pointers stay valid throughout the
  // loop.
  if (!GrowLike(to.Points, from.Points, z) || !GrowLike(to.Cells, from.Cells, c) ||
      !GrowLike(to.Places, from.Places, p) || !GrowLike(to.FirstPoints, from.FirstPoints, f))
    return false;
  const auto copyStretch = [](const auto& records, auto* into, std::int32_t i) {
    // A collection shorter than the longest sits out the later stretches. 600000 records go as
    // 262144, 262144 and 75712.
    if (i < records.Count()) std::copy_n(records.Data() + i, std::min(kStretch, records.Count() - i), into + i);
  };
  const std::int32_t most =
      std::max({from.Points.Count(), from.Cells.Count(), from.Places.Count(), from.FirstPoints.Count()});
  for (std::int32_t i = 0; i < most; i += kStretch) {
    if (keepGoing && !keepGoing()) return false;
    copyStretch(from.Points, z, i);
    copyStretch(from.Cells, c, i);
    copyStretch(from.Places, p, i);
    copyStretch(from.FirstPoints, f, i);
  }
  to.ColumnX = from.ColumnX;
  to.RowY = from.RowY;
  to.CellCols = from.CellCols;
  return true;
}

bool T3DObject::CopyGrid(const T3DObject& other, const std::function<bool()>& keepGoing) {
  // Grow appends, so the copy must start from an empty grid; if this net shared the other's grid,
  // the other keeps it intact.
  ClearNet();
  if (CopyRecords(*Grid_, *other.Grid_, keepGoing)) return true;
  ClearNet();
  return false;
}

std::int64_t T3DObject::RecordBytes() const {
  const TGrid& g = *Grid_;
  const auto bytes = [](const auto& records) {
    return std::int64_t{records.Limit()} * static_cast<std::int64_t>(sizeof(*records.Data()));
  };
  return bytes(g.Points) + bytes(g.Cells) + bytes(g.Places) + bytes(g.FirstPoints) +
         static_cast<std::int64_t>((g.ColumnX.size() + g.RowY.size()) * sizeof(std::int16_t));
}

void T3DObject::ReadPoints(std::int64_t from, std::span<TGridPoint> out) const {
  const TGrid& g = *Grid_;
  const std::int16_t* z = g.Points.Data() + from;
  const auto n = static_cast<std::int64_t>(out.size());
  if (g.ColumnX.empty()) {
    const TPointPlace* place = g.Places.Data() + from;
    for (std::int64_t i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = {place[i].X, place[i].Y, z[i]};
    return;
  }
  const auto cols = static_cast<std::int64_t>(g.ColumnX.size());
  std::int64_t row = from / cols, col = from % cols;
  // Each pass covers the rest of one row. With 100 columns, 120 points from record 250 start at
  // row 2, column 50: 50 points end that row and 70 come from row 3.
  for (std::int64_t i = 0; i < n; ++row, col = 0) {
    const std::int16_t y = g.RowY[static_cast<std::size_t>(row)];
    const std::int16_t* x = g.ColumnX.data();
    for (const std::int64_t end = std::min(n, i + cols - col); i < end; ++i, ++col)
      out[static_cast<std::size_t>(i)] = {x[col], y, z[i]};
  }
}

T3DObject::TFirstPointWalk T3DObject::FirstPointsFrom(std::int64_t k) const {
  const TGrid& g = *Grid_;
  TFirstPointWalk walk;
  if (g.CellCols == 0) {
    walk.Listed_ = g.FirstPoints.Data() + k;
    return walk;
  }
  walk.PerRow_ = g.CellCols - 1;
  walk.Col_ = static_cast<std::int32_t>(k % walk.PerRow_);
  // A row has one cell fewer than points. With CellCols 4, record 4 is in row 1, column 1, and its
  // corner is point 1 * 4 + 1 + 1 = 6.
  walk.Point_ = static_cast<std::int32_t>(k / walk.PerRow_ * g.CellCols + walk.Col_ + 1);
  return walk;
}

void T3DObject::SetFirstPoint(std::int32_t cell, std::int32_t firstPoint) {
  // An unchanged corner returns here, which spares writing out the whole list.
  if (cell < 1 || cell > CellCount() || FirstPointOf(cell) == firstPoint) return;
  if (!ListFirstPoints()) throw std::bad_alloc();
  Grid_->FirstPoints.Data()[cell - 1] = firstPoint;
}

void T3DObject::PutPoint(std::int32_t index, const TGridPoint* point) {
  if (point == nullptr || index > PointStore().Count()) return;
  PointStore().Put(index - 1, point->Z);  // records why a number is outside the points
  if (index < 1) return;
  const TGridPoint held = PointAt(index - 1);
  // The height is already stored; only a changed place forces the grid into the listed form.
  if (held.X == point->X && held.Y == point->Y) return;
  if (!ListPlaces()) throw std::bad_alloc();
  Grid_->Places.Data()[index - 1] = {point->X, point->Y};
}

void T3DObject::PutCell(std::int32_t index, const TGridCell* cell) {
  // A number below 1 still reaches Put, which stores nothing and records the error.
  if (cell != nullptr && index <= CellStore().Count()) CellStore().Put(index - 1, *cell);
}

}  // namespace moravane
