// `moravane-cli render` as a user runs it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/cli_fixture.h"
#include "platform/picture_file.h"
#include "support/map_fixture.h"

namespace moravane {
namespace {

namespace fs = std::filesystem;

using TRun = testing::TCliRun;
using testing::Cli;

std::string Out(const std::string& name) { return testing::OutputFile(name); }

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class RenderCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One map per test process (ctest runs the tests of this suite in parallel processes), in a
    // folder whose name a shell would split and unquote.
    const fs::path dir = Out("render cli's \"maps\" " + std::to_string(getpid()));
    fs::create_directories(dir);
    Map = (dir / "map.lem").string();
    ASSERT_EQ(Cli({"generate", "-o", Map, "--size", "33", "--seed", "3"}).Exit, 0);
  }
  static std::string Map;
};
std::string RenderCommand::Map;

TEST_F(RenderCommand, WritesBmpAndPngPictures) {
  const std::string bmp = Out("render_cli.bmp"), png = Out("render_cli.png");
  TRun r = Cli({"render", Map, "-o", bmp, "--size", "200x150", "--seed", "4", "-q"});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  auto picture = ReadBmpFile(bmp);
  ASSERT_TRUE(picture) << picture.Error().Message();
  EXPECT_EQ(picture.Value().Width(), 200);
  EXPECT_EQ(picture.Value().Height(), 150);
  EXPECT_FALSE(picture.Value().IsIndexed());

  r = Cli({"render", Map, "-o", png, "--size", "200x150", "--scheme", "Contour (gradual)", "--background", "Sky blue"});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(r.Out.find("Wrote " + png + " (200 x 150, true colour)"), std::string::npos) << r.Out;
  EXPECT_EQ(FileText(png).substr(1, 3), "PNG");

  // A 256-colour display gives an indexed picture and an 8-bit file.
  r = Cli({"render", Map, "-o", bmp, "--size", "64x48", "--display", "8bit", "-q"});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  picture = ReadBmpFile(bmp);
  ASSERT_TRUE(picture) << picture.Error().Message();
  EXPECT_TRUE(picture.Value().IsIndexed());
}

TEST_F(RenderCommand, SwitchesLeftOutKeepTheMapsSettings) {
  // The generated map draws its texts and overlays; only --no-text and --no-overlays turn them off.
  auto render = [&](std::vector<std::string> extra) {
    const std::string path = Out("switches.bmp");
    std::vector<std::string> args{"render", Map, "-o", path, "--size", "160x120", "--background", "White", "-q"};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(Cli(args).Exit, 0);
    return FileText(path);
  };
  const std::string stored = render({}), on = render({"--text", "--overlays"});
  EXPECT_EQ(stored, on);
  EXPECT_NE(stored, render({"--no-text"}));
  EXPECT_NE(stored, render({"--no-overlays"}));
}

TEST_F(RenderCommand, TheSameSeedGivesTheSameSky) {
  const std::string a = Out("sky_a.bmp"), b = Out("sky_b.bmp");
  for (const std::string& path : {a, b})
    ASSERT_EQ(Cli({"render", Map, "-o", path, "--size", "120x90", "--background", "Fractal sky", "--clouds", "200",
                   "--seed", "9", "-q"})
                  .Exit,
              0);
  EXPECT_EQ(FileText(a), FileText(b));
}

TEST_F(RenderCommand, RefusesWithClearMessages) {
  const std::string picture = Out("refused.png");
  struct TCase {
    std::vector<std::string> Args;
    int Exit;
    const char* Message;
  } cases[] = {
      {{"--camera", "5,5,5", "--target", "5,5,5"}, 1, "is at the target: there is nothing to see; no picture written"},
      {{"--scheme", "Autumn"}, 2, "--scheme: unknown value \"Autumn\"; use one of \"Wireframe\""},
      {{"--background", "150"}, 2, "--background: unknown value \"150\""},
      {{"--camera", "1,2"}, 2, "--camera: expected 3 numbers separated by commas"},
      {{"--light", "120,0"}, 2, "--light altitude: 120 is outside 0..90"},
      {{"--scale", "9"}, 2, "--scale: 9 is outside 0.2..5"},
      {{"--size", "0x10"}, 2, "--size: expected WxH"},
      {{"--magnification", "60"}, 2, "--magnification"},
      {{"--display", "16bit"}, 2, "--display"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"render", Map, "-o", picture, "-q"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(testing::Joined(args));
    fs::remove(picture);
    TRun r = Cli(args);
    EXPECT_EQ(r.Exit, c.Exit) << r.Out;
    EXPECT_NE(r.Out.find(c.Message), std::string::npos) << r.Out;
    EXPECT_FALSE(fs::exists(picture));
  }
  TRun r = Cli({"render", Out("missing.lem"), "-o", picture});
  EXPECT_EQ(r.Exit, 1);
  EXPECT_NE(r.Out.find("missing.lem: cannot open the file"), std::string::npos) << r.Out;
  r = Cli({"render", Map, "-o", "/nonexistent-folder/p.bmp", "-q"});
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
  TRun r = Cli({"render", (dir / "map.lem").string(), "-o", picture, "--size", "80x60", "--scheme", "BMP Overlay",
                "--overlay-bitmap", "paint.bmp", "--background", "White", "-q"});
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_EQ(r.Out.find("warning"), std::string::npos) << r.Out;
  r = Cli({"render", (dir / "map.lem").string(), "-o", picture, "--size", "80x60", "--scheme", "BMP Overlay",
           "--overlay-bitmap", "nowhere.bmp", "-q"});
  EXPECT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(r.Out.find("warning: nowhere.bmp: the overlay bitmap is not found"), std::string::npos) << r.Out;
}

TEST(RenderInterrupt, CtrlCLeavesNoPicture) {
  const std::string map = Out("render_large.lem"), picture = Out("interrupted.png");  // one test only
  ASSERT_EQ(Cli({"generate", "-o", map, "--size", "1025"}).Exit, 0);
  fs::remove(picture);
  // A picture large enough that drawing it lasts well beyond the moment its progress shows.
  testing::TCliOnTerminal render({"render", map, "-o", picture, "--size", "2400x1800", "--threads", "1"});
  ASSERT_TRUE(render.WaitFor("Drawing View")) << render.Finish().Out;
  render.Signal(SIGINT);
  const TRun r = render.Finish();
  EXPECT_EQ(r.Exit, 1) << r.Out;
  EXPECT_NE(r.Out.find("rendering was cancelled; no picture written"), std::string::npos) << r.Out;
  EXPECT_FALSE(fs::exists(picture));
}

}  // namespace
}  // namespace moravane
