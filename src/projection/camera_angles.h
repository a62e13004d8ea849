#pragma once
// The camera model: a camera on a sphere around the target, always looking at it, without roll.
// CameraAngles gives its direction and distance as seen from the target.
//
// The three results are held as Real48s: they are computed in extended precision (long double)
// and go through RoundReal48. Pictures depend on these roundings to the pixel.

#include "model/map_header.h"
#include "projection/vector3.h"
#include "util/result.h"

namespace moravane {

struct TCameraAngles {
  long double Azimuth = 0;   // degrees, 0 <= Azimuth < 360, counter-clockwise from +X; a Real48 value
  long double Polar = 0;     // degrees, 0 (straight above) .. 180 (straight below); a Real48 value
  long double Distance = 0;  // camera to target, map units; a Real48 value; 0: nothing to see
};

// Azimuth, polar angle and distance of the camera as seen from the target.
// - Camera and target at the same point: all three are 0, and nothing is to be drawn.
// - Camera straight above or below the target: the azimuth is 0 and the polar angle 0 or 180.
// - A position that is not finite, or so far away that a Real48 cannot hold the distance, is
//   treated like a camera at the target: all three 0.
TCameraAngles CameraAngles(const TVector3& camera, const TVector3& target);

// The largest coordinate a camera or target may have: beyond it the view transform's Real48 sums
// could overflow, and nothing can be drawn.
inline constexpr double kLargestViewCoordinate = 1e30;

// The angles of a view, or why there is none: camera and target at the same point, or a position
// that is not finite or lies beyond kLargestViewCoordinate. The reason names the positions:
// "the camera (5, 5, 5) is at the target: there is nothing to see".
TResult<TCameraAngles> ViewAngles(const TVector3& camera, const TVector3& target);

// The header's camera and target positions, and both set at once.
TVector3 CameraOf(const TMapHeader& header);
TVector3 TargetOf(const TMapHeader& header);
void SetCameraAndTarget(TMapHeader& header, const TVector3& camera, const TVector3& target);

// arcsin of x held as a Real48: pi/2 for |x| = 1 (for -1 as well), otherwise
// arctan(x / sqrt(1 - s)) with s = x^2 held as a Real48. When s rounds to 1 or more although |x|
// is not exactly 1 (a horizontal distance rounded below the offset it contains), there is nothing
// to divide by and the result is pi/2 as for |x| = 1.
long double ArcSin(long double x);

// arccos of x held as a Real48, in 0..pi: pi/2 for x = 0, otherwise arctan(sqrt(1 - s) / x) with
// s = x^2 held as a Real48 and lowered to 1 when above it, plus pi when that is negative.
long double ArcCos(long double x);

}  // namespace moravane
