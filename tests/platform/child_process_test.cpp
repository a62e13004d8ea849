// Running another program: how it ended and what it said, and that a program which is stopped,
// or runs too long, is ended together with everything it started.
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace moravane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether the process is gone (or only a zombie that nobody has reaped yet).
bool Gone(int pid) {
  if (::kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t paren = text.rfind(')');
  return paren != std::string::npos && text.compare(paren + 2, 1, "Z") == 0;
}

// Waits a while for a process to go, so that a slow machine's scheduling does not fail the test.
bool GoesSoon(int pid) {
  for (int i = 0; i < 500 && !Gone(pid); ++i) std::this_thread::sleep_for(10ms);
  return Gone(pid);
}

TEST(ChildProcess, HowItEndedAndWhatItSaid) {
  struct TCase {
    const char* Script;
    int Exit;
    int Signal;
    std::string Errors;
  } cases[] = {
      {"echo made; exit 0", 0, 0, ""},  // standard output goes nowhere
      {"echo 'Error writing trailer' >&2; exit 0", 0, 0, "Error writing trailer\n"},
      {"echo nope >&2; exit 3", 3, 0, "nope\n"},
      {"kill -9 $$", -1, 9, ""},
      {"read line; echo \"read [$line]\" >&2", 0, 0, "read []\n"},  // nothing on its input
  };
  for (const TCase& c : cases) {
    auto end = RunChildProcess({"/bin/sh", "-c", c.Script});
    ASSERT_TRUE(end) << end.Error().Message();
    EXPECT_EQ(end.Value().ExitStatus, c.Exit) << c.Script;
    EXPECT_EQ(end.Value().Signal, c.Signal) << c.Script;
    EXPECT_EQ(end.Value().Errors, c.Errors) << c.Script;
    EXPECT_FALSE(end.Value().Stopped || end.Value().TimedOut) << c.Script;
  }
  // Only the end of a long complaint is kept.
  auto chatty = RunChildProcess({"/bin/sh", "-c", "i=0; while [ $i -lt 2000 ]; do echo line $i >&2; i=$((i+1)); done"});
  ASSERT_TRUE(chatty);
  EXPECT_LE(chatty.Value().Errors.size(), 4096u);
  EXPECT_NE(chatty.Value().Errors.find("line 1999\n"), std::string::npos);

  auto missing = RunChildProcess({"/nonexistent/ffmpeg", "-i", "x"});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.Error().Message().find("cannot start /nonexistent/ffmpeg"), std::string::npos);
}

TEST(ChildProcess, ItsOutputIsKeptWhenAskedForAndStopsItBeyondTheLimit) {
  TChildOptions keep;
  keep.KeepOutput = 100000;
  // More than a pipe holds at once, printed to the end: all of it, the last line too.
  auto long_ = RunChildProcess({"/bin/sh", "-c", "i=0; while [ $i -lt 9000 ]; do echo \"$i 0.25\"; i=$((i+1)); done; printf last"},
                               keep);
  ASSERT_TRUE(long_);
  EXPECT_EQ(long_.Value().ExitStatus, 0);
  EXPECT_FALSE(long_.Value().TooMuchOutput);
  EXPECT_EQ(long_.Value().Output.substr(0, 7), "0 0.25\n");
  EXPECT_EQ(long_.Value().Output.substr(long_.Value().Output.size() - 14), "8999 0.25\nlast");
  // Beyond the limit the program is stopped, and what it printed up to it is kept.
  keep.KeepOutput = 1000;
  auto endless = RunChildProcess({"/bin/sh", "-c", "while :; do echo more; done"}, keep);
  ASSERT_TRUE(endless);
  EXPECT_TRUE(endless.Value().TooMuchOutput);
  EXPECT_EQ(endless.Value().ExitStatus, -1);
  EXPECT_EQ(endless.Value().Output.size(), 1000u);
}

TEST(ChildProcess, AStoppedOrHungProgramEndsWithAllItStarted) {
  const char* env = std::getenv("MORAVANE_TEST_OUTPUT");
  const fs::path dir = fs::path(env && *env ? env : fs::temp_directory_path().string()) / "platform" / "child_hung";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string pids = (dir / "pids").string();
  // A program that starts another and waits forever; the second ignores SIGTERM.
  const std::string hung = "echo $$ > " + pids + "; (trap '' TERM; sleep 1000) & echo $! >> " + pids + "; wait";
  struct TCase {
    const char* What;
    TChildOptions Options;
    bool Stopped, TimedOut;
  };
  // Both are running once the file names them both.
  auto running = [&] {
    std::ifstream in(pids);
    int a = 0, b = 0;
    return static_cast<bool>(in >> a >> b);
  };
  const TCase cases[] = {
      {"a cancel", {0ms, [&] { return !running(); }}, true, false},
      {"a timeout", {1000ms, {}}, false, true},
  };
  for (const TCase& c : cases) {
    fs::remove(pids);
    auto end = RunChildProcess({"/bin/sh", "-c", hung}, c.Options);
    ASSERT_TRUE(end) << end.Error().Message();
    EXPECT_EQ(end.Value().Stopped, c.Stopped) << c.What;
    EXPECT_EQ(end.Value().TimedOut, c.TimedOut) << c.What;
    EXPECT_EQ(end.Value().ExitStatus, -1) << c.What;
    std::ifstream in(pids);
    int shell = 0, sleeper = 0;
    ASSERT_TRUE(in >> shell >> sleeper) << c.What;
    EXPECT_TRUE(GoesSoon(shell)) << c.What;
    EXPECT_TRUE(GoesSoon(sleeper)) << c.What;
  }
}

}  // namespace
}  // namespace moravane
