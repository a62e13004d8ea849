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
//   next record is added.

#include <cstddef>
#include <cstdint>
#include <functional>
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

  std::int32_t PointCount() const { return Points_.Count(); }
  // The cells a picture projects and draws: 1..CellCount().
  std::int32_t CellCount() const { return Cells_.Count(); }

  // The collections as they stand (capacity, last error), for reading.
  const TPntCollection& Points() const { return Points_; }
  const TPolyCollection& Cells() const { return Cells_; }
  // Every point and every cell side by side (0-based: record k has number k + 1), for work over
  // all of them. Writes go to the net itself.
  std::span<TGridPoint> PointRecords() { return {Points_.Data(), static_cast<std::size_t>(Points_.Count())}; }
  std::span<const TGridPoint> PointRecords() const {
    return {Points_.Data(), static_cast<std::size_t>(Points_.Count())};
  }
  std::span<TGridCell> CellRecords() { return {Cells_.Data(), static_cast<std::size_t>(Cells_.Count())}; }
  std::span<const TGridCell> CellRecords() const { return {Cells_.Data(), static_cast<std::size_t>(Cells_.Count())}; }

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
  TGridPoint* GrowPoints(std::int32_t n) { return Points_.Grow(n); }
  TGridCell* GrowCells(std::int32_t n) { return Cells_.Grow(n); }
  // Drops the records from number count + 1 on (a count beyond the records changes nothing).
  void TruncatePoints(std::int32_t count) { Points_.Truncate(count); }
  void TruncateCells(std::int32_t count) { Cells_.Truncate(count); }
  // Makes this net's points and cells copies of the other's. False,
  // with nothing held, when there is no room for them, or when keepGoing (asked between
  // stretches of records, a large map's copy taking a second or more) said no.
  bool CopyGrid(const T3DObject& other, const std::function<bool()>& keepGoing = {});

  // The record with a 1-based number, or none outside 1..count. The record itself is returned,
  // so writes through it change the net.
  TGridPoint* GetPoint(std::int32_t index) { return Points_.RecordAt(index - 1); }
  const TGridPoint* GetPoint(std::int32_t index) const { return Points_.RecordAt(index - 1); }
  TGridCell* GetCell(std::int32_t index) { return Cells_.RecordAt(index - 1); }
  const TGridCell* GetCell(std::int32_t index) const { return Cells_.RecordAt(index - 1); }
  // Stores a copy of a record at a 1-based number (the record itself, from GetPoint or GetCell,
  // changes nothing); a number above the count is ignored.
  void PutPoint(std::int32_t index, const TGridPoint* point);
  void PutCell(std::int32_t index, const TGridCell* cell);

 private:
  friend class TNet;  // which builds its grid in bulk
  TPntCollection Points_{kInitialRecords, kRecordDelta};
  TPolyCollection Cells_{kInitialRecords, kRecordDelta};
};

}  // namespace moravane
