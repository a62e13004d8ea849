#pragma once
// Places between a net's grid points: grid coordinates (columns and rows of points from 0 at the
// first point, fractions between them) as a position of the map, with the terrain's height there,
// and the other way; lines clipped to the grid.

#include <optional>
#include <vector>

#include "model/companion.h"
#include "model/net.h"

namespace moravane {

struct TGridPlace {
  double X = 0, Y = 0;      // map coordinates, from the four points around the place
  std::optional<double> Z;  // height steps, from those of the four that have one; none if none has
};

// The place at (column, row) of the net's grid, interpolated between the four points around it;
// none when it lies off the grid (or the net holds no whole grid).
std::optional<TGridPlace> PlaceOnGrid(const TNet& net, double column, double row);

// A point in grid coordinates: x a column, y a row.
struct TGridXY {
  double X = 0, Y = 0;
  friend bool operator==(TGridXY, TGridXY) = default;
};

// The grid coordinates of a point (x, y) of the georeference's system: the inverse of its
// transform.
TGridXY GridOfPoint(const TGeoreference& georeference, double x, double y);

// The grid coordinates of a map position (the inverse of PlaceOnGrid's X and Y, beyond the grid
// too); none when the net holds no whole grid.
std::optional<TGridXY> GridOfPlace(const TNet& net, double x, double y);

// The pieces of a line that lie inside the rectangle [0, xMax] x [0, yMax], in order (Liang and
// Barsky's clipping of each segment); a piece has two points at least.
std::vector<std::vector<TGridXY>> ClipPolyline(const std::vector<TGridXY>& line, double xMax, double yMax);

}  // namespace moravane
