// Terrain colour files: the text that "Save" writes, what "Load" makes of hand-written lines
// (hexadecimal, comments, blanks, long names, short files, negative colours), and that neither
// stumbles over a file it cannot use.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "params/integer_text.h"
#include "params/terrain_config.h"
#include "support/map_fixture.h"

namespace moravane {
namespace {

namespace fs = std::filesystem;

std::string Folder() {
  const fs::path dir = fs::path(moravane::testing::TestOutputDir()) / "terrain_config" /
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Swatches unlike the defaults, so that a test sees what loading changed.
TTerrainSwatches Marked() {
  TTerrainSwatches s;
  for (int t = 0; t < kTerrainCount; ++t) s.Colours[static_cast<std::size_t>(t)] = 1000 + t;
  for (int t = kFirstUserTerrain; t < kTerrainCount; ++t) s.UserName(t) = "old" + std::to_string(t);
  return s;
}

bool Read(const std::string& text, TTerrainSwatches& s) {
  TMemoryStream stream(text.data(), text.size());
  return ReadTerrainConfig(stream, s).Ok();
}

// A whole file: the section line, colours 0..7, then the given user terrain lines (8, 9, ...)
// followed by valid ones up to terrain 23.
std::string FileWith(const std::vector<std::string>& userLines, const std::string& eol = "\r\n") {
  std::string text = "[Terrain Colours]" + eol;
  for (int t = 0; t < kFirstUserTerrain; ++t) text += std::to_string(t) + eol;
  for (int t = kFirstUserTerrain; t < kTerrainCount; ++t) {
    const std::size_t k = static_cast<std::size_t>(t - kFirstUserTerrain);
    text += (k < userLines.size() ? userLines[k] : "N" + std::to_string(t) + "=" + std::to_string(t)) + eol;
  }
  return text;
}

TEST(TerrainConfig, DefaultsAreWrittenAsTwentyFiveCrLfLines) {
  const TTerrainSwatches d = DefaultTerrainSwatches();
  EXPECT_EQ(d.UserName(8), "_User01");
  EXPECT_EQ(d.UserName(23), "_User16");
  const std::string text = TerrainConfigText(d);
  EXPECT_TRUE(text.starts_with("[Terrain Colours]\r\n16777215\r\n16711680\r\n4227136\r\n"));
  EXPECT_NE(text.find("\r\n14671839\r\n_User01=8421504\r\n_User02=8421504\r\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\r\n_User16=8421504\r\n"));
  std::size_t lines = 0;
  for (std::size_t i = 0; (i = text.find("\r\n", i)) != std::string::npos; i += 2) ++lines;
  EXPECT_EQ(lines, 25u);
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);  // no bare line feeds
}

TEST(TerrainConfig, SaveAndLoadReproduceEveryColourAndName) {
  TTerrainSwatches saved = DefaultTerrainSwatches();
  saved.Colours[3] = -2147483643;  // a system colour code
  saved.Colours[20] = 0x408000;
  saved.UserName(8) = "Heather";
  saved.UserName(23) = std::string(29, 'x');
  const std::string path = Folder() + "/colours.cfg";
  ASSERT_TRUE(SaveTerrainConfig(path, saved).Ok());
  EXPECT_NE(Slurp(path).find("\r\n-2147483643\r\n"), std::string::npos);

  TTerrainSwatches loaded = Marked();
  EXPECT_TRUE(LoadTerrainConfig(path, loaded));
  EXPECT_EQ(loaded, saved);
}

// One user terrain line (terrain 8) in an otherwise valid file.
struct TLineCase {
  const char* Line;
  bool Loads;            // all 24 lines applied
  std::string Name;      // the name of terrain 8 afterwards
  std::int32_t Colour;   // the colour of terrain 8 afterwards (1008: unchanged)
};

TEST(TerrainConfig, UserTerrainLines) {
  const std::string name35 = std::string(35, 'n');
  const std::string line35 = name35 + "=255";
  const TLineCase cases[] = {
      {"Heather=$00408000", true, "Heather", 0x408000},
      {"Moss=32768;dark green", true, "Moss", 32768},
      {"Moss = 32768", true, "Moss ", 32768},
      {"Moss=32768 ;dark green", false, "Moss", 1008},  // a blank after the number
      {line35.c_str(), false, std::string(29, 'n'), 1008},  // the colour would start in the name
      {"8421504", true, "", 8421504},                   // no "=": no name
      {"=-16", true, "", -16},
      {"Moss=", false, "Moss", 1008},
      {"Mo;ss=5", false, "Mo;ss", 1008},                // the comment starts inside the name
      {"Moss=$FFFFFFFF", true, "Moss", -1},
      {"Moss=2147483648", false, "Moss", 1008},         // beyond 32 bits
      {"Moss==5", false, "Moss", 1008},
  };
  for (const TLineCase& c : cases) {
    SCOPED_TRACE(c.Line);
    TTerrainSwatches s = Marked();
    EXPECT_EQ(Read(FileWith({c.Line}), s), c.Loads);
    EXPECT_EQ(s.UserName(8), c.Name);
    EXPECT_EQ(s.Colours[8], c.Colour);
    EXPECT_EQ(s.Colours[7], 7);  // the lines before are applied in any case
    // Loading stops at a bad line: the next terrain keeps what it had.
    EXPECT_EQ(s.UserName(9), c.Loads ? "N9" : "old9");
  }
}

TEST(TerrainConfig, AShortFileSetsWhatItHasAndEmptiesTheNextName) {
  std::string text = "anything at all\r\n";  // the section line is not checked
  for (int t = 0; t < kFirstUserTerrain; ++t) text += std::to_string(t) + "\r\n";
  text += "Eight=8\r\nNine=9\r\nTen=10";  // the last line without its line end
  TTerrainSwatches s = Marked();
  EXPECT_FALSE(Read(text, s));
  EXPECT_EQ(s.Colours[0], 0);
  EXPECT_EQ(s.UserName(10), "Ten");
  EXPECT_EQ(s.Colours[10], 10);
  EXPECT_EQ(s.UserName(11), "");  // the missing line reads as empty ...
  EXPECT_EQ(s.Colours[11], 1011);  // ... which is no colour
  EXPECT_EQ(s.UserName(12), "old12");
}

TEST(TerrainConfig, LineEndsLongLinesAndWhatFollowsTheLastLine) {
  // LF-only and CR-only files read as well as CR LF ones.
  for (const char* eol : {"\n", "\r", "\r\n"}) {
    TTerrainSwatches s = Marked();
    EXPECT_TRUE(Read(FileWith({}, eol), s)) << static_cast<int>(eol[0]);
    EXPECT_EQ(s.UserName(23), "N23");
    EXPECT_EQ(s.Colours[23], 23);
  }
  // A comment running far past 255 characters is skipped with its line; the next line is read
  // as the next terrain. Lines after the 25th are never read.
  TTerrainSwatches s = Marked();
  std::string text = FileWith({"Long=5;" + std::string(1000, 'c') + "=7"});
  text += "this is no colour\r\n";
  EXPECT_TRUE(Read(text, s));
  EXPECT_EQ(s.UserName(8), "Long");
  EXPECT_EQ(s.Colours[8], 5);
  EXPECT_EQ(s.UserName(9), "N9");
  // A line cut at 255 characters: a number that continues past it is read up to there.
  s = Marked();
  EXPECT_TRUE(Read(FileWith({"Cut=" + std::string(251, '0') + "12"}), s));
  EXPECT_EQ(s.Colours[8], 0);
}

TEST(TerrainConfig, FilesThatCannotBeUsedChangeNothingAndSayWhy) {
  const std::string dir = Folder();
  const TTerrainSwatches before = Marked();
  TTerrainSwatches s = before;
  EXPECT_FALSE(LoadTerrainConfig(dir + "/missing.cfg", s));
  EXPECT_FALSE(LoadTerrainConfig(dir, s));  // a folder
  std::ofstream(dir + "/empty.cfg").close();
  const TResult<void> empty = LoadTerrainConfig(dir + "/empty.cfg", s);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.Error().Message(), dir + "/empty.cfg: the colour file is empty");
  EXPECT_EQ(s, before);
  // A line without a number stops the reading there and is named.
  std::ofstream(dir + "/bad.cfg") << "[Terrain Colours]\r\n1\r\n2\r\nthree\r\n";
  const TResult<void> bad = LoadTerrainConfig(dir + "/bad.cfg", s);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.Error().Message(), dir + "/bad.cfg: terrain 2 has no colour number (line 4)");
  EXPECT_FALSE(SaveTerrainConfig(dir + "/no/such/folder/x.cfg", s).Ok());
}

TEST(IntegerText, PascalIntegers) {
  struct TCase {
    const char* Text;
    std::optional<std::int32_t> Value;
  };
  const TCase cases[] = {
      {"0", 0},         {"  42", 42},       {"+7", 7},           {"-7", -7},
      {"$ff", 255},     {"$FF", 255},       {"-$10", -16},       {" $00408000", 0x408000},
      {"2147483647", 2147483647},           {"-2147483648", -2147483647 - 1},
      {"$FFFFFFFF", -1}, {"$80000000", -2147483647 - 1},
      {"", {}},         {" ", {}},          {"-", {}},           {"$", {}},
      {"12 ", {}},      {"1a", {}},         {"0x10", {}},        {"2147483648", {}},
      {"-2147483649", {}}, {"$100000000", {}}, {"+-1", {}},       {"\t1", {}},
  };
  for (const TCase& c : cases) EXPECT_EQ(ParseInteger32(c.Text), c.Value) << '"' << c.Text << '"';
}

}  // namespace
}  // namespace moravane
