#pragma once
// T3DObject: the points and cells of a terrain net and the storage of the cells' screen polygons.
// The view transform that makes the polygons belongs to whoever projects (TViewTransform, in the
// projection layer).

#include <cstdint>

#include "model/grid_records.h"
#include "model/net_collections.h"
#include "model/vertex_arena.h"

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

  TPntCollection Points{kInitialRecords, kRecordDelta};
  TPolyCollection Cells{kInitialRecords, kRecordDelta};
  std::int32_t PointCount = 0;  // points added since the counters were last reset
  std::int32_t CellCount = 0;   // cells added since then; drawing covers cells 1..CellCount

  // Where the cells' screen polygons (TGridCell::Vertices) live; the projection renews it for
  // every picture.
  TVertexArena VertexArena;

  // Frees every point and cell record at once (the collections keep their capacity), then
  // ResetCounters.
  virtual void ClearNet();
  virtual void ResetCounters();
  // Appends a point with each coordinate rounded to the nearest integer, halves to even.
  virtual void AddPoint(long double x, long double y, long double z);
  // Appends a copy of the cell with no polygon.
  virtual void AddCell(const TGridCell& cell);
  // Appends a cell with FirstPoint = c1, terrain 0, no gap, mean -1, aspect -1, slope 0.
  virtual void AddQuad(std::int32_t c1, std::int32_t c2, std::int32_t c3, std::int32_t c4);

  // The record with a 1-based number, or none outside 1..count. The record itself is returned,
  // so writes through it change the net.
  TGridPoint* GetPoint(std::int32_t index) { return Points.RecordAt(index - 1); }
  const TGridPoint* GetPoint(std::int32_t index) const { return Points.RecordAt(index - 1); }
  TGridCell* GetCell(std::int32_t index) { return Cells.RecordAt(index - 1); }
  const TGridCell* GetCell(std::int32_t index) const { return Cells.RecordAt(index - 1); }
  // Stores a copy of a record at a 1-based number (the record itself, from GetPoint or GetCell,
  // changes nothing); a number above the count is ignored.
  void PutPoint(std::int32_t index, const TGridPoint* point);
  void PutCell(std::int32_t index, const TGridCell* cell);
};

}  // namespace moravane
