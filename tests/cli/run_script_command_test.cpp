// `moravane-cli make-path` and `moravane-cli run-script` as a user runs them: scripts and plans
// made, pictures rendered into their folder only, slices shared out by GNU Parallel, films made
// with ffmpeg, refusals, and Ctrl+C.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/cli_fixture.h"
#include "platform/picture_file.h"
#include "support/map_fixture.h"
#include "support/test_files.h"

extern char** environ;

namespace moravane {
namespace {

namespace fs = std::filesystem;

using TRun = testing::TCliRun;
using testing::Cli;
using testing::FileNames;
using testing::FileText;

std::string Out(const std::string& name) { return testing::OutputFile(name); }



std::string FreshDir(const std::string& name) { return testing::FreshFolder(name + "_" + std::to_string(getpid())); }

// Whether a program is on PATH.
bool Installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a program found on PATH with the arguments; its exit status.
int Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ten vertices around the middle of a plan box of 321 pixels.
const char* kLoop = "60,60;160,40;260,60;280,160;260,260;160,280;60,260;40,160;60,60;160,40";

class FilmCommands : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string dir = FreshDir("film cli's \"maps\"");
    Map = dir + "/map.lem";
    Script = dir + "/fly.srp";
    ASSERT_EQ(Cli({"generate", "-o", Map, "--size", "33", "--seed", "3"}).Exit, 0);
    const TRun r = Cli({"make-path", Map, "-o", Script, "--pixels", "--waypoints", kLoop, "--speed", "Very Fast"});
    ASSERT_EQ(r.Exit, 0) << r.Out;
  }
  static std::string Map, Script;
};
std::string FilmCommands::Map, FilmCommands::Script;

TEST_F(FilmCommands, MakePathWritesTheScriptAndThePlan) {
  const std::string plan = Out("film_plan.png");
  // The generated map spans -499 .. 499 both ways: map coordinates land on the same pixels.
  const std::string script = Out("film_map_coordinates.srp");
  TRun r = Cli({"make-path", Map, "-o", script, "--speed", "Very Fast", "--plan", plan, "--waypoints",
                "-312.5,312.5;-1.6,374.6;309.3,312.5;371.5,1.6;309.3,-309.3;-1.6,-371.5;-312.5,-309.3;-374.6,1.6;"
                "-312.5,312.5;-1.6,374.6"});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(r.Out.find(": 70 frames (69 pictures)"), std::string::npos) << r.Out;
  const std::string text = FileText(script);
  EXPECT_EQ(text.size(), 70u * 121);
  EXPECT_EQ(text, FileText(Script));
  EXPECT_EQ(FileText(plan).substr(1, 3), "PNG");

  // More vertices than frames can hold: the first 721 of 29 x 50 steps.
  std::string many;
  for (int i = 0; i < 32; ++i) many += (i ? ";" : "") + std::to_string(10 + 9 * i) + "," + (i % 2 ? "50" : "250");
  r = Cli({"make-path", Map, "-o", script, "--pixels", "--waypoints", many, "--speed", "Very Slow"});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(r.Out.find(": 721 frames (720 pictures), the first 721 of 1450 steps"), std::string::npos) << r.Out;
}

