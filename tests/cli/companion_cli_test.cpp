// The map's companion file as the command-line tool shows and uses it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/cli_fixture.h"
#include "support/test_files.h"

namespace moravane {
namespace {

namespace fs = std::filesystem;

using testing::Cli;
using testing::FileText;
using testing::WriteFileText;

// The tests here put a companion, the file named after the map with .json added, beside a small
// generated map and watch how it changes what the commands print, draw and save. The fixture gives
// each test its own map, while each test writes or damages the companion itself, often several
// times in a row, so the order of the runs matters. One test works without the program: it calls
// ReliefOfRun directly to see how options, companion state and defaults are combined.
class CompanionCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name make the folder unique, so tests running at the same time
    // in several processes do not write over each other's maps.
    const std::string folder =
        testing::FreshFolder("companion-cli-" + std::to_string(getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Map = folder + "/glen.lem";
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // map.
    ASSERT_EQ(Cli({"generate", "-o", Map, "--size", "17", "--seed", "5"}).Exit, 0);
  }
  std::string Map;
};

TEST_F(CompanionCli, InfoShowsTheCompanion) {
  testing::TCliRun r = Cli({"info", Map});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(r.Out.find("Companion:       none"), std::string::npos) << r.Out;

  WriteFileText(Map + ".json", R"({"format": "moravane-companion", "version": 1,
    "georeference": {"wkt": "PROJCRS[\"WGS 84 / UTM zone 30N\"]", "transform": [400000, 25, 0, 6300000, 0, -25], "heightUnit": "m"},
    "relief": {"shadows": true, "skyView": 0.5, "colourRamp": "land"},
    "labels": [{"text": "Ben", "column": 3, "row": 4}]})");
  r = Cli({"info", Map});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  for (const char* shown : {"reference system WGS 84 / UTM zone 30N", "first point at 400000, 6300000",
                            "height unit m", "relief: shadows on, sky view 0.5, colour ramp land, sea level 0", "1 labels"})
    EXPECT_NE(r.Out.find(shown), std::string::npos) << shown << " in\n" << r.Out;
  // The same companion is asked for again as JSON, where the values appear under their own keys
  // instead of in a sentence.
  r = Cli({"info", Map, "--json"});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  for (const char* shown : {"\"state\": \"read\"", "\"skyView\": 0.5", "\"text\": \"Ben\"", "\"transform\": ["})
    EXPECT_NE(r.Out.find(shown), std::string::npos) << shown << " in\n" << r.Out;

  // A damaged companion is told, with its line and column, and the map is used without it.
  WriteFileText(Map + ".json", "{\"format\": \"moravane-companion\",\n \"version\": 1,\n \"relief\": {\"skyView\": 7}}");
  r = Cli({"info", Map});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  // The column can be counted in the text above: on its third line the key "skyView" takes columns
  // 13 to 21, then come the colon and a space, and the 7 stands at 24. Changing the spacing of
  // that text moves the number.
  EXPECT_NE(r.Out.find("warning: " + Map + ".json: relief.skyView must be a number from 0 to 1 (line 3, column 24); "
                       "the map is used without it"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("Companion:       damaged, ignored"), std::string::npos) << r.Out;
}

TEST_F(CompanionCli, RenderAndRunScriptDrawTheLabelsUnlessToldNot) {
  const std::string folder = fs::path(Map).parent_path().string();
  // Size and seed are fixed, so two pictures from this helper can differ only through the
  // companion or the extra options. It returns the file's bytes, and a failed run is recorded with
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  const auto render = [&](const std::string& name, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"render", Map, "-o", folder + "/" + name, "--size", "200x150", "--seed", "1", "-q"};
    args.insert(args.end(), more.begin(), more.end());
    const testing::TCliRun r = Cli(args);
    EXPECT_EQ(r.Exit, 0) << r.Out;
    return FileText(folder + "/" + name);
  };
  // This picture has to be made before the companion is written below, as it is the measure for a
  // map without labels.
  const std::string plain = render("plain.bmp");
  // Labels all over the map, some of which every view sees.
  std::string labels;
  // Rows and columns each take 2, 6, 10 and 14, which gives 16 labels spread over the 17 x 17
  // points.
  for (int row = 2; row <= 14; row += 4)
    for (int column = 2; column <= 14; column += 4)
      labels += std::string(labels.empty() ? "" : ", ") + "{\"text\": \"Ben\", \"column\": " + std::to_string(column) +
                ", \"row\": " + std::to_string(row) + ", \"colour\": \"#FF0000\"}";
  WriteFileText(Map + ".json", R"({"format": "moravane-companion", "version": 1, "labels": [)" + labels + "]}");
  // The comparison stands inside EXPECT_TRUE so that a failure does not print the bytes of two
  // whole bitmaps.
  EXPECT_TRUE(render("labelled.bmp") != plain);
  EXPECT_TRUE(render("without.bmp", {"--no-labels"}) == plain);

