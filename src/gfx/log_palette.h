#pragma once
// The logical palette of a picture: version 0x300 and 256 entries of red, green, blue and a flags
// byte, one byte each. It is the colour set that palette-relative colours are matched against.

#include <cstdint>
#include <cstring>

#include "gfx/colour.h"

namespace moravane {

#pragma pack(push, 1)
struct TPaletteEntry {
  std::uint8_t Red;
  std::uint8_t Green;
  std::uint8_t Blue;
  std::uint8_t Flags;
  friend constexpr bool operator==(TPaletteEntry, TPaletteEntry) = default;
};

struct TLogPalette {
  static constexpr int kEntryCount = 256;

  std::uint16_t Version = 0x300;
  std::uint16_t NumEntries = kEntryCount;  // entries that take part in matching (1..256)
  TPaletteEntry Entries[kEntryCount] = {};  // all black with flags 0 in a new palette

  // The entries that palette-relative colours are matched against: NumEntries, kept in 1..256.
  int MatchCount() const { return NumEntries == 0 || NumEntries > kEntryCount ? kEntryCount : NumEntries; }

  friend bool operator==(const TLogPalette& a, const TLogPalette& b) {
    return std::memcmp(&a, &b, sizeof(TLogPalette)) == 0;
  }
};
#pragma pack(pop)

static_assert(sizeof(TPaletteEntry) == 4);
static_assert(sizeof(TLogPalette) == 4 + 256 * 4);

// The plain colour of a palette entry.
constexpr TColour ColourOf(TPaletteEntry e) { return Rgb(e.Red, e.Green, e.Blue); }
// A palette entry of a colour's red, green and blue, flags 0.
constexpr TPaletteEntry EntryOf(TColour c) { return {RedOf(c), GreenOf(c), BlueOf(c), 0}; }

}  // namespace moravane
