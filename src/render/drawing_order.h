#pragma once
// Back-to-front drawing. There is no depth buffer: hidden surfaces disappear because whole cells
// are painted over each other from the far side of the grid to the near side. The camera's
// azimuth picks one of four orders; each starts on the side of the grid away from the camera.
//
//   order 0, camera on the +X side: columns 1 .. C-1, each from row 0 down to row R-2
//   order 1, camera on the +Y side: cells CellCount down to 1
//   order 2, camera on the -X side: columns C-1 down to 1, each from row 0 down to row R-2
//   order 3, camera on the -Y side: cells 1 up to CellCount
//
// Cells are numbered row by row from 1: cell = row * (C - 1) + column, row 0.., column 1...

#include <cstdint>

#include "util/numeric.h"

namespace moravane {

// The order for a camera azimuth in degrees: Trunc(azimuth) 0..45 -> 0, 46..135 -> 1,
// 136..225 -> 2, 226..315 -> 3, 316..360 -> 0.
inline int DrawingOrder(long double azimuth) {
  const std::int64_t a = Trunc(azimuth);
  if (a <= 45) return 0;
  if (a <= 135) return 1;
  if (a <= 225) return 2;
  if (a <= 315) return 3;
  return 0;
}

// Calls visit(cellIndex) for every cell of a grid of cols x rows points in the order's sequence,
// stopping early (and returning false) when visit returns false. cellCount is the number of cells
// the net holds; orders 0 and 2 walk the grid, orders 1 and 3 the count.
template <typename TVisit>
bool VisitCells(int order, std::int32_t cols, std::int32_t rows, std::int32_t cellCount, TVisit&& visit) {
  const std::int32_t perRow = cols - 1;
  switch (order) {
    case 0:
      for (std::int32_t column = 1; column <= perRow; ++column)
        for (std::int32_t row = 0; row <= rows - 2; ++row)
          if (!visit(row * perRow + column)) return false;
      return true;
    case 1:
      for (std::int32_t i = cellCount; i >= 1; --i)
        if (!visit(i)) return false;
      return true;
    case 2:
      for (std::int32_t column = perRow; column >= 1; --column)
        for (std::int32_t row = 0; row <= rows - 2; ++row)
          if (!visit(row * perRow + column)) return false;
      return true;
    default:
      for (std::int32_t i = 1; i <= cellCount; ++i)
        if (!visit(i)) return false;
      return true;
  }
}

// Where cell index comes in the order's sequence of VisitCells, from 1.
inline std::int64_t DrawingStep(int order, std::int32_t cols, std::int32_t rows, std::int32_t cellCount,
                                std::int32_t index) {
  const std::int32_t perRow = cols - 1, row = (index - 1) / perRow, column = (index - 1) % perRow + 1;
  switch (order) {
    case 0: return std::int64_t{column - 1} * (rows - 1) + row + 1;
    case 1: return std::int64_t{cellCount} - index + 1;
    case 2: return std::int64_t{perRow - column} * (rows - 1) + row + 1;
    default: return index;
  }
}

}  // namespace moravane
