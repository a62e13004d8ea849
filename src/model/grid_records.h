#pragma once
// The records of a terrain net: a height for each grid point, one TGridCell per grid cell.
// Points and cells are numbered from 1, row by row: point (r, c) is (r - 1) * Cols + c, and the
// cell whose top-left corner is point (r, c) is (r - 1) * (Cols - 1) + c.

#include <cstdint>


namespace moravane {

// A grid point as it is read: where it lies and its height. The net stores the height alone
// where the place follows from the point's column and row (T3DObject).
struct TGridPoint {
  std::int16_t X;  // grid coordinates
  std::int16_t Y;
  std::int16_t Z;  // stored height; -1 when no height is known
};

// Where a point lies, for a net whose points were placed one by one.
struct TPointPlace {
  std::int16_t X;
  std::int16_t Y;
};

inline constexpr std::int16_t kNoHeight = -1;

struct TGridCell {
  std::int16_t Terrain;      // terrain code 0..23; negative: the cell is not drawn
  std::uint8_t HasGap;       // 1 when a corner has no height
  std::uint8_t Slope;        // steepness 0..89 degrees (an arc tangent in whole degrees)
  std::int16_t MeanHeight;   // mean of the corner heights, rounded
  std::int16_t Aspect;       // tilt direction 0..359, -1 for a level cell
};
// A cell holds what every picture reads of it and no more (its corners follow from its number,
// T3DObject::FirstPointOf; its screen polygon is the picture's own, projection/cell_polygons.h),
// in as few bytes: a map of 67 million cells is 0.5 GB of them.
static_assert(sizeof(TGridCell) == 8);
static_assert(sizeof(TGridPoint) == 6 && sizeof(TPointPlace) == 4);

// A cell as the grid is built: terrain 0, no gap, mean -1, aspect -1, slope 0.
constexpr TGridCell EmptyCell() { return TGridCell{0, 0, 0, -1, -1}; }

// The maximum number of vertices a projected cell polygon can have.
inline constexpr int kMaxCellVertices = 16;

}  // namespace moravane
