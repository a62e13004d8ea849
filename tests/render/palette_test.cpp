// The colour tables and the palette that every colour scheme gives the picture.
#include <gtest/gtest.h>

#include <string>

#include "model/codes.h"
#include "render/colour_tables.h"
#include "render/palette.h"

namespace moravane {
namespace {

// Both overloads bring their colour to plain red, green and blue, so table entries, palette
// entries and packed colours can be compared directly. An entry's flags and a packed colour's kind
// byte are dropped here, which is why the tests that care about them check Flags and KindOf
// separately.
TRgb RgbOf(const TPaletteEntry& e) { return {e.Red, e.Green, e.Blue}; }
TRgb RgbOf(TColour c) { return {RedOf(c), GreenOf(c), BlueOf(c)}; }

// Comparing these strings instead of the structs makes a failed check print both colours as
// decimal triples.
std::string Show(TRgb c) {
  return "(" + std::to_string(c.R) + ", " + std::to_string(c.G) + ", " + std::to_string(c.B) + ")";
}

// Stands both for the unused slots at the end of a colour table and for palette entries that no
// ramp, fixed colour or system copy fills.
constexpr TRgb kBlack{0, 0, 0};

// The palette for a display with n reserved colours and a header with a recognisable water colour.
struct TPaletteNet {
  // The constructor does not build the palette, so a test can still change Header or Display
  // first. Whatever is changed later shows in Palette after the next Build.
  explicit TPaletteNet(int reserved, int scheme) : Display(MakeDisplay(reserved)) {
    Header.ColourScheme = static_cast<std::uint8_t>(scheme);
    Header.TerrainColours[kTerrainWater] = Rgb(20, 60, 180);
  }
  // Static because it runs in the constructor's initialiser list, before the other members exist.
  static TDisplay MakeDisplay(int reserved) {
    TDisplay d = TDisplay::Palette256();
    d.SetReservedColours(reserved);
    return d;
  }
  void Build() { Palette = BuildPalette(Header, Display); }
  TRgb At(int i) const { return RgbOf(Palette.Entries[i]); }
  // Reads the display's own palette rather than fixed values, so the expected system colours
  // follow whatever the display reports.
  TRgb System(int i) const { return RgbOf(Display.SystemPalette().Entries[i]); }

