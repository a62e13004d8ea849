// `moravane-cli render` as a user runs it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "cli/cli_fixture.h"
#include "platform/picture_file.h"
#include "support/map_fixture.h"
#include "support/test_files.h"

namespace moravane {
namespace {

namespace fs = std::filesystem;

using TRun = testing::TCliRun;
using testing::Cli;
using testing::FileText;

std::string Out(const std::string& name) { return testing::OutputFile(name); }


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
      // Finite but too far for the view transform: said so, not taken for a camera on its target.
      {{"--camera", "1e300,0,0"}, 1, "the camera (1e+300, 0, 0) lies beyond the reach of the view transform"},
      {{"--target", "0,0,1e308"}, 1, "the target (0, 0, 1e+308) lies beyond the reach of the view transform"},
      {{"--scheme", "Autumn"}, 2, "--scheme: unknown value \"Autumn\"; use one of \"Wireframe\""},
      {{"--background", "150"}, 2, "--background: unknown value \"150\""},
      {{"--camera", "1,2"}, 2, "--camera: expected 3 numbers separated by commas"},
      {{"--light", "120,0"}, 2, "--light altitude: 120 is outside 0..90"},
      {{"--scale", "9"}, 2, "--scale: 9 is outside 0.2..5"},
      {{"--size", "0x10"}, 2, "--size: expected WxH"},
      {{"--magnification", "60"}, 2, "--magnification: 60 is outside 10..50"},
      {{"--clouds", "256"}, 2, "--clouds: 256 is outside 0..255"},
      {{"--display", "16bit"}, 2, "--display"},
      // Numbers that are not finite are usage mistakes of the option that carries them.
      {{"--scale", "nan"}, 2, "--scale: nan is not a finite number"},
      {{"--perspective", "inf"}, 2, "--perspective: inf is not a finite number"},
      {{"--camera", "nan,0,0"}, 2, "--camera: nan is not a finite number"},
      {{"--target", "0,-inf,0"}, 2, "--target: -inf is not a finite number"},
      {{"--light", "45,1e999"}, 2, "--light: 1e999 is not a finite number"},
      {{"--pan", "nan,0"}, 2, "--pan: nan is not a finite number"},
      {{"--magnification", "nan"}, 2, "--magnification"},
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
  EXPECT_NE(r.Out.find("No such file or directory"), std::string::npos) << r.Out;
}

// Every picture goes through the one output routine; these show that render uses it.
TEST_F(RenderCommand, WritesThroughLinksAndDevicesAndNeverThroughAPlantedFile) {
  const fs::path dir = Out("render outputs " + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto render = [&](const fs::path& output) { return Cli({"render", Map, "-o", output.string(), "--size", "40x30", "-q"}); };

  // A link planted where a fixed temporary name would be is never followed.
  const fs::path victim = dir / "victim.txt", out = dir / "out.bmp";
  std::ofstream(victim) << "precious";
  fs::create_symlink(victim, dir / "out.bmp.part");
  TRun r = render(out);
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_EQ(FileText(victim.string()), "precious");
  EXPECT_TRUE(ReadBmpFile(out.string())) << "the picture itself is written";

  // A link as the output is written through: the file it names gets the picture, the link stays.
  const fs::path real = dir / "real.bmp", link = dir / "link.bmp";
  std::ofstream(real) << "old";
  fs::create_symlink(real, link);
  r = render(link);
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(ReadBmpFile(real.string()));

  // A device is written directly and stays a device.
  r = render("/dev/null");
  EXPECT_EQ(r.Exit, 0) << r.Out;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // A descriptor's name that leads to a pipe (the tool's standard output here) is written directly.
  for (const char* name : {"/dev/stdout", "/proc/self/fd/1"}) {
    SCOPED_TRACE(name);
    r = render(name);
    EXPECT_EQ(r.Exit, 0) << r.Out.substr(0, 200);
    EXPECT_EQ(r.Out.substr(0, 2), "BM");
    EXPECT_EQ(r.Out.size(), 54u + 30 * 40 * 3) << "the picture and nothing else";
  }

  // A name of 252 characters leaves no room for a longer temporary name beside it: it still works.
  const fs::path longName = dir / (std::string(248, 'p') + ".bmp");
  r = render(longName);
  EXPECT_EQ(r.Exit, 0) << r.Out;
  EXPECT_TRUE(ReadBmpFile(longName.string()));
  std::set<fs::path> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.insert(entry.path());
  EXPECT_EQ(left, (std::set<fs::path>{victim, dir / "out.bmp.part", out, real, link, longName})) << "nothing else";
}

TEST_F(RenderCommand, RefusesOutputsItMustNotReplaceAndSaysWhy) {
  // No file the run reads is its output, under whatever name: the map, the overlay bitmap it
  // drapes (found as named or beside the map), the colour ramp.
  const fs::path dir = fs::path(Map).parent_path();
  const fs::path alias = dir / "alias.bmp";
  fs::remove(alias);
  fs::create_symlink(Map, alias);
  const std::string image = (dir / "drape.bmp").string(), ramp = (dir / "ramp.txt").string();
  ASSERT_TRUE(WriteBmpFile(TBitmap(8, 8), image));
  std::ofstream(ramp) << "0 0 90 0\n1000 250 250 250\n";
  // The overlay bitmap as named is named from a folder beside the map's: a map holds 80 bytes of
  // its name, fewer than a test folder's whole path may take.
  const fs::path beside = dir / "beside";
  fs::create_directories(beside);
  struct TCase {
    std::string Output;
    std::vector<std::string> Args;
    std::string Folder;  // where the command runs; empty: the test's folder
  } cases[] = {
      {Map, {}},
      {alias.string(), {}},
      {image, {"--scheme", "BMP Overlay", "--overlay-bitmap", "../drape.bmp"}, beside.string()},  // as named
      {image, {"--scheme", "BMP Overlay", "--overlay-bitmap", "drape.bmp"}},                      // beside the map
      {ramp, {"--colour-ramp", ramp}},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args{"render", Map, "-o", c.Output, "--size", "40x30", "-q"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(testing::Joined(args));
    const std::string before = FileText(c.Output);
    TRun r = Cli(args, c.Folder);
    EXPECT_EQ(r.Exit, 1) << r.Out;
    EXPECT_NE(r.Out.find("is a file this run reads from"), std::string::npos) << r.Out;
    EXPECT_EQ(FileText(c.Output), before);
  }

  // A full disk (a copy of /dev/full, which only root may make) is reported, and the node stays.
  const fs::path full = Out("full " + std::to_string(getpid()));
  fs::remove(full);
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
    TRun r = Cli({"render", Map, "-o", full.string(), "--size", "40x30", "-q"});
    EXPECT_EQ(r.Exit, 1) << r.Out;
    EXPECT_NE(r.Out.find("No space left on device"), std::string::npos) << r.Out;
    EXPECT_TRUE(fs::is_character_file(full));
    fs::remove(full);
  }
}

TEST_F(RenderCommand, AFolderThatCannotBeWrittenIsReportedWithTheReason) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  const fs::path dir = Out("read-only folder " + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  TRun r = Cli({"render", Map, "-o", (dir / "p.bmp").string(), "--size", "40x30", "-q"});
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_EQ(r.Exit, 1) << r.Out;
  EXPECT_NE(r.Out.find("Permission denied"), std::string::npos) << r.Out;
  EXPECT_TRUE(fs::is_empty(dir));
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

TEST_F(RenderCommand, AnOverlayBitmapThatIsNoFileIsAWarningThatSaysWhatItIs) {
  const fs::path dir = Out("odd overlays " + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "folder.bmp");
  ASSERT_EQ(mkfifo((dir / "fifo.bmp").c_str(), 0600), 0);  // a FIFO without a writer: opening it must not block
  const std::string picture = Out("odd_overlay.bmp");
  struct TCase {
    const char* Name;
    const char* Reason;
  } cases[] = {{"folder.bmp", ": is a folder, not a file"}, {"fifo.bmp", ": is a FIFO, not a regular file"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Relative to the tool's folder, which it shares with the test: a map's name holds 80 bytes.
    const std::string bitmap = fs::relative(dir / c.Name).string();
    fs::remove(picture);
    TRun r = Cli({"render", Map, "-o", picture, "--size", "40x30", "--scheme", "BMP Overlay", "--overlay-bitmap", bitmap,
                  "-q"});
    EXPECT_EQ(r.Exit, 0) << r.Out;
    EXPECT_NE(r.Out.find("warning: " + bitmap + c.Reason), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find(bitmap), r.Out.rfind(bitmap)) << "the path once:\n" << r.Out;
    EXPECT_TRUE(fs::exists(picture));
  }
}

TEST_F(RenderCommand, QuietPrintsNothingOnATerminal) {
  const std::string picture = Out("quiet.bmp");
  testing::TCliOnTerminal loud({"render", Map, "-o", picture, "--size", "80x60"});
  TRun r = loud.Finish();
  ASSERT_EQ(r.Exit, 0) << r.Out;
  EXPECT_NE(r.Out.find("Drawing View: "), std::string::npos) << "a progress bar:\n" << r.Out;
  EXPECT_NE(r.Out.find("Wrote " + picture), std::string::npos) << r.Out;

  testing::TCliOnTerminal quiet({"render", Map, "-o", picture, "--size", "80x60", "-q"});
  r = quiet.Finish();
  EXPECT_EQ(r.Exit, 0) << r.Out;
  EXPECT_EQ(r.Out, "");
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
  EXPECT_EQ(r.Exit, 130) << r.Out;
  EXPECT_NE(r.Out.find("rendering was cancelled; no picture written"), std::string::npos) << r.Out;
  EXPECT_FALSE(fs::exists(picture));
}

}  // namespace
}  // namespace moravane
