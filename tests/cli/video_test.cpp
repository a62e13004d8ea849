// `moravane-cli run-script --video`: a film is put in place only once it holds every picture, ffmpeg
// is given files and nothing else to read or write, a stop ends ffmpeg with the run, and a film's
// name that cannot be written is refused before anything is drawn. Programs named ffmpeg that
// misbehave on purpose stand in for the real one where a test needs them.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "animation/film_file.h"
#include "cli/cli_fixture.h"
#include "support/test_files.h"

namespace moravane {
namespace {

namespace fs = std::filesystem;
using testing::Cli;
using testing::FileNames;
using testing::FileText;
using TRun = testing::TCliRun;

std::string FreshDir(const std::string& name) { return testing::FreshFolder(name + "_" + std::to_string(getpid())); }

// The real ffmpeg's path, empty when it is not installed.
std::string RealFfmpeg() {
  const char* path = std::getenv("PATH");
  for (std::string_view rest = path ? path : ""; !rest.empty();) {
    const std::size_t colon = rest.find(':');
    const std::string candidate = std::string(rest.substr(0, colon)) + "/ffmpeg";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
  }
  return {};
}

// Runs the tool with a folder first on PATH whose ffmpeg is a shell script of that body.
TRun WithFfmpeg(const std::string& body, const std::vector<std::string>& args, const std::string& folder = {}) {
  const std::string bin = FreshDir("fake_ffmpeg");
  std::ofstream(bin + "/ffmpeg") << "#!/bin/sh\n" << body << "\n";
  fs::permissions(bin + "/ffmpeg", fs::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  const TRun r = Cli(args, folder);
  setenv("PATH", path.c_str(), 1);
  return r;
}

// The last argument, where our ffmpeg writes the film, without its "file:".
const char* kFilmArgument = "for a; do film=\"${a#file:}\"; done; ";

class Video : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string dir = FreshDir("video maps");
    Map = dir + "/map.lem";
    Script = dir + "/fly.srp";
    ASSERT_EQ(Cli({"generate", "-o", Map, "--size", "33", "--seed", "3"}).Exit, 0);
    const TRun r = Cli({"make-path", Map, "-o", Script, "--pixels", "--waypoints",
                        "60,60;160,40;260,60;280,160;260,260;160,280;60,260;40,160", "--speed", "Very Fast"});
    ASSERT_EQ(r.Exit, 0) << r.Out;
  }
  // run-script of pictures 0..4 into dir/frames with the film dir/fly.mp4.
  static std::vector<std::string> Args(const std::string& dir, const std::string& film) {
    return {"run-script", Map, Script, "--out", dir + "/frames", "--frames", "0:4", "--video", film, "-q"};
  }
  static std::string Map, Script;
};
std::string Video::Map, Video::Script;

TEST_F(Video, ABrokenFilmNeverReplacesAGoodOne) {
  const std::string real = RealFfmpeg();
  // What ffmpeg 5.1 does on a full disk: it cannot write the index, says so, and ends with 0. A
  // limit of 1 KiB is below any film of five pictures, whatever their sky.
  const std::string fullDisk = "trap '' XFSZ; ulimit -f 2; exec '" + real + "' \"$@\"";
  const std::string frameShort =
      "for a; do shift; [ \"$last\" = -frames:v ] && a=$((a - 1)); set -- \"$@\" \"$a\"; last=$a; done; exec '" + real +
      "' \"$@\"";
  struct TCase {
    const char* What;
    std::string Ffmpeg;  // the body of the ffmpeg script
    std::string Says;
    bool NeedsReal = false;
    std::string Film = "fly.mp4";
  } cases[] = {
      {"a full disk", fullDisk, "was not put in place", true},
      {"a frame short", frameShort, "holds 4 of the 5 frames", true},
      {"no film", "exit 0", "ffmpeg ended without making the film"},
      {"not a film", std::string(kFilmArgument) + "echo 'not a film' > \"$film\"", "is not an MP4 film"},
      {"a failure", "echo 'Conversion failed!' >&2; exit 1", "(exit status 1) (ffmpeg: Conversion failed!)"},
      {"a crash", "kill -SEGV $$", "(signal 11)"},
      // The other formats, which ffmpeg makes in other ways (a GIF in two runs: its palette first).
      {"a full disk", fullDisk, "is cut short: it ends before its trailer", true, "fly.gif"},
      {"a frame short", frameShort, "ffmpeg ended without making the film's palette", true, "fly.gif"},
      {"not a film", std::string(kFilmArgument) + "echo 'not a film' > \"$film\"", "is not a GIF film", false, "fly.gif"},
      {"a full disk", fullDisk, "is cut short: an element runs past the end", true, "fly.webm"},
      {"a frame short", frameShort, "holds 4 of the 5 frames", true, "fly.webm"},
  };
  for (const TCase& c : cases) {
    if (c.NeedsReal && real.empty()) continue;
    const std::string dir = FreshDir("video_broken"), film = dir + "/" + c.Film;
    const std::string what = c.Film + ", " + c.What;
    std::ofstream(film) << "a good film";
    const TRun r = WithFfmpeg(c.Ffmpeg, Args(dir, film));
    EXPECT_EQ(r.Exit, 1) << what << "\n" << r.Out;
    EXPECT_NE(r.Out.find(film + ": "), std::string::npos) << what << "\n" << r.Out;
    EXPECT_NE(r.Out.find(c.Says), std::string::npos) << what << "\n" << r.Out;
    EXPECT_EQ(FileText(film), "a good film") << what;
    EXPECT_EQ(FileNames(dir), (std::set<std::string>{c.Film, "frames"})) << what;  // nothing of ffmpeg's left
    EXPECT_EQ(FileNames(dir + "/frames").size(), 5u) << what;
  }
}

// What ffprobe finds in a film's video stream: "frames rate" ("5 10/1"), empty without ffprobe.
std::string Probed(const std::string& film) {
  if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) return {};
  const std::string out = testing::OutputFile("video_probe.txt");
  const std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                              "stream=nb_read_frames,r_frame_rate -of default=nw=1:nk=1 '" + film + "' > '" + out + "'";
  if (std::system(command.c_str()) != 0) return "ffprobe failed";
  std::ifstream in(out);
  std::string rate, frames;
  in >> rate >> frames;
  return frames + " " + rate;
}

