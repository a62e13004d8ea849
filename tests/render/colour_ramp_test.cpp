// Colour ramps: palette tables and colour-relief files read line by line, their faults reported
// with the line, the bundled ramps, and the stretching of a ramp over a map's heights.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/colour_ramp.h"
#include "support/map_fixture.h"

namespace moravane {
namespace {

std::string Show(TRgb c) {
  return "(" + std::to_string(c.R) + ", " + std::to_string(c.G) + ", " + std::to_string(c.B) + ")";
}

using TFormat = TColourRamp::TFormat;

struct TProbe {
  int Height;
  TRgb Colour;
};

struct TValidCase {
  const char* What;
  TFormat Format;
  const char* Text;
  int Min, Max;  // the map's heights
  double Sea;
  std::vector<TProbe> Probes;
};

class ValidRamp : public ::testing::TestWithParam<TValidCase> {};

TEST_P(ValidRamp, GivesItsColours) {
  const TValidCase& c = GetParam();
  TResult<TColourRamp> ramp = TColourRamp::Parse(c.Text, c.Format, "ramp");
  ASSERT_TRUE(ramp) << ramp.Error().Message();
  const TRampTable table = ramp.Value().ForHeights(c.Min, c.Max, c.Sea);
  for (const TProbe& p : c.Probes) EXPECT_EQ(Show(table.At(p.Height)), Show(p.Colour)) << "height " << p.Height;
}

constexpr TRgb kBlack{0, 0, 0}, kWhite{255, 255, 255};

INSTANTIATE_TEST_SUITE_P(
    Files, ValidRamp,
    ::testing::Values(
        // Absolute heights: used as they stand; black and white beyond them unless B and F say.
        TValidCase{"absolute", TFormat::Gmt, "# a comment\n0 0/0/0 100 200/100/0\n100 red 200 red\n", -50, 300, 0,
                   {{-1, kBlack}, {0, {0, 0, 0}}, {50, {100, 50, 0}}, {100, {255, 0, 0}}, {200, {255, 0, 0}},
                    {201, kWhite}}},
        // Lines ended as Windows and older Macintosh editors end them.
        TValidCase{"CR LF line ends", TFormat::Gmt, "# a comment\r\n0 0/0/0 100 200/100/0\r\n100 red 200 red\r\n", -50,
                   300, 0, {{50, {100, 50, 0}}, {100, {255, 0, 0}}, {201, kWhite}}},
        TValidCase{"CR line ends", TFormat::Gmt, "# a comment\r0 0/0/0 100 200/100/0\r100 red 200 red\r", -50, 300, 0,
                   {{50, {100, 50, 0}}, {100, {255, 0, 0}}, {201, kWhite}}},
        TValidCase{"B F N, grey, hex, c/m/y/k, labels and annotation flags", TFormat::Gmt,
                   "0\t128\t10\t#ff8000 L ;low\n10 100/0/0/0 20 0/0/0/100 B\nB 10/20/30\nF white\nN 5/5/5\n", -5, 25, 0,
                   {{-1, {10, 20, 30}}, {0, {128, 128, 128}}, {10, {0, 255, 255}}, {15, {0, 128, 128}}, {21, kWhite}}},
        TValidCase{"space-separated triplets", TFormat::Gmt, "0 0 0 0 10 250 0 100\n", 0, 10, 0, {{5, {125, 0, 50}}}},
        // Interpolated in hue: magenta to red passes blue, cyan, green and yellow.
        TValidCase{"HSV model", TFormat::Gmt, "# COLOR_MODEL = hsv\n0 magenta 1 red\n", 0, 300, 0,
                   {{0, {255, 0, 255}}, {60, {0, 0, 255}}, {120, {0, 255, 255}}, {180, {0, 255, 0}}, {300, {255, 0, 0}}}},
        TValidCase{"h-s-v colours in an RGB table", TFormat::Gmt, "0 120-1-1 10 240-1-0.5\n", 0, 10, 0,
                   {{0, {0, 255, 0}}, {10, {0, 0, 128}}}},
        // Normalised: over the map's heights.
        TValidCase{"normalised 0..1", TFormat::Gmt, "0 black 1 white\n", 100, 300, 0,
                   {{100, kBlack}, {200, {128, 128, 128}}, {300, kWhite}}},
        // A hard hinge meets the coast: each half over its own side.
        TValidCase{"hard hinge across the coast", TFormat::Gmt,
                   "# HARD_HINGE\n-1 0/0/100 0 0/0/200\n0 0/100/0 1 200/200/200\n", -100, 400, 0,
                   {{-100, {0, 0, 100}}, {-50, {0, 0, 150}}, {-1, {0, 0, 199}}, {0, {0, 100, 0}}, {200, {100, 150, 100}},
                    {400, {200, 200, 200}}}},
        TValidCase{"hard hinge, the coast raised", TFormat::Gmt, "# HARD_HINGE\n-1 blue 0 blue\n0 red 1 red\n", 0, 100, 20,
                   {{19, {0, 0, 255}}, {20, {255, 0, 0}}}},
        TValidCase{"hard hinge, all land", TFormat::Gmt, "# HARD_HINGE\n-1 blue 0 blue\n0 0/0/0 1 250/250/250\n", 100, 200,
                   0, {{100, kBlack}, {150, {125, 125, 125}}, {200, {250, 250, 250}}}},
        // A soft hinge is not used unless asked for: the whole table over the map.
        TValidCase{"soft hinge", TFormat::Gmt, "# SOFT_HINGE\n-1 0/0/0 1 200/0/0\n", -100, 100, 0, {{0, {100, 0, 0}}}},
        TValidCase{"categories", TFormat::Gmt, "0 red\n1 green\n2 blue\n", 0, 3, 0,
                   {{0, {255, 0, 0}}, {1, {0, 255, 0}}, {2, {0, 0, 255}}, {4, kWhite}}},
        TValidCase{"cyclic", TFormat::Gmt, "# CYCLIC\n0 0/0/0 10 100/0/0\n", 0, 25, 0, {{5, {50, 0, 0}}, {25, {50, 0, 0}}}},
        // Colour-relief: entries in any order, percentages of the map's range, the ends held.
        TValidCase{"colour-relief", TFormat::Gdal, "# heights\n300 white\n0,0,0,0\n50%:100:100:100 255\nnv 1 2 3 0\n",
                   -100, 300, 0,
                   {{-200, kBlack}, {0, kBlack}, {50, {50, 50, 50}}, {100, {100, 100, 100}}, {200, {178, 178, 178}},
                    {300, kWhite}}},
        TValidCase{"colour-relief step", TFormat::Gdal, "0 red\n10 red\n10 blue\n20 blue\n", 0, 20, 0,
                   {{9, {255, 0, 0}}, {10, {0, 0, 255}}}}),
    [](const ::testing::TestParamInfo<TValidCase>& info) {
      std::string name;
      for (const char* p = info.param.What; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

struct TDamagedCase {
  TFormat Format;
  const char* Text;
  int Line;
  const char* Says;
};

TEST(DamagedRamp, SaysWhatIsWrongAndWhere) {
  const TDamagedCase cases[] = {
      {TFormat::Gmt, "0 red 1 blue\nzero red 1 blue\n", 2, "\"zero\" is not a height"},
      {TFormat::Gmt, "0 red 1 blue\rzero red 1 blue\r", 2, "\"zero\" is not a height"},
      {TFormat::Gmt, "0 red 1 nosuchcolour\n", 1, "unknown colour \"nosuchcolour\""},
      {TFormat::Gmt, "0 300/0/0 1 red\n", 1, "0..255"},
      {TFormat::Gmt, "0 red 1\n", 1, "found 3 fields"},
      {TFormat::Gmt, "# c\n\n10 red 0 blue\n", 3, "upper height is below"},
      {TFormat::Gmt, "0 red 10 blue\n5 red 20 blue\n", 2, "do not rise"},
      {TFormat::Gmt, "0 red 1 blue\n1 green\n", 2, "mixed"},
      {TFormat::Gmt, "0 p200/7 1 red\n", 1, "patterns"},
      {TFormat::Gmt, "0 400-1-1 1 red\n", 1, "hue"},
      {TFormat::Gmt, "0 #12345 1 red\n", 1, "#rrggbb"},
      {TFormat::Gmt, "B\n", 1, "one colour"},
      {TFormat::Gmt, "# COLOR_MODEL = lab\n", 1, "colour model"},
      {TFormat::Gmt, "# only comments\n", -1, "holds no colours"},
      {TFormat::Gdal, "0 0 0 0\n100 0 0\n", 2, "found 3 fields"},
      {TFormat::Gdal, "0 0 0 256\n", 1, "0..255"},
      {TFormat::Gdal, "high 0 0 0\n", 1, "neither a height"},
      {TFormat::Gdal, "0 mauvish\n", 1, "unknown colour"},
  };
  for (const TDamagedCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TResult<TColourRamp> ramp = TColourRamp::Parse(c.Text, c.Format, "bad.cpt");
    ASSERT_FALSE(ramp);
    EXPECT_EQ(ramp.Error().File, "bad.cpt");
    EXPECT_EQ(ramp.Error().Line, c.Line);
    EXPECT_NE(ramp.Error().Reason.find(c.Says), std::string::npos) << ramp.Error().Message();
  }
}

TEST(BundledRamp, LandSeaMeetsAtTheCoast) {
  for (const std::string& name : TColourRamp::BundledNames()) EXPECT_TRUE(TColourRamp::Bundled(name)) << name;
  EXPECT_FALSE(TColourRamp::Bundled("lands"));
  const TRampTable table = TColourRamp::Bundled("land-sea")->ForHeights(-200, 1000, 0);
  const TRampTable land = TColourRamp::Bundled("land")->ForHeights(0, 1000, 0);
  // Blues below the coast, the land's colours above it.
  EXPECT_GT(table.At(-1).B, table.At(-1).R);
  EXPECT_EQ(Show(table.At(0)), Show(land.At(0)));
  EXPECT_EQ(Show(table.At(600)), Show(land.At(600)));
  // A land-only map takes the land part over all its heights.
  EXPECT_EQ(Show(TColourRamp::Bundled("land-sea")->ForHeights(50, 90, 0).At(50)), Show(land.At(0)));
}

TEST(LoadedRamp, ByNameOrFileBesideTheMap) {
  const std::string dir = testing::TestOutputDir() + "/ramps";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/two.cpt") << "0 black 10 white\n";
  std::ofstream(dir + "/two.txt") << "0 black\n10 white\n";
  for (const char* name : {"two.cpt", "two.txt"}) {
    TResult<TColourRamp> ramp = LoadColourRamp(name, dir);
    ASSERT_TRUE(ramp) << ramp.Error().Message();
    EXPECT_EQ(Show(ramp.Value().ForHeights(0, 10, 0).At(5)), "(128, 128, 128)") << name;
  }
  EXPECT_TRUE(LoadColourRamp("grey"));
  TResult<TColourRamp> missing = LoadColourRamp("nowhere.cpt", dir);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.Error().Message().find("nowhere.cpt"), std::string::npos);
  TResult<TColourRamp> misspelt = LoadColourRamp("lnd", dir);
  ASSERT_FALSE(misspelt);
  EXPECT_EQ(misspelt.Error().Message(), "lnd: neither a colour ramp of the program's own (land, land-sea, grey) nor a ramp file");
}

// The tables that Debian's GMT installs load as they are, and a hinged one keeps land and sea
// apart at the coast.
TEST(GmtTables, EveryInstalledTableLoads) {
  const std::filesystem::path root = "/usr/share/gmt/cpt";
  if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "gmt-common is not installed";
  int tables = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".cpt") continue;
    ++tables;
    TResult<TColourRamp> ramp = LoadColourRamp(entry.path().string());
    EXPECT_TRUE(ramp) << ramp.Error().Message();
  }
  EXPECT_GT(tables, 0);
  TResult<TColourRamp> geo = LoadColourRamp((root / "gmt/geo.cpt").string());
  ASSERT_TRUE(geo);
  const TRampTable table = geo.Value().ForHeights(-4000, 2000, 0);
  EXPECT_EQ(Show(table.At(-4000)), Show(kBlack));      // the table's deepest colour at the map's lowest point
  EXPECT_EQ(Show(table.At(-1)), "(245, 255, 255)");   // the shallowest sea just below the coast
  EXPECT_EQ(Show(table.At(0)), "(0, 97, 71)");        // the lowest land at it
  EXPECT_EQ(Show(table.At(2000)), "(255, 254, 253)");  // the highest land at the map's top
}

}  // namespace
}  // namespace moravane
