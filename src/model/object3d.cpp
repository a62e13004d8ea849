#include "model/object3d.h"

#include <algorithm>
#include <new>

#include "util/numeric.h"

namespace moravane {

T3DObject::T3DObject() = default;

T3DObject::~T3DObject() = default;

void T3DObject::OwnGrid(bool keepRecords) {
  if (!SharesGrid()) return;
  auto own = std::make_shared<TGrid>();
  if (keepRecords) {
    const std::int32_t points = PointCount(), cells = CellCount();
    TGridPoint* p = own->Points.Grow(points);
    TGridCell* c = own->Cells.Grow(cells);
    if ((points > 0 && p == nullptr) || (cells > 0 && c == nullptr)) throw std::bad_alloc();
    std::copy_n(PointStore().Data(), points, p);
    std::copy_n(CellStore().Data(), cells, c);
  }
  Grid_ = std::move(own);
}

void T3DObject::ShareGrid(const T3DObject& other) { Grid_ = other.Grid_; }

void T3DObject::ClearNet() {
  OwnGrid(false);
  PointStore().FreeAll();
  CellStore().FreeAll();
}

bool T3DObject::AddPoint(long double x, long double y, long double z) {
  OwnGrid(true);
  return PointStore().Append({Wrap16(RoundHalfEven(x)), Wrap16(RoundHalfEven(y)), Wrap16(RoundHalfEven(z))});
}

bool T3DObject::AddCell(const TGridCell& cell) {
  OwnGrid(true);
  return CellStore().Append(cell);
}

bool T3DObject::AddQuad(std::int32_t c1, std::int32_t, std::int32_t, std::int32_t) { return AddCell(EmptyCell(c1)); }

bool T3DObject::CopyGrid(const T3DObject& other, const std::function<bool()>& keepGoing) {
  // Records copied between two questions whether to go on: a few milliseconds' worth.
  constexpr std::int32_t kStretch = std::int32_t{1} << 18;
  ClearNet();
  const std::int32_t pointCount = other.PointCount(), cellCount = other.CellCount();
  TGridPoint* points = PointStore().Grow(pointCount);
  TGridCell* cells = CellStore().Grow(cellCount);
  if ((pointCount > 0 && points == nullptr) || (cellCount > 0 && cells == nullptr)) {
    ClearNet();
    return false;
  }
  for (std::int32_t i = 0; i < std::max(pointCount, cellCount); i += kStretch) {
    if (keepGoing && !keepGoing()) {
      ClearNet();
      return false;
    }
    if (i < pointCount) std::copy_n(other.PointStore().Data() + i, std::min(kStretch, pointCount - i), points + i);
    if (i < cellCount) std::copy_n(other.CellStore().Data() + i, std::min(kStretch, cellCount - i), cells + i);
  }
  return true;
}

void T3DObject::PutPoint(std::int32_t index, const TGridPoint* point) {
  if (point != nullptr && index <= PointStore().Count()) PointStore().Put(index - 1, *point);
}

void T3DObject::PutCell(std::int32_t index, const TGridCell* cell) {
  if (cell != nullptr && index <= CellStore().Count()) CellStore().Put(index - 1, *cell);
}

}  // namespace moravane
