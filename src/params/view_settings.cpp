/*
 * Checks view settings given as text or numbers and stores them in the map header's fields.
 * Scheme, background and grid colour pass through Code, which turns text into a number, and
 * StoreCode, which writes it; most numeric settings pass through CheckRange. Each setter finishes
 * all its checks before its first write, so a setting of several parts is never stored by half.
 * Errors carry the caller's name for the setting in front, put there by Named.
 */
#include "params/view_settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "model/codes.h"

namespace moravane {
namespace {

std::string Named(std::string_view name, const std::string& what) { return std::string(name) + ": " + what; }

// A code given by its display text or its number first..first + count - 1.
TResult<int> Code(std::string_view name, std::string_view text, std::optional<int> (*fromName)(std::string_view),
                  int first, int count, std::string_view (*nameOf)(int)) {
  // The display text is tried first; only a text that is no name is read as a number.
  if (auto code = fromName(text)) return *code;
  const std::string digits(text);
  char* end = nullptr;
  // strtol needs a terminated string, which a string_view does not promise, hence the copy. The
  // whole text must be used up: "3" is a code if it lies in the range, "3x" is not. A number too
  // large for long comes back as the largest or smallest long and fails the range test.
  const long v = std::strtol(digits.c_str(), &end, 10);
  if (!digits.empty() && *end == '\0' && v >= first && v < first + count) return static_cast<int>(v);
  std::string names;
  // Gives a list such as "A", "B" for the message, in code order.
  for (int c = first; c < first + count; ++c) names += (names.empty() ? "\"" : ", \"") + std::string(nameOf(c)) + "\"";
  return TError::Failure(Named(name, "unknown value \"" + digits + "\"; use one of " + names));
}

// Stores a code that Code read into the header's field, or passes on why it could not be read.
template <typename TField>
TResult<void> StoreCode(TMapHeader& h, TField TMapHeader::*field, TResult<int> code) {
  // An error leaves before the field is touched.
  if (!code) return code.TakeError();
  h.*field = static_cast<TField>(code.Value());
  return {};
}

TResult<void> CheckFinite(std::string_view name, const std::array<double, 3>& v) {
  for (double x : v)
    if (!std::isfinite(x)) return TError::Failure(Named(name, std::to_string(x) + " is not a finite number"));
  return {};
}

}  // namespace

TResult<void> CheckRange(std::string_view name, double value, double lo, double hi) {
  // This has to come before the comparisons: NaN is neither less than lo nor greater than hi and
  // would pass them.
  if (!std::isfinite(value)) return TError::Failure(Named(name, std::to_string(value) + " is not a finite number"));
  if (value < lo || value > hi) {
    char buf[96];
    // Both bounds are themselves allowed: with 0..90, 90 passes and 120 gives "120 is outside
    // 0..90".
    std::snprintf(buf, sizeof buf, "%g is outside %g..%g", value, lo, hi);
    return TError::Failure(Named(name, buf));
  }
  return {};
}

TResult<void> SetScheme(TMapHeader& h, std::string_view name, std::string_view value) {
  return StoreCode(h, &TMapHeader::ColourScheme, Code(name, value, SchemeFromName, 0, kSchemeCount, SchemeName));
}

TResult<void> SetBackground(TMapHeader& h, std::string_view name, std::string_view value) {
  // Background codes start at kFirstBackground rather than at a fixed 0, so the numbers accepted
  // shift with it.
  return StoreCode(h, &TMapHeader::Background, Code(name, value, BackgroundFromName, kFirstBackground, kBackgroundCount, BackgroundName));
}

TResult<void> SetGridColour(TMapHeader& h, std::string_view name, std::string_view value) {
  return StoreCode(h, &TMapHeader::GridColour, Code(name, value, GridColourFromName, 0, kGridColourCount, GridColourName));
}

TResult<void> SetCamera(TMapHeader& h, std::string_view name, const std::array<double, 3>& p) {
  // Only infinities and NaN are refused; a negative height must get through, as it marks a
  // position not set.
  if (TResult<void> finite = CheckFinite(name, p); !finite) return finite;
  h.CameraX = p[0], h.CameraY = p[1], h.CameraZ = p[2];
  return {};
}

TResult<void> SetTarget(TMapHeader& h, std::string_view name, const std::array<double, 3>& p) {
  if (TResult<void> finite = CheckFinite(name, p); !finite) return finite;
  h.TargetX = p[0], h.TargetY = p[1], h.TargetZ = p[2];
  return {};
}

TResult<void> SetLight(TMapHeader& h, std::string_view name, double altitude, double azimuth) {
  const std::string n(name);
  // Both angles are checked before either is stored, so a bad azimuth cannot leave a new altitude
  // behind.
  if (TResult<void> ok = CheckRange(n + " altitude", altitude, 0, 90); !ok) return ok;
  if (TResult<void> ok = CheckRange(n + " azimuth", azimuth, 0, 359); !ok) return ok;
  h.LightAltitude = static_cast<std::int16_t>(std::lround(altitude));
  // The range is checked before rounding: 358.6 becomes 359, while 359.6 is refused and so never
  // turns into 360.
  h.LightAzimuth = static_cast<std::int16_t>(std::lround(azimuth));
  return {};
}

TResult<void> SetPan(TMapHeader& h, std::string_view name, double x, double y) {
  const std::string n(name);
  if (TResult<void> ok = CheckRange(n + " x", x, -1, 1); !ok) return ok;
  if (TResult<void> ok = CheckRange(n + " y", y, -1, 1); !ok) return ok;
  // Converted to the header's Real48 only after both parts have passed.
  h.PanX = Real48::From(x);
  h.PanY = Real48::From(y);
  return {};
}

TResult<void> SetScale(TMapHeader& h, std::string_view name, double scale) {
  if (TResult<void> ok = CheckRange(name, scale, 0.2, 5.0); !ok) return ok;
  h.VerticalScale = Real48::From(scale);
  return {};
}

TResult<void> SetPerspective(TMapHeader& h, std::string_view name, double perspective) {
  if (TResult<void> ok = CheckRange(name, perspective, 0.5, 5.0); !ok) return ok;
  h.Perspective = Real48::From(perspective);
  return {};
}

TResult<void> SetMagnification(TMapHeader& h, std::string_view name, long long magnification) {
  // Checked at full width, before the cast to 16 bits: 65556 would otherwise wrap round to 20 and
  // look valid.
  if (TResult<void> ok = CheckRange(name, static_cast<double>(magnification), 10, 50); !ok) return ok;
  h.Magnification = static_cast<std::int16_t>(magnification);
  return {};
}

TResult<void> SetClouds(TMapHeader& h, std::string_view name, long long density) {
  if (TResult<void> ok = CheckRange(name, static_cast<double>(density), 0, 255); !ok) return ok;
  h.CloudDensity = static_cast<std::int16_t>(density);
  return {};
}

TResult<void> SetSnow(TMapHeader& h, std::string_view name, long long cover) {
  if (TResult<void> ok = CheckRange(name, static_cast<double>(cover), 0, 100); !ok) return ok;
  h.SnowCover = static_cast<std::int16_t>(cover);
  return {};
}

TResult<void> SetOverlayBitmap(TMapHeader& h, std::string_view name, std::string_view file) {
  // Exactly 80 is still accepted, and so is an empty name; size() counts bytes.
  if (file.size() > 80) return TError::Failure(Named(name, "the name is longer than 80 characters"));
  h.OverlayBitmap.Set(file);
  return {};
}

}  // namespace moravane