TEST_F(Video, GifAndWebmFilmsHoldEveryPictureAtTheirRate) {
  const std::string real = RealFfmpeg();
  if (real.empty()) GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps.sh test)";
  for (const std::string name : {"fly.gif", "fly.WEBM", "fly.mp4"}) {
    const std::string dir = FreshDir("video_formats"), film = dir + "/" + name;
    std::vector<std::string> args = Args(dir, film);
    args.insert(args.end(), {"--fps", "10"});
    const TRun r = Cli(args);
    ASSERT_EQ(r.Exit, 0) << name << "\n" << r.Out;
    EXPECT_TRUE(CheckFilmFile(film, 5, FilmFormatFor(name))) << name;
    // Another reader of films sees the same.
    const std::string probed = Probed(film);
    if (!probed.empty()) {
      EXPECT_EQ(probed, "5 10/1") << name;
    }
    EXPECT_EQ(FileNames(dir), (std::set<std::string>{name, "frames"})) << name;  // no palette left
  }
}

TEST_F(Video, FfmpegIsGivenFilesOnly) {
  const std::string real = RealFfmpeg();
  if (real.empty()) GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps.sh test)";
  // A listener that ffmpeg would reach if it read a name as an address.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string at = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  struct TCase {
    std::string Out, Prefix, Film;  // as given, relative to the folder the tool runs in
  } cases[] = {
      {"http://" + at + "/f", "fly", "http:" + at},
      {"tcp://" + at, "", "tcp:" + at},
      {"-i", "-y", "pipe:1"},
      {"f%d[ab]*?", "a%03d", "concat:a.mp4|b.mp4"},
  };
  for (const TCase& c : cases) {
    const std::string dir = FreshDir("video_names");
    // ffmpeg itself, with every argument it was given kept.
    std::vector<std::string> args{"run-script", Map, Script, "--out=" + c.Out, "--frames", "0:2", "--video=" + c.Film, "-q"};
    if (!c.Prefix.empty()) args.push_back("--prefix=" + c.Prefix);
    const TRun r =
        WithFfmpeg("for a; do echo \"$a\"; done > '" + dir + "/arguments'; exec '" + real + "' \"$@\"", args, dir);
    EXPECT_EQ(r.Exit, 0) << c.Out << "\n" << r.Out;
    EXPECT_TRUE(CheckFilmFile(dir + "/" + c.Film, 3)) << c.Film;
    EXPECT_EQ(FileNames(dir + "/" + c.Out).size(), 3u) << c.Out;
    pollfd p{listener, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << c.Out << ": something connected to " << at;
    // Every name ffmpeg got is a file's, under "file:" with the whole path, and files are all it may open.
    std::ifstream arguments(dir + "/arguments");
    std::vector<std::string> given;
    for (std::string line; std::getline(arguments, line);) given.push_back(line);
    int whitelists = 0;
    for (std::size_t i = 0; i + 1 < given.size(); ++i) {
      if (given[i] == "-protocol_whitelist" && given[i + 1] == "file") ++whitelists;
      if (given[i] == "-i") {
        EXPECT_EQ(given[i + 1].rfind("file:/", 0), 0u) << given[i + 1];
      }
    }
    EXPECT_EQ(whitelists, 2);
    ASSERT_FALSE(given.empty());
    EXPECT_EQ(given.back().rfind("file:/", 0), 0u) << given.back();
  }
  ::close(listener);
}

