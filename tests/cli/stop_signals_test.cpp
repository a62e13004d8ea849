// SIGINT, SIGTERM and SIGHUP as a user, a batch system or a closed terminal sends them: every
// command stops at its next check, whatever stage it is in, with the exit status a shell reports
// for the signal, and leaves no file half made.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "support/test_files.h"

namespace moravane {
namespace {

namespace fs = std::filesystem;

using testing::Cli;
using testing::FileNames;
using testing::TStalledReader;

// 32 vertices zigzagging over a plan box of 321 pixels: a script of 721 frames, more than a pipe
// holds.
std::string ManyVertices() {
  std::string many;
  for (int i = 0; i < 32; ++i) many += (i ? ";" : "") + std::to_string(10 + 9 * i) + "," + (i % 2 ? "50" : "250");
  return many;
}

class StopSignals : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string dir = testing::FreshFolder("stop signals " + std::to_string(getpid()));
    Small = dir + "/small.lem";
    Film = dir + "/film.lem";
    Script = dir + "/fly.srp";
    ASSERT_EQ(Cli({"generate", "-o", Small, "--size", "129"}).Exit, 0);
    ASSERT_EQ(Cli({"generate", "-o", Film, "--size", "513"}).Exit, 0);
    ASSERT_EQ(Cli({"make-path", Film, "-o", Script, "--pixels", "--waypoints",
                   "60,60;160,40;260,60;280,160;260,260;160,280;60,260;40,160;60,60;160,40", "--speed", "Very Slow"})
                  .Exit,
              0);
  }
  static std::string Small, Film, Script;
};
std::string StopSignals::Small, StopSignals::Film, StopSignals::Script;

TEST_F(StopSignals, EveryCommandStopsCleanlyWithTheSignalsExitStatus) {
  // OUT is the output in the row's own folder; a row whose output is a FIFO sends the signal once
  // the command waits on the stalled reader, the others once the command shows `when`.
  struct TCase {
    const char* Name;
    std::vector<std::string> Args;
    std::string Output;  // the name of the output in the row's folder
    bool Fifo;
    std::string When;
  };
  const std::vector<TCase> cases = {
      // The picture is being encoded and written into a temporary file beside the target.
      {"render saving", {"render", Small, "--size", "6000x4000", "--background", "White", "--threads", "1"},
       "pic.png", false, "Saving Picture"},
      {"render into a slow reader", {"render", Small, "--size", "800x600"}, "pic.bmp", true, ""},
      {"generate", {"generate", "--size", "2049"}, "map.lem", false, "Generating"},
      {"generate into a slow reader", {"generate", "--size", "257"}, "map.lem", true, ""},
      // After the map is loaded, the script is all that is left to write.
      {"make-path into a slow reader",
       {"make-path", Small, "--pixels", "--waypoints", ManyVertices(), "--speed", "Very Slow"}, "fly.srp", true, ""},
      // No companion: the raster alone, written straight into the FIFO.
      {"relief into a slow reader", {"relief", Film}, "relief.png", true, ""},
      {"run-script on 8 jobs", {"run-script", Film, Script, "--size", "550x400", "--jobs", "8"}, "frames", false,
       "Frame 2 of"},
  };
  for (const TCase& c : cases) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(c.Name) + ", signal " + std::to_string(signal));
      const std::string dir = testing::FreshFolder("stopped " + std::to_string(getpid()));
      const std::string output = dir + "/" + c.Output;
      std::vector<std::string> args = c.Args;
      args.insert(args.begin() + 1, {c.Args[0] == "run-script" ? "--out" : "-o", output});
      std::optional<TStalledReader> reader;
      if (c.Fifo) {
        reader.emplace(output);
        ASSERT_TRUE(reader->Open());
      }
      testing::TCliOnTerminal cli(args);
      const bool ready = c.Fifo ? cli.WaitUntil([&] { return reader->Full(); }) : cli.WaitFor(c.When);
      ASSERT_TRUE(ready) << cli.Finish().Out;
      cli.Signal(signal);
      const testing::TCliRun r = cli.Finish();
      EXPECT_EQ(r.Exit, 128 + signal) << r.Out;
      if (c.Fifo) {
        EXPECT_EQ(FileNames(dir), std::set<std::string>{c.Output}) << "the FIFO, nothing else";
        EXPECT_TRUE(fs::is_fifo(output));
      } else if (c.Args[0] == "run-script") {
        for (const std::string& name : FileNames(output)) EXPECT_NE(name[0], '.') << name << " is left";
      } else {
        EXPECT_TRUE(FileNames(dir).empty()) << "neither the output nor a temporary file";
      }
    }
  }
}

}  // namespace
}  // namespace moravane