  TDisplay Display;
  TMapHeader Header{};
  TLogPalette Palette;
};

// The loops check the regular part of each table against its formula; the list after them pins the
// exceptions, the ends and the entries on both sides of each jump.
TEST(ColourTables, EdgeEntriesAndRules) {
  // The rule-made tables, entry by entry, with their named exceptions.
  for (int i = 0; i < 64; ++i) {
    // The step of 4 skips one value, 128: entry 30 gives 4 * 31 = 124 and entry 31 gives 4 * 33 =
    // 132. Entry 61 reaches 252, and one more step would give 256, which does not fit a byte, so
    // the rule stops there.
    const int v = i <= 30 ? 4 * (i + 1) : 4 * (i + 2);
    // Entries 46 and 54 depart from the rule in green alone: it would give 188 and 220, while the
    // table holds 181 and 213.
    if (i <= 61 && i != 46 && i != 54) {
      EXPECT_EQ(kBaseGreens[i], Triple(2 * (i + 1), 4 * (i + 1), 2 * (i + 1))) << "BaseGreens " << i;
    }
    if (i <= 61) {
      EXPECT_EQ(kSummerGreens[i], Triple(0, v, 0)) << "SummerGreens " << i;
      EXPECT_EQ(kDesertYellows[i], Triple(v, v, 0)) << "DesertYellows " << i;
    }
    // This ramp has no gap, so it runs one entry further than the greens: entry 62 is (252, 189,
    // 0), and entry 63 would need a red of 256.
    if (i <= 62) {
      EXPECT_EQ(kWinterBrowns[i], Triple(4 * (i + 1), 3 * (i + 1), 0)) << "WinterBrowns " << i;
    }
    // Holds for all 64 entries, also the last two outside the rule, which are 129 and 127, one on
    // either side of the skipped value.
    EXPECT_NE(kSummerGreens[i].G, 128) << "SummerGreens " << i;
    // Entry 56 is (229, 229, 236), slightly blue, and is listed by value below.
    if (i != 56) {
      EXPECT_TRUE(kGreys64[i].R == kGreys64[i].G && kGreys64[i].G == kGreys64[i].B) << "Greys64 " << i;
    }
  }
  for (int i = 0; i < 32; ++i) {
    // The same gap at 128 with a step of 8: entry 14 gives 120, entry 15 gives 136, and entry 29
    // ends at 248. Entries 30 and 31 are black.
    const int v = i <= 14 ? 8 * (i + 1) : 8 * (i + 2);
    if (i <= 29) {
      EXPECT_EQ(kYellows32[i], Triple(v, v, 0)) << "Yellows32 " << i;
    }
    EXPECT_TRUE(kGreys32[i].R == kGreys32[i].G && kGreys32[i].G == kGreys32[i].B) << "Greys32 " << i;
  }

  struct TEntry {
    const char* Table;
    TRgb Actual, Expected;
  };
  const TEntry entries[] = {
      {"BaseGreens 0", kBaseGreens[0], {2, 4, 2}},
      {"BaseGreens 46", kBaseGreens[46], {94, 181, 94}},
      {"BaseGreens 54", kBaseGreens[54], {110, 213, 110}},
      {"BaseGreens 61", kBaseGreens[61], {124, 248, 124}},
      {"BaseGreens 62", kBaseGreens[62], kBlack},
      {"BaseGreens 63", kBaseGreens[63], kBlack},
      {"SummerGreens 30", kSummerGreens[30], {0, 124, 0}},
      {"SummerGreens 31", kSummerGreens[31], {0, 132, 0}},
      {"SummerGreens 61", kSummerGreens[61], {0, 252, 0}},
      {"SummerGreens 62", kSummerGreens[62], {0, 129, 0}},
      {"SummerGreens 63", kSummerGreens[63], {0, 127, 0}},
      {"WinterBrowns 62", kWinterBrowns[62], {252, 189, 0}},
      {"WinterBrowns 63", kWinterBrowns[63], {255, 176, 0}},
      {"DesertYellows 31", kDesertYellows[31], {132, 132, 0}},
      {"DesertYellows 62", kDesertYellows[62], {127, 127, 0}},
      {"DesertYellows 63", kDesertYellows[63], {129, 129, 0}},
      {"Greys64 0", kGreys64[0], {4, 4, 4}},
      {"Greys64 32", kGreys64[32], {132, 132, 132}},
      {"Greys64 33", kGreys64[33], {140, 140, 140}},
      {"Greys64 55", kGreys64[55], {232, 232, 232}},
      {"Greys64 56", kGreys64[56], {229, 229, 236}},
      {"Greys64 60", kGreys64[60], {252, 252, 252}},
      {"Greys64 61", kGreys64[61], {226, 226, 226}},
      {"Greys64 63", kGreys64[63], {246, 246, 246}},
      {"Yellows32 14", kYellows32[14], {120, 120, 0}},
      {"Yellows32 15", kYellows32[15], {136, 136, 0}},
      {"Yellows32 29", kYellows32[29], {248, 248, 0}},
      {"Yellows32 30", kYellows32[30], kBlack},
      {"Yellows32 31", kYellows32[31], kBlack},
      {"Greys32 20", kGreys32[20], {84, 84, 84}},
      {"Greys32 21", kGreys32[21], {92, 92, 92}},
      {"Greys32 31", kGreys32[31], {172, 172, 172}},
      {"Rainbow128 0", kRainbow128[0], {255, 0, 0}},
      {"Rainbow128 42", kRainbow128[42], {220, 221, 127}},
      {"Rainbow128 63", kRainbow128[63], {180, 254, 180}},
      {"Rainbow128 64", kRainbow128[64], {177, 254, 182}},
      {"Rainbow128 126", kRainbow128[126], {0, 2, 255}},
      {"Rainbow128 127", kRainbow128[127], {0, 0, 255}},
      {"ContourColours16 0", RgbOf(kContourColours16[0]), {128, 128, 128}},
      {"ContourColours16 1", RgbOf(kContourColours16[1]), {192, 192, 192}},
      {"ContourColours16 7", RgbOf(kContourColours16[7]), {255, 0, 0}},
      {"ContourColours16 14", RgbOf(kContourColours16[14]), kBlack},
      {"ContourColours16 15", RgbOf(kContourColours16[15]), {255, 255, 255}},
  };
  for (const TEntry& e : entries) EXPECT_EQ(Show(e.Actual), Show(e.Expected)) << e.Table;
  for (TColour c : kContourColours16) EXPECT_EQ(KindOf(c), kPlainKind);  // contour colours are plain
}

TEST(BuildPalette, ReservedHalfFromTheDisplay) {
  // h := N div 2 for N in 1..32, else 10. The system colours sit at 0..h-1 and again (the first
  // h, not the last h) at 255-h..254; BaseGreens starts at h; water, "Sky blue" and "Mars pink"
  // come just below the second copy; 255 stays black.
  struct TCase {
    int Reserved, Half;
  };
  // The rows take both ends of the range 1..32 and the values just outside it. 31 shows the
  // division rounding down to 15, and 1 gives a half of 0, so neither system copy has any entries
  // and BaseGreens starts at entry 0.
  const TCase cases[] = {{0, 10}, {-4, 10}, {1, 0}, {2, 1}, {20, 10}, {31, 15}, {32, 16}, {33, 10}, {256, 10}};
  for (const TCase& c : cases) {
    // This scheme adds no ramp after BaseGreens, so everything between the greens and the three
    // fixed colours can be expected black.
    TPaletteNet p(c.Reserved, kSchemeSummer16);
    p.Build();
    const int h = c.Half;
    const std::string where = "N = " + std::to_string(c.Reserved);
    for (int i = 0; i < h; ++i) {
      EXPECT_EQ(Show(p.At(i)), Show(p.System(i))) << where << ", entry " << i;
      EXPECT_EQ(Show(p.At(255 - h + i)), Show(p.System(i))) << where << ", entry " << 255 - h + i;
    }
    for (int i = 0; i < 64; ++i) EXPECT_EQ(Show(p.At(h + i)), Show(kBaseGreens[i])) << where << ", entry " << h + i;
    // The bound stops just below the lowest fixed colour at 252 - h. With h = 10 the black run is
    // 74..241; with the checks around it, all 256 entries are then covered.
    for (int i = h + 64; i < 252 - h; ++i) EXPECT_EQ(Show(p.At(i)), Show(kBlack)) << where << ", entry " << i;
    EXPECT_EQ(Show(p.At(254 - h)), Show({20, 60, 180})) << where;
    EXPECT_EQ(Show(p.At(253 - h)), Show({178, 187, 218})) << where;
    EXPECT_EQ(Show(p.At(252 - h)), Show({218, 187, 178})) << where;
    EXPECT_EQ(Show(p.At(255)), Show(kBlack)) << where;
  }
}

TEST(BuildPalette, SchemeRampsAtTheUsualDisplay) {
  // With 20 reserved colours (h = 10).
  struct TCase {
    int Scheme;
    int Entry;
    TRgb Expected;
  };
  // Ramps follow one another from h without gaps, so an entry is the ramp's start plus the table
  // index. Summer has BaseGreens at 10..73, SummerGreens at 74..137, Yellows32 at 138..169 and
  // Greys32 at 170..201. Winter puts Greys64 at 138..201 and Yellows32 at 202..233, so entry 194
  // is Greys64 56. The gradual contour and mono ramps take 128 entries from h, in place of
  // BaseGreens.
  const TCase cases[] = {
      {kSchemeSummer, 10, {2, 4, 2}},        // BaseGreens 0
      {kSchemeSummer, 74, {0, 4, 0}},        // SummerGreens 0
      {kSchemeSummer, 137, {0, 127, 0}},     // SummerGreens 63
      {kSchemeSummer, 138, {8, 8, 0}},       // Yellows32 0
      {kSchemeSummer, 170, {4, 4, 4}},       // Greys32 0
      {kSchemeSummer, 201, {172, 172, 172}}, // Greys32 31
      {kSchemeSummer, 202, kBlack},
      {kSchemeWinter, 74, {4, 3, 0}},        // WinterBrowns 0
      {kSchemeWinter, 137, {255, 176, 0}},   // WinterBrowns 63
      {kSchemeWinter, 194, {229, 229, 236}}, // Greys64 56
      {kSchemeWinter, 202, {8, 8, 0}},       // Yellows32 0
      {kSchemeWinter, 231, {248, 248, 0}},   // Yellows32 29
      {kSchemeWinter, 233, kBlack},          // Yellows32 31
      {kSchemeDesert, 74, {4, 4, 0}},
      {kSchemeDesert, 137, {129, 129, 0}},
      {kSchemeDesert, 138, {4, 4, 4}},
      {kSchemeDesert, 169, {172, 172, 172}},
      {kSchemeDesert, 170, kBlack},
      {kSchemePolar, 74, {4, 4, 4}},
      {kSchemePolar, 137, {246, 246, 246}},
      {kSchemePolar, 138, {8, 8, 0}},
      {kSchemePolar, 169, kBlack},           // Yellows32 31
      {kSchemePolar, 170, kBlack},
      {kSchemeContourGradual, 10, {255, 0, 0}},  // pure red at h
      {kSchemeContourGradual, 73, {180, 254, 180}},
      {kSchemeContourGradual, 137, {0, 0, 255}}, // pure blue at h+127
      {kSchemeContourGradual, 138, kBlack},
      {kSchemeMono, 10, {0, 0, 0}},
      {kSchemeMono, 11, {2, 2, 2}},
      {kSchemeMono, 137, {254, 254, 254}},  // the top of the grey ramp is not white
      {kSchemeMono, 138, kBlack},
  };
  for (const TCase& c : cases) {
    TPaletteNet p(20, c.Scheme);
    p.Build();
    EXPECT_EQ(Show(p.At(c.Entry)), Show(c.Expected)) << "scheme " << c.Scheme << ", entry " << c.Entry;
    // The fixed entries and the system copies are there under every scheme.
    EXPECT_EQ(Show(p.At(244)), Show({20, 60, 180})) << "scheme " << c.Scheme;
    // With h = 10 the three fixed colours fill 242..244, directly below the second system copy at
    // 245..254.
    EXPECT_EQ(Show(p.At(243)), Show({178, 187, 218})) << "scheme " << c.Scheme;
    EXPECT_EQ(Show(p.At(242)), Show({218, 187, 178})) << "scheme " << c.Scheme;
    EXPECT_EQ(Show(p.At(245)), Show(p.System(0))) << "scheme " << c.Scheme;
    EXPECT_EQ(Show(p.At(254)), Show(p.System(9))) << "scheme " << c.Scheme;
  }

  // Winter leaves 234..241 black; Mono's ramp has no pure white.
  TPaletteNet winter(20, kSchemeWinter);
  winter.Build();
  // These eight entries lie between the end of Yellows32 at 233 and the lowest fixed colour at
  // 242.
  for (int i = 234; i <= 241; ++i) EXPECT_EQ(Show(winter.At(i)), Show(kBlack)) << "entry " << i;
  TPaletteNet mono(20, kSchemeMono);
  mono.Build();
  // Grey level 2 * i ends at 254 for i = 127, in entry 137.
  for (int i = 0; i < 128; ++i) EXPECT_EQ(Show(mono.At(10 + i)), Show(Triple(2 * i, 2 * i, 2 * i))) << "entry " << i;
}

// Pins the order in which overlapping parts win: a ramp overwrites the system copy, and the fixed
// colours overwrite the ramp. Building these parts in another order would change the entries
// checked here.
TEST(BuildPalette, WinterOnThirtyTwoReservedColoursRunsIntoTheSystemCopy) {
  // h = 16: Yellows32 covers 208..239, over the first entry of the second system copy; then the
  // water, "Sky blue" and "Mars pink" take 236..238 from Yellows32 28..30.
  TPaletteNet p(32, kSchemeWinter);
  p.Build();
  EXPECT_EQ(Show(p.At(208)), Show({8, 8, 0}));
  // The last yellow before the fixed colours: 208 + 27 = 235.
  EXPECT_EQ(Show(p.At(235)), Show(kYellows32[27]));
  EXPECT_EQ(Show(p.At(236)), Show({218, 187, 178}));
  EXPECT_EQ(Show(p.At(237)), Show({178, 187, 218}));
  EXPECT_EQ(Show(p.At(238)), Show({20, 60, 180}));
  // The second system copy starts at 255 - 16 = 239, which is also the ramp's last slot, 208 + 31.
  // The ramp's value is the one expected.
  EXPECT_EQ(Show(p.At(239)), Show(kYellows32[31]));
  EXPECT_EQ(Show(p.At(240)), Show(p.System(1)));  // the system copy goes on after the ramp
  EXPECT_EQ(Show(p.At(254)), Show(p.System(15)));
  EXPECT_EQ(Show(p.At(16)), Show(kBaseGreens[0]));
  EXPECT_EQ(Show(p.At(80)), Show(kWinterBrowns[0]));
  EXPECT_EQ(Show(p.At(144)), Show(kGreys64[0]));
}

TEST(BuildPalette, GisFrameworkPutsTheTerrainColoursOverBaseGreens) {
  TPaletteNet p(20, kSchemeGisFramework);
  // Each terrain gets a different colour, so one copied to the wrong entry is noticed. This also
  // replaces the water colour that the constructor set, hence the check of entry 244 against the
  // header below.
  for (int k = 0; k < kTerrainCount; ++k) p.Header.TerrainColours[k] = Rgb(k, 10 * k, 250 - k);
  // Must come after the loop, which would otherwise overwrite it. Terrain 3 lands in entry 10 + 3
  // = 13, whose flags are checked at the end.
  p.Header.TerrainColours[3] = Rgb(1, 2, 3) | 0xAB000000u;  // a stray kind byte is not copied anywhere
  p.Build();
  for (int k = 0; k < kTerrainCount; ++k)
    EXPECT_EQ(Show(p.At(10 + k)), Show(RgbOf(p.Header.TerrainColours[k]))) << "terrain " << k;
  // BaseGreens is still there under the terrain colours and shows again from its entry 24 on, at
  // palette entry 34.
  for (int i = 24; i < 64; ++i) EXPECT_EQ(Show(p.At(10 + i)), Show(kBaseGreens[i])) << "entry " << 10 + i;
  EXPECT_EQ(Show(p.At(244)), Show(RgbOf(p.Header.TerrainColours[kTerrainWater])));
  EXPECT_EQ(p.Palette.Entries[13].Flags, 0);
}

TEST(BuildPalette, SchemesWithoutRampsGetTheCommonPartOnly) {
  // Wireframe is the reference for the other schemes. Summer16, among those compared with it, has
  // its colours checked entry by entry for 20 reserved colours in ReservedHalfFromTheDisplay,
  // which ties the whole group to known values.
  TPaletteNet wireframe(20, kSchemeWireframe);
  wireframe.Build();
  // The two bare numbers at the end stand for scheme values with no ramp of their own; 255 is the
  // largest the header's byte can hold.
  const int schemes[] = {kSchemeSummer16,      kSchemeWinter16, kSchemeContourStepped, kSchemeBmpOverlay,
                         kSchemeVirtualSummer, 13,              255};
  for (int scheme : schemes) {
    TPaletteNet p(20, scheme);
    p.Build();
    EXPECT_EQ(p.Palette, wireframe.Palette) << "scheme " << scheme;
  }
}

TEST(BuildPalette, FollowsTheWaterColourAndTheReservedCount) {
  // A new water colour lands in entry 254 - h, entries keep no flags but the system colours', and
  // a new reserved count moves everything.
  TPaletteNet p(20, kSchemeSummer16);
  p.Header.TerrainColours[kTerrainWater] = Rgb(1, 99, 200);
  p.Build();
  EXPECT_EQ(Show(p.At(244)), Show({1, 99, 200}));
  EXPECT_EQ(int{p.Palette.Version}, 0x300);
  EXPECT_EQ(int{p.Palette.NumEntries}, 256);
  // Covers the greens, the black gap and the three fixed colours. The system copies at 0..9 and
  // 245..254 are left out because their entries may carry flags.
  for (int i = 10; i < 245; ++i) EXPECT_EQ(int{p.Palette.Entries[i].Flags}, 0) << "entry " << i;

  // Now h = 1 on the same object: BaseGreens moves to 1..64, so entry 10 holds its entry 9, and
  // water moves to 254 - 1 = 253.
  p.Display.SetReservedColours(2);
  p.Build();
  EXPECT_EQ(Show(p.At(1)), Show(kBaseGreens[0]));
  EXPECT_EQ(Show(p.At(253)), Show({1, 99, 200}));
  EXPECT_EQ(Show(p.At(10)), Show(kBaseGreens[9]));
  // Entry 244 held the water colour after the first build, so black here shows that nothing of the
  // earlier palette is left behind.
  EXPECT_EQ(Show(p.At(244)), Show(kBlack));
}

}  // namespace
}  // namespace moravane
