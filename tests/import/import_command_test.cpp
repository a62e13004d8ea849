// The import as a user runs it: moravane-cli import, its files, its messages and exit statuses.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "cli/cli_fixture.h"
#include "import/raster_fixture.h"
#include "import/terrain_table.h"
#include "model/net.h"
#include "platform/picture_file.h"
#include "support/map_fixture.h"

namespace moravane {
namespace {

using testing::Cli;
using testing::OutputFile;
using testing::TRasterRecipe;
using testing::WriteRaster;

std::string Hill(const std::string& name) {
  TRasterRecipe r;
  r.Width = 30, r.Height = 20;
  r.Value = [](int, int x, int y) { return 300 - (x - 15) * (x - 15) - (y - 10) * (y - 10); };
  return WriteRaster(OutputFile(name), r);
}

TEST(ImportCommand, WritesAMapThatLoadsWithItsOverlayBesideIt) {
  const std::string dem = Hill("cli-hill.tif");
  TRasterRecipe photo;
  photo.Width = 60, photo.Height = 40, photo.Bands = 3, photo.Type = "Byte";
  photo.Reference.clear();
  photo.WithGeoTransform = false;
  photo.Value = [](int b, int x, int) { return b == 2 ? 4.0 * x : 90.0; };
  const std::string image = WriteRaster(OutputFile("cli-photo.png"), photo);
  const std::string map = OutputFile("cli-hill.lem");
  std::filesystem::remove(map);
  auto run = Cli({"import", dem, "-o", map, "--overlay", image, "--max-size", "16"});
  ASSERT_EQ(run.Exit, 0) << run.Out;
  EXPECT_NE(run.Out.find("16 x 11 points"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("taken to cover the same area"), std::string::npos) << run.Out;

  TNet net;
  ASSERT_TRUE(LoadMapFile(net, map).Ok());
  EXPECT_EQ(net.Header.GridCols, 16);
  EXPECT_EQ(net.Header.OverlayBitmap.Str(), "cli-hill.bmp");
  auto overlay = ReadBmpFile(OutputFile("cli-hill.bmp"));
  ASSERT_TRUE(overlay.Ok()) << overlay.Error().Message();
  EXPECT_EQ(overlay.Value().Width(), 60);
  // The companion came with it: the relief of a real terrain, over the aerial image's own colours.
  ASSERT_EQ(net.Companion.State, TCompanionFile::TState::Read) << net.Companion.Damage.Message();
  ASSERT_TRUE(net.Companion.Content.Georeference && net.Companion.Content.Relief);
  EXPECT_TRUE(net.Companion.Content.Relief->Shadows);
  EXPECT_EQ(net.Companion.Content.Relief->ColourRamp, "");

  // And it renders: the camera sees the map.
  auto render = Cli({"render", map, "-o", OutputFile("cli-hill.png"), "--size", "160x120", "-q"});
  EXPECT_EQ(render.Exit, 0) << render.Out;
}

TEST(ImportCommand, ErrorsAndUsage) {
  const std::string dem = Hill("cli-errors.tif");
  const auto before = std::filesystem::file_size(dem);
  const std::string map = OutputFile("x.lem");
  struct TCase {
    std::vector<std::string> Args;
    int Exit;
    std::string Says;
  } cases[] = {
      {{"import", OutputFile("nowhere.tif"), "-o", map}, 1, "nowhere.tif"},
      {{"import", dem, "-o", dem}, 1, "cli-errors.tif"},  // never over its input
      {{"import", dem, "-o", map, "--sea-level", "low"}, 2, "--sea-level"},
      {{"import", dem, "-o", map, "--z-unit", "yd"}, 2, "--z-unit"},
      {{"import", dem, "-o", map, "--terrain", dem}, 2, "--terrain-table"},
      {{"import", dem, "-o", map, "--terrain", dem, "--terrain-table", "5=lava"}, 1, "terrain table"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Joined(c.Args));
    auto run = Cli(c.Args);
    EXPECT_EQ(run.Exit, c.Exit) << run.Out;
    EXPECT_NE(run.Out.find(c.Says), std::string::npos) << run.Out;
  }
  EXPECT_EQ(std::filesystem::file_size(dem), before);
  EXPECT_FALSE(std::filesystem::exists(map));

  // The map and its companion are one result: a companion that cannot be written means no map.
  std::filesystem::create_directories(map + ".json");
  auto run = Cli({"import", dem, "-o", map, "-q"});
  EXPECT_EQ(run.Exit, 1) << run.Out;
  EXPECT_NE(run.Out.find("x.lem.json"), std::string::npos) << run.Out;
  EXPECT_FALSE(std::filesystem::exists(map));
  std::filesystem::remove(map + ".json");
}

TEST(ImportCommand, CtrlCLeavesNoMap) {
  // A raster of 60000 x 60000 cells, almost nothing on disk, takes many seconds to average down.
  TRasterRecipe big;
  big.Width = big.Height = 60000;
  big.Type = "Int16";
  big.Sparse = true;
  const std::string dem = WriteRaster(OutputFile("cli-big.tif"), big);
  const std::string map = OutputFile("cli-big.lem");
  std::filesystem::remove(map);
  testing::TCliOnTerminal cli({"import", dem, "-o", map});
  ASSERT_TRUE(cli.WaitFor("Reading heights"));
  cli.Signal(SIGINT);
  const testing::TCliRun run = cli.Finish();
  EXPECT_EQ(run.Exit, 130) << run.Out;
  EXPECT_NE(run.Out.find("cancelled"), std::string::npos) << run.Out;
  EXPECT_FALSE(std::filesystem::exists(map));
  std::filesystem::remove(dem);
}

TEST(TerrainTable, EntriesCodesAndMistakes) {
  auto table = ParseTerrainTable("11=1, 41 = Forest; 23=town\n# a comment\n90=23  # user terrain 16\n");
  ASSERT_TRUE(table.Ok()) << table.Error().Message();
  EXPECT_EQ(table.Value(), (TTerrainTable{{11, 1}, {23, 3}, {41, 2}, {90, 23}}));
  struct TCase {
    const char* Text;
    const char* Says;
    long long Line;
  } cases[] = {{"", "no entries", -1},
               {"11=24", "not 0..23", -1},
               {"11=water\n12", "CLASS=CODE", 2},
               {"x=1", "CLASS=CODE", -1},
               {"5=1,5=2", "twice", -1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    auto bad = ParseTerrainTable(c.Text);
    ASSERT_FALSE(bad.Ok());
    EXPECT_NE(bad.Error().Reason.find(c.Says), std::string::npos) << bad.Error().Reason;
    EXPECT_EQ(bad.Error().Line, c.Line);
  }
  // A file is read as a table; a name that is no file and no table says why.
  const std::string file = OutputFile("classes.txt");
  ASSERT_TRUE(WriteOutputFile(file, std::vector<std::uint8_t>{'7', '=', '5', '\n'}).Ok());
  EXPECT_EQ(LoadTerrainTable(file).Value(), (TTerrainTable{{7, 5}}));
  auto missing = LoadTerrainTable(OutputFile("no-classes.txt"));
  ASSERT_FALSE(missing.Ok());
  EXPECT_EQ(missing.Error().File, OutputFile("no-classes.txt"));
}

}  // namespace
}  // namespace moravane
