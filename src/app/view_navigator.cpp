/*
 * Turns mouse and key input into new camera and target positions for a map view. Each move reads
 * the pose out of the header, changes it in plain doubles and writes it back, so the navigator
 * holds no view state and the header is the one record of where the view stands. Orbit and Zoom
 * place the camera relative to the target and then lift it alone off the ground, while Pan,
 * Advance and Climb work out an offset and leave the move and the lift to Shift. Ground height,
 * clearance and distance limits are derived afresh from the net's grid on every call.
 */
#include "app/view_navigator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "projection/camera_angles.h"
#include "projection/view_transform.h"
#include "render/view_net.h"

namespace moravane {
namespace {

// Multiply by this to get radians, divide by it to get degrees.
constexpr double kDegree = std::numbers::pi / 180.0;

// The grid's spacing of columns and of rows, in map units (rows run downwards from GridYMax).
struct TGridSteps {
  double XMin, YMax, X, Y;
};

// A count of zero gives a step of 0 instead of a division by zero; CellWidth and GroundAt both
// test for that 0.
TGridSteps StepsOf(const TMapHeader& h) {
  const double xMin = h.GridXMin.ToDouble(), xMax = h.GridXMax.ToDouble();
  const double yMin = h.GridYMin.ToDouble(), yMax = h.GridYMax.ToDouble();
  const int cols = h.GridCols, rows = h.GridRows;
  return {xMin, yMax, cols > 0 ? (xMax - xMin) / cols : 0.0, rows > 0 ? (yMax - yMin) / rows : 0.0};
}

}  // namespace

TViewPose PoseOf(const TMapHeader& h) { return {CameraOf(h), TargetOf(h)}; }

void SetPose(TMapHeader& h, const TViewPose& pose) { SetCameraAndTarget(h, pose.Camera, pose.Target); }

// atan2 yields negative azimuths for the half with Y below the target, so those get a full circle
// added. An offset of (0, -10, 10) gives azimuth -90, stored as 270, polar 45 and distance about
// 14.14. A camera on its target gives 0 for all three, and the moves that need a direction test
// Distance for that.
TOrbit OrbitOf(const TViewPose& pose) {
  const double x = pose.Camera.X - pose.Target.X, y = pose.Camera.Y - pose.Target.Y, z = pose.Camera.Z - pose.Target.Z;
  const double across = std::hypot(x, y);
  double azimuth = std::atan2(y, x) / kDegree;
  if (azimuth < 0) azimuth += 360.0;
  return {azimuth, std::atan2(across, z) / kDegree, std::hypot(across, z)};
}

TViewNavigator::TViewNavigator(const TNet& net) : Net_(net) {}

double TViewNavigator::CellWidth() const {
  const TGridSteps steps = StepsOf(Net_.Header);
  const double width = std::max(std::fabs(steps.X), std::fabs(steps.Y));
  // The fallback of 1 keeps the clearance and the nearest distance above zero for a net without a
  // grid extent.
  return width > 0 ? width : 1.0;
}

double TViewNavigator::Clearance() const { return CellWidth() / 2; }
double TViewNavigator::NearestDistance() const { return CellWidth(); }

double TViewNavigator::FarthestDistance() const {
  const TMapHeader& h = Net_.Header;
  const double across = std::max(std::fabs(h.GridXMax.ToDouble() - h.GridXMin.ToDouble()),
                                 std::fabs(h.GridYMax.ToDouble() - h.GridYMin.ToDouble()));
  // The second term keeps this limit above the nearest distance even when the grid has no extent.
  return std::max(20.0 * across, 2.0 * NearestDistance());
}

double TViewNavigator::GroundAt(double x, double y) const {
  const TMapHeader& h = Net_.Header;
  const int cols = h.GridCols, rows = h.GridRows;
  const auto heights = Net_.Heights();
  if (cols < 1 || rows < 1 || heights.size() < static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows))
    return 0.0;
  const TGridSteps steps = StepsOf(h);
  // The cell under the position, or the nearest one at the edge; a grid of one column or row is
  // its own cell.
  const auto cellOf = [](double offset, double step, int count) {
    // The clamp comes before the cast because a position far off the map could exceed the range of
    // int. With 5 columns 10 apart from 0, x = 25 gives cell 2, x = -40 gives 0 and x = 95 gives
    // 3, the last cell that still has a column to its right.
    const double at = step != 0 ? std::floor(offset / step) : 0.0;
    return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(std::max(count - 2, 0))));
  };
  const int col = cellOf(x - steps.XMin, steps.X, cols), row = cellOf(steps.YMax - y, steps.Y, rows);
  // Starting from 0 means corners below zero count as zero.
  int highest = 0;
  for (int r = row; r <= std::min(row + 1, rows - 1); ++r)
    for (int c = col; c <= std::min(col + 1, cols - 1); ++c)
      highest = std::max<int>(highest, heights[static_cast<std::size_t>(r) * cols + c]);
  return highest * static_cast<double>(ZScaleOf(h));
}

void TViewNavigator::KeepCameraAbove(TViewPose& pose) const {
  pose.Camera.Z = std::max(pose.Camera.Z, GroundAt(pose.Camera.X, pose.Camera.Y) + Clearance());
}

