#include "model/raster_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace moravane {
namespace {

// The longest side a map may have in map units: grid coordinates run over half of it either way
// and MapWidth, a 16-bit field, holds all of it.
constexpr double kMaxMapSide = 32766.0;

}  // namespace

std::string ShortNumber(double v) {
  char b[32];
  std::snprintf(b, sizeof b, std::fabs(v) >= 1e4 ? "%.0f" : "%.4g", v);
  return b;
}

TArcLengths ArcLengthsAt(double phi, double semiMajor, double inverseFlattening) {
  const double f = inverseFlattening > 0 ? 1.0 / inverseFlattening : 0.0;  // 0: a sphere
  const double e2 = f * (2.0 - f);
  const double s = std::sin(phi);
  const double w = std::sqrt(1.0 - e2 * s * s);
  return {semiMajor * (1.0 - e2) / (w * w * w), semiMajor / w * std::cos(phi)};
}

TCellSize GroundCellSize(const double gt[6], int width, int height, const TRasterReference& reference,
                         double verticalUnitMetres) {
  // A cell's column step is (gt[1], gt[4]) and its row step (gt[2], gt[5]) in the raster's
  // coordinates; a rotated raster is measured along its own rows and columns.
  double colX = gt[1], colY = gt[4], rowX = gt[2], rowY = gt[5];
  if (reference.Kind == TReferenceKind::Geographic) {
    const double centreLatitude = gt[3] + gt[4] * width / 2.0 + gt[5] * height / 2.0;
    const TArcLengths arcs =
        ArcLengthsAt(centreLatitude * reference.AngularUnit, reference.SemiMajor, reference.InverseFlattening);
    const double east = reference.AngularUnit * arcs.Longitude, north = reference.AngularUnit * arcs.Latitude;
    colX *= east, rowX *= east;
    colY *= north, rowY *= north;
  } else {
    const double unit = reference.Kind == TReferenceKind::Projected ? reference.LinearUnit : 1.0;
    colX *= unit, colY *= unit, rowX *= unit, rowY *= unit;
  }
  return {std::hypot(colX, colY) / verticalUnitMetres, std::hypot(rowX, rowY) / verticalUnitMetres};
}

TGridPlan PlanGrid(int width, int height, TCellSize cell, int maxSize) {
  const double extentX = width * cell.X, extentY = height * cell.Y;
  const bool square = std::fabs(cell.X - cell.Y) <= kSquareTolerance * std::max(cell.X, cell.Y);
  double spacing = square ? std::sqrt(cell.X * cell.Y) : std::max(cell.X, cell.Y);
  TGridPlan plan;
  plan.Cols = width;
  plan.Rows = height;
  plan.SpacingX = cell.X;
  plan.SpacingY = cell.Y;
  if (square && width <= maxSize && height <= maxSize && spacing >= 1.0) return plan;

  const bool fine = spacing < 1.0;
  spacing = std::max({spacing, 1.0, std::max(extentX, extentY) / maxSize});
  auto points = [&](double extent) {
    return static_cast<int>(std::clamp<long>(std::lround(extent / spacing), 2, maxSize));
  };
  const int cols = points(extentX), rows = points(extentY);
  if (cols == width && rows == height) return plan;  // no other count is squarer
  plan.Cols = cols;
  plan.Rows = rows;
  plan.SpacingX = extentX / cols;
  plan.SpacingY = extentY / rows;
  plan.Resampled = true;
  plan.SquaredCells = !square;
  plan.Coarsened = fine;
  return plan;
}

TResult<TMapGeometry> MapGeometry(const TGridPlan& plan) {
  const double extentX = plan.Cols * plan.SpacingX, extentY = plan.Rows * plan.SpacingY;
  const double divisor = std::max(1.0, std::ceil(std::max(extentX, extentY) / kMaxMapSide));
  if (divisor > 32767)
    return TResult<TMapGeometry>::Fail("the map is " + ShortNumber(std::max(extentX, extentY)) +
                                       " height steps across, too wide for 16-bit map units");
  const double spacing = std::sqrt(plan.SpacingX * plan.SpacingY);
  if (std::lround(spacing) > 32767)
    return TResult<TMapGeometry>::Fail("its points would be " + ShortNumber(spacing) +
                                       " height steps apart, more than the 32767 a map holds; allow more points");
  TMapGeometry g;
  g.HeightDivisor = static_cast<std::int16_t>(divisor);
  g.CellSpacing = static_cast<std::int16_t>(std::max(1L, std::lround(spacing)));
  auto side = [&](double extent) {
    // Even, so that the grid runs from -side / 2 to side / 2 in whole map units.
    return static_cast<std::int16_t>(2 * std::max(1L, std::lround(extent / (2.0 * divisor))));
  };
  g.ExtentX = side(extentX);
  g.ExtentY = side(extentY);
  return g;
}

void ApplyGeometry(TMapHeader& h, const TGridPlan& plan, const TMapGeometry& g, bool feet) {
  h.GridCols = static_cast<std::int16_t>(plan.Cols);
  h.GridRows = static_cast<std::int16_t>(plan.Rows);
  h.MapWidth = g.ExtentX;
  h.MapHeight = g.ExtentY;
  h.HeightDivisor = g.HeightDivisor;
  h.NetScale = g.NetScale;
  h.MapUnits = feet ? 0 : 1;  // 0 miles and feet, 1 kilometres and metres
  h.ExtentX = g.ExtentX;
  h.ExtentY = g.ExtentY;
  h.CellSpacing = g.CellSpacing;
}

}  // namespace moravane
