// `moravane-cli render` as a user runs it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "cli/render_command.h"
#include "platform/picture_file.h"
#include "cli/cli_fixture.h"
#include "support/map_fixture.h"

namespace moravane {
namespace {

namespace fs = std::filesystem;

using TRun = testing::TCliRun;
using testing::Cli;

std::string Out(const std::string& name) { return testing::OutputFile(name); }

class RenderCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One map per test process: ctest runs the tests of this suite in parallel processes.
    Map = Out("render_cli_" + std::to_string(getpid()) + ".lem");
    ASSERT_EQ(Cli("generate -o " + Map + " --size 33 --seed 3").Exit, 0);
  }
  static std::string Map;
};
std::string RenderCommand::Map;

TEST_F(RenderCommand, WritesBmpAndPngPictures) {
  const std::string bmp = Out("render_cli.bmp"), png = Out("render_cli.png");
  TRun r = Cli("render " + Map + " -o " + bmp + " --size 200x150 --seed 4 -q");
  ASSERT_EQ(r.Exit, 0) << r.Out;
  auto picture = ReadBmpFile(bmp);
  ASSERT_TRUE(picture) << picture.Error().Message();
  EXPECT_EQ(picture.Value().Width(), 200);
  EXPECT_EQ(picture.Value().Height(), 150);
  EXPECT_FALSE(picture.Value().IsIndexed());

  r = Cli("render " + Map + " -o " + png + " --size 200x150 --scheme \"Contour (gradual)\" --background \"Sky blue\"");
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(r.Out.find("Wrote " + png + " (200 x 150, true colour)"), std::string::npos) << r.Out;
  std::ifstream in(png, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");

  // A 256-colour display gives an indexed picture and an 8-bit file.
  r = Cli("render " + Map + " -o " + bmp + " --size 64x48 --display 8bit -q");
  ASSERT_EQ(r.Exit, 0) << r.Out;
  picture = ReadBmpFile(bmp);
  ASSERT_TRUE(picture) << picture.Error().Message();
  EXPECT_TRUE(picture.Value().IsIndexed());
}

TEST_F(RenderCommand, SwitchesLeftOutKeepTheMapsSettings) {
  // The generated map draws its texts and overlays; only --no-text and --no-overlays turn them off.
  auto render = [&](const std::string& extra) {
    const std::string path = Out("switches.bmp");
    EXPECT_EQ(Cli("render " + Map + " -o " + path + " --size 160x120 --background White -q " + extra).Exit, 0);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string stored = render(""), on = render("--text --overlays");
  EXPECT_EQ(stored, on);
  EXPECT_NE(stored, render("--no-text"));
  EXPECT_NE(stored, render("--no-overlays"));
}

TEST_F(RenderCommand, TheSameSeedGivesTheSameSky) {
  const std::string a = Out("sky_a.bmp"), b = Out("sky_b.bmp");
  ASSERT_EQ(Cli("render " + Map + " -o " + a + " --size 120x90 --background \"Fractal sky\" --clouds 200 --seed 9 -q").Exit, 0);
  ASSERT_EQ(Cli("render " + Map + " -o " + b + " --size 120x90 --background \"Fractal sky\" --clouds 200 --seed 9 -q").Exit, 0);
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fa), {}), std::string(std::istreambuf_iterator<char>(fb), {}));
}

TEST_F(RenderCommand, RefusesWithClearMessages) {
  const std::string picture = Out("refused.png");
  struct TCase {
    std::string Args;
    int Exit;
    const char* Message;
  } cases[] = {
      {"--camera 5,5,5 --target 5,5,5", 1, "is at the target: there is nothing to see; no picture written"},
      {"--scheme Autumn", 2, "--scheme: unknown value \"Autumn\"; use one of \"Wireframe\""},
      {"--background 150", 2, "--background: unknown value \"150\""},
      {"--camera 1,2", 2, "--camera: expected 3 numbers separated by commas"},
      {"--light 120,0", 2, "--light altitude: 120 is outside 0..90"},
      {"--scale 9", 2, "--scale: 9 is outside 0.2..5"},
      {"--size 0x10", 2, "--size: expected WxH"},
      {"--magnification 60", 2, "--magnification"},
      {"--display 16bit", 2, "--display"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    fs::remove(picture);
    TRun r = Cli("render " + Map + " -o " + picture + " " + c.Args + " -q");
    EXPECT_EQ(r.Exit, c.Exit) << r.Out;
    EXPECT_NE(r.Out.find(c.Message), std::string::npos) << r.Out;
    EXPECT_FALSE(fs::exists(picture));
  }
  TRun r = Cli("render " + Out("missing.lem") + " -o " + picture);
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Out.find("missing.lem: cannot open the file"), std::string::npos) << r.Out;
  r = Cli("render " + Map + " -o /nonexistent-folder/p.bmp -q");
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Out.find("/nonexistent-folder/p.bmp: "), std::string::npos) << r.Out;
}

TEST_F(RenderCommand, AnOverlayBitmapIsFoundBesideTheMap) {
  const fs::path dir = fs::path(testing::TestOutputDir()) / "beside";
  fs::create_directories(dir);
  fs::copy_file(Map, dir / "map.lem", fs::copy_options::overwrite_existing);
  TBitmap image(32, 32);
  image.Fill(Rgb(250, 20, 20));
  ASSERT_TRUE(WriteBmpFile(image, (dir / "paint.bmp").string()));
  const std::string picture = Out("overlay_beside.bmp");
  TRun r = Cli("render " + (dir / "map.lem").string() + " -o " + picture +
               " --size 80x60 --scheme \"BMP Overlay\" --overlay-bitmap paint.bmp --background White -q");
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_EQ(r.Out.find("warning"), std::string::npos) << r.Out;
  r = Cli("render " + (dir / "map.lem").string() + " -o " + picture +
          " --size 80x60 --scheme \"BMP Overlay\" --overlay-bitmap nowhere.bmp -q");
  EXPECT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(r.Out.find("warning: nowhere.bmp: the overlay bitmap is not found"), std::string::npos) << r.Out;
}

TEST(RenderInterrupt, CtrlCLeavesNoPicture) {
  const std::string map = Out("render_large.lem"), picture = Out("interrupted.png");  // one test only
  ASSERT_EQ(system((std::string(MORAVANE_CLI_PATH) + " generate -o " + map + " --size 1025 >/dev/null").c_str()), 0);
  fs::remove(picture);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    freopen("/dev/null", "w", stderr);
    execl(MORAVANE_CLI_PATH, MORAVANE_CLI_PATH, "render", map.c_str(), "-o", picture.c_str(), "--threads", "1",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  int status = 0;
  if (waitpid(child, &status, WNOHANG) == child) GTEST_SKIP() << "the render ended before it could be interrupted";
  kill(child, SIGINT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal instead of stopping cleanly";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_FALSE(fs::exists(picture));
}

}  // namespace
}  // namespace moravane