  // A film's pictures, on several jobs, have them too.
  const std::string script = folder + "/fly.srp";
  ASSERT_EQ(Cli({"make-path", Map, "-o", script, "--pixels", "--waypoints", "60,60;160,40;260,60;280,160",
                 "--speed", "Very Fast", "-q"}).Exit, 0);
  // Four folders come out of these loops: frames1 and frames3 with labels, and the same names
  // ending in -plain without. The range 0:2 includes both ends, hence the three files compared
  // below.
  for (const char* jobs : {"1", "3"}) {
    const std::string out = folder + "/frames" + jobs;
    for (const bool labels : {true, false}) {
      std::vector<std::string> args{"run-script", Map,    script, "--out", out + (labels ? "" : "-plain"), "--frames", "0:2",
                                    "--size",     "550x400", "--jobs", jobs, "--seed", "1", "-q"};
      if (!labels) args.push_back("--no-labels");
      ASSERT_EQ(Cli(args).Exit, 0);
    }
  }
  // The number of jobs must not show in the pictures: a frame drawn by one job equals the same
  // frame drawn by three, byte for byte.
  for (const char* frame : {"/000.bmp", "/001.bmp", "/002.bmp"}) {
    EXPECT_TRUE(FileText(folder + "/frames1" + frame) == FileText(folder + "/frames3" + frame)) << frame;
    EXPECT_TRUE(FileText(folder + "/frames1-plain" + frame) == FileText(folder + "/frames3-plain" + frame)) << frame;
  }
  // Without this check the comparisons above would also pass if labels were missing from all the
  // frames.
  for (const char* frame : {"/000.bmp", "/001.bmp", "/002.bmp"})
    EXPECT_TRUE(FileText(folder + "/frames1" + frame) != FileText(folder + "/frames1-plain" + frame)) << frame;
}

}  // namespace
}  // namespace moravane

#include "cli/option_numbers.h"
#include "cli/relief_options.h"

