#pragma once
// TViewNavigator: moving the camera of a map's view with the mouse and the keys, as the main
// window's picture lets the user do. Every move changes the camera and target positions of a
// header and nothing else, and keeps the view drawable:
// - an orbit turns the camera about the target (azimuth) and raises or lowers it (polar angle),
//   never past straight above the target nor below level with it;
// - a pan moves camera and target together over the ground, in the picture's directions;
// - a zoom brings the camera nearer the target or farther from it along the line between them,
//   never nearer than one grid cell (never onto the target) and never beyond reach of the view;
// - the keys turn the view about the camera, move camera and target forward or back, or raise
//   and lower them together.
// After every move the camera stays at least half a grid cell above the ground under it (the
// highest corner of the cell it is over; outside the map, of the nearest cell at the edge): an
// orbit or zoom raises the camera alone, the moves of camera and target raise both.

#include "model/map_header.h"
#include "model/net.h"
#include "projection/vector3.h"

namespace moravane {

// The camera and target of a view.
struct TViewPose {
  TVector3 Camera;
  TVector3 Target;
  friend constexpr bool operator==(const TViewPose&, const TViewPose&) = default;
};

TViewPose PoseOf(const TMapHeader& header);
void SetPose(TMapHeader& header, const TViewPose& pose);

// The camera as seen from the target, in degrees and map units (doubles, for moving it; the
// renderer's own angles are CameraAngles').
struct TOrbit {
  double Azimuth = 0;  // 0..360, counter-clockwise from +X
  double Polar = 0;    // 0 straight above .. 180 straight below
  double Distance = 0;
};
TOrbit OrbitOf(const TViewPose& pose);

class TViewNavigator {
 public:
  // Degrees of azimuth and of polar angle per pixel of an orbiting drag.
  static constexpr double kDegreesPerPixel = 0.3;
  // The distance is multiplied by this for each step of the wheel towards the picture (or
  // divided by it away from it), and for each "+" or "-".
  static constexpr double kZoomFactor = 0.8;
  // Degrees of one turn of the arrow keys.
  static constexpr double kTurnDegrees = 5.0;
  // A forward or back step is this part of the distance, a climb this part of it.
  static constexpr double kMoveShare = 0.1;
  static constexpr double kClimbShare = 0.05;
  // The highest the camera goes on an orbit: just short of straight above the target, which
  // would lose the azimuth.
  static constexpr double kLeastPolar = 1.0;
  // The lowest: level with the target (a camera already lower stays where it is).
  static constexpr double kLevelPolar = 90.0;

  // The grid of the net is the ground (its heights are read at every move: the net must outlive
  // the navigator and keep its grid).
  explicit TViewNavigator(const TNet& net);

  // A drag of (dx, dy) pixels: right turns the camera to its right about the target (the
  // azimuth grows), up raises it.
  void Orbit(TMapHeader& header, double dx, double dy) const;
  // A drag of (dx, dy) pixels: the ground follows the pointer, about as far as it moves at the
  // target's distance.
  void Pan(TMapHeader& header, double dx, double dy) const;
  // steps > 0 nearer (the wheel turned towards the picture, "+"), < 0 farther.
  void Zoom(TMapHeader& header, double steps) const;
  // The arrow keys: turns > 0 to the left (counter-clockwise from above), steps > 0 forward;
  // Page Up / Page Down: climbs > 0 up.
  void Turn(TMapHeader& header, int turns) const;
  void Advance(TMapHeader& header, int steps) const;
  void Climb(TMapHeader& header, int climbs) const;

  // The height of the ground under (x, y) in map units: the highest corner of the grid cell
  // there (of the nearest cell at the edge outside the map); 0 for a net without a grid.
  double GroundAt(double x, double y) const;
  // Half a grid cell: how far the camera keeps above the ground.
  double Clearance() const;
  // The nearest the camera comes to the target, and the farthest it goes.
  double NearestDistance() const;
  double FarthestDistance() const;

 private:
  // Moves camera and target by (dx, dy) over the ground, lifting both together when the camera
  // would come below the ground.
  void Shift(TMapHeader& header, double dx, double dy, double dz) const;
  // Lifts the camera alone above the ground.
  void KeepCameraAbove(TViewPose& pose) const;
  double CellWidth() const;

  const TNet& Net_;
};

}  // namespace moravane
