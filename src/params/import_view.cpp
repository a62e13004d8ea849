#include "params/import_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gfx/colour.h"
#include "model/codes.h"
#include "model/starting_view.h"
#include "projection/camera_angles.h"
#include "projection/view_transform.h"

namespace moravane {
namespace {

// Terrain colours for real landscapes: the standard terrains in natural tones, the user terrains
// in colours that stand apart from them and from each other.
constexpr TColour kTerrainColours[kTerrainCount] = {
    Rgb(92, 140, 64),   Rgb(64, 110, 170),  Rgb(38, 90, 42),    Rgb(156, 112, 96),
    Rgb(112, 106, 100), Rgb(132, 122, 112), Rgb(216, 200, 148), Rgb(246, 248, 252),
    Rgb(204, 84, 84),   Rgb(84, 196, 84),   Rgb(84, 84, 204),   Rgb(204, 204, 84),
    Rgb(204, 84, 204),  Rgb(84, 204, 204),  Rgb(164, 164, 164), Rgb(100, 52, 4),
    Rgb(4, 100, 52),    Rgb(52, 4, 100),    Rgb(164, 124, 44),  Rgb(44, 164, 124),
    Rgb(124, 44, 164),  Rgb(224, 144, 64),  Rgb(64, 224, 144),  Rgb(144, 64, 224)};

// The camera looks down at the centre at this angle, from the nearest distance at which every
// point of the map lands inside this share of the picture.
constexpr double kCameraElevation = 24.0 * 3.14159265358979323846 / 180.0;
constexpr double kFill = 0.92;
constexpr int kProbeSide = 200;  // points looked at along each side of the grid, at most

// 0, step, 2 step, ... and n - 1: the grid lines looked at.
std::vector<int> Probes(int n) {
  std::vector<int> at;
  const int step = std::max(1, n / kProbeSide);
  for (int i = 0; i < n - 1; i += step) at.push_back(i);
  at.push_back(n - 1);
  return at;
}

// Whether every probed grid point lands inside the middle kFill of an 800 x 600 picture.
bool SeesWholeMap(TNet& net, const TVector3& camera, const TVector3& target, long double zScale) {
  const TCameraAngles angles = CameraAngles(camera, target);
  if (angles.Distance <= 0) return false;
  const TViewTransform view = SetupView(800, 600, 500, angles.Azimuth, angles.Polar, 1.0);
  const double distance = static_cast<double>(angles.Distance);
  const double perspective = static_cast<double>(net.Header.Perspective.Value());
  const int cols = net.Header.GridCols;
  const std::vector<int> rows = Probes(net.Header.GridRows), columns = Probes(cols);
  for (int r : rows)
    for (int c : columns) {
      const TGridPoint p = *net.GetPoint(r * cols + c + 1);
      if (p.Z == kNoHeight) continue;
      const TVector3 v = ViewFromMap(view.ViewMatrix, {p.X - target.X, p.Y - target.Y,
                                                       static_cast<double>(zScale * p.Z) - target.Z});
      const double depth = perspective * (distance - v.Z);
      if (depth <= 0 || std::fabs(view.XScale * v.X / depth) > kFill / 2 ||
          std::fabs(view.YScale * v.Y / depth) > kFill / 2)
        return false;
    }
  return true;
}

}  // namespace

bool HoldsLandCover(const std::vector<int>& codes) {
  return std::any_of(codes.begin(), codes.end(), [](int code) { return code >= 0 && code != kTerrainWater; });
}

TReliefView ImportRelief(bool overlay, bool landCover, std::optional<double> seaLevel) {
  TReliefView relief;
  relief.Shadows = true;
  relief.SkyView = kImportSkyView;
  if (!overlay && !landCover) relief.ColourRamp = seaLevel ? "land-sea" : "land";
  relief.SeaLevel = seaLevel.value_or(0);
  return relief;
}

void SetImportView(TNet& net, bool overlay) {
  TMapHeader& h = net.Header;
  // True proportions; azimuth 135 lights the slopes that face north-west brightest; an imported
  // map has no overlay objects.
  SetStartingView(h, {.TerrainColours = kTerrainColours,
                      .VerticalScale = 1.0L,
                      .ColourScheme = static_cast<std::uint8_t>(overlay ? kSchemeBmpOverlay : kSchemeSummer),
                      .LightAzimuth = 135,
                      .Background = kBackgroundWhite,
                      .DrawOverlays = 0,
                      .CloudDensity = 0,
                      .AreaSampling = static_cast<std::uint8_t>(overlay ? 1 : 0)});

  // Heights in map units are height steps / HeightDivisor (vertical scale 1). A negative camera or
  // target height reads as "not set", so the view stays at 0 or above.
  const long double zScale = ZScaleOf(h);
  const double top = static_cast<double>(h.MaxTerrainHeight * zScale);
  const double bottom = static_cast<double>(std::min(h.MinTerrainHeight, h.MaxTerrainHeight) * zScale);
  const double halfX = h.ExtentX / 2.0, halfY = h.ExtentY / 2.0;
  const double corner = std::hypot(halfX, halfY);
  const TVector3 target{0, 0, std::max(0.0, std::round(bottom))};
  TVector3 camera;
  for (double reach = 0.5 * corner; reach < 50 * corner; reach *= 1.04) {
    camera = {std::round(reach * halfX / corner), -std::round(reach * halfY / corner),
              std::max(std::round(target.Z + reach * std::tan(kCameraElevation)), std::ceil(top) + 1)};
    if (SeesWholeMap(net, camera, target, zScale)) break;
  }
  SetCameraAndTarget(h, camera, target);
}

}  // namespace moravane