namespace moravane {
namespace {

TEST(ReliefOptions, TheCommandLineGoesOverTheCompanion) {
  const TReliefView stored{true, 0.6, "land-sea", 12, {}};
  struct TCase {
    const char* What;
    TCompanionFile::TState State;  // of a companion that stores `stored`
    cli::TReliefArgs Args;
    TReliefSettings Expected;
  };
  // Builds the arguments from their defaults and lets each row set just the options it is about,
  // so a row reads as the command line it stands for.
  auto args = [](auto fill) {
    cli::TReliefArgs a;
    fill(a);
    return a;
  };
  // Each setting is decided on its own: an option wins, otherwise a companion that was read gives
  // the value, otherwise it is off. With 0.25 and grey over the stored view, for instance, the
  // shadows and the sea level of 12 stay as stored.
  const TCase cases[] = {
      {"no companion, no options: all off", TCompanionFile::TState::Absent, {}, {}},
      {"the companion's relief", TCompanionFile::TState::Read, {}, {true, 0.6, "land-sea", 12}},
      {"a damaged companion is ignored", TCompanionFile::TState::Damaged, {}, {}},
      {"--no-... switch off what it turns on", TCompanionFile::TState::Read,
       args([](auto& a) { a.Shadows = false, a.NoSkyView = true, a.NoColourRamp = true; }), {false, 0, "", 12}},
      {"options over it", TCompanionFile::TState::Read,
       args([](auto& a) { a.SkyView = "0.25", a.ColourRamp = "grey"; }), {true, 0.25, "grey", 12}},
      {"options without a companion", TCompanionFile::TState::Absent,
       args([](auto& a) { a.Shadows = true, a.SkyView = "1"; }), {true, 1, "", 0}},
      {"a ramp file named from the working folder is named from the map's", TCompanionFile::TState::Absent,
       args([](auto& a) { a.ColourRamp = "ramps/alps.cpt"; }), {false, 0, "../ramps/alps.cpt", 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TViewNet net;
    // The map's folder is relative to the working folder here, so ramps/alps.cpt has to climb out
    // of maps first and becomes ../ramps/alps.cpt.
    net.MapDirectory = "maps";
    net.Companion.State = c.State;
    if (c.State == TCompanionFile::TState::Read) net.Companion.Content.Relief = stored;
    EXPECT_EQ(cli::ReliefOfRun(c.Args, net), c.Expected);
  }

  const std::pair<const char*, const char*> mistakes[] = {
      {"1.5", "--sky-view: 1.5 is outside 0..1"},
      {"half", "--sky-view: \"half\" is not a number"},
      {"0.2,0.3", "--sky-view: expected 1 numbers"},
  };
  for (const auto& [value, message] : mistakes) {
    cli::TReliefArgs a;
    a.SkyView = value;
    try {
      // A wrong value must leave ReliefOfRun as a TUsageError. The line after this call is reached
      // only when nothing was thrown, and so it reports the value as accepted.
      cli::ReliefOfRun(a, TViewNet{});
      ADD_FAILURE() << value << " was taken";
    } catch (const cli::TUsageError& e) {
      EXPECT_NE(e.Message.find(message), std::string::npos) << e.Message;
    }
  }
}

// The steps build on one another: each run finds the map and the companion as the one before left
// them, so none can be moved or dropped alone.
TEST_F(CompanionCli, SaveViewStoresTheRunsViewInTheMapAndItsCompanion) {
  const std::string picture = Map + ".png";
  testing::TCliRun r = Cli({"render", Map, "-o", picture, "--size", "80x60", "--light", "30,200", "-q"});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_FALSE(fs::exists(Map + ".json")) << "a run that saves nothing writes no companion";

  // Nothing of the relief on: the header is saved, no companion is made.
  r = Cli({"render", Map, "-o", picture, "--size", "80x60", "--light", "30,200", "--save-view"});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_FALSE(fs::exists(Map + ".json"));
  // The light is read back by a separate run, which proves that it was stored in the map file and
  // not merely used for the picture.
  EXPECT_NE(Cli({"info", Map}).Out.find("altitude 30, azimuth 200"), std::string::npos);

  r = Cli({"render", Map, "-o", picture, "--size", "80x60", "--shadows", "--sky-view", "0.4", "--colour-ramp", "grey",
           "--save-view"});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(r.Out.find("Saved the view in " + Map + " and " + Map + ".json"), std::string::npos) << r.Out;
  EXPECT_NE(Cli({"info", Map}).Out.find("relief: shadows on, sky view 0.4, colour ramp grey"), std::string::npos);

  // What the companion holds that this program does not know stays; a --no-... saved is off.
  std::string text = FileText(Map + ".json");
  // The last closing brace ends the outermost object, so the new key lands there beside the known
  // ones and the text stays valid JSON.
  text.insert(text.rfind('}'), ", \"fromTheFuture\": [1, 2, 3]");
  WriteFileText(Map + ".json", text);
  // Only the shadows are named, so the sky view of 0.4 and the grey ramp have to come from the
  // companion and be saved again unchanged.
  r = Cli({"render", Map, "-o", picture, "--size", "80x60", "--no-shadows", "--save-view", "-q"});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(FileText(Map + ".json").find("\"fromTheFuture\""), std::string::npos);
  EXPECT_NE(Cli({"info", Map}).Out.find("relief: shadows off, sky view 0.4, colour ramp grey"), std::string::npos);

  // A damaged companion is never written over: the view is not saved, nothing is drawn.
  WriteFileText(Map + ".json", "{\"format\": \"moravane-companion\", \"version\": 1,");
  const std::string mapBefore = FileText(Map);
  // Earlier runs left a picture under this name. It has to go first, or its absence at the end
  // could not show that nothing was drawn.
  fs::remove(picture);
  r = Cli({"render", Map, "-o", picture, "--size", "80x60", "--shadows", "--save-view"});
  EXPECT_EQ(r.Exit, 1) << r.Out;
  EXPECT_NE(r.Out.find("could not be read and is left as it is"), std::string::npos) << r.Out;
  EXPECT_EQ(FileText(Map + ".json"), "{\"format\": \"moravane-companion\", \"version\": 1,");
  // The map is compared as well, because a save that stopped halfway could have changed its header
  // before the companion was refused.
  EXPECT_EQ(FileText(Map), mapBefore);
  EXPECT_FALSE(fs::exists(picture));
}

TEST_F(CompanionCli, ARampThatCannotBeReadStopsTheRun) {
  const testing::TCliRun r =
      Cli({"render", Map, "-o", Map + ".png", "--size", "80x60", "--colour-ramp", "no-such-ramp.cpt"});
  EXPECT_EQ(r.Exit, 1) << r.Out;
  EXPECT_NE(r.Out.find("no-such-ramp.cpt"), std::string::npos) << r.Out;
  // An option given together with its own --no- form is a usage mistake and ends with 2, unlike
  // the ramp above, which is a proper argument whose file fails and ends with 1.
  EXPECT_EQ(Cli({"render", Map, "-o", Map + ".png", "--sky-view", "0.5", "--no-sky-view"}).Exit, 2);
}

}  // namespace
}  // namespace moravane
