// `moravane-cli generate` as a user runs it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"

namespace moravane {
namespace {

namespace fs = std::filesystem;

// Runs generate on a terminal to check what an interrupt leaves behind and what -q silences. Both
// tests start from an emptied folder of their own, so what lies in it afterwards came from the
// run.
TEST(Generate, CtrlCLeavesNoMap) {
  const fs::path folder = fs::path(testing::OutputFile("generate_interrupted"));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string map = (folder / "g.lem").string();
  // Large enough that generating lasts well beyond the moment its progress shows.
  testing::TCliOnTerminal generate({"generate", "-o", map, "--size", "2049"});
  // The signal may go out only once progress shows; sent earlier, it could arrive before the
  // program handles it.
  ASSERT_TRUE(generate.WaitFor("Generating")) << generate.Finish().Out;
  generate.Signal(SIGINT);
  const testing::TCliRun r = generate.Finish();
  // By shell convention an interrupted program ends with 128 plus the signal's number, and SIGINT
  // is 2.
  EXPECT_EQ(r.Exit, 130) << r.Out;
  EXPECT_NE(r.Out.find("generating was cancelled; no map written"), std::string::npos) << r.Out;
  EXPECT_TRUE(fs::is_empty(folder));  // neither the map nor a temporary file
  fs::remove_all(folder);
}

TEST(Generate, QuietSaysNothingOnATerminal) {
  const fs::path folder = fs::path(testing::OutputFile("generate_quiet"));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string map = (folder / "g.lem").string();
  for (const bool quiet : {false, true}) {
    std::vector<std::string> args{"generate", "-o", map, "--size", "33"};
    if (quiet) args.push_back("-q");
    testing::TCliOnTerminal generate(args);
    const testing::TCliRun r = generate.Finish();
    EXPECT_EQ(r.Exit, 0) << r.Out;
    EXPECT_EQ(r.Out.find("Wrote ") != std::string::npos, !quiet) << r.Out;
    if (quiet) {
      EXPECT_EQ(r.Out, "");
    }
    EXPECT_TRUE(fs::is_regular_file(map));
    // Removed in each round, so that the check above cannot pass on the map of the round before.
    fs::remove(map);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace moravane
