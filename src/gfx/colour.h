#pragma once
// Colour values: 32 bits, byte 0 red, byte 1 green, byte 2 blue, byte 3 the kind (0 plain,
// 2 palette-relative). All 32 bits set is the invalid colour that reading outside a bitmap gives.

#include <cstdint>

namespace moravane {

using TColour = std::uint32_t;

inline constexpr TColour kInvalidColour = 0xFFFFFFFFu;
inline constexpr std::uint8_t kPlainKind = 0;
inline constexpr std::uint8_t kPaletteRelativeKind = 2;

constexpr TColour Rgb(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}
constexpr TColour PaletteRgb(unsigned r, unsigned g, unsigned b) {
  return Rgb(r, g, b) | (TColour{kPaletteRelativeKind} << 24);
}
constexpr std::uint8_t RedOf(TColour c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GreenOf(TColour c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueOf(TColour c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr std::uint8_t KindOf(TColour c) { return static_cast<std::uint8_t>(c >> 24); }
constexpr bool IsPaletteRelative(TColour c) { return c != kInvalidColour && KindOf(c) == kPaletteRelativeKind; }
// The same red, green and blue as a plain colour.
constexpr TColour PlainOf(TColour c) { return c & 0x00FFFFFFu; }

}  // namespace moravane
