/*
 * Checks the header's view defaults byte by byte, then the tables that turn codes into texts and
 * texts into codes. The header test compares raw bytes with a copy, so a write outside the listed
 * offsets fails as well as a wrong value. The table tests run both ways and share some entries,
 * such as scheme 3, Summer.
 */
#include "model/map_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/codes.h"

namespace moravane {
namespace {

TEST(MapHeader, ViewDefaultsSetExactlyTheirFields) {
  // Fill every byte with a pattern; after the defaults only the listed fields may differ.
  TMapHeader h;
  auto* bytes = reinterpret_cast<std::uint8_t*>(&h);
  for (std::size_t i = 0; i < sizeof h; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  // The copy has to be taken before the defaults are applied, or there is nothing to compare with.
  TMapHeader before = h;
  ApplyViewDefaults(h);

  EXPECT_EQ(h.Magnification, 50);
  EXPECT_EQ(h.CloudDensity, 0);
  EXPECT_EQ(h.Background, 141);
  EXPECT_EQ(h.CameraX, 10.0);
  EXPECT_EQ(h.CameraY, 10.0);
  EXPECT_EQ(h.CameraZ, -1.0);
  EXPECT_EQ(h.TargetX, 100.0);
  EXPECT_EQ(h.TargetY, 100.0);
  EXPECT_EQ(h.TargetZ, -1.0);

  // Half-open byte ranges in the header: {51, 2} exempts bytes 51 and 52. Moving a field means
  // changing its entry here.
  struct TRange {
    std::size_t Offset, Size;
  } changed[] = {{51, 2}, {929, 2}, {917, 12}, {67, 2}, {1012, 48}};
  const auto* after = reinterpret_cast<const std::uint8_t*>(&h);
  const auto* orig = reinterpret_cast<const std::uint8_t*>(&before);
  for (std::size_t i = 0; i < sizeof h; ++i) {
    bool inChanged = false;
    for (auto r : changed) inChanged |= i >= r.Offset && i < r.Offset + r.Size;
    if (inChanged) continue;
    ASSERT_EQ(after[i], orig[i]) << "byte " << i << " changed";
  }
  // The pattern leaves 22, 29 up to 99 in these bytes, so a zero proves they were written.
  for (std::size_t i = 917; i < 929; ++i) EXPECT_EQ(after[i], 0) << "pan byte " << i;
}

TEST(Codes, TextsOfEveryCodeTable) {
  EXPECT_EQ(SchemeName(0), "Wireframe");
  EXPECT_EQ(SchemeName(8), "Contour (stepped)");
  EXPECT_EQ(SchemeName(12), "Virtual Summer");
  // 12 is the last scheme; codes on either side of the table give an empty text.
  EXPECT_EQ(SchemeName(13), "");
  EXPECT_EQ(SchemeName(-1), "");
  EXPECT_EQ(GridColourName(1), "Grey");
  EXPECT_EQ(GridColourName(4), "");
  EXPECT_EQ(BackgroundName(142), "Fractal sky");
  EXPECT_EQ(BackgroundName(150), "White");  // the editor shows unknown backgrounds as white
  EXPECT_EQ(TerrainName(1), "Water - sea, river, loch etc.");
  EXPECT_EQ(TerrainName(23), "_User16");
  EXPECT_EQ(ResourceString(2001 + 3), "Summer");
  EXPECT_EQ(ResourceString(2151 + 4), "Mars pink");
  for (int c = 0; c < kSchemeCount; ++c) EXPECT_LE(SchemeName(c).size(), 25u);
}

TEST(Codes, NamesGiveCodesBack) {
  EXPECT_EQ(SchemeFromName("summer"), 3);
  // Case and outer blanks are ignored, but the whole name counts: this is not code 3, plain
  // Summer.
  EXPECT_EQ(SchemeFromName(" Summer (16 Colours) "), 2);
  EXPECT_EQ(SchemeFromName("Autumn"), std::nullopt);
  EXPECT_EQ(BackgroundFromName("Fractal sky"), 142);
  EXPECT_EQ(GridColourFromName("none"), 2);
}

}  // namespace
}  // namespace moravane
