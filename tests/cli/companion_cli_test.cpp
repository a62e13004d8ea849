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

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class CompanionCli : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string folder =
        testing::FreshFolder("companion-cli-" + std::to_string(getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Map = folder + "/glen.lem";
    ASSERT_EQ(Cli({"generate", "-o", Map, "--size", "17", "--seed", "5"}).Exit, 0);
  }
  std::string Map;
};

TEST_F(CompanionCli, InfoShowsTheCompanion) {
  testing::TCliRun r = Cli({"info", Map});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(r.Out.find("Companion:       none"), std::string::npos) << r.Out;

  WriteText(Map + ".json", R"({"format": "moravane-companion", "version": 1,
    "georeference": {"wkt": "PROJCRS[\"WGS 84 / UTM zone 30N\"]", "transform": [400000, 25, 0, 6300000, 0, -25], "heightUnit": "m"},
    "relief": {"shadows": true, "skyView": 0.5, "colourRamp": "land"},
    "labels": [{"text": "Ben", "column": 3, "row": 4}]})");
  r = Cli({"info", Map});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  for (const char* shown : {"reference system WGS 84 / UTM zone 30N", "first point at 400000, 6300000",
                            "height unit m", "relief: shadows on, sky view 0.5, colour ramp land", "1 labels"})
    EXPECT_NE(r.Out.find(shown), std::string::npos) << shown << " in\n" << r.Out;
  r = Cli({"info", Map, "--json"});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  for (const char* shown : {"\"state\": \"read\"", "\"skyView\": 0.5", "\"text\": \"Ben\"", "\"transform\": ["})
    EXPECT_NE(r.Out.find(shown), std::string::npos) << shown << " in\n" << r.Out;

  // A damaged companion is told, with its line and column, and the map is used without it.
  WriteText(Map + ".json", "{\"format\": \"moravane-companion\",\n \"version\": 1,\n \"relief\": {\"skyView\": 7}}");
  r = Cli({"info", Map});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(r.Out.find("warning: " + Map + ".json: relief.skyView must be a number from 0 to 1 (line 3, column 24); "
                       "the map is used without it"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("Companion:       damaged, ignored"), std::string::npos) << r.Out;
}

}  // namespace
}  // namespace moravane
