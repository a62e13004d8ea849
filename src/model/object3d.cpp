#include "model/object3d.h"

#include "util/numeric.h"

namespace moravane {

T3DObject::T3DObject() { ResetCounters(); }

T3DObject::~T3DObject() = default;

void T3DObject::ClearNet() {
  Points.FreeAll();
  Cells.FreeAll();
  ResetCounters();
}

void T3DObject::ResetCounters() {
  PointCount = 0;
  CellCount = 0;
}

void T3DObject::AddPoint(long double x, long double y, long double z) {
  ++PointCount;
  Points.Append({Wrap16(RoundHalfEven(x)), Wrap16(RoundHalfEven(y)), Wrap16(RoundHalfEven(z))});
}

void T3DObject::AddCell(const TGridCell& cell) {
  ++CellCount;
  TGridCell c = cell;
  c.Vertices = nullptr;
  Cells.Append(c);
}

void T3DObject::AddQuad(std::int32_t c1, std::int32_t, std::int32_t, std::int32_t) {
  AddCell(EmptyCell(c1));
}

void T3DObject::PutPoint(std::int32_t index, const TGridPoint* point) {
  if (point != nullptr && index <= Points.Count()) Points.Put(index - 1, *point);
}

void T3DObject::PutCell(std::int32_t index, const TGridCell* cell) {
  if (cell != nullptr && index <= Cells.Count()) Cells.Put(index - 1, *cell);
}

}  // namespace moravane
