// moravane-cli relief into PNG: the layers as the core makes them, the world file and .prj beside
// them, the options and the mistakes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "model/net.h"
#include "params/relief_view.h"
#include "params/view_settings.h"
#include "render/relief_layers.h"
#include "render/view_net.h"
#include "support/golden.h"
#include "support/pixels.h"
#include "support/test_files.h"

namespace moravane {
namespace {

namespace fs = std::filesystem;

using testing::Cli;
using testing::FileNames;
using testing::FileText;
using testing::WriteFileText;

// The tests run the relief command on a generated map and compare what it writes with values
// worked out independently: the pixels with a raster made in this process, the side files with the
// numbers of the companion's transform. The fixture supplies a folder and a map, and the tests add
// companions with or without a georeference, since that decides which files appear beside the
// picture. Listing the folder before and after a run shows both missing files and unwanted ones.
// The later tests cover refused input and ramps that cannot be used.
constexpr const char* kWkt = "PROJCS[\"WGS 84 / UTM zone 30N\",GEOGCS[\"WGS 84\"],UNIT[\"metre\",1]]";

// A companion whose grid runs skewed: each of the six numbers has its own place, so that a world
// file with two of them swapped puts the points elsewhere.
std::string Companion(const std::string& georeference, const std::string& relief) {
  // Both parts go in as raw JSON and are left out when empty, so one helper makes companions with
  // either part, both or neither.
  std::string text = R"({"format": "moravane-companion", "version": 1)";
  if (!georeference.empty()) text += R"(, "georeference": )" + georeference;
  if (!relief.empty()) text += R"(, "relief": )" + relief;
  return text + "}";
}
// The transform reads x = 401000.5 + 25 col + 3 row and y = 6300000.25 - 2 col - 25 row. The
// quarter and the half in the origin would show any rounding to whole metres.
const std::string kSkewed = R"({"wkt": "PROJCS[\"WGS 84 / UTM zone 30N\",GEOGCS[\"WGS 84\"],UNIT[\"metre\",1]]",
    "transform": [401000.5, 25, 3, 6300000.25, -2, -25], "heightUnit": "m"})";
const std::string kLitRelief = R"({"shadows": true, "skyView": 0.6, "colourRamp": "land"})";

class ReliefCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs out of each other's folders, which matters
    // doubly here because the tests compare complete folder listings.
    Folder = testing::FreshFolder("relief-cli-" + std::to_string(getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Map = Folder + "/glen.lem";
    ASSERT_EQ(Cli({"generate", "-o", Map, "--size", "33", "--seed", "3", "-q"}).Exit, 0);
  }
  std::string At(const std::string& name) const { return Folder + "/" + name; }
  std::string Folder, Map;
};

TEST_F(ReliefCommand, EachLayerIsTheCoresWithTheRunsSettings) {
  WriteFileText(Map + ".json", Companion(kSkewed, kLitRelief));
  // Each row says the same thing twice: as options for the command and as a function that makes
  // the equal change to the map's header and relief settings directly. Both must be kept in step
  // when a row is changed.
  struct TCase {
    const char* Layer;
    std::vector<std::string> Args;
    TReliefLayer Expected;
    // The settings of the run, as the command should make them from the map and its companion.
    std::function<void(TMapHeader&, TReliefSettings&)> Settings;
  } cases[] = {
      {"colour", {}, TReliefLayer::Colour, [](TMapHeader&, TReliefSettings&) {}},
      {"colour",
       {"--no-shadows", "--no-sky-view", "--no-colour-ramp", "--scheme", "Winter", "--snow", "60"},
       TReliefLayer::Colour,
       [](TMapHeader& h, TReliefSettings& r) {
         r = {};
         ASSERT_TRUE(SetScheme(h, "", "Winter"));
         ASSERT_TRUE(SetSnow(h, "", 60));
       }},
      {"colour", {"--colour-ramp", "grey", "--sky-view", "1"}, TReliefLayer::Colour,
       [](TMapHeader&, TReliefSettings& r) { r.ColourRamp = "grey", r.SkyView = 1; }},
      {"shade", {"--light", "20,200"}, TReliefLayer::Shade,
       [](TMapHeader& h, TReliefSettings&) { ASSERT_TRUE(SetLight(h, "", 20, 200)); }},
      {"shadow", {"--light", "8,45", "--scale", "3"}, TReliefLayer::Shadow,
       [](TMapHeader& h, TReliefSettings&) {
         ASSERT_TRUE(SetLight(h, "", 8, 45));
         ASSERT_TRUE(SetScale(h, "", 3));
       }},
      {"sky-view", {"--scale", "0.5"}, TReliefLayer::SkyView,
       [](TMapHeader& h, TReliefSettings&) { ASSERT_TRUE(SetScale(h, "", 0.5)); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Layer + (" " + testing::Joined(c.Args)));
    // The picture is named after its layer, so the colour rows replace one another, and shadow.png
    // is still there for the checks after the loop.
    const std::string png = At(std::string(c.Layer) + ".png");
    std::vector<std::string> args{"relief", Map, "-o", png, "--layer", c.Layer, "-q"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const testing::TCliRun run = Cli(args);
    ASSERT_EQ(run.Exit, 0) << run.Out;
    EXPECT_EQ(run.Out, "");

    // The expected raster starts from the same files as the command. The order counts: the
    // companion's relief comes first, the row's changes go over it, and only then does the net
    // receive the result from which the layer is made.
    TViewNet net;
    ASSERT_TRUE(LoadMapFile(net, Map));
    net.MapDirectory = Folder;
    TReliefSettings relief = ReliefSettingsOf(net.Companion.Content);
    c.Settings(net.Header, relief);
    ASSERT_TRUE(net.SetRelief(relief));
    TResult<TBitmap> expected = MakeReliefLayer(net, c.Expected);
    ASSERT_TRUE(expected) << expected.Error().Message();
    const TBitmap written = testing::ReadPngForTest(png);
    // One pixel stands for one grid point, so a map of 33 points a side gives 33 pixels, not the
    // 32 of its cells.
    ASSERT_EQ(written.Width(), 33);
    ASSERT_EQ(written.Height(), 33);
    EXPECT_EQ(testing::CountDifferences(written, expected.Value()), 0);
  }
  // The shadows of a low sun over a steep relief are there to be seen.
  const TBitmap shadow = testing::ReadPngForTest(At("shadow.png"));
  // Finding both pure white and pure black rules out a blank picture, which the comparison above
  // would accept if the expected raster were blank too.
  EXPECT_GT(testing::CountColour(shadow, Rgb(255, 255, 255)), 0);
  EXPECT_GT(testing::CountColour(shadow, Rgb(0, 0, 0)), 0);
}

TEST_F(ReliefCommand, TheWorldFileAndPrjPlaceEveryPixelOnItsGridPoint) {
  WriteFileText(Map + ".json", Companion(kSkewed, ""));
  const testing::TCliRun run = Cli({"relief", Map, "-o", At("glen.png"), "--layer", "shade"});
  ASSERT_EQ(run.Exit, 0) << run.Out;
  EXPECT_NE(run.Out.find("Wrote " + At("glen.png") + " (33 x 33 points, shade), its world file " + At("glen.pgw") +
                         " and its reference system " + At("glen.prj")),
            std::string::npos)
      << run.Out;
  // The whole listing is compared, so a left-over temporary file would fail the test as surely as
  // a missing side file.
  EXPECT_EQ(FileNames(Folder), (std::set<std::string>{"glen.lem", "glen.lem.json", "glen.pgw", "glen.png", "glen.prj"}));
  EXPECT_EQ(FileText(At("glen.prj")), kWkt);

  // A world file's six lines: A D B E C F, a pixel's centre at x = A col + B row + C,
  // y = D col + E row + F.
  std::istringstream lines(FileText(At("glen.pgw")));
  double a = 0, d = 0, b = 0, e = 0, cx = 0, fy = 0;
  ASSERT_TRUE(lines >> a >> d >> b >> e >> cx >> fy);
  // The four corners and one inner point are tried. For column 7 and row 19, x is 401000.5 + 175 +
  // 57 = 401232.5 and y is 6300000.25 - 14 - 475 = 6299511.25. With the two skew terms swapped,
  // the points off the origin would land elsewhere.
  for (const auto& [col, row] : {std::pair{0, 0}, {32, 0}, {0, 32}, {32, 32}, {7, 19}}) {
    SCOPED_TRACE(std::to_string(col) + ", " + std::to_string(row));
    EXPECT_DOUBLE_EQ(a * col + b * row + cx, 401000.5 + 25 * col + 3 * row);
    EXPECT_DOUBLE_EQ(d * col + e * row + fy, 6300000.25 - 2 * col - 25 * row);
  }

  // An upper-case name gets upper-case side files, as GIS tools look for them.
  ASSERT_EQ(Cli({"relief", Map, "-o", At("UP.PNG"), "-q"}).Exit, 0);
  EXPECT_EQ(FileText(At("UP.PGW")), FileText(At("glen.pgw")));
  EXPECT_EQ(FileText(At("UP.PRJ")), kWkt);
}

TEST_F(ReliefCommand, WithoutAGeoreferenceThePngComesAloneAndTheRunSaysWhy) {
  struct TCase {
    const char* What;
    std::string CompanionText;  // none when empty
    std::set<std::string> Written;
    std::string Says;
  } cases[] = {
      {"no companion", "", {"out.png"}, "without a georeference: the map has no companion file " + Map + ".json"},
      {"a companion without one", Companion("", kLitRelief), {"out.png"},
       "without a georeference: " + Map + ".json holds none"},
      {"a damaged companion", "{\"format\": ", {"out.png"}, "without a georeference: " + Map + ".json could not be read"},
      {"a georeference without a reference system",
       Companion(R"({"transform": [0, 10, 0, 0, 0, -10]})", ""),
       {"out.png", "out.pgw"},
       "its world file " + At("out.pgw") + " (the georeference names no reference system)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The companion of the case before is removed first, as the first case depends on there being
    // none.
    fs::remove(Map + ".json");
    if (!c.CompanionText.empty()) WriteFileText(Map + ".json", c.CompanionText);
    // Taken after the companion is in place, so that the difference to the later listing is
    // exactly what the run wrote.
    std::set<std::string> before = FileNames(Folder);
    const testing::TCliRun run = Cli({"relief", Map, "-o", At("out.png")});
    ASSERT_EQ(run.Exit, 0) << run.Out;
    EXPECT_NE(run.Out.find(c.Says), std::string::npos) << run.Out;
    before.insert(c.Written.begin(), c.Written.end());
    EXPECT_EQ(FileNames(Folder), before);
    // Side files left here would count as those of an earlier raster in the next case and change
    // its outcome.
    for (const std::string& name : c.Written) fs::remove(At(name));
  }

  // Side files of an earlier raster are not this one's: left as they were, and said so.
  fs::remove(Map + ".json");
  WriteFileText(At("old.pgw"), "1\n0\n0\n-1\n0\n0\n");
  WriteFileText(At("old.prj"), "old");
  // The run is quiet, yet the warnings below are still expected: -q does not hide that old side
  // files lie beside a raster they do not fit.
  const testing::TCliRun run = Cli({"relief", Map, "-o", At("old.png"), "-q"});
  ASSERT_EQ(run.Exit, 0) << run.Out;
  for (const char* side : {"old.pgw", "old.prj"})
    EXPECT_NE(run.Out.find("warning: " + At(side) + " is left as it was; it does not describe the new raster"),
              std::string::npos)
        << run.Out;
  EXPECT_EQ(FileText(At("old.prj")), "old");
}

TEST_F(ReliefCommand, RefusesWithClearMessagesAndWritesNothing) {
  WriteFileText(Map + ".json", Companion(kSkewed, kLitRelief));
  // A ramp file with a picture's name: an input, which no output may replace.
  WriteFileText(At("ramp.png"), "0 0 0 255\n100% 255 255 255\n");
  // The link's name passes the check of the file ending, but it leads to the map being read, so
  // the run has to recognise the file itself and not just compare names. The target is relative to
  // the folder that holds the link.
  fs::create_symlink("glen.lem", At("map-link.png"));
  // The folder stands where the world file of taken.png would go. The companion has a
  // georeference, so that file is needed and the run must refuse before it writes the picture.
  fs::create_directory(At("taken.pgw"));
  struct TCase {
    std::vector<std::string> Args;
    int Exit;
    std::string Says;
  } cases[] = {
      {{"-o", At("out.jpg")}, 2, "-o: a relief raster is a GeoTIFF (.tif, .tiff) or a PNG (.png), not \""},
      {{"-o", Map}, 2, "a relief raster is a GeoTIFF"},
      {{"-o", At("out.png"), "--layer", "height"}, 2, "--layer: height not in {colour,shade,shadow,sky-view}"},
      {{"-o", At("out.png"), "--light", "100,0"}, 2, "--light altitude: 100 is outside 0..90"},
      {{"-o", At("out.png"), "--light", "45"}, 2, "--light: expected 2 numbers"},
      {{"-o", At("out.png"), "--scale", "9"}, 2, "--scale: 9 is outside 0.2..5"},
      {{"-o", At("out.png"), "--sky-view", "2"}, 2, "--sky-view: 2 is outside 0..1"},
      {{"-o", At("out.png"), "--sky-view", "0.5", "--no-sky-view"}, 2, "excludes"},
      {{"-o", At("out.png"), "--scheme", "Plaid"}, 2, "--scheme"},
      {{"-o", At("out.png"), "--colour-ramp", "no-such-ramp"}, 1, "no-such-ramp"},
      {{"-o", At("map-link.png")}, 1, "map-link.png: is a file this run reads from"},
      {{"-o", At("ramp.png"), "--colour-ramp", At("ramp.png")}, 1, "ramp.png: is a file this run reads from"},
      {{"-o", At("taken.png")}, 1, "taken.pgw: is a folder, not a file"},
      {{"-o", At("nowhere/out.png")}, 1, "cannot create a file in " + At("nowhere")},
  };
  const std::string mapBytes = FileText(Map);
  // Listed after all the prepared inputs are in place. Each refused run has to leave exactly this
  // set, with no picture, side file or temporary file added.
  const std::set<std::string> before = FileNames(Folder);
  for (const TCase& c : cases) {
    std::vector<std::string> args{"relief", Map};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(testing::Joined(args));
    const testing::TCliRun run = Cli(args);
    EXPECT_EQ(run.Exit, c.Exit) << run.Out;
    EXPECT_NE(run.Out.find(c.Says), std::string::npos) << run.Out;
    EXPECT_EQ(FileNames(Folder), before);
  }
  // Checked once after all the cases, two of which name the map as output, directly or through the
  // link.
  EXPECT_EQ(FileText(Map), mapBytes);
  const testing::TCliRun missing = Cli({"relief", At("missing.lem"), "-o", At("out.png")});
  EXPECT_EQ(missing.Exit, 1) << missing.Out;
  EXPECT_NE(missing.Out.find("missing.lem"), std::string::npos) << missing.Out;
}

// Run from another folder than the map's, a ramp name that is no ramp of the program's own and
// names no file is told as such; a name of something that is there but no ramp file keeps its own
// reason.
TEST_F(ReliefCommand, ARampIsToldByWhatIsWrongWithItWhereverTheMapLies) {
  const std::string work = At("work");
  fs::create_directory(work);
  fs::create_directory(work + "/ramps");
  // The link's target does not exist. The name is therefore present in the folder although it
  // cannot be opened, which sets this case apart from nopee, where nothing of that name is there
  // at all.
  fs::create_symlink("gone.cpt", work + "/gone");
  const std::string neither = ": neither a colour ramp of the program's own (land, land-sea, grey) nor a ramp file";
  const struct {
    std::string Ramp, Says;
  } cases[] = {
      {"nopee", "moravane-cli: nopee" + neither},
      {"ramps", "work/ramps: is a folder, not a file"},
      {"gone", "work/gone: cannot open the file"},
  };
  // The first element is the command's name and the rest its options. The loop puts the map and
  // the ramp between them, as in relief ../glen.lem --colour-ramp nopee -q -o out.png.
  for (const std::vector<std::string>& command : {std::vector<std::string>{"render", "-o", "out.png", "--size", "40x30"},
                                                  std::vector<std::string>{"relief", "-o", "out.png"}}) {
    for (const auto& c : cases) {
      std::vector<std::string> args{command[0], "../glen.lem", "--colour-ramp", c.Ramp, "-q"};
      args.insert(args.end(), command.begin() + 1, command.end());
      SCOPED_TRACE(testing::Joined(args));
      // The second argument is the folder the command runs in. The map is reached through .. from
      // there, so ramps lying in the working folder are not in the map's.
      const testing::TCliRun run = Cli(args, work);
      EXPECT_EQ(run.Exit, 1) << run.Out;
      EXPECT_NE(run.Out.find(c.Says), std::string::npos) << run.Out;
      EXPECT_FALSE(fs::exists(work + "/out.png"));
    }
  }
}

}  // namespace
}  // namespace moravane
