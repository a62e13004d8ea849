// An output named by a descriptor (-o /dev/stdout, /proc/self/fd/N), as in `moravane-cli render
// MAP -o /dev/stdout | convert - x.png`: a pipe or a terminal behind it gets the bytes directly and
// nothing else (the report goes to standard error), a regular file behind it is replaced as any
// output file is, and whatever cannot be written is refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "support/test_files.h"

namespace moravane {
namespace {

using testing::Cli;
using testing::FileNames;
using testing::FileText;
using TRun = testing::TCliRun;

// What stands behind the tool's standard output.
enum class TBehind { Pipe, Terminal, File, DeletedFile, Socket, Null };

// Everything a terminal holds for reading now.
std::string Drain(int terminal) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

TEST(StandardOutput, AStreamBehindADescriptorsNameIsWrittenDirectlyAndAFileBehindItIsReplaced) {
  const std::string dir = testing::FreshFolder("standard output " + std::to_string(getpid()));
  const std::string map = dir + "/demo.lem", script = dir + "/fly.srp", dem = MORAVANE_SOURCE_DIR "/examples/volcano.tif";
  ASSERT_EQ(Cli({"generate", "-o", map, "--size", "33", "--seed", "1"}).Exit, 0);
  ASSERT_EQ(Cli({"make-path", map, "-o", script, "--orbit", "--frames", "4", "-q"}).Exit, 0);
  const bool ffmpeg = std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
  const std::vector<std::string> render{"render", map, "--size", "20x15", "--seed", "1", "-o"};
  auto with = [](std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };

  struct TCase {
    TBehind Behind;
    std::vector<std::string> Args;  // "/dev/stdout" or "/proc/self/fd/1" among them
    std::string Refusal;            // empty: written
    bool Film = false;              // an MP4 film, compared by its kind only
  } cases[] = {
      {TBehind::Pipe, with(render, {"/dev/stdout"}), ""},
      {TBehind::Pipe, with(render, {"/proc/self/fd/1"}), ""},
      {TBehind::Terminal, with(render, {"/dev/stdout"}), ""},
      {TBehind::File, with(render, {"/dev/stdout"}), ""},
      {TBehind::Pipe, {"generate", "-o", "/dev/stdout", "--size", "33", "--seed", "1"}, ""},
      {TBehind::Pipe, {"import", dem, "-o", "/dev/stdout"}, ""},
      {TBehind::File, {"import", dem, "-o", "/dev/stdout"}, ""},
      {TBehind::Pipe, {"import", dem, "-o", "/dev/stdout", "--overlay", dem}, "name a map file"},
      {TBehind::Pipe, {"make-path", map, "-o", "/dev/stdout", "--orbit", "--frames", "4"}, ""},
      {TBehind::Pipe, {"make-path", map, "-o", dir + "/plan.srp", "--orbit", "--frames", "4", "--plan", "/dev/stdout"}, ""},
      {TBehind::Pipe,
       {"run-script", map, script, "--out", dir + "/film", "--size", "275x200", "--frames", "0:1", "--video", "/dev/stdout"},
       "", true},
      // The report stays where standard output goes when that keeps nothing.
      {TBehind::Null, with(render, {"/dev/stdout"}), ""},
      {TBehind::DeletedFile, with(render, {"/dev/stdout"}), "is a link to a file that does not exist"},
      {TBehind::Socket, with(render, {"/proc/self/fd/1"}), "is a socket, not a regular file"},
  };
  std::map<std::string, std::string> written;  // what each command writes into a file of its own name
  int row = 0;
  for (const TCase& c : cases) {
    ++row;
    SCOPED_TRACE(std::to_string(row) + ": " + testing::Joined(c.Args));
    if (c.Film && !ffmpeg) continue;
    // The bytes the stream must get: those the command writes into a file named as such.
    const std::string own = dir + "/own";
    std::vector<std::string> ownArgs = c.Args;
    for (std::string& a : ownArgs)
      if (a == "/dev/stdout" || a == "/proc/self/fd/1") a = own;
    const std::string key = testing::Joined(ownArgs);
    if (c.Refusal.empty() && !c.Film && c.Behind != TBehind::Null && !written.contains(key)) {
      ASSERT_EQ(Cli(with(ownArgs, {"-q"})).Exit, 0);
      written[key] = FileText(own);
    }
    const std::string expected = written[key];

    std::string got;
    TRun r{-1, {}};
    const std::string folder = dir + "/behind " + std::to_string(row), file = folder + "/out";
    std::filesystem::create_directories(folder);
    if (c.Behind == TBehind::Pipe) {
      // A refusal is read from the messages, which then share the pipe.
      r = c.Refusal.empty() ? testing::CliStandardOutput(c.Args) : Cli(c.Args);
      if (c.Refusal.empty()) got = r.Out;
    } else if (c.Behind == TBehind::Terminal) {
      int terminal = -1, tool = -1;
      ASSERT_EQ(::openpty(&terminal, &tool, nullptr, nullptr, nullptr), 0);
      termios raw{};
      ::tcgetattr(tool, &raw);
      ::cfmakeraw(&raw);  // the bytes as written, no line ends translated
      ::tcsetattr(tool, TCSANOW, &raw);
      r = testing::CliWithStandardOutputOn(tool, c.Args);
      ::fcntl(terminal, F_SETFL, ::fcntl(terminal, F_GETFL) | O_NONBLOCK);
      got = Drain(terminal);
      ::close(tool);
      ::close(terminal);
    } else if (c.Behind == TBehind::Null) {
      const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      r = testing::CliWithStandardOutputOn(null, c.Args);
      ::close(null);
      EXPECT_EQ(r.Exit, 0) << r.Out;
      EXPECT_EQ(r.Out, "");
      continue;
    } else if (c.Behind == TBehind::Socket) {
      int ends[2];
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
      r = testing::CliWithStandardOutputOn(ends[0], c.Args);
      for (int fd : ends) ::close(fd);
    } else {
      // `> file`, the file opened by the shell (and, for the deleted one, removed before the run).
      testing::WriteFileText(file, "old");
      struct stat before {};
      ASSERT_EQ(::stat(file.c_str(), &before), 0);
      const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      if (c.Behind == TBehind::DeletedFile) std::filesystem::remove(file);
      r = testing::CliWithStandardOutputOn(fd, c.Args);
      ::close(fd);
      if (c.Behind == TBehind::File) {
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino) << "a new file renamed over the old one";
        EXPECT_EQ(FileNames(folder), std::set<std::string>{"out"}) << "nothing beside it, no temporary left";
        got = FileText(file);
      }
    }

    if (!c.Refusal.empty()) {
      EXPECT_EQ(r.Exit, 1) << r.Out;
      EXPECT_NE(r.Out.find(c.Refusal), std::string::npos) << r.Out;
      continue;
    }
    EXPECT_EQ(r.Exit, 0) << r.Out;
    if (c.Film) {
      EXPECT_EQ(got.substr(4, 4), "ftyp") << "an MP4 film";
    } else {
      EXPECT_EQ(got.size(), expected.size()) << "the bytes and nothing else";
      EXPECT_TRUE(got == expected);
    }
  }
  // Nothing was written beside a descriptor's name.
  EXPECT_FALSE(std::filesystem::exists("/dev/stdout.json"));
  EXPECT_FALSE(std::filesystem::exists("/dev/stdout.bmp"));
}

}  // namespace
}  // namespace moravane
