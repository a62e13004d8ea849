#pragma once
// T3DObject: the points and cells of a terrain net. A picture's view transform and the cells'
// screen polygons belong to whoever projects (TViewTransform and TCellPolygons, in the projection
// layer): a picture only reads the net.
//
// What holds at all times:
// - the points are numbered 1..PointCount() and the cells 1..CellCount(), in the order they were
//   added; a number outside these finds none. The counts are those of the records held: a record
//   that could not be stored (no memory) is not counted, so every cell counted exists;
// - records are moved as whole blocks, so a pointer or a span of them stays valid only until the
//   next record is added;
// - nets may share one grid (ShareGrid), which then changes only through writes to its records,
//   never in its counts.
//
// How the records are held: a point is its height alone (Heights) and a cell its values alone
// (TGridCell), 2 + 8 bytes a grid point, when the grid was made in bulk. A laid-out grid's X
// depends only on the column and its Y only on the row, so the net keeps one X a column and one
// Y a row and reads a point's place from them (GetPoint, ReadPoints); cells built row by row have
// their top-left corner follow from their number (FirstPointOf, FirstPointsFrom). A net whose
// points or cells were added one by one (AddPoint, AddCell, or a place or corner changed by
// PutPoint or SetFirstPoint) keeps a place a point or a corner a cell beside them instead, the
// whole of the grid's so far written out at the first such change: what was added stays exact,
// and the grids of maps pay nothing for it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "model/grid_records.h"
#include "model/net_collections.h"

namespace moravane {

class T3DObject {
 public:
  // Both collections start with room for 25000 records and grow by 10000.
  static constexpr std::int32_t kInitialRecords = 25000;
  static constexpr std::int32_t kRecordDelta = 10000;

  T3DObject();
  virtual ~T3DObject();
  T3DObject(const T3DObject&) = delete;
  T3DObject& operator=(const T3DObject&) = delete;

  std::int32_t PointCount() const { return PointStore().Count(); }
  // The cells a picture projects and draws: 1..CellCount().
  std::int32_t CellCount() const { return CellStore().Count(); }

  // The collections as they stand (capacity, last error), for reading: the points' heights, the
  // cells.
  const TPntCollection& Points() const { return PointStore(); }
  const TPolyCollection& Cells() const { return CellStore(); }
  // Every point's height and every cell side by side (0-based: record k has number k + 1), for
  // work over all of them. Writes go to the net itself, and to every net that shares its grid.
  std::span<std::int16_t> Heights() { return {PointStore().Data(), static_cast<std::size_t>(PointStore().Count())}; }
  std::span<const std::int16_t> Heights() const {
    return {PointStore().Data(), static_cast<std::size_t>(PointStore().Count())};
  }
  std::span<TGridCell> CellRecords() { return {CellStore().Data(), static_cast<std::size_t>(CellStore().Count())}; }
  std::span<const TGridCell> CellRecords() const { return {CellStore().Data(), static_cast<std::size_t>(CellStore().Count())}; }

  // Frees every point and cell record at once (the collections keep their capacity).
  virtual void ClearNet();
  // Appends a point with each coordinate rounded to the nearest integer, halves to even. False,
  // adding nothing, when there is no room for it (the collection records why).
  virtual bool AddPoint(long double x, long double y, long double z);
  // Appends a copy of the cell with the given top-left corner; false as AddPoint.
  virtual bool AddCell(std::int32_t firstPoint, const TGridCell& cell);
  // Appends a cell with top-left corner c1, terrain 0, no gap, mean -1, aspect -1, slope 0.
  virtual bool AddQuad(std::int32_t c1, std::int32_t c2, std::int32_t c3, std::int32_t c4);
  // Drops the records from number count + 1 on (a count beyond the records changes nothing).
  void TruncatePoints(std::int32_t count);
  void TruncateCells(std::int32_t count);
  // Makes this net's points and cells copies of the other's. False,
  // with nothing held, when there is no room for them, or when keepGoing (asked between
  // stretches of records, a large map's copy taking a second or more) said no.
  bool CopyGrid(const T3DObject& other, const std::function<bool()>& keepGoing = {});
  // Makes this net's points and cells the other's own, shared and not copied, so that many nets
  // (the jobs of a film, each drawing its own pictures) hold one map. Writes to the records of
  // either net (SetHeight, Heights, CellRecords) reach both: nets that share a grid only read it.
  // Adding to the records, cutting them short or emptying them (ClearNet, AddPoint, BuildGrid, a
  // load) first gives the net a grid of its own again and leaves the other's as it was.
  void ShareGrid(const T3DObject& other);
  // Whether another net holds this net's grid as well.
  bool SharesGrid() const { return Grid_.use_count() > 1; }
  // The bytes the grid's records take, as much as their collections have room for.
  std::int64_t RecordBytes() const;

