/*
 * Builds small nets, applies views to them and turns projections into plain vectors that tests can
 * compare with ==. A test makes a net, passes it to ApplyView, then hands the resulting view and
 * distance to PixelOf, CellPolygon or a projector. The net's header is shared state: projection
 * takes the net as well as the view, so both must come from the same ApplyView call.
 */
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "projection/project_cell.h"
#include "projection/projection_frame.h"
#include "projection/view_transform.h"

namespace moravane::testing {

TAppliedView ApplyView(TNet& net, const TViewRecipe& recipe) {
  TMapHeader& h = net.Header;
  h.CameraX = recipe.Camera.X;
  h.CameraY = recipe.Camera.Y;
  h.CameraZ = recipe.Camera.Z;
  h.TargetX = recipe.Target.X;
  h.TargetY = recipe.Target.Y;
  h.TargetZ = recipe.Target.Z;
  h.Magnification = recipe.Magnification;
  h.Perspective = Real48::From(recipe.Perspective);
  h.PanX = Real48::From(recipe.PanX);
  h.PanY = Real48::From(recipe.PanY);
  TAppliedView applied;
  // Fills only the base part of the result; SetupView then needs its Azimuth and Polar.
  static_cast<TCameraAngles&>(applied) = CameraAngles(CameraOf(h), TargetOf(h));
  applied.View = SetupView(recipe.Width, recipe.Height, recipe.ViewDistance, applied.Azimuth, applied.Polar,
                           MagFactorOf(h));
  return applied;
}

std::unique_ptr<TNet> QuadNet(const std::array<TGridPoint, 4>& corners) {
  auto net = std::make_unique<TNet>();
  net->Header.GridCols = 2;
  net->Header.GridRows = 2;
  // A failed expectation marks the test as failed but does not stop this function.
  EXPECT_TRUE(net->BuildGrid(2, 2));
  // Points in number order: 1 top left, 2 top right, 3 bottom left, 4 bottom right.
  for (const TGridPoint& p : {corners[0], corners[1], corners[3], corners[2]}) net->AddPoint(p.X, p.Y, p.Z);
  return net;
}

// Needs at least 2 rows and 2 columns, since the spacing divides by one less than each.
std::unique_ptr<TNet> HillNet(std::int16_t rows, std::int16_t cols, int extent, int amplitude) {
  auto net = std::make_unique<TNet>();
  TMapHeader& h = net->Header;
  h.GridCols = cols;
  h.GridRows = rows;
  h.HeightDivisor = 1;
  h.MapUnits = 1;
  h.VerticalScale = Real48::From(1.0L);
  EXPECT_TRUE(net->BuildGrid(rows, cols));
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      // With extent 2000 and 257 columns the step is 15.625, so rounded neighbours lie 15 or 16
      // apart.
      const double x = -extent + 2.0 * extent * c / (cols - 1);
      const double y = extent - 2.0 * extent * r / (rows - 1);
      // The waves add at most 0.5 either way, which keeps heights within 0 and amplitude.
      const double z = amplitude * (0.5 + 0.3 * std::sin(x / (extent / 3.0)) * std::cos(y / (extent / 4.0)) +
                                    0.2 * std::sin((x + y) / extent));
      net->AddPoint(std::round(x), std::round(y), std::round(z));
    }
  }
  return net;
}

std::optional<TPoint16> PixelOf(const TNet& net, const TViewTransform& view, double distance, long double zScale,
                                const TGridPoint& point) {
  const TProjectionFrame frame(net, view, distance, zScale);
  const TViewPoint n = frame.NormalisedFromMap(point);
  TPoint16 pixel;
  // The out code is tested first, so a point outside the view never reaches the screen conversion.
  if (OutCode3D(n) != 0 || !frame.ScreenFromNormalised(n, pixel)) return std::nullopt;
  return pixel;
}

std::vector<TPoint16> CellPolygon(const TNet& net, const TViewTransform& view, double distance, long double zScale,
                                  std::int32_t index) {
  TPoint16 polygon[kMaxCellVertices];
  const int count = ProjectCell(net, view, distance, zScale, index, polygon);
  return std::vector<TPoint16>(polygon, polygon + count);
}

std::vector<std::vector<TPoint16>> Polygons(const TCellPolygons& polygons) {
  std::vector<std::vector<TPoint16>> all;
  TPoint16 buffer[kMaxCellVertices];
  for (std::int64_t i = 1; i <= polygons.CellCount(); ++i) {
    // The buffer is reused for each cell, so the vertices are copied out before the next call.
    // Cell i ends up at index i - 1.
    const std::span<const TPoint16> p = polygons.Of(i, buffer);
    all.emplace_back(p.begin(), p.end());
  }
  return all;
}

}  // namespace moravane::testing