void TViewNavigator::Shift(TMapHeader& header, double dx, double dy, double dz) const {
  TViewPose pose = PoseOf(header);
  for (TVector3* p : {&pose.Camera, &pose.Target}) p->X += dx, p->Y += dy, p->Z += dz;
  // Measured after the move, at the camera's new place. With ground at 50, a clearance of 5 and
  // the camera at 48, both points rise by 7, which leaves the viewing direction and distance
  // unchanged.
  const double lift = GroundAt(pose.Camera.X, pose.Camera.Y) + Clearance() - pose.Camera.Z;
  if (lift > 0) pose.Camera.Z += lift, pose.Target.Z += lift;
  SetPose(header, pose);
}

void TViewNavigator::Orbit(TMapHeader& header, double dx, double dy) const {
  TViewPose pose = PoseOf(header);
  const TOrbit from = OrbitOf(pose);
  if (from.Distance == 0) return;
  // A drag of 100 pixels turns 30 degrees; an azimuth past 360 does no harm, as only its sine and
  // cosine are used. The polar angle's upper limit widens for a camera already below level: from
  // 110 degrees, 50 pixels down would give 125 and is held at 110, while 50 pixels up gives 95.
  const double azimuth = (from.Azimuth + dx * kDegreesPerPixel) * kDegree;
  // Up on the screen is a smaller polar angle: higher.
  const double polar =
      std::clamp(from.Polar + dy * kDegreesPerPixel, kLeastPolar, std::max(kLevelPolar, from.Polar)) * kDegree;
  // The inverse of OrbitOf: the same distance from the target, at the new angles.
  pose.Camera = {pose.Target.X + from.Distance * std::sin(polar) * std::cos(azimuth),
                 pose.Target.Y + from.Distance * std::sin(polar) * std::sin(azimuth),
                 pose.Target.Z + from.Distance * std::cos(polar)};
  KeepCameraAbove(pose);
  SetPose(header, pose);
}

void TViewNavigator::Pan(TMapHeader& header, double dx, double dy) const {
  const TOrbit orbit = OrbitOf(PoseOf(header));
  if (orbit.Distance == 0) return;
  // At the target's distance a pixel of the picture spans about Distance x MagFactor /
  // ViewDistance map units.
  const double perPixel = orbit.Distance * MagFactorOf(header) / TViewNet::kViewDistance;
  const double a = orbit.Azimuth * kDegree;
  // The picture's right is (-sin a, cos a) on the ground and its far side (-cos a, -sin a): the
  // camera moves against the pointer so that the ground follows it.
  const double right = -dx * perPixel, forward = dy * perPixel;
  // With azimuth 0 and 2 map units per pixel, a drag of 10 pixels to the right makes right = -20
  // and shifts the view by (0, -20).
  Shift(header, -std::sin(a) * right - std::cos(a) * forward, std::cos(a) * right - std::sin(a) * forward, 0.0);
}

void TViewNavigator::Zoom(TMapHeader& header, double steps) const {
  TViewPose pose = PoseOf(header);
  const TOrbit from = OrbitOf(pose);
  if (from.Distance == 0 || steps == 0) return;
  // Two steps nearer turn a distance of 100 into 64, one step away turns it into 125. A camera at
  // 4 with a nearest distance of 10 would come to 3.2 on a step nearer, but the limit is then its
  // own 4, so it stays put.
  double distance = from.Distance * std::pow(kZoomFactor, steps);
  // A camera already beyond a limit is not pulled to it by a step the other way.
  if (steps > 0) distance = std::max(distance, std::min(from.Distance, NearestDistance()));
  else distance = std::min(distance, std::max(from.Distance, FarthestDistance()));
  // One factor for all three offsets keeps the camera on its line to the target; the early return
  // above rules out dividing by zero.
  const double scale = distance / from.Distance;
  pose.Camera = {pose.Target.X + (pose.Camera.X - pose.Target.X) * scale,
                 pose.Target.Y + (pose.Camera.Y - pose.Target.Y) * scale,
                 pose.Target.Z + (pose.Camera.Z - pose.Target.Z) * scale};
  KeepCameraAbove(pose);
  SetPose(header, pose);
}

// Rotates the target about the camera in the ground plane, so 18 turns (90 degrees) take a target
// offset of (10, 0) to (0, 10). The camera does not move, hence no ground check.
void TViewNavigator::Turn(TMapHeader& header, int turns) const {
  TViewPose pose = PoseOf(header);
  const double t = turns * kTurnDegrees * kDegree;
  const double x = pose.Target.X - pose.Camera.X, y = pose.Target.Y - pose.Camera.Y;
  pose.Target.X = pose.Camera.X + x * std::cos(t) - y * std::sin(t);
  pose.Target.Y = pose.Camera.Y + x * std::sin(t) + y * std::cos(t);
  SetPose(header, pose);
}

void TViewNavigator::Advance(TMapHeader& header, int steps) const {
  const TOrbit orbit = OrbitOf(PoseOf(header));
  // The cell width is the least step, so that a camera close to its target still gets along: with
  // cells of 10, a distance of 500 moves 50 and a distance of 40 moves 10. The azimuth points from
  // target to camera, so forward is its opposite.
  const double step = steps * std::max(kMoveShare * orbit.Distance, CellWidth());
  const double a = orbit.Azimuth * kDegree;
  Shift(header, -std::cos(a) * step, -std::sin(a) * step, 0.0);
}

void TViewNavigator::Climb(TMapHeader& header, int climbs) const {
  const TOrbit orbit = OrbitOf(PoseOf(header));
  // Going down ends at the clearance, because Shift lifts both points back by whatever the camera
  // lacks.
  Shift(header, 0.0, 0.0, climbs * std::max(kClimbShare * orbit.Distance, CellWidth()));
}

}  // namespace moravane
