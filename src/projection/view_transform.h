#pragma once
// The view transform of a picture: the rotation from map space into view space and the scale
// factors of the pyramid-shaped field of view. Whoever draws a net makes one per picture with
// SetupView and projects the net's cells with it (TProjector, ProjectCell).
//
// View space: x to the right of the screen as seen from the camera, y up, z toward the camera;
// the target is the origin. Values held as Real48s (the angles, the matrix sums) are computed in
// extended precision and go through RoundReal48; arithmetic on doubles alone is double arithmetic.

#include <cstdint>

#include "model/map_header.h"
#include "projection/real48_rounding.h"
#include "projection/vector3.h"

namespace moravane {

// Degrees to radians for the view matrix: times 0.017453 (not pi / 180), held as a Real48.
// The two constants give slightly different pictures; the view matrix keeps this one.
long double DegToRad(long double degrees);

// The rotation for a camera at the given azimuth and polar angle (degrees), row by row:
//   row 1 (-sin a, cos a, 0)                  screen x, to the right
//   row 2 (-cos a cos b, -sin a cos b, sin b) screen y, up
//   row 3 (cos a sin b, sin a sin b, 0)       depth toward the camera, from a point's foot only
void BuildViewMatrix(long double azimuth, long double polar, double matrix[3][3]);

// The screen clip rectangle; all four edges are inclusive.
struct TClipRect {
  std::int16_t Left;
  std::int16_t Top;
  std::int16_t Right;
  std::int16_t Bottom;
};

// The view transform of one picture. What holds: only SetupView makes one, so its fields agree
// with each other (the frustum, the scales and the clip rectangle follow from the size and the
// viewing distance); all zero, it projects nothing. Whoever draws owns it (the view net and the
// preview keep their last picture's) and hands it to the projection, which only reads it.
struct TViewTransform {
  std::int16_t VirtualWidth = 0;   // picture size in pixels after magnification, 0..32767
  std::int16_t VirtualHeight = 0;
  std::int16_t ViewDistance = 0;   // viewing distance in pixels
  double SinHalfX = 0, SinHalfY = 0;  // sines of the half field-of-view angles
  double FrustumX = 0, FrustumY = 0;  // ViewDistance x SinHalfX, ViewDistance x SinHalfY
  double XScale = 0, YScale = 0;      // 1 / (2 SinHalfX), 1 / (2 SinHalfY)
  TClipRect ClipRect{};               // (0, 0, VirtualWidth - 1, VirtualHeight - 1)
  double ViewMatrix[3][3] = {};       // map space (relative to the target) to view space, row by row
};

// The view transform for a picture of width x height pixels:
// VirtualWidth/Height = Trunc(size x magFactor), saturated to 0..32767; the half field-of-view
// sines; FrustumX/Y; XScale/YScale; ClipRect and ViewMatrix. ViewDistance is 500 for the main
// view and 200 for the preview. A picture that comes out empty (no width, no height or no viewing
// distance) gives a transform that projects nothing.
TViewTransform SetupView(std::int16_t width, std::int16_t height, std::int16_t viewDistance, long double azimuth,
                         long double polar, double magFactor);

// Magnification / 50.0, the picture's magnification factor.
double MagFactorOf(const TMapHeader& header);

// The height factor: VerticalScale / HeightDivisor, times 100 when MapUnits is 2, held as a
// Real48. A divisor of 0 (which a loaded map never has) counts as 1, and a factor beyond what a
// Real48 holds is held as the largest one.
long double ZScaleOf(const TMapHeader& header);

// matrix x v, each of the three dot products accumulated in a Real48, rounded after every
// addition, and handed on as a double. Inputs must keep the sums inside the Real48 range.
inline TVector3 ViewFromMap(const double matrix[3][3], const TVector3& v) {
  double out[3];
  for (int row = 0; row < 3; ++row) {
    double sum = HoldReal48(static_cast<long double>(matrix[row][0]) * v.X);
    sum = HoldReal48(sum + static_cast<long double>(matrix[row][1]) * v.Y);
    out[row] = HoldReal48(sum + static_cast<long double>(matrix[row][2]) * v.Z);
  }
  return {out[0], out[1], out[2]};
}

}  // namespace moravane
