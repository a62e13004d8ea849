#include "model/object3d.h"

#include <algorithm>

#include "util/numeric.h"

namespace moravane {

T3DObject::T3DObject() = default;

T3DObject::~T3DObject() = default;

void T3DObject::ClearNet() {
  Points_.FreeAll();
  Cells_.FreeAll();
}

bool T3DObject::AddPoint(long double x, long double y, long double z) {
  return Points_.Append({Wrap16(RoundHalfEven(x)), Wrap16(RoundHalfEven(y)), Wrap16(RoundHalfEven(z))});
}

bool T3DObject::AddCell(const TGridCell& cell) { return Cells_.Append(cell); }

bool T3DObject::AddQuad(std::int32_t c1, std::int32_t, std::int32_t, std::int32_t) { return AddCell(EmptyCell(c1)); }

bool T3DObject::CopyGrid(const T3DObject& other, const std::function<bool()>& keepGoing) {
  // Records copied between two questions whether to go on: a few milliseconds' worth.
  constexpr std::int32_t kStretch = std::int32_t{1} << 18;
  ClearNet();
  const std::int32_t pointCount = other.PointCount(), cellCount = other.CellCount();
  TGridPoint* points = Points_.Grow(pointCount);
  TGridCell* cells = Cells_.Grow(cellCount);
  if ((pointCount > 0 && points == nullptr) || (cellCount > 0 && cells == nullptr)) {
    ClearNet();
    return false;
  }
  for (std::int32_t i = 0; i < std::max(pointCount, cellCount); i += kStretch) {
    if (keepGoing && !keepGoing()) {
      ClearNet();
      return false;
    }
    if (i < pointCount) std::copy_n(other.Points_.Data() + i, std::min(kStretch, pointCount - i), points + i);
    if (i < cellCount) std::copy_n(other.Cells_.Data() + i, std::min(kStretch, cellCount - i), cells + i);
  }
  return true;
}

void T3DObject::PutPoint(std::int32_t index, const TGridPoint* point) {
  if (point != nullptr && index <= Points_.Count()) Points_.Put(index - 1, *point);
}

void T3DObject::PutCell(std::int32_t index, const TGridCell* cell) {
  if (cell != nullptr && index <= Cells_.Count()) Cells_.Put(index - 1, *cell);
}

}  // namespace moravane
