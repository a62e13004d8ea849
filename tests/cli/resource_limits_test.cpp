// Under a limit on address space (ulimit -v, as batch systems and careful users set one) threads
// cannot all be started and memory runs short in every stage: each command then does its work on
// fewer threads, or leaves the texts out with a warning, or ends with exit status 1 and a message
// that says what the memory was for. It never crashes or aborts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "support/test_files.h"

namespace moravane {
namespace {

using testing::Cli;
using testing::CliUnderLimit;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // the sanitizers' shadow memory needs more address space than any limit leaves
#else
constexpr bool kSanitized = false;
#endif

TEST(ResourceLimits, EveryCommandEndsWithItsWorkOrAClearMessage) {
  if (kSanitized) GTEST_SKIP() << "a sanitized build cannot run under a limit on address space";
  const std::string dir = testing::FreshFolder("limits " + std::to_string(getpid()));
  const std::string demo = dir + "/demo.lem", large = dir + "/large.lem", script = dir + "/fly.srp";
  ASSERT_EQ(Cli({"generate", "-o", demo, "--size", "129", "--seed", "1"}).Exit, 0);
  ASSERT_EQ(Cli({"generate", "-o", large, "--size", "2049"}).Exit, 0);
  ASSERT_EQ(Cli({"make-path", demo, "-o", script, "--pixels", "--waypoints",
                 "60,60;160,40;260,60;280,160;260,260;160,280;60,260;40,160", "--speed", "Very Fast", "-q"})
                .Exit,
            0);
  struct TCase {
    long long KiB;
    std::vector<std::string> Args;
    std::string Says;  // empty: done (exit 0), or a message that memory ran short (exit 1)
  };
  const std::vector<TCase> cases = {
      // Threads refused, the font library short of memory.
      {128000, {"render", demo, "-o", dir + "/a.bmp"}, ""},
      {200000, {"render", demo, "-o", dir + "/a.bmp"}, ""},
      {150000, {"run-script", demo, script, "--out", dir + "/frames", "--jobs", "16"}, ""},
      {400000, {"run-script", demo, script, "--out", dir + "/frames", "--jobs", "16"}, ""},
      // What the memory was for, in every command.
      {256000, {"generate", "-o", dir + "/g.lem", "--size", "8192"},
       "not enough memory to build a grid of 8192 x 8192 points"},
      {400000, {"render", demo, "-o", dir + "/b.bmp", "--size", "16384x8192"},
       "not enough memory to make a picture of 16384 x 8192 pixels"},
      {100000, {"info", large}, "not enough memory to build a grid of 2049 x 2049 points"},
      {100000, {"make-path", large, "-o", dir + "/x.srp", "--waypoints", "0,0;1,1;2,2;3,3"},
       "not enough memory to build a grid of 2049 x 2049 points"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("ulimit -v " + std::to_string(c.KiB) + "; " + testing::Joined(c.Args));
    const testing::TCliRun r = CliUnderLimit("-v", c.KiB, c.Args);
    EXPECT_EQ(r.Out.find("std::bad_alloc"), std::string::npos) << r.Out;
    if (c.Says.empty()) {
      EXPECT_TRUE(r.Exit == 0 || (r.Exit == 1 && r.Out.find("not enough memory") != std::string::npos)) << r.Out;
    } else {
      EXPECT_EQ(r.Exit, 1) << r.Out;
      EXPECT_NE(r.Out.find(c.Says), std::string::npos) << r.Out;
    }
  }
}

TEST(ResourceLimits, AWriteTheSystemRefusesIsAClearErrorThatLeavesNothing) {
  // A file larger than the limit on file size (ulimit -f: 8 KiB here), or a picture or plan for a
  // pipe whose reader has ended: each command stops with exit status 1 and the reason, and no
  // output and no temporary file is left (SIGXFSZ or SIGPIPE ended it before, leaving them).
  const std::string dir = testing::FreshFolder("file limits " + std::to_string(getpid()));
  const std::string demo = dir + "/demo.lem", script = dir + "/fly.srp";
  ASSERT_EQ(Cli({"generate", "-o", demo, "--size", "129", "--seed", "1"}).Exit, 0);
  const std::string waypoints = "60,60;160,40;260,60;280,160;260,260;160,280;60,260;40,160";
  ASSERT_EQ(Cli({"make-path", demo, "-o", script, "--pixels", "--waypoints", waypoints, "--speed", "Very Fast", "-q"})
                .Exit,
            0);
  const std::string tooLarge = "File too large: beyond the limit on the size of files (ulimit -f)";
  const std::string pipeEnded = "Broken pipe: the program reading it has ended";
  const std::string out = dir + "/out";
  struct TCase {
    bool IntoClosedPipe;  // else under ulimit -f
    std::vector<std::string> Args;
    std::string Says;
  } cases[] = {
      {false, {"render", demo, "-o", out + "/pic.bmp"}, tooLarge},
      {false, {"generate", "-o", out + "/map.lem", "--size", "129"}, tooLarge},
      // The script fits, its plan does not: neither is left.
      {false, {"make-path", demo, "-o", out + "/fly.srp", "--plan", out + "/plan.png", "--pixels", "--waypoints", waypoints},
       tooLarge},
      {false, {"run-script", demo, script, "--out", out}, tooLarge},
      {false, {"relief", demo, "-o", out + "/relief.png"}, tooLarge},
      {true, {"render", demo, "-o", "/dev/stdout"}, pipeEnded},
      {true, {"make-path", demo, "-o", out + "/fly.srp", "--plan", "/dev/stdout", "--pixels", "--waypoints", waypoints},
       pipeEnded},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Joined(c.Args) + (c.IntoClosedPipe ? " | (ended)" : " under ulimit -f 16"));
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    const testing::TCliRun r = c.IntoClosedPipe ? testing::CliIntoClosedPipe(c.Args) : CliUnderLimit("-f", 16, c.Args);
    EXPECT_EQ(r.Exit, 1) << r.Out;
    EXPECT_NE(r.Out.find(c.Says), std::string::npos) << r.Out;
    EXPECT_TRUE(testing::FileNames(out).empty()) << "nothing is left";
  }
}

}  // namespace
}  // namespace moravane
