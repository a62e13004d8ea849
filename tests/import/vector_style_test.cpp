// The style table of vector features: what it reads and refuses, and which entry a feature gets,
// the user's table before the built-in one.
#include "import/vector_style.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/codes.h"

namespace moravane {
namespace {

TEST(VectorStyle, ReadsEntriesAndSaysWhatIsWrongAndWhere) {
  struct TCase {
    std::string Text;
    std::string Says;  // empty: read
    // -1 stands for an error that names no line. Of the refused tables only the one with two lines
    // expects a number, counted from 1.
    long long Line = -1;
  } cases[] = {
      {"highway=primary: #D04020 3, @lakes: water outline; *: skip", ""},
      {"# the roads\nhighway=*: #102030 2   # wide ones\n\nnatural=water|wetland: terrain=1 #0000FF\n", ""},
      {"place=city: rank=1, natural=peak: rank=0", ""},
      {"highway #102030", "\"highway #102030\" is not an entry SELECTOR: STYLE"},
      {"highway: #102030", "the selector is not KEY=VALUE, @LAYER or *"},
      {"@: water", "the selector is not KEY=VALUE, @LAYER or *"},
      {"highway=*: 0", "a pen's width must be 1..32"},
      {"highway=*: 33", "a pen's width must be 1..32"},
      {"natural=water: terrain=24", "the terrain code is not 0..23"},
      {"place=*: rank=first", "a rank must be a whole number"},
      {"highway=*: #12345", "\"#12345\" is not a colour #RRGGBB, a width, a terrain, outline, rank=N or skip"},
      {"a=b: water\nc=d: bold\n", "\"bold\" is not", 2},
      {"# nothing but a comment", "the style table has no entries"},
      {"", "the style table has no entries"},
  };
  for (const auto& c : cases) {
    const TResult<TVectorStyle> table = TVectorStyle::Parse(c.Text);
    // These rows show only that the table is read; what entries turn into is checked in the next
    // test.
    if (c.Says.empty()) {
      EXPECT_TRUE(table) << c.Text << ": " << table.Error().Message();
      continue;
    }
    ASSERT_FALSE(table) << c.Text;
    EXPECT_NE(table.Error().Reason.find(c.Says), std::string::npos) << c.Text << ": " << table.Error().Reason;
    EXPECT_EQ(table.Error().Line, c.Line) << c.Text;
  }
  // The built-in table is written in the same language as a user's, so a slip made in editing it
  // shows here.
  EXPECT_TRUE(TVectorStyle::Parse(DefaultVectorStyleText()));
}

TEST(VectorStyle, TheFirstEntryThatMatchesGivesTheStyle) {
  std::string stars;  // *a*a...*a: tried star by star, each star more multiplied the work
  // The loop leaves 40 letters a, each behind a star. With *b added the pattern also wants a final
  // b; with a* in front it wants 41 letters, so a value of 40 fits neither entry. A value of 200
  // fails the first for lack of a b and gets the second's white.
  for (int i = 0; i < 40; ++i) stars += "*a";
  const TVectorStyle user = std::move(TVectorStyle::Parse("highway=primary: #102030 6; highway=foot*: skip; @*_major|rivers: "
                                                          "#0000FF 2; natural=water: sand; mark=" +
                                                          stars + "*b: skip; mark=a*" + stars + ": #FFFFFF")
                                          .Value());
  // A TFeatureStyle lists colour, width, terrain, outline, rank and skip, in that order. PRIMARY
  // shows that case does not matter, and the bar in @*_major|rivers parts two alternatives. The
  // first matching entry is taken whole: the user's natural=water gives sand alone, with no colour
  // or width filled in from the built-in table.
  struct TCase {
    const char* What;
    std::string Layer;
    TFeatureFields Fields;
    std::optional<TFeatureStyle> Style;
  } cases[] = {
      {"the user's entry", "x", {{"highway", "PRIMARY"}}, TFeatureStyle{Rgb(0x10, 0x20, 0x30), 6, {}, false, {}, false}},
      {"a pattern", "x", {{"highway", "footway"}}, TFeatureStyle{{}, {}, {}, false, {}, true}},
      {"a layer by its name", "roads_major", {}, TFeatureStyle{Rgb(0, 0, 255), 2, {}, false, {}, false}},
      {"a layer by a word of its name", "ne_10m_rivers_lake_centerlines", {}, TFeatureStyle{Rgb(0, 0, 255), 2, {}, false, {}, false}},
      {"the user's over the built-in", "x", {{"natural", "water"}}, TFeatureStyle{{}, {}, kTerrainSand, false, {}, false}},
      {"the built-in", "x", {{"highway", "motorway"}}, TFeatureStyle{Rgb(0xC8, 0x50, 0x3C), 5, {}, false, {}, false}},
      {"the built-in by an alternative key", "x", {{"fclass", "forest"}}, TFeatureStyle{{}, {}, kTerrainForest, false, {}, false}},
      {"the built-in by a layer's word", "gis_osm_water_a_free_1", {}, TFeatureStyle{Rgb(0x3C, 0x78, 0xC8), 2, kTerrainWater, false, {}, false}},
      {"an empty value matches nothing", "x", {{"building", ""}}, std::nullopt},
      {"nothing known", "points", {{"name", "Ben"}}, std::nullopt},
      {"many stars before a character the text lacks", "x", {{"mark", std::string(200, 'a')}},
       TFeatureStyle{Rgb(255, 255, 255), {}, {}, false, {}, false}},
      {"many stars, too few characters for them", "x", {{"mark", std::string(40, 'a')}}, std::nullopt},
      {"many stars, then the last character", "x", {{"mark", std::string(200, 'a') + "b"}},
       TFeatureStyle{{}, {}, {}, false, {}, true}},
  };
  for (const TCase& c : cases) EXPECT_EQ(StyleOf(&user, c.Layer, c.Fields), c.Style) << c.What;
  // With no user table the built-in one answers alone. The same key with an empty value got no
  // style above.
  EXPECT_EQ(StyleOf(nullptr, "x", {{"building", "yes"}})->Terrain, kTerrainTown);
}

TEST(VectorStyle, OpenStreetMapsOtherTagsBecomeFields) {
  // The field packs further tags as quoted pairs joined by =>, and a backslash keeps a quote
  // inside a value. The key ele stands both in the pack and as a field of its own, where 9 must
  // win over the packed 12.
  TFeatureFields fields{{"other_tags", R"("natural"=>"water","name:en"=>"The \"Loch\"","ele"=>"12")"}, {"ele", "9"}};
  AddOtherTags(fields);
  EXPECT_EQ(fields["natural"], "water");
  EXPECT_EQ(fields["name:en"], "The \"Loch\"");
  EXPECT_EQ(fields["ele"], "9");  // a field of that name stays as it is
  // The value's closing quote is missing, so no tag is taken from the text and other_tags stays
  // the only field.
  TFeatureFields broken{{"other_tags", R"("natural"=>"wat)"}};
  AddOtherTags(broken);
  EXPECT_EQ(broken.size(), 1u);
}

}  // namespace
}  // namespace moravane
