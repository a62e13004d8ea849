/*
 * Checks that the companion of a map, a JSON file beside it with georeference, relief view and
 * labels, is read, written back and not overwritten by mistake. The first tests work on text
 * alone: it is parsed, changed or not, turned into text by Text() and parsed again, so that
 * reading and writing check each other. The file tests then put a companion into the states
 * absent, read and damaged, and follow how the state found at opening decides whether it may be
 * written later. The last ones load and save whole maps, where a damaged companion lets the map
 * open but refuses a save that would change the companion.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/companion.h"
#include "model/net.h"
#include "support/map_fixture.h"
#include "support/test_files.h"

namespace moravane {
namespace {

namespace fs = std::filesystem;
using testing::FileText;
using testing::FreshFolder;
using testing::WriteFileText;

// Left without its closing brace on purpose: each test appends its sections and the brace. It is
// 45 characters long, which the expected columns of DamageSaysWhatAndWhere are counted from.
const std::string kHead = R"({"format": "moravane-companion", "version": 1)";

TEST(Companion, ReadsEverySection) {
  const std::string text = kHead + R"(,
  "georeference": {"wkt": "PROJCRS[\"UTM 33N\"]", "transform": [500000, 30, 0, 4200000, 0, -30], "heightUnit": "m"},
  "relief": {"shadows": true, "skyView": 0.6, "colourRamp": "ramps/alps.cpt", "seaLevel": -2.5},
  "labels": [{"text": "Ben Mòr", "column": 12.5, "row": 40, "height": 1054,
              "font": {"face": "Arial", "size": 10, "bold": true}, "colour": "#40201f", "rank": 1},
             {"text": "Glen", "column": 0, "row": 0}]
})";
  TResult<TCompanion> parsed = TCompanion::Parse(text);
  ASSERT_TRUE(parsed) << parsed.Error().Message();
  const TCompanion& c = parsed.Value();
  ASSERT_TRUE(c.Georeference && c.Relief);
  EXPECT_EQ(c.Georeference->Wkt, "PROJCRS[\"UTM 33N\"]");
  EXPECT_EQ(c.Georeference->Transform, (std::array<double, 6>{500000, 30, 0, 4200000, 0, -30}));
  EXPECT_EQ(c.Georeference->HeightUnit, "m");
  EXPECT_TRUE(c.Relief->Shadows);
  EXPECT_DOUBLE_EQ(c.Relief->SkyView, 0.6);
  EXPECT_EQ(c.Relief->ColourRamp, "ramps/alps.cpt");
  EXPECT_EQ(c.Relief->SeaLevel, -2.5);
  ASSERT_EQ(c.Labels.size(), 2u);
  EXPECT_EQ(c.Labels[0].Text, "Ben Mòr");
  EXPECT_EQ(c.Labels[0].Column, 12.5);
  EXPECT_EQ(c.Labels[0].Height, 1054);
  ASSERT_TRUE(c.Labels[0].Font);
  EXPECT_EQ(c.Labels[0].Font->Face, "Arial");
  EXPECT_TRUE(c.Labels[0].Font->Bold);
  EXPECT_FALSE(c.Labels[0].Font->Italic);
  EXPECT_EQ(c.Labels[0].Colour, Rgb(0x40, 0x20, 0x1f));
  EXPECT_EQ(c.Labels[0].Rank, 1);
  // The second label gives only its text, column and row. What it leaves out has to stay empty, so
  // that a missing height can be told from a height of 0.
  EXPECT_FALSE(c.Labels[1].Height || c.Labels[1].Font || c.Labels[1].Colour || c.Labels[1].Rank);
  // Extra takes the keys the parser does not know, so it must be empty when the text uses known
  // ones only.
  EXPECT_TRUE(c.Extra.empty() && c.Relief->Extra.empty());

  // Written and read again it is the same, and so is its text.
  TResult<TCompanion> again = TCompanion::Parse(c.Text());
  ASSERT_TRUE(again) << again.Error().Message() << "\n" << c.Text();
  EXPECT_EQ(again.Value(), c);
  EXPECT_EQ(again.Value().Text(), c.Text());
  // The comma in the text searched for matters: 1054.0 would not match.
  EXPECT_NE(c.Text().find("\"height\": 1054,"), std::string::npos) << "whole numbers stay whole";
}

// The text has an unknown key at each level: at the top, in the relief, in the georeference, in a
// label and in its font. A companion made by a newer program would otherwise lose them when this
// one saves it.
TEST(Companion, KeepsWhatItDoesNotKnow) {
  const std::string text = kHead + R"(, "future": {"a": [1, 2]},
    "relief": {"shadows": false, "glow": 0.25},
    "georeference": {"transform": [0, 1, 0, 0, 0, -1], "epoch": 2024.5},
    "labels": [{"text": "X", "column": 1, "row": 2, "halo": "#FFFFFF", "font": {"weight": 600}}]})";
  TResult<TCompanion> parsed = TCompanion::Parse(text);
  ASSERT_TRUE(parsed) << parsed.Error().Message();
  TCompanion c = parsed.Value();
  // Changing known fields after the parse makes Text() write new values next to the kept unknown
  // ones, instead of merely giving back what it read.
  c.Relief->SkyView = 0.5;  // changed by this program
  c.Labels[0].Rank = 3;
  TResult<TCompanion> written = TCompanion::Parse(c.Text());
  ASSERT_TRUE(written) << written.Error().Message();
  const std::string out = c.Text();
  for (const char* kept : {R"("future": {)", R"("glow": 0.25)", R"("epoch": 2024.5)", R"("halo": "#FFFFFF")",
                           R"("weight": 600)", R"("skyView": 0.5)", R"("rank": 3)"})
    EXPECT_NE(out.find(kept), std::string::npos) << kept << " in\n" << out;
  EXPECT_EQ(written.Value(), c);
}

TEST(Companion, DamageSaysWhatAndWhere) {
  struct TCase {
    std::string Text;
    std::string Reason;  // part of the message
    // Both count from 1. A wrong value is reported where the value starts, a missing key where the
    // object that lacks it starts, and bad JSON at the character that cannot follow. For relief
    // given as an array, the 45 characters of kHead and 12 more for the key put the value at
    // column 58.
    std::int64_t Line, Column;
  };
  // In the transform with determinant 0, the four terms besides the two offsets are 1, 2, 2 and 4,
  // and 1 x 4 - 2 x 2 = 0: such a transform maps the whole grid onto a line and cannot be
  // reversed.
  const TCase cases[] = {
      {"", "not valid JSON", 1, 1},
      {"{\"format\": \"moravane-companion\",\n  \"version\": 1,\n  \"relief\": {\"shadows\": tru}}", "not valid JSON", 3, 28},
      {kHead + ",\n\"relief\": {\"shadows\": \"yes\"}}", "relief.shadows must be true or false", 2, 23},
      {kHead + ",\n\"relief\": {\n  \"skyView\": 1.5}}", "relief.skyView must be a number from 0 to 1", 3, 14},
      {kHead + ", \"relief\": []}", "relief must be an object", 1, 58},
      {kHead + ", \"georeference\": {\"transform\": [1, 2, 3]}}", "georeference.transform must be an array of 6", 1, 78},
      {kHead + ", \"georeference\": {\"transform\": [0, 1, 0, 0, 0, \"-1\"]}}", "georeference.transform[5] must be a finite number", 1, 94},
      {kHead + ", \"georeference\": {\"transform\": [0, 1, 2, 0, 2, 4]}}", "determinant is 0", 1, 78},
      {kHead + ", \"georeference\": {}}", "georeference has no \"transform\"", 1, 64},
      {kHead + ", \"labels\": [{\"text\": \"a\", \"column\": 1, \"row\": 1}, {\"text\": \"b\", \"row\": 1}]}",
       "labels[1] has no \"column\"", 1, 97},
      {kHead + ", \"labels\": [{\"text\": \"a\", \"column\": 1, \"row\": 1, \"colour\": \"red\"}]}",
       "labels[0].colour must be a colour", 1, 106},
      {kHead + ", \"labels\": [{\"text\": 5, \"column\": 1, \"row\": 1}]}", "labels[0].text must be a string", 1, 68},
      {"[1, 2]", "must hold one JSON object", 1, 1},
      {"{\"version\": 1}", "format must be \"moravane-companion\"", 1, 1},
      {"{\"format\": \"other\", \"version\": 1}", "format must be", 1, 12},
      {"{\"format\": \"moravane-companion\"}", "version must be 1", 1, 1},
      {"{\"format\": \"moravane-companion\", \"version\": 2}", "version 2 is newer than this program reads", 1, 45},
      // Columns count characters, not bytes.
      {"{\"format\": \"moravane-companion\", \"version\": 1, \"labels\": [{\"text\": \"éé\", \"column\": x}]}",
       "not valid JSON", 1, 84},
  };
  for (const TCase& c : cases) {
    TResult<TCompanion> parsed = TCompanion::Parse(c.Text);
    ASSERT_FALSE(parsed) << c.Text;
    const TError& e = parsed.Error();
    EXPECT_NE(e.Message().find(c.Reason), std::string::npos) << e.Message();
    EXPECT_EQ(e.Line, c.Line) << e.Message() << "\n" << c.Text;
    // In the last case each é takes two bytes in UTF-8, so a count of bytes would give column 86
    // where 84 is expected.
    EXPECT_EQ(e.Column, c.Column) << e.Message() << "\n" << c.Text;
  }
}

TEST(CompanionFile, FoundAbsentReadOrDamaged) {
  const std::string folder = FreshFolder("companion-found");
  const std::string map = folder + "/glen.lem";
  // The ending is added to the full name, giving glen.lem.json, so maps that differ only in their
  // own ending do not share a companion.
  EXPECT_EQ(CompanionPathFor(map), map + ".json");
  EXPECT_EQ(ReadCompanionFile(map).State, TCompanionFile::TState::Absent);
  EXPECT_FALSE(ReadCompanionFile(map).Changed());

  WriteFileText(map + ".json", kHead + R"(, "relief": {"shadows": true}})");
  TCompanionFile read = ReadCompanionFile(map);
  ASSERT_EQ(read.State, TCompanionFile::TState::Read) << read.Damage.Message();
  EXPECT_TRUE(read.Content.Relief->Shadows);
  EXPECT_FALSE(read.Changed()) << "the same content in another layout is no change";
  read.Content.Relief->Shadows = false;
  // Changed() has to notice an edit made directly in Content, as no setter is called that could
  // record it.
  EXPECT_TRUE(read.Changed());

  WriteFileText(map + ".json", "{\n  oops");
  TCompanionFile damaged = ReadCompanionFile(map);
  EXPECT_TRUE(damaged.IsDamaged());
  EXPECT_EQ(damaged.Damage.File, map + ".json");
  EXPECT_EQ(damaged.Damage.Line, 2);

  // The file must go first, since a folder cannot be made where a file of that name stands. A
  // folder has to count as damaged and not as absent, or the place would seem free for writing.
  fs::remove(map + ".json");
  fs::create_directory(map + ".json");
  TCompanionFile folderThere = ReadCompanionFile(map);
  EXPECT_TRUE(folderThere.IsDamaged());
  EXPECT_NE(folderThere.Damage.Message().find("is a folder"), std::string::npos) << folderThere.Damage.Message();
}

TEST(CompanionFile, WrittenOnlyOverWhatWasRead) {
  const std::string folder = FreshFolder("companion-write");
  const std::string map = folder + "/glen.lem";
  TCompanion c;
  c.Relief = TReliefView{true, 0.4, "land-sea", 5, {}};

  struct TCase {
    const char* Name;
    std::optional<std::string> Before;  // the file when the map was opened; none: absent
    std::optional<std::string> Now;     // the file when it is written; none: absent
    bool Written;
  };
  // The shortest valid companion: the head closed at once, with no section.
  const std::string valid = kHead + "}";
  // Writing is allowed when the place is empty now or still holds the valid file that was read. A
  // damaged file is refused even if nobody touched it, because its content was never understood
  // and would be lost.
  const TCase cases[] = {
      {"absent", std::nullopt, std::nullopt, true},
      {"unchanged", valid, valid, true},
      {"removed meanwhile", valid, std::nullopt, true},
      {"damaged", std::string("{"), std::string("{"), false},
      {"appeared meanwhile", std::nullopt, valid, false},
      {"changed meanwhile", valid, kHead + ", \"labels\": []}", false},
  };
  for (const TCase& k : cases) {
    fs::remove(map + ".json");
    if (k.Before) WriteFileText(map + ".json", *k.Before);
    const TCompanionFile found = ReadCompanionFile(map);
    // Between the reading and the check the file is replaced by Now, as another program might do
    // while the map is open. Removing it first covers the cases in which it is gone.
    fs::remove(map + ".json");
    if (k.Now) WriteFileText(map + ".json", *k.Now);
    TResult<void> writable = CheckCompanionWritable(found, map);
    EXPECT_EQ(writable.Ok(), k.Written) << k.Name << ": " << writable.Error().Message();
    if (!writable) {
      // A refusal must leave the file as it stood just before the check.
      EXPECT_EQ(FileText(map + ".json"), k.Now.value_or("")) << k.Name;
      continue;
    }
    // WriteCompanionFile is given no record of what was read, so it cannot notice a foreign change
    // by itself: the check above has to come first.
    ASSERT_TRUE(WriteCompanionFile(map, c)) << k.Name;
    TCompanionFile back = ReadCompanionFile(map);
    ASSERT_EQ(back.State, TCompanionFile::TState::Read) << k.Name;
    EXPECT_EQ(back.Content, c) << k.Name;
  }
}

TEST(CompanionFile, ComesWithTheMap) {
  const std::string folder = FreshFolder("companion-load");
  const std::string map = folder + "/hill.lem";
  auto net = testing::MakeNet({});
  ASSERT_TRUE(WriteMapFile(*net, map));

  TNet plain;
  ASSERT_TRUE(LoadMapFile(plain, map));
  EXPECT_EQ(plain.Companion.State, TCompanionFile::TState::Absent);

  WriteFileText(map + ".json", "not json");
  TNet damaged;
  ASSERT_TRUE(LoadMapFile(damaged, map)) << "a damaged companion never stops the map";
  EXPECT_TRUE(damaged.Companion.IsDamaged());

  WriteFileText(map + ".json", kHead + R"(, "relief": {"skyView": 0.3}})");
  // Loads into the net that still holds the damaged state, which the new load has to replace.
  ASSERT_TRUE(LoadMapFile(damaged, map));
  ASSERT_EQ(damaged.Companion.State, TCompanionFile::TState::Read);
  EXPECT_DOUBLE_EQ(damaged.Companion.Content.Relief->SkyView, 0.3);
}

}  // namespace
}  // namespace moravane

namespace moravane {
namespace {

TEST(CompanionFile, TheViewGoesBackWithItsCompanionOrNotAtAll) {
  const std::string folder = FreshFolder("companion-save");
  const std::string map = folder + "/hill.lem";
  const std::string companion = map + ".json";
  struct TCase {
    const char* Name;
    std::optional<std::string> Companion;  // beside the map when it is opened; none: absent
    bool ChangeRelief;
    bool BlockCompanion;  // a folder stands in its place when the view is saved
    bool Saved;
  };
  const std::string valid = kHead + R"(, "labels": [{"text": "Ben", "column": 1, "row": 1}]})";
  const TCase cases[] = {
      {"no companion, nothing new: none is made", std::nullopt, false, false, true},
      {"no companion, relief on: both written", std::nullopt, true, false, true},
      {"a companion, relief changed: both written, its labels kept", valid, true, false, true},
      {"a damaged companion and relief changed: neither", std::string("{oops"), true, false, false},
      {"the companion cannot be written: neither", std::nullopt, true, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // An earlier case may have left a file or a folder here, and remove_all clears both.
    fs::remove_all(companion);
    auto made = testing::MakeNet({});
    // The map is written anew for each case, so the light set by an earlier one does not carry
    // over.
    ASSERT_TRUE(WriteMapFile(*made, map));
    if (c.Companion) WriteFileText(companion, *c.Companion);
    const std::string mapBefore = FileText(map);

    TNet net;
    ASSERT_TRUE(LoadMapFile(net, map));
    // The light is changed in every case, so there is always something to save in the map. Only
    // then do unchanged bytes after a refusal show that the map was not written.
    net.Header.LightAzimuth = 200;
    if (c.ChangeRelief) net.Companion.Content.Relief = TReliefView{true, 0.5, "grey", 0, {}};
    // The folder is made after the load, so the net holds the state absent and the trouble shows
    // only when saving.
    if (c.BlockCompanion) fs::create_directory(companion);
    TResult<void> saved = SaveViewSettings(net, map);
    EXPECT_EQ(saved.Ok(), c.Saved) << saved.Error().Message();

    TNet back;
    ASSERT_TRUE(LoadMapFile(back, map));
    if (!c.Saved) {
      EXPECT_EQ(FileText(map), mapBefore) << "the map is left as it was";
      if (c.Companion) {
        EXPECT_EQ(FileText(companion), *c.Companion);
      }
      continue;
    }
    EXPECT_EQ(back.Header.LightAzimuth, 200);
    if (!c.ChangeRelief) {
      // The only case without a relief change starts with no companion, so none may appear.
      EXPECT_FALSE(fs::exists(companion));
      continue;
    }
    ASSERT_EQ(back.Companion.State, TCompanionFile::TState::Read) << back.Companion.Damage.Message();
    EXPECT_EQ(back.Companion.Content.Relief->ColourRamp, "grey");
    // The test never touches the labels, so one label here means that the save carried over what
    // was read from the file.
    EXPECT_EQ(back.Companion.Content.Labels.size(), c.Companion ? 1u : 0u);
    // Saved again unchanged, the companion as written is what was read: no change, no refusal.
    EXPECT_FALSE(net.Companion.Changed());
    // The first save has to update what the net remembers of the file. Otherwise the companion it
    // wrote itself would look like one that appeared meanwhile, and this save would be refused.
    EXPECT_TRUE(SaveViewSettings(net, map));
  }
}

}  // namespace
}  // namespace moravane