TEST_F(FilmCommands, MakePathRefusesVerticesItCannotUse) {
  const std::string script = Out("film_refused.srp");
  struct TCase {
    std::vector<std::string> Args;
    std::string Message;
  };
  const TCase cases[] = {
      {{"--waypoints", "1,1;2,2;3,3"}, "a path needs 4 to 32 vertices, got 3"},
      {{"--waypoints", "1,1;2,2;3;4,4"}, "\"3\" is not a vertex x,y"},
      {{"--waypoints", "1,1;2,2;3,3;4,nan"}, "\"4,nan\" is not a vertex x,y"},
      {{"--waypoints", "0,0;10,10;20,20;600,0"}, "vertex 4 (600, 0) lies outside the map: x -499 .. 499"},
      {{"--pixels", "--waypoints", "0,0;10,10;20,20;30,322"}, "lies outside the plan box of 321 x 321 pixels"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args{"make-path", Map, "-o", script};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const TRun r = Cli(args);
    EXPECT_EQ(r.Exit, 2) << r.Out;
    EXPECT_NE(r.Out.find(c.Message), std::string::npos) << r.Out;
    EXPECT_FALSE(fs::exists(script));
  }
}

TEST_F(FilmCommands, MakePathWritesTheScriptAndThePlanBothOrNeither) {
  const std::string dir = FreshDir("film_both"), script = dir + "/fly.srp";
  const std::string map = FileText(Map);
  struct TCase {
    std::string Map, Output, Plan, Says;
  } cases[] = {
      {Map, script, dir, "is a folder, not a file"},
      {Map, dir, dir + "/plan.png", "is a folder, not a file"},
      {Map, script, script, "is the same file as"},
      {Map, script, Map, "is a file this run reads from"},
      {Map, script, dir + "/missing/plan.png", "cannot create a file in"},
      {Map, script, "/dev/full", "No space left on device"},  // found only while writing
      {dir + "/missing.lem", script, dir, "is a folder, not a file"},  // before the map is read
  };
  for (const TCase& c : cases) {
    std::ofstream(script) << "old script";
    const TRun r = Cli({"make-path", c.Map, "-o", c.Output, "--plan", c.Plan, "--pixels", "--waypoints", kLoop, "-q"});
    EXPECT_EQ(r.Exit, 1) << c.Plan << "\n" << r.Out;
    EXPECT_NE(r.Out.find(c.Says), std::string::npos) << r.Out;
    EXPECT_EQ(FileText(script), "old script") << c.Plan;
    EXPECT_EQ(FileNames(dir), (std::set<std::string>{"fly.srp"})) << c.Plan;
    EXPECT_TRUE(FileText(Map) == map);
  }
}

TEST_F(FilmCommands, RunScriptReportsWhatItCannotDo) {
  const std::string dir = FreshDir("film_refusals"), out = dir + "/out";
  const std::string one = dir + "/one.srp", empty = dir + "/empty.srp";
  std::ofstream(one) << " 1 2 3 4 5\r\n";
  std::ofstream(empty) << "";
  struct TCase {
    std::vector<std::string> Args;
    int Exit;
    std::string Message;
  };
  const TCase cases[] = {
      {{Map, Script, "--prefix", "sixsix"}, 2, "--prefix: the prefix \"sixsix\" is longer than 5 characters"},
      {{Map, Script, "--prefix", "../a"}, 2, "may not hold a path separator"},
      {{Map, dir + "/missing.srp"}, 1, "missing.srp: cannot open"},
      {{Map, dir}, 1, "is a folder"},
      {{Map, one}, 1, "No valid script loaded"},
      {{Map, empty}, 1, "the script holds no frames"},
      {{Map, Script, "--frames", "70:80"}, 2, "the script has 69 pictures, 0 to 68"},
      {{Map, Script, "--frames", "5:2"}, 2, "expected A:B with A <= B"},
      {{Map, Script, "--size", "800x600"}, 2, "--size"},
      {{Script, Script}, 1, "fly.srp"},  // a script is no map
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args{"run-script"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.insert(args.end(), {"--out", out, "-q"});
    const TRun r = Cli(args);
    EXPECT_EQ(r.Exit, c.Exit) << testing::Joined(args) << "\n" << r.Out;
    EXPECT_NE(r.Out.find(c.Message), std::string::npos) << r.Out;
    EXPECT_FALSE(fs::exists(out) && !fs::is_empty(out)) << testing::Joined(args);
  }
}

TEST_F(FilmCommands, RunScriptWritesIntoItsFolderOnlyWhateverIsPlantedThere) {
  const std::string dir = FreshDir("film_planted"), out = dir + "/out", victim = dir + "/victim";
  const std::string map = FileText(Map);
  struct TCase {
    const char* What;
    std::function<void(const std::string& name)> Plant;  // under the first picture's name
    std::string Refusal;                                  // empty: the picture replaces what was there
  } cases[] = {
      {"a link up and out", [](const std::string& at) { fs::create_symlink("../victim", at); }, ""},
      {"a link by the full name", [&](const std::string& at) { fs::create_symlink(victim, at); }, ""},
      {"a link to the map", [&](const std::string& at) { fs::create_symlink(Map, at); }, ""},
      {"a link to a folder", [&](const std::string& at) { fs::create_symlink(dir, at); }, ""},
      {"a folder", [](const std::string& at) { fs::create_directory(at); }, "fly000.bmp: is a folder"},
  };
  for (const TCase& c : cases) {
    fs::remove_all(out);
    fs::create_directory(out);
    std::ofstream(victim) << "precious";
    c.Plant(out + "/fly000.bmp");
    const TRun r = Cli({"run-script", Map, Script, "--out", out, "--prefix", "fly", "--frames", "0:1", "-q"});
    EXPECT_EQ(FileText(victim), "precious") << c.What;
    EXPECT_TRUE(FileText(Map) == map) << c.What;
    EXPECT_EQ(FileNames(dir), (std::set<std::string>{"out", "victim"})) << c.What;
    if (c.Refusal.empty()) {
      EXPECT_EQ(r.Exit, 0) << c.What << "\n" << r.Out;
      EXPECT_FALSE(fs::is_symlink(out + "/fly000.bmp")) << c.What;
      EXPECT_TRUE(ReadBmpFile(out + "/fly000.bmp")) << c.What;
    } else {
      EXPECT_EQ(r.Exit, 1) << c.What;
      EXPECT_NE(r.Out.find(c.Refusal), std::string::npos) << c.What << "\n" << r.Out;
    }
  }
}

TEST_F(FilmCommands, SlicesRunByGnuParallelEqualAWholeRun) {
  if (!Installed("parallel")) GTEST_SKIP() << "GNU Parallel is not installed (scripts/install-deps.sh test)";
  const std::string parent = FreshDir("film_parallel");
  const std::string whole = parent + "/whole", sliced = parent + "/sliced";
  const TRun r = Cli({"run-script", Map, Script, "--out", whole, "--prefix", "fly", "--seed", "5", "--jobs", "3"});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(r.Out.find("Wrote 69 pictures in " + whole + ": fly000.bmp to fly068.bmp"), std::string::npos) << r.Out;
  ASSERT_EQ(Spawn({"parallel", "--will-cite", "--halt", "now,fail=1", "-q", "-j", "2", MORAVANE_CLI_PATH,
                   "run-script", Map, Script, "--out", sliced, "--prefix", "fly", "--seed", "5", "--jobs", "1", "-q",
                   "--frames", "{}", ":::", "0:39", "40:"}),
            0);
  // Every picture of the whole run, byte for byte, and nothing else anywhere.
  const std::set<std::string> names = FileNames(whole);
  ASSERT_EQ(names.size(), 69u);
  EXPECT_EQ(FileNames(sliced), names);
  for (const std::string& name : names) EXPECT_TRUE(FileText(sliced + "/" + name) == FileText(whole + "/" + name)) << name;
  EXPECT_EQ(FileNames(parent), (std::set<std::string>{"whole", "sliced"}));
}

TEST_F(FilmCommands, TheTasksOfASlurmJobArrayTogetherWriteTheWholeRun) {
  const std::string parent = FreshDir("film_slurm");
  const std::string whole = parent + "/whole", array = parent + "/array";
  ASSERT_EQ(Cli({"run-script", Map, Script, "--out", whole, "--seed", "2", "-q"}).Exit, 0);
  // Three tasks numbered 4..6, as `sbatch --array=4-6` starts them.
  for (int task = 4; task <= 6; ++task)
    ASSERT_EQ(Spawn({"env", "SLURM_ARRAY_TASK_ID=" + std::to_string(task), "SLURM_ARRAY_TASK_MIN=4",
                     "SLURM_ARRAY_TASK_MAX=6", "SLURM_CPUS_PER_TASK=2", "SEED=2", "PREFIX=", "SIZE=275x200",
                     std::string("MORAVANE_CLI=") + MORAVANE_CLI_PATH, "bash",
                     MORAVANE_SOURCE_DIR "/examples/render-film-slurm.sh", Map, Script, array}),
              0)
        << task;
  const std::set<std::string> names = FileNames(whole);
  ASSERT_EQ(names.size(), 69u);
  EXPECT_EQ(FileNames(array), names);
  for (const std::string& name : names) EXPECT_TRUE(FileText(array + "/" + name) == FileText(whole + "/" + name)) << name;
}

TEST_F(FilmCommands, VideoWithFfmpegOrAClearMessageWithout) {
  const std::string dir = FreshDir("film_video"), film = dir + "/fly.mp4";
  const std::vector<std::string> args{"run-script", Map,     Script,  "--out", dir + "/frames", "--format",
                                      "png",        "--video", film, "--frames", "10:29", "-q"};
  if (Installed("ffmpeg")) {
    const TRun r = Cli(args);
    ASSERT_EQ(r.Exit, 0) << r.Out;
    EXPECT_EQ(FileText(film).substr(4, 4), "ftyp");  // an MP4 file
    EXPECT_EQ(FileNames(dir + "/frames").size(), 20u);   // the pictures only: ffmpeg's work is gone
  }
  // Without ffmpeg on the path nothing is rendered and the message says what is missing.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  const TRun r = Cli(args);
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Out.find("--video needs ffmpeg, which is not installed"), std::string::npos) << r.Out;
}

TEST(FilmInterrupt, CtrlCStopsAfterThePicturesWritten) {
  const std::string dir = FreshDir("film_interrupt"), map = dir + "/large.lem", script = dir + "/fly.srp";
  ASSERT_EQ(Cli({"generate", "-o", map, "--size", "513"}).Exit, 0);
  ASSERT_EQ(Cli({"make-path", map, "-o", script, "--pixels", "--waypoints", kLoop, "--speed", "Very Slow"}).Exit, 0);
  testing::TCliOnTerminal run({"run-script", map, script, "--out", dir + "/frames", "--size", "550x400", "--jobs", "2"});
  ASSERT_TRUE(run.WaitFor("Frame 2 of 349")) << run.Finish().Out;
  run.Signal(SIGINT);
  const TRun r = run.Finish();
  EXPECT_EQ(r.Exit, 130) << r.Out;
  const std::size_t at = r.Out.find("stopped after ");
  ASSERT_NE(at, std::string::npos) << r.Out;
  const int written = std::atoi(r.Out.c_str() + at + 14);
  EXPECT_GE(written, 2);
  EXPECT_LT(written, 349);
  EXPECT_NE(r.Out.find(" are complete"), std::string::npos) << r.Out;  // which ones, as several jobs leave gaps
  // Whole pictures only, as many as it says.
  const std::set<std::string> names = FileNames(dir + "/frames");
  EXPECT_EQ(names.size(), static_cast<std::size_t>(written));
  for (const std::string& name : names) EXPECT_TRUE(ReadBmpFile(dir + "/frames/" + name)) << name;
}

}  // namespace
}  // namespace moravane