TEST_F(Video, AStopEndsFfmpegWithTheRunAndLeavesNoTrace) {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  for (int signal : signals) {
    const std::string dir = FreshDir("video_stop"), film = dir + "/fly.mp4", bin = FreshDir("hung_ffmpeg");
    std::ofstream(film) << "a good film";
    // An ffmpeg that starts a helper and hangs, and says which processes they are.
    std::ofstream(bin + "/ffmpeg") << "#!/bin/sh\n" << kFilmArgument << "echo part > \"$film\"; sleep 1000 & echo $$ $! > '"
                                   << dir << "/pids.tmp'; mv '" << dir << "/pids.tmp' '" << dir << "/pids'; wait\n";
    fs::permissions(bin + "/ffmpeg", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    std::vector<std::string> args = Args(dir, film);
    args.pop_back();  // not quiet: the report of the pictures comes before the film
    testing::TCliOnTerminal run(args);
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(run.WaitUntil([&] { return fs::exists(dir + "/pids"); })) << run.Finish().Out;
    std::ifstream in(dir + "/pids");
    int ffmpeg = 0, helper = 0;
    ASSERT_TRUE(in >> ffmpeg >> helper) << run.Finish().Out;
    run.Signal(signal);
    const TRun r = run.Finish();
    EXPECT_EQ(r.Exit, 128 + signal) << r.Out;
    EXPECT_NE(r.Out.find("stopped; no film made"), std::string::npos) << r.Out;
    // Both ended and waited for: nothing of them, and nothing of the film but the old one, is left.
    for (int pid : {ffmpeg, helper}) {
      bool gone = false;
      for (int i = 0; i < 300 && !gone; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        gone = text.empty() || text.find(") Z") != std::string::npos;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_TRUE(gone) << pid;
    }
    EXPECT_EQ(FileText(film), "a good film");
    EXPECT_EQ(FileNames(dir), (std::set<std::string>{"fly.mp4", "frames", "pids"}));
  }
}

TEST_F(Video, AFilmNameThatCannotBeWrittenIsRefusedBeforeAnyPicture) {
  const std::string dir = FreshDir("video_refused"), ramp = dir + "/ramp.cpt";
  std::ofstream(ramp) << "0 black 1 white\n";
  struct TCase {
    std::string Film, Says;
    std::vector<std::string> Options = {};
  } cases[] = {
      {dir, "is a folder, not a file"},
      {Map, "is a file this run reads from"},
      {Script, "is a file this run reads from"},
      // A file the map's view reads: known once the map is loaded, still before any picture.
      {ramp, "is a file this run reads from", {"--colour-ramp", ramp}},
      {dir + "/missing/fly.mp4", "cannot create a file in"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args = Args(dir, c.Film);
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    const TRun r = WithFfmpeg("exit 0", args);
    EXPECT_EQ(r.Exit, 1) << c.Film;
    EXPECT_NE(r.Out.find("--video " + c.Film + ": " + c.Says), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("nothing rendered"), std::string::npos) << r.Out;
    EXPECT_FALSE(fs::exists(dir + "/frames"));
  }
}

}  // namespace
}  // namespace moravane
