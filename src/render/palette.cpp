// The palette of each colour scheme.
//
// Layout with h the reserved half (10 on the usual display with 20 reserved colours):
//   0 .. h-1            the display's first h system colours
//   h .. h+63           BaseGreens (schemes 1, 9 and 10 write over part or all of it)
//   h+64 ..             the scheme's own ramps
//   252-h, 253-h, 254-h "Mars pink", "Sky blue", the water colour
//   255-h .. 254        the same first h system colours again
//   255                 black
#include "render/palette.h"

#include <span>

#include "model/codes.h"
#include "render/colour_tables.h"

namespace moravane {
namespace {

// The reserved half: half the display's reserved colours, or 10 when the display reports a count
// outside 1..32 (a display without a hardware palette may report 0).
int ReservedHalf(int reservedColours) {
  return reservedColours >= 1 && reservedColours <= 32 ? reservedColours / 2 : 10;
}

void SetRgb(TPaletteEntry& e, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  e.Red = r;
  e.Green = g;
  e.Blue = b;
}

// Writes a table's red, green and blue into the entries from first on; flags are left alone.
void Put(TLogPalette& p, int first, std::span<const TRgb> table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    const TRgb c = table[i];
    SetRgb(p.Entries[first + static_cast<int>(i)], c.R, c.G, c.B);
  }
}

void PutColour(TLogPalette& p, int at, TColour c) { SetRgb(p.Entries[at], RedOf(c), GreenOf(c), BlueOf(c)); }

}  // namespace

TLogPalette BuildPalette(const TMapHeader& header, const TDisplay& display) {
  // Made from scratch, flags included, so that nothing of an earlier scheme or display survives
  // (a different reserved count moves the system colours).
  TLogPalette palette;

  // The system colours at both ends; the second copy repeats the first h, not the last h.
  const int h = ReservedHalf(display.ReservedColours());
  const TLogPalette& system = display.SystemPalette();
  for (int i = 0; i < h; ++i) {
    palette.Entries[i] = system.Entries[i];
    palette.Entries[255 - h + i] = system.Entries[i];
  }

  Put(palette, h, kBaseGreens);

  // The ramps of the scheme's palette-relative cell colours. h is at most 16, so the last ramp
  // (h+223) stays inside the palette; where it meets the second system copy it wins.
  switch (header.ColourScheme) {
    case kSchemeGisFramework:
      for (int k = 0; k < kTerrainCount; ++k) PutColour(palette, h + k, header.TerrainColours[k]);
      break;
    case kSchemeSummer:
      Put(palette, h + 64, kSummerGreens);
      Put(palette, h + 128, kYellows32);
      Put(palette, h + 160, kGreys32);
      break;
    case kSchemeWinter:
      Put(palette, h + 64, kWinterBrowns);
      Put(palette, h + 128, kGreys64);
      Put(palette, h + 192, kYellows32);
      break;
    case kSchemeDesert:
      Put(palette, h + 64, kDesertYellows);
      Put(palette, h + 128, kGreys32);
      break;
    case kSchemePolar:
      Put(palette, h + 64, kGreys64);
      Put(palette, h + 128, kYellows32);
      break;
    case kSchemeContourGradual:
      Put(palette, h, kRainbow128);
      break;
    case kSchemeMono:
      // Greys 0, 2 .. 254: no entry of the ramp is pure white.
      for (int i = 0; i < 128; ++i) {
        const auto v = static_cast<std::uint8_t>(2 * i);
        SetRgb(palette.Entries[h + i], v, v, v);
      }
      break;
    default:
      break;  // the common part only
  }

  // The water colour and the two plain backgrounds, so that they match exactly.
  PutColour(palette, 254 - h, header.TerrainColours[kTerrainWater]);
  SetRgb(palette.Entries[253 - h], 178, 187, 218);  // "Sky blue"
  SetRgb(palette.Entries[252 - h], 218, 187, 178);  // "Mars pink"

  return palette;
}

}  // namespace moravane
