// The command-line tool as a user runs it: exit codes, messages and output.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/terminal_status.h"
#include "support/map_fixture.h"

namespace moravane {
namespace {

using TRun = testing::TCliRun;
using testing::Cli;

// These tests run whole commands through Cli and judge them by exit code and by the text caught in
// Out, so they bind what a user sees rather than inner calls. Files pass between the runs of one
// test: a map that generate writes is then read by info, make-path or the other commands. Wrong
// input comes as tables of arguments with the expected code and message. The last test leaves the
// commands aside and checks in this process how an interrupt reaches a running operation.
std::string Out(const std::string& name) { return testing::OutputFile(name); }

TEST(Cli, GenerateThenDescribe) {
  const std::string map = Out("generated.lem");
  TRun gen = Cli({"generate", "-o", map, "--size", "33", "--seed", "5"});
  ASSERT_EQ(gen.Exit, 0) << gen.Out;
  EXPECT_NE(gen.Out.find("33 x 33 points"), std::string::npos) << gen.Out;

  TRun info = Cli({"info", map});
  ASSERT_EQ(info.Exit, 0) << info.Out;
  // The two counts follow from one another: 33 points a side leave 32 gaps, and 32 x 32 gives the
  // 1024 cells. The settings and overlay counts are those generate puts into a new map, so a
  // change to what it writes must be matched here and in the JSON list below.
  for (const char* expected : {"Grid:            33 x 33 points, 1024 cells", "Colour scheme:   Summer (3)",
                               "Background:      Fractal sky (142)", "Grid colour:     None (2)",
                               "GridXMin ", "Camera:", "Target:", "Switches:        overlays on",
                               "Overlay objects: 4: 1 ellipses, 1 lines, 1 pens, 1 spots", "Texts:           4"})
    EXPECT_NE(info.Out.find(expected), std::string::npos) << "missing " << expected << "\n" << info.Out;

  TRun json = Cli({"info", "--json", map});
  ASSERT_EQ(json.Exit, 0) << json.Out;
  for (const char* expected : {"\"cols\": 33", "\"name\": \"Summer\"", "\"name\": \"Fractal sky\"",
                               "\"spots\": 1", "\"texts\": 4", "\"verticalScale\": 1.5"})
    EXPECT_NE(json.Out.find(expected), std::string::npos) << "missing " << expected << "\n" << json.Out;

  // The same seed gives the same map.
  const std::string again = Out("generated_again.lem");
  ASSERT_EQ(Cli({"generate", "-o", again, "--size", "33", "--seed", "5"}).Exit, 0);
  // Both files are read whole and compared byte for byte. Binary mode keeps line-end translation
  // out of the comparison.
  std::ifstream a(map, std::ios::binary), b(again, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
}

TEST(Cli, ExitCodesAndMessages) {
  const std::string damaged = Out("damaged.lem");
  testing::TMapRecipe recipe;
  auto bytes = testing::MakeMapBytes(recipe);
  // Overwrites four bytes at offset 1973 with the number 99, while the rest of the map stays well
  // formed. The message expected below names the same offset and sets 99 against the grid's 9
  // points, so a recipe that moves this field or resizes the grid breaks both.
  testing::Poke<std::int32_t>(bytes, 1973, 99);
  std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  // The table keeps two kinds of failure apart: 2 for a mistake in the arguments themselves, such
  // as a size of 2, and 1 for a well-formed command that fails on a file or folder. Asking for
  // help is a success, 0.
  struct TCase {
    std::vector<std::string> Args;
    int Exit;
    const char* Message;
  } cases[] = {
      {{"info", damaged}, 1, "damaged.lem: heights count 99 is larger than the grid's 9 points (byte 1973)"},
      {{"info", Out("no-such-map.lem")}, 1, "no-such-map.lem: cannot open the file"},
      {{"info", testing::TestOutputDir()}, 1, "is a folder"},
      {{"info"}, 2, "map is required"},
      {{"frobnicate"}, 2, ""},
      {{"generate", "-o", Out("x.lem"), "--size", "2"}, 2, "--size"},
      {{"generate", "-o", "/nonexistent-folder/x.lem"}, 1, "cannot create a file in /nonexistent-folder"},
      {{"--help"}, 0, "generate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Joined(c.Args));
    TRun r = Cli(c.Args);
    EXPECT_EQ(r.Exit, c.Exit) << r.Out;
    EXPECT_NE(r.Out.find(c.Message), std::string::npos) << r.Out;
  }
}

TEST(Cli, EveryOptionOfEveryCommandReadsNumbersByOneRule) {
  // Decimal numbers only, with one message for every option: hex, octal or binary prefixes,
  // points in whole numbers, spaces and names that are not on the list are usage mistakes.
  const std::string map = Out("numbers.lem"), script = Out("numbers.srp");
  // The map and the script have to exist before the table runs. The commands in it then differ
  // from working ones by the option under test.
  ASSERT_EQ(Cli({"generate", "-o", map, "--size", "33"}).Exit, 0);
  ASSERT_EQ(Cli({"make-path", map, "-o", script, "--pixels", "--waypoints", "60,60;160,40;260,60;280,160"}).Exit, 0);
  const std::vector<std::string> render{"render", map, "-o", Out("numbers.bmp")};
  const std::vector<std::string> makePath{"make-path", map, "-o", Out("numbers2.srp"), "--waypoints", "0,0;1,1;2,2;3,3"};
  const std::vector<std::string> runScript{"run-script", map, script, "--out", Out("numbers frames")};
  const std::vector<std::string> import{"import", map, "-o", Out("numbers3.lem")};
  struct TCase {
    std::vector<std::string> Command;
    std::vector<std::string> Option;
    std::string Says;
  } cases[] = {
      {render, {"--scale", "0x1"}, "--scale: \"0x1\" is not a number"},
      {render, {"--magnification", "0x10"}, "--magnification: \"0x10\" is not a number"},
      {render, {"--magnification", "20.0"}, "--magnification: \"20.0\" is not a whole number"},
      {render, {"--seed", "0x10"}, "--seed: \"0x10\" is not a number"},
      {render, {"--threads", " 4"}, "--threads: \" 4\" is not a number"},
      {render, {"--camera", "0x10,0,0"}, "--camera: \"0x10\" is not a number"},
      {render, {"--clouds", "256"}, "--clouds: 256 is outside 0..255"},
      {render, {"--sky-view", "0x1"}, "--sky-view: \"0x1\" is not a number"},
      {{"generate", "-o", Out("numbers4.lem")}, {"--size", "0x40"}, "--size: \"0x40\" is not a number"},
      {{"generate", "-o", Out("numbers4.lem")}, {"--seed", "0b1"}, "--seed: \"0b1\" is not a number"},
      {makePath, {"--height", "0x10"}, "--height: \"0x10\" is not a number"},
      {makePath, {"--box", "1e2"}, "--box: \"1e2\" is not a whole number"},
      {makePath, {"--speed", "Warp"}, "--speed: unknown value \"Warp\"; use one of \"Very Slow\", \"Slow\""},
      {runScript, {"--jobs", "0x2"}, "--jobs: \"0x2\" is not a number"},
      {runScript, {"--seed", "-1"}, "--seed: -1 is outside 0..4294967295"},
      {runScript, {"--video", Out("numbers.mp4"), "--fps", "0x10"}, "--fps: \"0x10\" is not a number"},
      {runScript, {"--video", Out("numbers.mp4"), "--fps", " 10"}, "--fps: \" 10\" is not a number"},
      {runScript, {"--video", Out("numbers.mp4"), "--fps", "121"}, "--fps: 121 is outside 1..120"},
      {import, {"--sea-level", "0x10"}, "--sea-level: \"0x10\" is not a number"},
      {import, {"--sea-level", "40000"}, "--sea-level: 40000 is outside -32767..32767"},
      {import, {"--max-size", "0o20"}, "--max-size: \"0o20\" is not a number"},
  };
  // Each case is a complete command with its one faulty option put at the end. Exit code 2
  // together with the option's own message shows that this option, not something else in the
  // command, stopped the run.
  for (const TCase& c : cases) {
    std::vector<std::string> args = c.Command;
    args.insert(args.end(), c.Option.begin(), c.Option.end());
    SCOPED_TRACE(testing::Joined(args));
    const TRun r = Cli(args);
    EXPECT_EQ(r.Exit, 2) << r.Out;
    // The program's name is joined to the front, so the message must follow it directly: the first
    // case looks for moravane-cli: --scale: "0x1" is not a number.
    EXPECT_NE(r.Out.find("moravane-cli: " + c.Says), std::string::npos) << r.Out;
  }
}

}  // namespace
}  // namespace moravane

namespace moravane {
namespace {

TEST(TerminalStatus, CtrlCClearsContinueAtTheNextMessagePass) {
  // The guard must stand before the signal is raised, since the default action of SIGINT would end
  // the whole test process.
  cli::TInterruptGuard guard;
  cli::TTerminalStatus status(true);
  status.ProcessMessages();
  EXPECT_TRUE(status.Continue());
  // raise returns only after the handler has run, so the check on the next line sees a signal that
  // has already been taken, with no race.
  std::raise(SIGINT);  // caught by the guard: the process goes on
  EXPECT_TRUE(status.Continue());  // nothing changes until the operation polls
  status.ProcessMessages();
  EXPECT_FALSE(status.Continue());
}

}  // namespace
}  // namespace moravane
