#pragma once
// The colour tables of the colour schemes: the ramps that fill a picture's palette for each
// scheme, and the 16 contour colours. Entries are red, green, blue triples, listed from index 0.

#include <array>
#include <cstdint>

#include "gfx/colour.h"

namespace moravane {

struct TRgb {
  std::uint8_t R, G, B;
  friend constexpr bool operator==(TRgb, TRgb) = default;
};

constexpr TRgb Triple(int r, int g, int b) {
  return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

extern const std::array<TRgb, 64> kBaseGreens;     // every scheme's palette part from h
extern const std::array<TRgb, 64> kSummerGreens;   // "Summer" base greens
extern const std::array<TRgb, 64> kWinterBrowns;   // "Winter" ground
extern const std::array<TRgb, 64> kDesertYellows;  // "Desert" ground
extern const std::array<TRgb, 64> kGreys64;        // "Winter" snow, "Polar" ground
extern const std::array<TRgb, 32> kYellows32;
extern const std::array<TRgb, 32> kGreys32;
extern const std::array<TRgb, 128> kRainbow128;    // "Contour (gradual)"
// Plain colours of "Contour (stepped)", from the top band (0, grey) to the bottom (14, black);
// 15 is white.
extern const std::array<TColour, 16> kContourColours16;

}  // namespace moravane
