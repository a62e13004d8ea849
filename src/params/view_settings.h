#pragma once
// The view settings of a map by name, as the command line's options and the Python module's
// attributes set them: each setter checks a value and stores it in the header, or says why not in
// a message that begins with the name the caller gives the setting ("--light altitude: 120 is
// outside 0..90" on the command line, "light altitude: 120 is outside 0..90" in Python). A refused
// value leaves the header as it was.

#include <array>
#include <string_view>

#include "model/map_header.h"
#include "util/result.h"

namespace moravane {

// The sides of a picture: 1..kMaxPictureSide pixels.
inline constexpr int kMaxPictureSide = 16384;

// A colour scheme, background or grid colour by its display text ("Summer", case ignored) or by
// its code ("3").
TResult<void> SetScheme(TMapHeader& header, std::string_view name, std::string_view value);
TResult<void> SetBackground(TMapHeader& header, std::string_view name, std::string_view value);
TResult<void> SetGridColour(TMapHeader& header, std::string_view name, std::string_view value);

// A position x, y, z in map units; a height below 0 is one not set, which a render proposes.
TResult<void> SetCamera(TMapHeader& header, std::string_view name, const std::array<double, 3>& position);
TResult<void> SetTarget(TMapHeader& header, std::string_view name, const std::array<double, 3>& position);
// The light's altitude 0..90 and azimuth 0..359 in degrees, kept to whole degrees.
TResult<void> SetLight(TMapHeader& header, std::string_view name, double altitude, double azimuth);
// The pan, x and y each -1..1, as fractions of the picture's width and height.
TResult<void> SetPan(TMapHeader& header, std::string_view name, double x, double y);
// Vertical scaling 0.2..5 and perspective 0.5..5.
TResult<void> SetScale(TMapHeader& header, std::string_view name, double scale);
TResult<void> SetPerspective(TMapHeader& header, std::string_view name, double perspective);
// Magnification 10..50, cloud density 0..255 (0: no clouds), snow cover 0..100.
TResult<void> SetMagnification(TMapHeader& header, std::string_view name, long long magnification);
TResult<void> SetClouds(TMapHeader& header, std::string_view name, long long density);
TResult<void> SetSnow(TMapHeader& header, std::string_view name, long long cover);
// The bitmap "BMP Overlay" drapes: a file name of at most 80 characters.
TResult<void> SetOverlayBitmap(TMapHeader& header, std::string_view name, std::string_view file);

// Why a value is not within lo..hi ("--scale: 9 is outside 0.2..5", "--scale: nan is not a finite
// number"), or nothing.
TResult<void> CheckRange(std::string_view name, double value, double lo, double hi);

}  // namespace moravane