  // The point with a 1-based number, or none outside 1..count: a copy, which the net does not
  // see changed (SetHeight and PutPoint write).
  std::optional<const TGridPoint> GetPoint(std::int32_t index) const {
    if (PointStore().RecordAt(index - 1) == nullptr) return std::nullopt;  // records why
    return PointAt(index - 1);
  }
  // The point of record k (0-based) without a range check.
  TGridPoint PointAt(std::int64_t k) const {
    const TGrid& g = *Grid_;
    const std::int16_t z = g.Points.Data()[k];
    if (g.ColumnX.empty()) {
      const TPointPlace p = g.Places.Data()[k];
      return {p.X, p.Y, z};
    }
    const auto cols = static_cast<std::int64_t>(g.ColumnX.size());
    return {g.ColumnX[static_cast<std::size_t>(k % cols)], g.RowY[static_cast<std::size_t>(k / cols)], z};
  }
  // Records from .. from + out.size() - 1 (0-based, all held), a row of the grid at a time: for
  // passes over many points, through a buffer that stays in the cache.
  void ReadPoints(std::int64_t from, std::span<TGridPoint> out) const;
  // Sets the height of the point with a 1-based number; false, changing nothing, outside 1..count.
  bool SetHeight(std::int32_t index, std::int16_t z) {
    std::int16_t* h = PointStore().RecordAt(index - 1);
    if (h != nullptr) *h = z;
    return h != nullptr;
  }

  TGridCell* GetCell(std::int32_t index) { return CellStore().RecordAt(index - 1); }
  const TGridCell* GetCell(std::int32_t index) const { return CellStore().RecordAt(index - 1); }
  // The number of a cell's top-left corner point; 0 (no point) for a number outside 1..count.
  std::int32_t FirstPointOf(std::int32_t cell) const {
    if (cell < 1 || cell > CellCount()) return 0;
    const TGrid& g = *Grid_;
    if (g.CellCols == 0) return g.FirstPoints.Data()[cell - 1];
    return cell + (cell - 1) / (g.CellCols - 1);
  }
  // The top-left corners of the cells from record k (0-based) on, one after the other.
  class TFirstPointWalk {
   public:
    std::int32_t Next() {
      if (Listed_ != nullptr) return *Listed_++;
      const std::int32_t point = Point_;
      if (++Col_ == PerRow_) {
        Col_ = 0;
        Point_ += 2;  // past the row's last point to the next row's first
      } else {
        ++Point_;
      }
      return point;
    }

   private:
    friend class T3DObject;
    const std::int32_t* Listed_ = nullptr;
    std::int32_t Point_ = 0, Col_ = 0, PerRow_ = 0;
  };
  TFirstPointWalk FirstPointsFrom(std::int64_t k) const;
  // Whether every cell's top-left corner is where BuildGrid puts it on a grid of cols columns.
  bool CellsInRowsOf(std::int32_t cols) const { return cols > 1 && Grid_->CellCols == cols; }
  // Gives a cell another top-left corner (a number outside 1..count is ignored).
  void SetFirstPoint(std::int32_t cell, std::int32_t firstPoint);

  // Stores a copy of a record at a 1-based number (a copy from GetPoint changes nothing until it
  // is put back); a number above the count is ignored. A cell keeps its corner.
  void PutPoint(std::int32_t index, const TGridPoint* point);
  void PutCell(std::int32_t index, const TGridCell* cell);

 private:
  friend class TNet;  // which builds its grid in bulk
  // The records, which nets may share (ShareGrid).
  struct TGrid {
    TPntCollection Points{kInitialRecords, kRecordDelta};
    TPolyCollection Cells{kInitialRecords, kRecordDelta};
    // A laid-out grid's X of each column and Y of each row: point k lies in column
    // k % ColumnX.size() and row k / ColumnX.size(). Empty: Places holds each point's place.
    std::vector<std::int16_t> ColumnX, RowY;
    TRecordCollection<TPointPlace> Places{kInitialRecords, kRecordDelta};
    // The columns of points of a grid whose cells were built row by row; 0: FirstPoints holds
    // each cell's top-left corner.
    std::int32_t CellCols = 0;
    TRecordCollection<std::int32_t> FirstPoints{kInitialRecords, kRecordDelta};
  };
  std::shared_ptr<TGrid> Grid_ = std::make_shared<TGrid>();
  TPntCollection& PointStore() { return Grid_->Points; }
  const TPntCollection& PointStore() const { return Grid_->Points; }
  TPolyCollection& CellStore() { return Grid_->Cells; }
  const TPolyCollection& CellStore() const { return Grid_->Cells; }
  // Before the records are added to, cut short or emptied: a grid shared with other nets becomes
  // this net's own, a copy (or, when it is to be emptied anyway, a new one), and the others keep
  // theirs as it was. Throws std::bad_alloc when the copy finds no memory.
  void OwnGrid(bool keepRecords);
  // Makes to (empty) hold copies of from's records, a stretch at a time between keepGoing's
  // answers; false, with to partly filled, when there is no room or keepGoing said no.
  static bool CopyRecords(TGrid& to, const TGrid& from, const std::function<bool()>& keepGoing);
  // Writes out each point's place or each cell's corner, which then no longer follow from the
  // number; false when there is no room for them.
  bool ListPlaces();
  bool ListFirstPoints();
};

}  // namespace moravane
