#pragma once
// Small views for the projection tests: a net with its view settings applied, nets of one cell
// with chosen corners, and the pixels and polygons the projection gives.

#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "model/net.h"
#include "projection/camera_angles.h"
#include "projection/cell_polygons.h"
#include "projection/vector3.h"
#include "projection/view_transform.h"

namespace moravane {

// So that failed comparisons of polygons print their vertices.
inline void PrintTo(const TPoint16& p, std::ostream* out) { *out << "(" << p.X << ", " << p.Y << ")"; }

namespace testing {

struct TViewRecipe {
  TVector3 Camera{1000, 0, 0};
  TVector3 Target{0, 0, 0};
  std::int16_t Width = 800;
  std::int16_t Height = 600;
  std::int16_t Magnification = 50;
  long double Perspective = 1.0L;
  long double PanX = 0;
  long double PanY = 0;
  std::int16_t ViewDistance = 500;
};

// The camera angles of a view and the transform of its picture.
struct TAppliedView : TCameraAngles {
  TViewTransform View;
};

// Writes the view settings into the header, then CameraAngles and SetupView as a picture does.
TAppliedView ApplyView(TNet& net, const TViewRecipe& recipe);

// A net of one cell whose corners 1, 2, 3, 4 (top left, top right, bottom right, bottom left)
// are the given points.
std::unique_ptr<TNet> QuadNet(const std::array<TGridPoint, 4>& corners);

// A net of rows x cols points, x from -extent in steps of 2 * extent / (cols - 1), y likewise
// from +extent downwards, with rolling heights up to about amplitude.
std::unique_ptr<TNet> HillNet(std::int16_t rows, std::int16_t cols, int extent, int amplitude);

// The pixel of one point (before the pan), or none when it lies outside the view pyramid or at
// the camera.
std::optional<TPoint16> PixelOf(const TNet& net, const TViewTransform& view, double distance, long double zScale,
                                const TGridPoint& point);

// Cell index's polygon as ProjectCell makes it, as a list of vertices.
std::vector<TPoint16> CellPolygon(const TNet& net, const TViewTransform& view, double distance, long double zScale,
                                  std::int32_t index);

// Every cell's polygon of a projection.
std::vector<std::vector<TPoint16>> Polygons(const TCellPolygons& polygons);

}  // namespace testing
}  // namespace moravane
