// Colour matching on indexed pictures: the static colours keep their slots, palette-relative
// colours take the nearest logical entry, plain colours the nearest static colour, ties the
// lowest index.

#include <gtest/gtest.h>

#include "gfx/bitmap.h"
#include "gfx/colour_table.h"
#include "gfx/system_colours.h"

namespace moravane {
namespace {

// A palette laid out as the renderer builds one for 20 reserved colours: the first ten system
// colours at both ends, a green ramp in between, the sky colour at 243, black at 255.
TLogPalette RendererLikePalette() {
  const TSystemColours& s = StandardSystemColours();
  TLogPalette p;
  for (int i = 0; i < 10; ++i) {
    p.Entries[i] = s.Palette.Entries[i];
    p.Entries[245 + i] = s.Palette.Entries[i];
  }
  for (int i = 0; i < 62; ++i) p.Entries[10 + i] = {static_cast<std::uint8_t>(2 * (i + 1)), static_cast<std::uint8_t>(4 * (i + 1)),
                                                    static_cast<std::uint8_t>(2 * (i + 1)), 0};
  p.Entries[243] = {178, 187, 218, 0};
  return p;
}

TEST(SystemColours, StandardStaticColoursSitAtBothEnds) {
  const TSystemColours& s = StandardSystemColours();
  EXPECT_EQ(s.ReservedCount, 20);
  EXPECT_EQ(ColourOf(s.Palette.Entries[0]), Rgb(0, 0, 0));
  EXPECT_EQ(ColourOf(s.Palette.Entries[9]), Rgb(166, 202, 240));
  EXPECT_EQ(ColourOf(s.Palette.Entries[246]), Rgb(255, 251, 240));
  EXPECT_EQ(ColourOf(s.Palette.Entries[255]), Rgb(255, 255, 255));
  EXPECT_EQ(ColourOf(s.Palette.Entries[100]), Rgb(0, 0, 0));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(s.IsStaticSlot(i), i < 10 || i >= 246) << i;
}

TEST(ColourTable, RealisedTableKeepsStaticSlotsAndLogicalEntriesBetween) {
  TColourTable t;
  const TLogPalette p = RendererLikePalette();
  t.Realise(p, StandardSystemColours());
  for (int i = 10; i < 246; ++i) EXPECT_EQ(t.Entry(i), ColourOf(p.Entries[i])) << i;
  for (int i = 246; i < 256; ++i) EXPECT_EQ(t.Entry(i), ColourOf(StandardSystemColours().Palette.Entries[i])) << i;
}

TEST(ColourTable, MatchingRules) {
  TColourTable t;
  t.Realise(RendererLikePalette(), StandardSystemColours());
  struct TCase {
    TColour Colour;
    int Slot;
  } cases[] = {
      {Rgb(255, 255, 255), 255},         // plain white really is white
      {Rgb(250, 250, 250), 255},         // plain colours go to the nearest static colour
      {Rgb(60, 120, 60), 2},             // ... not to the palette's greens: (0, 128, 0)
      {Rgb(200, 10, 10), 249},           // (255, 0, 0)
      {PaletteRgb(60, 122, 60), 39},     // palette-relative: the nearest entry, (60, 120, 60)
      {PaletteRgb(0, 130, 0), 2},        // the palette holds the system green as entry 2
      {PaletteRgb(178, 187, 218), 243},  // the sky colour's own entry
      {PaletteRgb(255, 255, 255), 8},    // (192, 220, 192) is the palette's nearest to white;
                                         // its copy at 253 loses the tie
  };
  for (const auto& c : cases) EXPECT_EQ(t.Match(c.Colour), c.Slot) << std::hex << c.Colour;
}

TEST(ColourTable, TiesGoToTheLowestIndex) {
  TColourTable t;
  TLogPalette p;
  p.Entries[30] = {100, 0, 0, 0};
  p.Entries[20] = {100, 0, 0, 0};
  p.Entries[40] = {0, 0, 100, 0};
  t.Realise(p, StandardSystemColours());
  EXPECT_EQ(t.Match(PaletteRgb(100, 0, 0)), 20);
  // (50, 0, 50) is as far from (100, 0, 0) as from (0, 0, 100) and from black (entry 0) it is
  // nearer still: black wins, and among the blacks the first.
  EXPECT_EQ(t.Match(PaletteRgb(50, 0, 50)), 0);
  // Equidistant plain colour between static black (slot 0) and static maroon (128, 0, 0, slot 1).
  EXPECT_EQ(t.Match(Rgb(64, 0, 0)), 0);
}

TEST(ColourTable, LogicalEntriesOnStaticSlotsTakeTheNearestTableColour) {
  // An overlay image's palette with its own colour in slot 3 and again in 100: entry 3 is the
  // nearest (the lower of the two), and it is drawn with the nearest colour the table has, its
  // copy in slot 100.
  TColourTable t;
  TLogPalette p;
  for (int i = 0; i < 256; ++i) p.Entries[i] = {static_cast<std::uint8_t>(i), 50, 50, 0};
  p.Entries[3] = {200, 100, 50, 0};
  p.Entries[100] = {200, 100, 50, 0};
  t.Realise(p, StandardSystemColours());
  EXPECT_EQ(t.Entry(3), Rgb(128, 128, 0));  // the static colour keeps its slot
  EXPECT_EQ(t.Match(PaletteRgb(200, 100, 50)), 100);
}

TEST(ColourTable, AdoptedTableAndItsEntryCount) {
  // A 16-colour file's table: plain colours match among all slots; palette-relative ones only
  // among the 16 listed entries, not the unlisted blacks.
  TLogPalette p;
  p.NumEntries = 16;
  for (int i = 0; i < 16; ++i) p.Entries[i] = {static_cast<std::uint8_t>(100 + 10 * i), 100, 100, 0};
  TColourTable t;
  t.Adopt(p);
  EXPECT_FALSE(t.HasStaticSlots());
  EXPECT_EQ(t.Match(Rgb(0, 0, 0)), 16);  // the first unlisted (black) slot
  EXPECT_EQ(t.Match(PaletteRgb(0, 0, 0)), 0);
  EXPECT_EQ(t.Match(Rgb(152, 99, 101)), 5);
}

TEST(ColourTable, CachedMatchesFollowPaletteChanges) {
  TBitmap b(1, 1, TPixelFormat::Indexed8);
  TLogPalette p;
  p.Entries[50] = {0, 200, 0, 0};
  b.SetPalette(p);
  EXPECT_EQ(b.ValueOf(PaletteRgb(0, 190, 0)), 50u);
  p.Entries[50] = {0, 0, 0, 0};
  p.Entries[60] = {0, 200, 0, 0};
  b.SetPalette(p);
  EXPECT_EQ(b.ValueOf(PaletteRgb(0, 190, 0)), 60u);
}

}  // namespace
}  // namespace moravane
