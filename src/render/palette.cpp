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

#include <cmath>
#include <iterator>
#include <span>
#include <vector>

#include "model/codes.h"
#include "render/cell_colourer.h"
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

// A ramp's colours over entries first..last: colours picked at even steps of the distance its
// colours run through (so a ramp of few flat bands keeps each of them), each lit at the
// brightnesses the shading gives most.
void PutRamp(TLogPalette& p, int first, int last, const TRampTable& ramp) {
  constexpr double kBrightness[] = {0.4, 0.55, 0.7, 0.85, 1.0, 1.2, 1.4, 1.6};
  constexpr int kLevels = static_cast<int>(std::size(kBrightness));
  const int hues = (last - first + 1) / kLevels;
  const std::vector<TRgb>& c = ramp.Colours;
  if (c.empty() || hues < 1) return;
  auto step = [](TRgb a, TRgb b) {
    return std::sqrt(double((a.R - b.R) * (a.R - b.R) + (a.G - b.G) * (a.G - b.G) + (a.B - b.B) * (a.B - b.B)));
  };
  double length = 0;
  for (std::size_t i = 1; i < c.size(); ++i) length += step(c[i - 1], c[i]);
  std::size_t at = 0;
  double run = 0;  // the distance run up to colour `at`
  for (int k = 0; k < hues; ++k) {
    const double wanted = hues > 1 ? length * k / (hues - 1) : 0.0;
    while (at + 1 < c.size() && run + step(c[at], c[at + 1]) <= wanted + 1e-9) run += step(c[at], c[at + 1]), ++at;
    for (int level = 0; level < kLevels; ++level) {
      const TRgb lit = TCellColourer::LitRampColour(c[at], kBrightness[level]);
      SetRgb(p.Entries[first + k * kLevels + level], lit.R, lit.G, lit.B);
    }
  }
}

}  // namespace

TLogPalette BuildPalette(const TMapHeader& header, const TDisplay& display, const TRampTable* ramp) {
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

  if (ramp) PutRamp(palette, h, 251 - h, *ramp);

  // The water colour and the two plain backgrounds, so that they match exactly.
  PutColour(palette, 254 - h, header.TerrainColours[kTerrainWater]);
  SetRgb(palette.Entries[253 - h], 178, 187, 218);  // "Sky blue"
  SetRgb(palette.Entries[252 - h], 218, 187, 178);  // "Mars pink"

  return palette;
}

}  // namespace moravane
