#include "projection/camera_angles.h"

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "model/real48.h"

namespace moravane {

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
// A Real48 holds magnitudes below 2^127; a distance this large is refused before its rounding
// could reach that limit.
constexpr long double kReal48Limit = 0x1p126L;

}  // namespace

long double ArcSin(long double x) {
  x = RoundReal48(x);
  if (std::fabs(x) == 1.0L) return kPi / 2;
  long double s = RoundReal48(x * x);
  if (s >= 1.0L) return kPi / 2;
  return std::atan(x / std::sqrt(1.0L - s));
}

long double ArcCos(long double x) {
  x = RoundReal48(x);
  if (x == 0.0L) return kPi / 2;
  long double s = RoundReal48(x * x);
  if (s > 1.0L) s = 1.0L;
  long double r = std::atan(std::sqrt(1.0L - s) / x);
  // The angle lies in 0..pi: a negative arctangent belongs beyond pi/2. At x = -1 the quotient
  // is -0, whose arctangent is -0, not negative; that end is pi, not 0.
  if (r < 0 || (r == 0 && x < 0)) r += kPi;
  return r;
}

TCameraAngles CameraAngles(const TVector3& camera, const TVector3& target) {
  TCameraAngles out;  // all 0
  const long double dx = static_cast<long double>(target.X) - camera.X;
  const long double dy = static_cast<long double>(target.Y) - camera.Y;
  const long double dz = static_cast<long double>(target.Z) - camera.Z;
  const long double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (!(distance < kReal48Limit)) return out;  // not finite, or beyond what a Real48 holds
  out.Distance = RoundReal48(distance);
  if (out.Distance == 0) return out;

  const long double h = RoundReal48(std::sqrt(dx * dx + dy * dy));
  // Straight above or below, the direction in the plane is undefined: azimuth 0 (the quadrant
  // rules below then turn 360 - 0 into 0).
  const long double a = h == 0 ? 0.0L : RoundReal48(ArcSin(std::fabs(dy) / h) * 180.0L / kPi);

  long double azimuth;
  if (target.X == camera.X && target.Y > camera.Y) azimuth = 270;
  else if (target.X == camera.X && target.Y < camera.Y) azimuth = 90;
  else if (target.X > camera.X && target.Y >= camera.Y) azimuth = RoundReal48(180 + a);
  else if (target.X > camera.X && target.Y < camera.Y) azimuth = RoundReal48(180 - a);
  else if (target.X < camera.X && target.Y < camera.Y) azimuth = a;
  else azimuth = RoundReal48(360 - a);
  if (azimuth < 0) azimuth = RoundReal48(azimuth + 360);
  else if (azimuth >= 360) azimuth = RoundReal48(azimuth - 360);
  out.Azimuth = azimuth;

  const long double e = ArcCos(h / out.Distance) * 180.0L / kPi;
  if (camera.Z > target.Z) out.Polar = RoundReal48(90 - e);
  else if (camera.Z < target.Z) out.Polar = RoundReal48(90 + e);
  else out.Polar = 90;
  return out;
}

namespace {

std::string Describe(const char* what, const TVector3& p) {
  std::ostringstream out;
  out << what << " (" << p.X << ", " << p.Y << ", " << p.Z << ")";
  return out.str();
}

bool Viewable(const TVector3& p) {
  auto ok = [](double v) { return std::isfinite(v) && std::fabs(v) <= kLargestViewCoordinate; };
  return ok(p.X) && ok(p.Y) && ok(p.Z);
}

}  // namespace

TResult<TCameraAngles> ViewAngles(const TVector3& camera, const TVector3& target) {
  constexpr const char* kTooFar = " lies beyond the reach of the view transform: there is nothing to see";
  if (!Viewable(camera)) return TError::Failure(Describe("the camera", camera) + kTooFar);
  if (!Viewable(target)) return TError::Failure(Describe("the target", target) + kTooFar);
  const TCameraAngles angles = CameraAngles(camera, target);
  if (angles.Distance == 0)
    return TError::Failure(Describe("the camera", camera) + " is at the target: there is nothing to see");
  return angles;
}

TVector3 CameraOf(const TMapHeader& header) { return {header.CameraX, header.CameraY, header.CameraZ}; }

TVector3 TargetOf(const TMapHeader& header) { return {header.TargetX, header.TargetY, header.TargetZ}; }

void SetCameraAndTarget(TMapHeader& header, const TVector3& camera, const TVector3& target) {
  header.CameraX = camera.X, header.CameraY = camera.Y, header.CameraZ = camera.Z;
  header.TargetX = target.X, header.TargetY = target.Y, header.TargetZ = target.Z;
}

}  // namespace moravane
