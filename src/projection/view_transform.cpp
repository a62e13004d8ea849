#include "projection/view_transform.h"

#include <cmath>

#include "model/real48.h"
#include "util/numeric.h"

namespace moravane {

long double DegToRad(long double degrees) { return RoundReal48(degrees * 0.017453L); }

void BuildViewMatrix(long double azimuth, long double polar, double matrix[3][3]) {
  const double a = static_cast<double>(DegToRad(azimuth));
  const double b = static_cast<double>(DegToRad(polar));
  const double sinA = std::sin(a), cosA = std::cos(a);
  const double sinB = std::sin(b), cosB = std::cos(b);
  const double rows[3][3] = {
      {-sinA, cosA, 0},
      {-cosA * cosB, -sinA * cosB, sinB},
      // No cos b in the Z column: depth is measured from a point's horizontal position only.
      {cosA * sinB, sinA * sinB, 0},
  };
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) matrix[r][c] = rows[r][c];
}

TViewTransform SetupView(std::int16_t width, std::int16_t height, std::int16_t viewDistance, long double azimuth,
                         long double polar, double magFactor) {
  TViewTransform object;
  auto virtualSize = [magFactor](std::int16_t size) {
    return static_cast<std::int16_t>(Clamp<std::int64_t>(Trunc(size * magFactor), 0, 32767));
  };
  object.VirtualWidth = virtualSize(width);
  object.VirtualHeight = virtualSize(height);
  object.ViewDistance = viewDistance;

  const double vd = viewDistance;
  object.SinHalfX = std::sin(std::atan((object.VirtualWidth / 2.0) / vd));
  object.SinHalfY = std::sin(std::atan((object.VirtualHeight / 2.0) / vd));
  object.FrustumX = vd * object.SinHalfX;
  object.FrustumY = vd * object.SinHalfY;
  // The ratios by which the picture exceeds the span the projection gives the field of view's side
  // planes: with them the view pyramid fills the clip rectangle exactly.
  object.XScale = 1.0 / (2 * object.SinHalfX);
  object.YScale = 1.0 / (2 * object.SinHalfY);

  object.ClipRect.Left = 0;
  object.ClipRect.Top = 0;
  object.ClipRect.Right = static_cast<std::int16_t>(object.VirtualWidth - 1);
  object.ClipRect.Bottom = static_cast<std::int16_t>(object.VirtualHeight - 1);

  BuildViewMatrix(azimuth, polar, object.ViewMatrix);
  return object;
}

double MagFactorOf(const TMapHeader& header) {
  return static_cast<std::int16_t>(header.Magnification) / 50.0;
}

long double ZScaleOf(const TMapHeader& header) {
  const std::int16_t divisor = header.HeightDivisor;
  const long double unit = static_cast<std::int16_t>(header.MapUnits) == 2 ? 100.0L : 1.0L;
  const long double factor = header.VerticalScale.Value() / (divisor == 0 ? 1 : divisor) * unit;
  constexpr long double kLargest = 0x1.fffffffffep126L;  // the largest Real48
  if (std::fabs(factor) > kLargest) return factor < 0 ? -kLargest : kLargest;
  return RoundReal48(factor);
}

}  // namespace moravane
