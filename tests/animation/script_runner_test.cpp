// Running scripts: the pictures made and their names, the camera of each frame, refusals, the same
// files from several jobs and from slices, stopping on a cancel or a frame that cannot be drawn.
#include "animation/script_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "animation/view_net_copy.h"
#include "projection/point_batch.h"
#include "model/codes.h"
#include "support/map_fixture.h"
#include "support/scripted_status.h"
#include "support/test_files.h"
#include "util/thread_start.h"

namespace moravane {
namespace {

using testing::FileNames;
using testing::FileText;
using testing::FreshFolder;

namespace fs = std::filesystem;

// A hill of 17 x 17 points under "Summer" with the fractal sky (a fixed seed), an overlay line
// and a place name.
void MakeScene(TViewNet& net) {
  testing::TMapRecipe recipe;
  recipe.Cols = recipe.Rows = 17;
  recipe.ExtentX = recipe.ExtentY = 1000;
  recipe.NetScale = 1;
  recipe.Height = [](int r, int c) {
    const double dx = c - 8, dy = r - 8;
    return static_cast<std::int16_t>(std::max(0.0, 300 - 4 * (dx * dx + dy * dy)));
  };
  testing::FillNet(net, recipe);
  TMapHeader& h = net.Header;
  h.ColourScheme = kSchemeSummer;
  h.Background = kBackgroundFractalSky;
  h.CloudDensity = 120;
  h.GridColour = kGridNone;
  h.DrawOverlays = 1;
  h.DrawMapText = 1;
  net.SkySeed = 7;
  auto pen = std::make_unique<TGraphPen>();
  pen->Record.Colour = Rgb(200, 0, 0);
  pen->Record.PenWidth = 2;
  pen->Points = {{Real48::From(0), Real48::From(8)}, {Real48::From(16), Real48::From(4)}};
  net.Overlays.push_back(std::move(pen));
  auto text = std::make_unique<TEnhString>();
  text->LogFont.SetFace("DejaVu Sans");
  text->PointSize = 14;
  text->Colour = Rgb(255, 255, 0);
  text->PosX = Real48::From(0.1L);
  text->PosY = Real48::From(0.1L);
  text->Text = "Hill";
  net.Texts.push_back(std::move(text));
}

// n frames on a circle around the hill, each looking at its centre.
TFrameBuffer Circle(int n) {
  TFrameBuffer script;
  for (int i = 0; i < n; ++i) {
    const double a = i * 0.3;
    script.Frames[i] = {std::round(120 * std::cos(a)), std::round(120 * std::sin(a)), 60.0 + i, 0, 0};
  }
  script.LastFrame = static_cast<std::int16_t>(n - 1);
  return script;
}




class ScriptRunner : public ::testing::Test {
 protected:
  void SetUp() override { MakeScene(Net); }
  TRunReport Run(const TFrameBuffer& script, const std::string& dir, TScriptRun run = {}) {
    run.Folder = dir;
    return RunScript(Net, script, run);
  }
  TViewNet Net;
};

TEST_F(ScriptRunner, OnePicturePerFrameButTheLastNamedByPrefixAndNumber) {
  struct TCase {
    int Frames;
    std::string Prefix;
    std::set<std::string> Names;
  };
  for (const TCase& c : {TCase{2, "fly", {"fly000.bmp"}}, TCase{3, "", {"000.bmp", "001.bmp"}}}) {
    const std::string dir = FreshFolder("runner_names");
    TScriptRun run;
    run.Prefix = c.Prefix;
    std::vector<int> seen;
    run.OnFrame = [&](int r) { seen.push_back(r); };
    const TRunReport report = Run(Circle(c.Frames), dir, run);
    ASSERT_TRUE(report.Outcome) << report.Outcome.Error().Message();
    EXPECT_EQ(report.Written, c.Frames - 1);
    EXPECT_EQ(seen.size(), c.Names.size());
    EXPECT_EQ(FileNames(dir), c.Names);
  }
  // The net keeps the last picture's camera, with the next frame's height as the target's.
  const TFrameBuffer script = Circle(3);
  const TMapHeader& h = Net.Header;
  EXPECT_EQ(h.CameraX, script.Frames[1].CameraX);
  EXPECT_EQ(h.CameraY, script.Frames[1].CameraY);
  EXPECT_EQ(h.CameraZ, 61);
  EXPECT_EQ(h.TargetZ, 62);
  EXPECT_EQ(Net.Picture.Width(), 275);
  EXPECT_EQ(Net.Picture.Height(), 200);
  EXPECT_EQ(FrameFileName("fly", 42), "fly042.bmp");
  EXPECT_EQ(FrameFileName("a", 719, ".png"), "a719.png");
}

TEST(ScriptRunnerFrames, TheTargetsHeightIsTheFramesOwnOrTheNextCamerasHeight) {
  TViewNet net;
  TFrameBuffer script;
  script.Frames[0] = {1, 2, 30, 4, 5};
  script.Frames[1] = {6, 7, 80, 9, 10, 12};
  script.Frames[2] = {11, 12, 130, 14, 15};
  script.LastFrame = 2;
  PlaceFrame(net, script, 0);
  EXPECT_EQ(static_cast<double>(net.Header.TargetZ), 80);
  PlaceFrame(net, script, 1);
  EXPECT_EQ(static_cast<double>(net.Header.CameraZ), 80);
  EXPECT_EQ(static_cast<double>(net.Header.TargetZ), 12);
}

TEST_F(ScriptRunner, RefusalsAndScriptsWithoutPictures) {
  const std::string dir = FreshFolder("runner_refusals");
  TRunReport single = Run(Circle(1), dir);
  EXPECT_EQ(single.Outcome.Error().Message(), "No valid script loaded");
  TScriptRun run;
  for (const char* prefix : {"sixsix", "a/b", "a\\b"}) {
    run.Prefix = prefix;
    TRunReport report = Run(Circle(3), dir, run);
    EXPECT_FALSE(report.Outcome) << prefix;
    EXPECT_NE(report.Outcome.Error().Message().find(prefix), std::string::npos) << report.Outcome.Error().Message();
  }
  // An empty script, or a slice beyond the script, renders nothing and says nothing.
  TFrameBuffer empty;
  empty.LastFrame = -1;
  run.Prefix = "e";
  TRunReport none = Run(empty, dir, run);
  EXPECT_TRUE(none.Outcome);
  run.First = 5;
  none = Run(Circle(3), dir, run);
  EXPECT_TRUE(none.Outcome);
  EXPECT_EQ(none.Written, 0);
  EXPECT_TRUE(FileNames(dir).empty());
}

TEST(ScriptRunnerFiles, SeveralJobsAndSlicesWriteTheSameFilesAsOneJob) {
  const TFrameBuffer script = Circle(9);
  // The second scene has codes that leave the pen and brush as the last picture left them: every
  // frame must still be drawn alike, whichever net drew what before it.
  for (int background : {int{kBackgroundFractalSky}, 99}) {
    TViewNet net;
    MakeScene(net);
    net.Header.Background = static_cast<std::int16_t>(background);
    net.Header.GridColour = static_cast<std::int16_t>(background == 99 ? 9 : kGridNone);
    const std::string whole = FreshFolder("runner_whole"), jobs = FreshFolder("runner_jobs"), slices = FreshFolder("runner_slices");
    TScriptRun run;
    run.Prefix = "f";
    auto runIn = [&](const std::string& dir) {
      run.Folder = dir;
      const TRunReport report = RunScript(net, script, run);
      EXPECT_TRUE(report.Outcome) << report.Outcome.Error().Message();
    };
    runIn(whole);
    run.Jobs = 4;
    runIn(jobs);
    run.Jobs = 2;
    run.Last = 2;
    runIn(slices);
    run.First = 3;
    run.Last = -1;
    runIn(slices);
    ASSERT_EQ(FileNames(whole).size(), 8u);
    EXPECT_EQ(FileNames(jobs), FileNames(whole));
    EXPECT_EQ(FileNames(slices), FileNames(whole));
    for (const std::string& name : FileNames(whole)) {
      const std::string expected = FileText(whole + "/" + name);
      EXPECT_TRUE(FileText(jobs + "/" + name) == expected) << background << " " << name;
      EXPECT_TRUE(FileText(slices + "/" + name) == expected) << background << " " << name;
    }
  }
}

TEST(ScriptRunnerFiles, ThreadsTheSystemRefusesMeanFewerJobsAndTheSameFiles) {
  // Under a limit on processes or address space the system gives fewer threads than asked for:
  // the jobs, the render's helpers and the font start-up make do with those there are.
  const TFrameBuffer script = Circle(7);
  TScriptRun run;
  run.Prefix = "f";
  run.Folder = FreshFolder("refused_whole");
  {
    TViewNet net;
    MakeScene(net);
    ASSERT_TRUE(RunScript(net, script, run).Outcome);
  }
  struct TCase {
    int Allowed;  // thread starts granted
    int Jobs;
    const char* Warning;  // empty: none
  } cases[] = {
      {0, 4, ""},  // every picture drawn on the calling thread
      {2, 4, "the system gave threads for 2 of the 4 jobs asked for"},
      {1, 3, "the system gave threads for 1 of the 3 jobs asked for"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Allowed << " threads for " << c.Jobs << " jobs");
    TViewNet net;
    MakeScene(net);
    net.ProjectionThreads = 4;
    TScriptRun limited = run;
    limited.Folder = FreshFolder("refused_limited");
    limited.Jobs = c.Jobs;
    LimitThreadStarts(c.Allowed);
    const TRunReport report = RunScript(net, script, limited);
    LimitThreadStarts(-1);
    ASSERT_TRUE(report.Outcome) << report.Outcome.Error().Message();
    const bool warned = std::any_of(report.Warnings.begin(), report.Warnings.end(),
                                    [&](const std::string& w) { return *c.Warning && w.find(c.Warning) == 0; });
    EXPECT_EQ(warned, *c.Warning != '\0');
    ASSERT_EQ(FileNames(limited.Folder), FileNames(run.Folder));
    for (const std::string& name : FileNames(run.Folder))
      EXPECT_TRUE(FileText(limited.Folder + "/" + name) == FileText(run.Folder + "/" + name)) << name;
  }
}

TEST_F(ScriptRunner, At721FramesTheLastPictureIs719) {
  TFrameBuffer script;
  for (int i = 0; i < MaxFrames; ++i) script.Frames[i] = {200, 0, 100, 0, 0};
  script.LastFrame = MaxFrames - 1;
  Net.Header.Background = kBackgroundWhite;
  Net.Header.DrawMapText = 0;
  const std::string dir = FreshFolder("runner_721");
  TScriptRun run;
  run.Prefix = "x";
  run.Extension = ".png";
  run.Jobs = 8;
  const TRunReport report = Run(script, dir, run);
  ASSERT_TRUE(report.Outcome) << report.Outcome.Error().Message();
  EXPECT_EQ(report.Written, 720);
  const std::set<std::string> names = FileNames(dir);
  EXPECT_EQ(names.size(), 720u);
  EXPECT_TRUE(names.count("x719.png"));
}

TEST_F(ScriptRunner, ACancelStopsAfterThePicturesAlreadySaved) {
  for (int jobs : {1, 3}) {
    const std::string dir = FreshFolder("runner_cancel");
    TStatus* progress = nullptr;
    TScriptRun run;
    run.Folder = dir;
    run.Prefix = "c";
    run.Jobs = jobs;
    run.OnFrame = [&](int) {
      if (progress) progress->Cancel();
    };
    // Several jobs may, on a busy machine, have saved every picture before the first is reported:
    // then nothing was left to stop. The script is long enough that this is rare.
    const int pictures = jobs == 1 ? 11 : 59;
    const TRunReport report = RunScript(Net, Circle(pictures + 1), run, [&]() -> std::unique_ptr<TStatus> {
      auto status = std::make_unique<TSilentStatus>();
      progress = status.get();
      return status;
    });
    EXPECT_GE(report.Written, 1);
    if (report.Written < pictures || jobs == 1) {
      EXPECT_TRUE(report.Outcome.Error().IsCancelled()) << jobs;
      EXPECT_LT(report.Written, pictures);
    } else {
      EXPECT_TRUE(report.Outcome) << report.Outcome.Error().Message();
    }
    // Every file there is a whole picture of the run, one of those it says it saved: no
    // half-written or temporary file.
    const std::set<std::string> names = FileNames(dir);
    EXPECT_EQ(names.size(), static_cast<std::size_t>(report.Written)) << jobs;
    std::set<std::string> saved;
    for (int r : report.Saved) saved.insert(FrameFileName("c", r));
    EXPECT_EQ(saved, names) << jobs;
    for (const std::string& name : names) {
      EXPECT_EQ(name.size(), 8u) << name;
      EXPECT_EQ(FileText(dir + "/" + name).size(), 54u + 828 * 200) << name;  // rows of 4-byte multiples
    }
    if (jobs == 1) {
      EXPECT_EQ(names, (std::set<std::string>{"c000.bmp"}));
    }
  }
}

TEST(ScriptRunnerReport, WhichFramesAStoppedRunLeftComplete) {
  struct TCase {
    std::vector<int> Saved;
    int First;
    std::string Says;
  } cases[] = {
      {{}, 0, "no picture is complete"},
      {{0}, 0, "frame 0 is complete"},
      {{2, 0, 1}, 0, "frames 0-2 are complete"},
      {{0, 1, 2, 3, 4, 5, 7}, 0, "frames 0-5 and 7 are complete; 6 is missing"},
      {{15, 10, 12}, 10, "frames 10, 12 and 15 are complete; 11 and 13-14 are missing"},
      {{3}, 0, "frame 3 is complete; 0-2 are missing"},
  };
  for (const TCase& c : cases) EXPECT_EQ(CompleteFrames(c.Saved, c.First), c.Says);
}

TEST(ScriptRunnerJobs, AsManyJobsAsTheMemoryHolds) {
  constexpr std::uint64_t kGB = 1000000000;
  struct TCase {
    int Jobs;
    std::uint64_t Each;
    std::optional<std::uint64_t> Available;
    int Fit;
  } cases[] = {
      {15, 26 * kGB / 10, 81 * kGB / 10, 3},  // an 8193-point map on a machine of 16 GB
      {15, kGB, 100 * kGB, 15},
      {15, 100 * kGB, kGB, 1},  // the one job draws on the loaded net
      {15, kGB, std::nullopt, 15},
      {1, 100 * kGB, kGB, 1},
  };
  for (const TCase& c : cases) EXPECT_EQ(JobsForMemory(c.Jobs, c.Each, c.Available), c.Fit) << c.Jobs << " " << c.Each;
  // A job's memory grows with the map: by the points' screen states at least, and by less than a
  // copy of the map's records, which the jobs share.
  TViewNet small, large;
  testing::TMapRecipe recipe;
  recipe.Cols = recipe.Rows = 17;
  testing::FillNet(small, recipe);
  recipe.Cols = recipe.Rows = 65;
  testing::FillNet(large, recipe);
  const std::uint64_t points = 65 * 65 - 17 * 17, cells = 64 * 64 - 16 * 16;
  const std::uint64_t growth = JobMemory(large) - JobMemory(small);
  EXPECT_GE(growth, points * kPointStateBytes);
  EXPECT_LT(growth, points * sizeof(std::int16_t) + cells * sizeof(TGridCell));
  // Fewer jobs draw on more threads each, which asks a little more of each.
  EXPECT_GE(JobMemory(large, 8), JobMemory(large, 1));
  const std::uint64_t each = JobMemory(large, ThreadsPerJob(4));
  // The jobs leave a quarter of the memory available to the rest of the machine.
  EXPECT_EQ(JobsForNet(large, 4, 6 * each), 4);
  EXPECT_LT(JobsForNet(large, 4, 4 * each), 4);
  EXPECT_EQ(JobsForNet(large, 4, std::nullopt), 4);
  EXPECT_EQ(JobsForNet(large, 4, 1), 1);
}

TEST(ScriptRunnerCopy, ACopyOfTheNetStopsWhenAsked) {
  testing::TMapRecipe recipe;
  recipe.Cols = recipe.Rows = 1025;  // a million cells: several stretches of the copy
  TViewNet large;
  testing::FillNet(large, recipe);
  int asked = 0;
  EXPECT_EQ(CopyViewNet(large, large.Display, [&] { return ++asked < 2; }), nullptr);
  EXPECT_EQ(asked, 3);  // it stopped at the first no, and asked once more to tell a stop from too little memory
  asked = 0;
  const std::unique_ptr<TViewNet> whole = CopyViewNet(large, large.Display, [&] { return ++asked > 0; });
  ASSERT_NE(whole, nullptr);
  EXPECT_GT(asked, 2);
  EXPECT_EQ(whole->CellCount(), large.CellCount());
  EXPECT_EQ(whole->Heights().back(), large.Heights().back());
}

TEST_F(ScriptRunner, WhatThePicturesWereDrawnWithoutIsSaidOnce) {
  Net.Texts[0]->LogFont.SetFace("No Such Face Anywhere");
  for (int jobs : {1, 3}) {
    TScriptRun run;
    run.Jobs = jobs;
    const TRunReport report = Run(Circle(6), FreshFolder("runner_warnings"), run);
    ASSERT_TRUE(report.Outcome) << report.Outcome.Error().Message();
    ASSERT_EQ(report.Warnings.size(), 1u) << jobs;
    EXPECT_NE(report.Warnings[0].find("No Such Face Anywhere"), std::string::npos) << report.Warnings[0];
  }
}

TEST_F(ScriptRunner, AFrameThatCannotBeDrawnStopsTheRun) {
  TFrameBuffer script = Circle(5);
  script.Frames[2] = {10, 10, script.Frames[3].CameraZ, 10, 10};  // the target is the camera itself
  for (int jobs : {1, 2}) {
    const std::string dir = FreshFolder("runner_bad_frame");
    TScriptRun run;
    run.Jobs = jobs;
    const TRunReport report = Run(script, dir, run);
    EXPECT_FALSE(report.Outcome);
    EXPECT_FALSE(report.Outcome.Error().IsCancelled());
    const std::string message = report.Outcome.Error().Message();
    EXPECT_EQ(message.rfind("frame 2: the camera", 0), 0u) << message;
    EXPECT_NE(message.find("is at the target"), std::string::npos) << message;
    EXPECT_FALSE(FileNames(dir).count("002.bmp"));
    if (jobs == 1) {
      EXPECT_EQ(FileNames(dir), (std::set<std::string>{"000.bmp", "001.bmp"}));
    }
  }
}

// Shadows and sky view depend on the light, not on the camera: a run works them out once, and
// the nets of its jobs share them.
TEST(ScriptRunnerFiles, ARunWorksTheReliefLightOutOnceForAllItsJobs) {
  const TFrameBuffer script = Circle(5);
  TViewNet net;
  MakeScene(net);
  ASSERT_TRUE(net.SetRelief({true, 0.6, "land"}));
  auto log = std::make_shared<TStatusLog>();
  net.StatusFactory = TScriptedStatus::Factory(log);
  const std::string one = FreshFolder("relief_one"), three = FreshFolder("relief_three");
  TScriptRun run;
  run.Prefix = "r";
  run.Folder = one;
  ASSERT_TRUE(RunScript(net, script, run).Outcome);
  EXPECT_EQ(std::count(log->Events.begin(), log->Events.end(), "line1:Calculating Relief Light"), 1);
  const auto layers = net.ReliefLayers();
  ASSERT_TRUE(layers);
  // A copy for a job takes the light as it is; moving the camera keeps it, moving the light not.
  std::unique_ptr<TViewNet> copy = CopyViewNet(net);
  EXPECT_EQ(copy->ReliefLayers(), layers);
  copy->Header.CameraX = copy->Header.CameraX + 50.0;
  ASSERT_TRUE(copy->Render());
  EXPECT_EQ(copy->ReliefLayers(), layers);
  copy->Header.LightAzimuth = static_cast<std::int16_t>(copy->Header.LightAzimuth + 40);
  ASSERT_TRUE(copy->Render());
  EXPECT_NE(copy->ReliefLayers(), layers);
  // Three jobs draw the same pictures.
  run.Folder = three;
  run.Jobs = 3;
  ASSERT_TRUE(RunScript(net, script, run).Outcome);
  EXPECT_EQ(std::count(log->Events.begin(), log->Events.end(), "line1:Calculating Relief Light"), 1);
  ASSERT_EQ(FileNames(one).size(), 4u);
  for (const std::string& name : FileNames(one)) EXPECT_TRUE(FileText(three + "/" + name) == FileText(one + "/" + name)) << name;
}

}  // namespace
}  // namespace moravane
