#pragma once
// The records of a terrain net: one TGridPoint per grid point, one TGridCell per grid cell.
// Points and cells are numbered from 1, row by row: point (r, c) is (r - 1) * Cols + c, and the
// cell whose top-left corner is point (r, c) is (r - 1) * (Cols - 1) + c.

#include <cstdint>


namespace moravane {

struct TGridPoint {
  std::int16_t X;  // grid coordinates
  std::int16_t Y;
  std::int16_t Z;  // stored height; -1 when no height is known
};

inline constexpr std::int16_t kNoHeight = -1;

struct TGridCell {
  std::int32_t FirstPoint;   // number of the top-left corner point
  std::int16_t Terrain;      // terrain code 0..23; negative: the cell is not drawn
  std::uint8_t HasGap;       // 1 when a corner has no height
  std::uint8_t Slope;        // steepness 0..89 degrees (an arc tangent in whole degrees)
  std::int16_t MeanHeight;   // mean of the corner heights, rounded
  std::int16_t Aspect;       // tilt direction 0..359, -1 for a level cell
};
// A cell holds what every picture reads of it and no more (its screen polygon is the picture's
// own, projection/cell_polygons.h), in as few bytes: a map of 67 million cells is 0.8 GB of them.
static_assert(sizeof(TGridCell) == 12);

// A cell as the grid is built: the given top-left corner, terrain 0, no gap, mean -1, aspect -1,
// slope 0.
constexpr TGridCell EmptyCell(std::int32_t firstPoint) { return TGridCell{firstPoint, 0, 0, 0, -1, -1}; }

// The maximum number of vertices a projected cell polygon can have.
inline constexpr int kMaxCellVertices = 16;

}  // namespace moravane
