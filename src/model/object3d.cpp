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
  TGridPoint* p = Points.NewRecord();
  p->X = Wrap16(RoundHalfEven(x));
  p->Y = Wrap16(RoundHalfEven(y));
  p->Z = Wrap16(RoundHalfEven(z));
  ++PointCount;
  std::int32_t before = Points.Count();
  Points.Insert(p);
  if (Points.Count() == before) Points.FreeItem(p);  // not taken: the storage could not grow
}

void T3DObject::AddCell(const TGridCell& cell) {
  ++CellCount;
  TGridCell* c = Cells.NewRecord();
  *c = cell;
  c->Vertices = nullptr;
  std::int32_t before = Cells.Count();
  Cells.Insert(c);
  if (Cells.Count() == before) Cells.FreeItem(c);
}

void T3DObject::AddQuad(std::int32_t c1, std::int32_t, std::int32_t, std::int32_t) {
  TGridCell cell{};
  cell.FirstPoint = c1;
  cell.Terrain = 0;
  cell.HasGap = 0;
  cell.MeanHeight = -1;
  cell.Aspect = -1;
  cell.Slope = 0;
  cell.VertexCount = 0;
  cell.Vertices = nullptr;
  AddCell(cell);
}

void T3DObject::PutPoint(std::int32_t index, TGridPoint* point) {
  if (index <= Points.Count()) Points.AtPut(index - 1, point);
}

void T3DObject::PutCell(std::int32_t index, TGridCell* cell) {
  if (index <= Cells.Count()) Cells.AtPut(index - 1, cell);
}

}  // namespace moravane
