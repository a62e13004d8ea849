#pragma once
// The geometry of an imported map (from a raster file or an array of heights): how the cells on
// the ground become the grid of a map whose header fields are all 16-bit.
//
// A map's heights are whole steps of its vertical unit (metres or feet). The net draws heights at
// VerticalScale / HeightDivisor map units per step, so with VerticalScale 1 one map unit is
// HeightDivisor steps; the grid is laid out in the same map units, which gives true proportions.
// The net also has one CellSpacing, the distance between neighbouring points in height steps,
// for both directions: cells that are not square on the ground are resampled to square ones.

#include <cstdint>
#include <string>

#include "model/map_header.h"
#include "util/result.h"

namespace moravane {

// How the raster's coordinates relate to the ground.
enum class TReferenceKind {
  None,        // no reference system: coordinates are taken as metres
  Projected,   // a map projection (or a local system) in linear units
  Geographic,  // longitude and latitude in angular units
};

struct TRasterReference {
  TReferenceKind Kind = TReferenceKind::None;
  double LinearUnit = 1.0;   // metres per coordinate unit (projected)
  double AngularUnit = 0.0;  // radians per coordinate unit (geographic)
  double SemiMajor = 6378137.0;         // the ellipsoid (geographic), metres
  double InverseFlattening = 298.257223563;
};

// The ground size of one raster cell, in the map's vertical unit.
struct TCellSize {
  double X = 0, Y = 0;
};

// The ground size of the raster's cells: the lengths of the geotransform's column and row steps,
// converted to metres (for a geographic raster at the latitude of the centre, on its ellipsoid),
// then divided by the vertical unit's size in metres.
TCellSize GroundCellSize(const double geoTransform[6], int width, int height, const TRasterReference& reference,
                         double verticalUnitMetres);

// Metres per radian of latitude (the meridian's radius of curvature) and of longitude (the
// parallel's radius) at latitude phi on an ellipsoid.
struct TArcLengths {
  double Latitude, Longitude;
};
TArcLengths ArcLengthsAt(double phi, double semiMajor, double inverseFlattening);

// Cells whose two sides differ by no more than this fraction are taken as square.
inline constexpr double kSquareTolerance = 0.01;

// The grid an imported raster gets.
struct TGridPlan {
  int Cols = 0, Rows = 0;             // grid points; each is the centre of one resampled cell
  double SpacingX = 0, SpacingY = 0;  // ground distance between neighbouring points, vertical units
  bool Resampled = false;             // the raster's cells are averaged onto a new grid
  bool SquaredCells = false;          // ... because its cells were not square on the ground
  bool Coarsened = false;             // ... because its cells were finer than one height step
};

// Square points at most maxSize on either side over the raster's extent: the raster's own cells
// when they are square, fine enough and few enough; otherwise cells as large as the larger side
// of the raster's cells (so no point is invented between two rows of data), or as large as the
// size limit asks, and never smaller than one height step.
TGridPlan PlanGrid(int width, int height, TCellSize cell, int maxSize);

// The header fields that place a grid plan in map units.
struct TMapGeometry {
  std::int16_t HeightDivisor = 1;  // vertical units per map unit
  std::int16_t CellSpacing = 1;    // height steps between neighbouring points
  std::int16_t NetScale = 10;      // with it, ExtentX is the width of the map in map units
  std::int16_t ExtentX = 0, ExtentY = 0;
};

// The finest map units that keep the map's width and height within 16-bit fields (grid
// coordinates run from -ExtentX / 2 to ExtentX / 2, and MapWidth = ExtentX). Fails when the
// spacing does not fit a 16-bit CellSpacing.
TResult<TMapGeometry> MapGeometry(const TGridPlan& plan);

// Writes the geometry and grid size into a header: GridCols, GridRows, MapWidth, MapHeight,
// HeightDivisor, NetScale, ExtentX, ExtentY, CellSpacing; MapUnits 1 (metres) or 0 (feet).
void ApplyGeometry(TMapHeader& header, const TGridPlan& plan, const TMapGeometry& geometry, bool feet);

// A length or height for a message: four significant digits, whole numbers from 10000 ("30.95", "1050000").
std::string ShortNumber(double v);

}  // namespace moravane
