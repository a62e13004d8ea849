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

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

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

  // The collections as they stand (capacity, last error), for reading.
  const TPntCollection& Points() const { return PointStore(); }
  const TPolyCollection& Cells() const { return CellStore(); }
  // Every point and every cell side by side (0-based: record k has number k + 1), for work over
  // all of them. Writes go to the net itself.
  std::span<TGridPoint> PointRecords() { return {PointStore().Data(), static_cast<std::size_t>(PointStore().Count())}; }
  std::span<const TGridPoint> PointRecords() const {
    return {PointStore().Data(), static_cast<std::size_t>(PointStore().Count())};
  }
  std::span<TGridCell> CellRecords() { return {CellStore().Data(), static_cast<std::size_t>(CellStore().Count())}; }
  std::span<const TGridCell> CellRecords() const { return {CellStore().Data(), static_cast<std::size_t>(CellStore().Count())}; }

  // Frees every point and cell record at once (the collections keep their capacity).
  virtual void ClearNet();
  // Appends a point with each coordinate rounded to the nearest integer, halves to even. False,
  // adding nothing, when there is no room for it (the collection records why).
  virtual bool AddPoint(long double x, long double y, long double z);
  // Appends a copy of the cell; false as AddPoint.
  virtual bool AddCell(const TGridCell& cell);
  // Appends a cell with FirstPoint = c1, terrain 0, no gap, mean -1, aspect -1, slope 0.
  virtual bool AddQuad(std::int32_t c1, std::int32_t c2, std::int32_t c3, std::int32_t c4);
  // Appends n records for the caller to fill (their contents are undefined until then): none,
  // adding nothing, when there is no room for them.
  TGridPoint* GrowPoints(std::int32_t n) {
    OwnGrid(true);
    return PointStore().Grow(n);
  }
  TGridCell* GrowCells(std::int32_t n) {
    OwnGrid(true);
    return CellStore().Grow(n);
  }
  // Drops the records from number count + 1 on (a count beyond the records changes nothing).
  void TruncatePoints(std::int32_t count) {
    OwnGrid(true);
    PointStore().Truncate(count);
  }
  void TruncateCells(std::int32_t count) {
    OwnGrid(true);
    CellStore().Truncate(count);
  }
  // Makes this net's points and cells copies of the other's. False,
  // with nothing held, when there is no room for them, or when keepGoing (asked between
  // stretches of records, a large map's copy taking a second or more) said no.
  bool CopyGrid(const T3DObject& other, const std::function<bool()>& keepGoing = {});
  // Makes this net's points and cells the other's own, shared and not copied, so that many nets
  // (the jobs of a film, each drawing its own pictures) hold one map. Writes through the records
  // of either net (GetPoint, PointRecords) reach both: nets that share a grid only read it. Adding
  // to the records, cutting them short or emptying them (ClearNet, AddPoint, GrowCells, a load)
  // first gives the net a grid of its own again and leaves the other's as it was.
  void ShareGrid(const T3DObject& other);
  // Whether another net holds this net's grid as well.
  bool SharesGrid() const { return Grid_.use_count() > 1; }

  // The record with a 1-based number, or none outside 1..count. The record itself is returned,
  // so writes through it change the net.
  TGridPoint* GetPoint(std::int32_t index) { return PointStore().RecordAt(index - 1); }
  const TGridPoint* GetPoint(std::int32_t index) const { return PointStore().RecordAt(index - 1); }
  TGridCell* GetCell(std::int32_t index) { return CellStore().RecordAt(index - 1); }
  const TGridCell* GetCell(std::int32_t index) const { return CellStore().RecordAt(index - 1); }
  // Stores a copy of a record at a 1-based number (the record itself, from GetPoint or GetCell,
  // changes nothing); a number above the count is ignored.
  void PutPoint(std::int32_t index, const TGridPoint* point);
  void PutCell(std::int32_t index, const TGridCell* cell);

 private:
  friend class TNet;  // which builds its grid in bulk
  // The records, which nets may share (ShareGrid).
  struct TGrid {
    TPntCollection Points{kInitialRecords, kRecordDelta};
    TPolyCollection Cells{kInitialRecords, kRecordDelta};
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
};

}  // namespace moravane
