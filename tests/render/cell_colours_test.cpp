// Cell shading and the colour of a cell under every colour scheme.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>

#include "model/codes.h"
#include "model/real48.h"
#include "render/cell_colourer.h"
#include "util/numeric.h"

namespace moravane {
namespace {

std::string Show(TColour c) {
  return std::string(IsPaletteRelative(c) ? "palette" : KindOf(c) == kPlainKind ? "plain" : "kind?") + "(" +
         std::to_string(RedOf(c)) + ", " + std::to_string(GreenOf(c)) + ", " + std::to_string(BlueOf(c)) + ")";
}

constexpr TColour kWater = Rgb(20, 60, 180);
constexpr TColour kBase = Rgb(50, 150, 50);
constexpr TColour kForest = Rgb(30, 90, 30);
constexpr TColour kTown = Rgb(150, 120, 90);
constexpr TColour kRocks = Rgb(120, 120, 120);
constexpr TColour kSnow = Rgb(240, 240, 250);

// The header the tests start from: distinct terrain colours, heights 0..1000, snow cover 30 and
// the light at 45 degrees from the north (light factor 29).
TMapHeader BaseHeader() {
  TMapHeader h{};
  for (int k = 0; k < kTerrainCount; ++k) h.TerrainColours[k] = Rgb(10 * k, 100, 200 - 5 * k);
  h.TerrainColours[kTerrainBase] = kBase;
  h.TerrainColours[kTerrainWater] = kWater;
  h.TerrainColours[kTerrainForest] = kForest;
  h.TerrainColours[kTerrainTown] = kTown;
  h.TerrainColours[kTerrainRocks] = kRocks;
  h.TerrainColours[kTerrainSnow] = kSnow;
  h.MinTerrainHeight = 0;
  h.MaxTerrainHeight = 1000;
  h.SnowCover = 30;
  h.LightAltitude = 45;
  h.LightAzimuth = 0;
  return h;
}

TGridCell Cell(std::int16_t terrain = kTerrainBase, std::int16_t aspect = 0, std::int16_t slope = 0) {
  TGridCell c{};
  c.Terrain = terrain;
  c.Aspect = aspect;
  c.Slope = slope;
  return c;
}

TEST(LightFactor, FromTheLightAltitude) {
  struct TCase {
    int Altitude, Factor;
  } cases[] = {{0, 0}, {90, 100}, {45, 29}, {-45, 29}, {60, 50}, {9, 1}};
  for (auto c : cases) {
    TMapHeader h = BaseHeader();
    h.LightAltitude = static_cast<std::int16_t>(c.Altitude);
    EXPECT_EQ(TCellColourer(h).LightFactor(), c.Factor) << c.Altitude;
  }
}

TEST(CellShade, WorkedCases) {
  struct TCase {
    std::int16_t Altitude, Azimuth, Aspect, Slope;
    std::int16_t Shade;
  };
  const TCase cases[] = {
      {45, 0, 225, 45, 29},    // facing the light: k = 100, the smallest shade (light factor 29)
      {45, 0, 45, 45, 228},    // facing away: 180 / 57.2958 is a little short of pi, k = -99
      {45, 0, 135, 45, 129},   // turned a quarter away: k = 0
      {90, 0, -1, 0, 200},     // a level cell counts as facing north: d1 = 225, d2 = 90, k = 0
      {0, 0, -1, 0, 170},      // ... which matters with the light low: d1 = 225 (not 226), k = -70
      {45, 0, -1, 100, 169},   // the same beyond the table of tilts: d2 = 55, k = -40
      {90, 0, 45, 89, 255},    // 100 + 100 + 99 is lowered to 255
      {45, 300, 300, 45, 33},  // d1 = 375, about 15 degrees round again: k = 96
      {0, 0, 225, 0, 0},       // light on the horizon straight at the cell
  };
  for (const TCase& c : cases) {
    TMapHeader h = BaseHeader();
    h.LightAltitude = c.Altitude;
    h.LightAzimuth = c.Azimuth;
    const TGridCell cell = Cell(kTerrainBase, c.Aspect, c.Slope);
    EXPECT_EQ(TCellColourer(h).CellShade(cell), c.Shade)
        << "aspect " << c.Aspect << ", slope " << c.Slope << ", light " << c.Altitude << "/" << c.Azimuth;
  }
}

TEST(CellShade, MatchesTheCosinesOfEverySettingExactly) {
  // The shading reads its cosines from a table for the usual differences and computes the rest;
  // both must give what the cosines themselves give, bit for bit, over every aspect and slope.
  const auto cosine = [](int d) { return std::cos(static_cast<long double>(d) / 57.2958L); };
  struct TLight {
    std::int16_t Altitude, Azimuth;
  };
  const TLight lights[] = {{0, 0}, {45, 0}, {90, 355}, {-60, 180}, {30, 3000}, {90, 32700}};
  for (const TLight& light : lights) {
    TMapHeader h = BaseHeader();
    h.LightAltitude = light.Altitude;
    h.LightAzimuth = light.Azimuth;
    const TCellColourer colourer(h);
    // Aspect -1 (a level cell) is shaded as aspect 0; slopes from 90 on lie beyond the table.
    for (int aspect = -1; aspect < 360; ++aspect) {
      for (int slope = 0; slope < 100; slope += 7) {
        const TGridCell cell = Cell(kTerrainBase, static_cast<std::int16_t>(aspect), static_cast<std::int16_t>(slope));
        const int d1 = std::abs(int{static_cast<std::int16_t>(std::max(aspect, 0) - 225 + light.Azimuth)});
        const int d2 = std::abs(slope - light.Altitude);
        const std::int64_t k = Trunc(100.0L * cosine(d2) * cosine(d1));
        const std::int64_t expected = std::min<std::int64_t>(colourer.LightFactor() + 100 - k, 255);
        ASSERT_EQ(colourer.CellShade(cell), expected)
            << "aspect " << aspect << ", slope " << slope << ", light " << light.Altitude << "/" << light.Azimuth;
        ASSERT_GE(colourer.CellShade(cell), colourer.LightFactor());
      }
    }
  }
}

TEST(ShadeColour, ScalesTheTerrainColour) {
  // m = Frac(shade / (LightFactor + 100) - 1) / 1.5 + 1 as a 6-byte real; each component becomes
  // Trunc(component x m), at most 255.
  struct TCase {
    std::int16_t Altitude, Shade;  // altitudes 0, 45 and 90 give the light factors 0, 29 and 100
    TColour Expected;
    TColour Stored = Rgb(10, 101, 255);
  };
  const TCase cases[] = {
      {0, 0, Rgb(10, 101, 255)},    // the difference is exactly -1: Frac gives 0 and m = 1
      {0, 1, Rgb(3, 34, 86)},       // m = 0.34
      // m held as a 6-byte real rounds 0.34 up, so 50 x m is 17, not 16.999..
      {0, 1, Rgb(17, 51, 85), Rgb(50, 150, 250)},
      {0, 100, Rgb(10, 101, 255)},  // the neutral shade, m = 1
      {0, 199, Rgb(16, 167, 255)},  // m = 1.66
      {0, 255, Rgb(13, 138, 255)},  // past twice the neutral shade Frac wraps: m = 1.3667
      {45, 129, Rgb(10, 101, 255)},
      {90, 50, Rgb(5, 50, 127)},    // m = 0.5: 50.5 and 127.5 are cut, not rounded
  };
  for (const TCase& c : cases) {
    TMapHeader h = BaseHeader();
    h.TerrainColours[3] = c.Stored;
    h.LightAltitude = c.Altitude;
    const TCellColourer colourer(h);
    EXPECT_EQ(Show(colourer.ShadeColour(3, c.Shade, false)), Show(c.Expected))
        << "light altitude " << c.Altitude << ", shade " << c.Shade;
    EXPECT_EQ(Show(colourer.ShadeColour(3, c.Shade, true)), Show(c.Expected | 0x02000000u))
        << "light altitude " << c.Altitude << ", shade " << c.Shade;
  }

  // Codes past the 24 configurable terrains take the base terrain's colour.
  const TCellColourer colourer(BaseHeader());
  EXPECT_EQ(Show(colourer.ShadeColour(24, 129, false)), Show(kBase));
  EXPECT_EQ(Show(colourer.ShadeColour(-3, 129, false)), Show(kBase));
}

TEST(ShadeColour, MatchesTheFactorHeldAsASixByteRealForEveryShade) {
  // Trunc(component x m) with m rounded to a 6-byte real, for every component and shade.
  TMapHeader h = BaseHeader();
  for (std::int16_t altitude : {0, 9, 30, 45, 60, 73, 89, 90}) {
    h.LightAltitude = altitude;
    const int lightFactor = TCellColourer(h).LightFactor();
    for (int c = 0; c < 256; c += 3) {
      h.TerrainColours[4] = Rgb(c, 255 - c, (c * 7) % 256);
      const TCellColourer colourer(h);
      for (int shade = -20; shade <= 300; ++shade) {
        const long double m =
            RoundReal48(Frac(static_cast<long double>(shade) / (lightFactor + 100) - 1.0L) / 1.5L + 1.0L);
        const auto scaled = [m](int v) { return std::min<std::int64_t>(Trunc(v * m), 255); };
        const TColour expected = Rgb(scaled(c), scaled(255 - c), scaled((c * 7) % 256));
        ASSERT_EQ(Show(colourer.ShadeColour(4, static_cast<std::int16_t>(shade), false)), Show(expected))
            << "light factor " << lightFactor << ", shade " << shade << ", component " << c;
      }
    }
  }
}

TEST(TerrainColour, WaterIsNeverShaded) {
  TMapHeader h = BaseHeader();
  const TCellColourer colourer(h);
  const TGridCell water = Cell(kTerrainWater), town = Cell(kTerrainTown);
  for (std::int16_t shade : {29, 60, 129, 228, 255}) {
    EXPECT_EQ(Show(colourer.TerrainColour(water, shade, false)), Show(kWater)) << "shade " << shade;
    EXPECT_EQ(Show(colourer.TerrainColour(water, shade, true)), Show(kWater | 0x02000000u)) << "shade " << shade;
    EXPECT_EQ(Show(colourer.TerrainColour(town, shade, true)), Show(colourer.ShadeColour(kTerrainTown, shade, true)));
  }
  // A stray kind byte in a stored colour does not leak into the cell colour.
  h.TerrainColours[kTerrainWater] = kWater | 0x7F000000u;
  EXPECT_EQ(Show(TCellColourer(h).TerrainColour(water, 60, false)), Show(kWater));
}

TEST(SchemeColours, EverySchemeOnEveryKindOfCell) {
  constexpr TColour kSilver = Rgb(192, 192, 192);
  const auto pal = [](TColour c) { return c | 0x02000000u; };
  const auto grey = [](int v) { return PaletteRgb(v, v, v); };
  struct TCase {
    int Scheme;
    std::int16_t Terrain;
    bool Gap;
    std::int16_t Shade;
    std::int16_t Mean;
    TColour Expected;
    std::int16_t SnowCover = 30;
  };
  // Light factor 29, so 129 is the neutral shade that leaves terrain colours as they are.
  const TCase cases[] = {
      // "Summer (16 Colours)": plain colours throughout.
      {kSchemeSummer16, kTerrainBase, false, 128, 0, Rgb(0, 128, 0)},
      {kSchemeSummer16, kTerrainBase, true, 128, 0, kSilver},
      {kSchemeSummer16, kTerrainTown, false, 129, 0, kTown},
      {kSchemeSummer16, kTerrainForest, false, 129, 0, kForest},
      {kSchemeSummer16, kTerrainWater, false, 60, 0, kWater},
      // "Summer": greens in steps of four shades, palette-relative; the terrains with ramps too.
      {kSchemeSummer, kTerrainBase, false, 128, 0, PaletteRgb(0, 130, 0)},
      {kSchemeSummer, kTerrainBase, false, 255, 0, PaletteRgb(0, 254, 0)},
      {kSchemeSummer, kTerrainBase, false, 29, 0, PaletteRgb(0, 30, 0)},
      {kSchemeSummer, kTerrainBase, true, 128, 0, kSilver},
      {kSchemeSummer, kTerrainWater, false, 60, 0, pal(kWater)},
      {kSchemeSummer, kTerrainForest, false, 129, 0, pal(kForest)},
      {kSchemeSummer, kTerrainRocks, false, 129, 0, pal(kRocks)},
      {kSchemeSummer, kTerrainSnow, false, 129, 0, pal(kSnow)},
      {kSchemeSummer, kTerrainTown, false, 129, 0, kTown},
      {kSchemeSummer, 40, false, 128, 0, PaletteRgb(0, 130, 0)},  // an unknown code is base terrain
      // The winter schemes: snow above 1000 x 0.7 + 10 x slope 5 = 750, brown below.
      {kSchemeWinter16, kTerrainBase, false, 100, 751, Rgb(150, 150, 150)},
      {kSchemeWinter16, kTerrainBase, false, 100, 750, Rgb(100, 75, 0)},
      {kSchemeWinter16, kTerrainBase, false, 102, 0, Rgb(102, 76, 0)},      // 76.5 to the even 76
      {kSchemeWinter16, kTerrainBase, false, 29, 900, Rgb(44, 44, 44)},     // 43.5 to the even 44
      {kSchemeWinter16, kTerrainBase, false, 170, 900, Rgb(255, 255, 255)}, // 255 at most
      {kSchemeWinter16, kTerrainBase, false, 100, 1050, Rgb(100, 75, 0), 0},  // no snow cover: line 1050
      {kSchemeWinter16, kTerrainBase, false, 100, 1051, Rgb(150, 150, 150), 0},
      {kSchemeWinter16, kTerrainBase, true, 100, 900, kSilver},
      {kSchemeWinter16, kTerrainSnow, false, 129, 900, kSnow},
      {kSchemeWinter, kTerrainBase, false, 100, 751, grey(150)},
      {kSchemeWinter, kTerrainBase, false, 100, 750, PaletteRgb(100, 75, 0)},
      {kSchemeWinter, kTerrainBase, true, 100, 751, kSilver},
      {kSchemeWinter, kTerrainWater, false, 60, 0, pal(kWater)},
      {kSchemeWinter, kTerrainSnow, false, 129, 0, pal(kSnow)},
      {kSchemeWinter, kTerrainTown, false, 129, 0, kTown},
      // "Desert": yellows from 1.2 x shade in steps of four.
      {kSchemeDesert, kTerrainBase, false, 100, 0, PaletteRgb(122, 122, 0)},
      {kSchemeDesert, kTerrainBase, false, 255, 0, PaletteRgb(254, 254, 0)},
      {kSchemeDesert, kTerrainBase, false, 29, 0, PaletteRgb(34, 34, 0)},
      {kSchemeDesert, kTerrainBase, true, 29, 0, kSilver},
      {kSchemeDesert, kTerrainRocks, false, 129, 0, pal(kRocks)},
      {kSchemeDesert, kTerrainWater, false, 60, 0, pal(kWater)},
      // "Polar": greys from 1.2 x shade; gap cells are coloured like the others.
      {kSchemePolar, kTerrainBase, false, 100, 0, grey(120)},
      {kSchemePolar, kTerrainBase, false, 255, 0, grey(255)},
      {kSchemePolar, kTerrainBase, false, 29, 0, grey(35)},
      {kSchemePolar, kTerrainBase, true, 100, 0, grey(120)},
      {kSchemePolar, kTerrainWater, false, 60, 0, pal(kWater)},
      {kSchemePolar, kTerrainTown, false, 129, 0, kTown},
      // "Mono": the shade itself, or the grey of the shaded terrain colour.
      {kSchemeMono, kTerrainBase, false, 200, 0, grey(200)},
      {kSchemeMono, kTerrainBase, true, 200, 0, grey(200)},
      {kSchemeMono, kTerrainTown, false, 129, 0, grey(120)},   // (150 + 120 + 90) div 3
      {kSchemeMono, kTerrainWater, false, 60, 0, grey(86)},    // (20 + 60 + 180) div 3, unshaded
      // "GIS Framework": the stored colours, unshaded, palette-relative, base terrain included.
      {kSchemeGisFramework, kTerrainBase, false, 60, 0, pal(kBase)},
      {kSchemeGisFramework, kTerrainTown, true, 60, 0, pal(kTown)},
      {kSchemeGisFramework, 40, false, 60, 0, pal(kBase)},
      // "BMP Overlay" paints white and "Virtual Summer" black under their drapes; unknown schemes black.
      {kSchemeBmpOverlay, kTerrainTown, false, 60, 0, Rgb(255, 255, 255)},
      {kSchemeVirtualSummer, kTerrainTown, false, 60, 0, Rgb(0, 0, 0)},
      {13, kTerrainTown, false, 60, 0, Rgb(0, 0, 0)},
  };
  for (const TCase& c : cases) {
    TMapHeader h = BaseHeader();
    h.ColourScheme = static_cast<std::uint8_t>(c.Scheme);
    h.SnowCover = c.SnowCover;
    TGridCell cell = Cell(c.Terrain, 0, 5);
    cell.HasGap = c.Gap;
    cell.MeanHeight = c.Mean;
    EXPECT_EQ(Show(TCellColourer(h).CellColour(cell, c.Shade)), Show(c.Expected))
        << "scheme " << c.Scheme << ", terrain " << c.Terrain << (c.Gap ? " with a gap" : "") << ", shade "
        << c.Shade << ", height " << c.Mean;
  }
}

TEST(SchemeColours, ShadedFromTheCellsOwnTilt) {
  // Light at 45 degrees from the north, a cell tilted 45 degrees towards it: shade 29, the
  // darkest; under "Summer" that is green (29 div 4) x 4 + 2 = 30.
  TMapHeader h = BaseHeader();
  h.ColourScheme = kSchemeSummer;
  const TCellColourer colourer(h);
  EXPECT_EQ(Show(colourer.CellColourAt(Cell(kTerrainBase, 225, 45), 1)), Show(PaletteRgb(0, 30, 0)));
  // Facing away: shade 228.
  EXPECT_EQ(Show(colourer.CellColourAt(Cell(kTerrainBase, 45, 45), 1)), Show(PaletteRgb(0, 230, 0)));
}

TEST(SchemeColours, ContoursByHeight) {
  const TColour kWhite = Rgb(255, 255, 255), kBlack = Rgb(0, 0, 0);
  struct TCase {
    int Scheme;
    std::int16_t Min, Max, Mean;
    TColour Expected;
  };
  const TCase cases[] = {
      // Stepped: fourteen bands of (1400 - 0) div 14 = 100, black at the bottom, grey at the top.
      {kSchemeContourStepped, 0, 1400, 0, kWhite},  // height 0 is always white
      {kSchemeContourStepped, 0, 1400, 50, kBlack},
      {kSchemeContourStepped, 0, 1400, 1399, Rgb(192, 192, 192)},
      {kSchemeContourStepped, 0, 1400, 1400, Rgb(128, 128, 128)},
      {kSchemeContourStepped, 200, 1600, 150, kBlack},   // -50 div 100 is band 0
      {kSchemeContourStepped, 200, 1600, 100, kWhite},   // band -1
      // Heights outside the range take the nearest end of the table.
      {kSchemeContourStepped, 500, 1900, 100, kWhite},   // band -4
      {kSchemeContourStepped, 0, 1400, 2500, Rgb(128, 128, 128)},  // band 25
      {kSchemeContourStepped, 32000, 0, 5, kWhite},      // the range a map without heights records
      // A range below 14 gets one band per height step.
      {kSchemeContourStepped, 0, 10, 3, Rgb(0, 255, 255)},  // band 3: entry 11
      {kSchemeContourStepped, 0, 10, 10, Rgb(0, 128, 0)},   // band 10: entry 4
      {kSchemeContourStepped, 7, 7, 7, kBlack},
      // Gradual: blue at the bottom, pale green halfway, red at the top, palette-relative.
      {kSchemeContourGradual, 0, 100, 0, PaletteRgb(0, 0, 255)},
      {kSchemeContourGradual, 0, 100, 25, PaletteRgb(98, 180, 236)},
      {kSchemeContourGradual, 0, 100, 50, PaletteRgb(180, 255, 180)},
      {kSchemeContourGradual, 0, 100, 100, PaletteRgb(255, 0, 0)},
      {kSchemeContourGradual, 0, 3, 1, PaletteRgb(128, 221, 221)},  // 255 sin(pi / 6) is 127.5 and a bit
      {kSchemeContourGradual, 0, 100, 150, PaletteRgb(255, 0, 0)},  // above the range: the top
      {kSchemeContourGradual, 0, 100, -1, PaletteRgb(0, 0, 255)},   // a gap's -1: the bottom
      {kSchemeContourGradual, -32768, 32767, 0, PaletteRgb(180, 255, 180)},  // the range needs 32 bits
      {kSchemeContourGradual, 100, 100, 100, kBlack},  // no range: every cell black
      {kSchemeContourGradual, 200, 100, 150, kBlack},
  };
  for (const TCase& c : cases) {
    TMapHeader h = BaseHeader();
    h.ColourScheme = static_cast<std::uint8_t>(c.Scheme);
    h.MinTerrainHeight = c.Min;
    h.MaxTerrainHeight = c.Max;
    TGridCell cell = Cell(kTerrainWater);  // terrain plays no part
    cell.MeanHeight = c.Mean;
    EXPECT_EQ(Show(TCellColourer(h).CellColourAt(cell, 1)), Show(c.Expected))
        << "scheme " << c.Scheme << ", heights " << c.Min << ".." << c.Max << ", height " << c.Mean;
  }
}

TEST(SchemeColours, GradualContoursMatchTheExtendedFunctionsAtEveryHeight) {
  // The colours are nearest(255 sin(f pi / 2)), nearest(255 sin(f pi)), nearest(255 cos(f pi / 2))
  // at extended precision, for f the height fraction held as a 6-byte real.
  constexpr long double kPi = std::numbers::pi_v<long double>;
  TMapHeader h = BaseHeader();
  h.ColourScheme = kSchemeContourGradual;
  TGridCell cell = Cell();
  struct TRange {
    std::int16_t Min, Max;
  };
  for (const TRange r : {TRange{0, 1}, TRange{0, 3}, TRange{0, 7}, TRange{-40, 960}, TRange{3, 1403}, TRange{-32768, 32767}}) {
    h.MinTerrainHeight = r.Min;
    h.MaxTerrainHeight = r.Max;
    const TCellColourer colourer(h);
    const std::int32_t range = std::int32_t{r.Max} - r.Min;
    for (std::int32_t h = r.Min; h <= r.Max; ++h) {
      cell.MeanHeight = static_cast<std::int16_t>(h);
      const long double f = RoundReal48(static_cast<long double>(h - r.Min) / range);
      const TColour expected =
          PaletteRgb(static_cast<unsigned>(RoundHalfEven(255.0L * std::sin(f * kPi / 2.0L))),
                     static_cast<unsigned>(std::max<std::int64_t>(0, RoundHalfEven(255.0L * std::sin(f * kPi)))),
                     static_cast<unsigned>(std::max<std::int64_t>(0, RoundHalfEven(255.0L * std::cos(f * kPi / 2.0L)))));
      ASSERT_EQ(Show(colourer.CellColourAt(cell, 1)), Show(expected)) << "heights " << r.Min << ".." << r.Max << ", height " << h;
    }
  }
}

}  // namespace
}  // namespace moravane
