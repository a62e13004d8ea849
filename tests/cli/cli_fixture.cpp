/*
 * Starts the command-line tool as a child process and gathers its output and exit status for the
 * tests. The plain runs all go through Run, which wires the child's streams to a pipe, reads to
 * the end and only then waits for the child; the variants differ in the argv or in where standard
 * output goes. TCliOnTerminal instead keeps the tool running on a pseudo-terminal, so that a test
 * can wait for output, send signals and then call Finish. TStalledReader supplies a FIFO that
 * fills up.
 */
#include "cli/cli_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

#include "support/map_fixture.h"

namespace moravane::testing {
namespace {

// argv for the tool: its path, then the arguments; the strings stay owned by args.
std::vector<char*> ArgvOf(const std::vector<std::string>& args) {
  // The cast only satisfies the char* signature: posix_spawn and execv do not write to the
  // strings. The closing null marks the end of the list for them.
  std::vector<char*> argv{const_cast<char*>(MORAVANE_CLI_PATH)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// A tool ended by a signal gives -1, which no normal exit status (0 to 255) can be mistaken for.
int ExitOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// What Run collects of what the program prints.
enum class TCollect { Both, Errors, Output };

// Runs argv (argv[0] a program's path) in folder, collecting what it prints: both streams, standard
// error alone (standard output going to the descriptor given), or standard output alone.
TCliRun Run(std::vector<char*> argv, const std::string& folder, TCollect collect = TCollect::Both,
            int standardOutput = -1) {
  TCliRun run{-1, {}};
  int out[2];
  if (pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child carries out these actions in the order they are added, so the pipe is copied onto
  // its streams before its own two descriptors are closed.
  posix_spawn_file_actions_adddup2(&actions, collect == TCollect::Errors ? standardOutput : out[1], STDOUT_FILENO);
  if (collect == TCollect::Output) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  else posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t child = -1;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Our copy of the writing end must go before reading, or the read would never see the end of the
  // output.
  close(out[1]);
  if (spawned == 0) {
    std::array<char, 4096> buf;
    ssize_t n;
    // Read to the end before waiting: a child that prints more than the pipe holds would block on
    // it and never exit.
    while ((n = read(out[0], buf.data(), buf.size())) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) run.Out.append(buf.data(), static_cast<std::size_t>(n));
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.Exit = ExitOf(status);
  }
  close(out[0]);
  return run;
}

}  // namespace

TCliRun Cli(const std::vector<std::string>& args, const std::string& folder) { return Run(ArgvOf(args), folder); }

TCliRun CliUnderLimit(const std::string& ulimitOption, long long value, const std::vector<std::string>& args) {
  // The shell sets the limit and becomes the tool: its arguments pass through untouched.
  const std::string script = "ulimit " + ulimitOption + " \"$0\" && exec \"$@\"", limit = std::to_string(value);
  // After -c and the script, sh takes the next word as $0 and the rest as "$@". With "-f" and 1 it
  // runs ulimit -f 1 and then becomes the tool, whose exit status is thus the one collected; if
  // ulimit fails, the tool is not started.
  std::vector<char*> argv{const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>(script.c_str()),
                          const_cast<char*>(limit.c_str())};
  const std::vector<char*> tool = ArgvOf(args);
  argv.insert(argv.end(), tool.begin(), tool.end());  // its closing null included
  return Run(argv, {});
}

TCliRun CliIntoClosedPipe(const std::vector<std::string>& args) {
  int ends[2];
  // Close-on-exec keeps these two descriptors out of the tool. Its standard output is a copy made
  // by dup2, which does not carry the flag.
  if (pipe2(ends, O_CLOEXEC) != 0) return {-1, {}};
  // Closed before the tool starts, so that its very first write already finds no reader.
  close(ends[0]);
  TCliRun run = CliWithStandardOutputOn(ends[1], args);
  close(ends[1]);
  return run;
}

TCliRun CliWithStandardOutputOn(int fd, const std::vector<std::string>& args) {
  return Run(ArgvOf(args), {}, TCollect::Errors, fd);
}

TCliRun CliStandardOutput(const std::vector<std::string>& args) { return Run(ArgvOf(args), {}, TCollect::Output); }

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
  return text;
}

TCliOnTerminal::TCliOnTerminal(const std::vector<std::string>& args) {
  std::vector<char*> argv = ArgvOf(args);
  Child_ = forkpty(&Terminal_, nullptr, nullptr, nullptr);
  if (Child_ == 0) {
    execv(argv[0], argv.data());
    // Leaves at once, without running the exit handlers or flushing the buffers copied from the
    // test program.
    _exit(127);
  }
}

TCliOnTerminal::~TCliOnTerminal() {
  // Finish sets Child_ to -1 once it has waited, so a process number the system may have given
  // away again is not killed here.
  if (Child_ > 0) {
    kill(Child_, SIGKILL);
    waitpid(Child_, nullptr, 0);
  }
  if (Terminal_ >= 0) close(Terminal_);
}

// True means that the output goes on, not that something arrived: a timeout or an interrupted call
// returns true as well, and the caller watches the clock.
bool TCliOnTerminal::Read(int timeoutMs) {
  if (Terminal_ < 0) return false;
  pollfd p{Terminal_, POLLIN, 0};
  const int ready = poll(&p, 1, timeoutMs);
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return true;
  std::array<char, 4096> buf;
  const ssize_t n = read(Terminal_, buf.data(), buf.size());
  if (n > 0) {
    Out_.append(buf.data(), static_cast<std::size_t>(n));
    return true;
  }
  return n < 0 && errno == EINTR;  // EIO: every holder of the terminal's other side has closed it
}

bool TCliOnTerminal::WaitFor(std::string_view text, std::chrono::seconds timeout) {
  // Searches all output so far, so text that was printed before the call counts too.
  return WaitUntil([&] { return Out_.find(text) != std::string::npos; }, timeout);
}

bool TCliOnTerminal::WaitUntil(const std::function<bool()>& ready, std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before reading, so one already met returns at once. Reading in steps
  // of 10 ms keeps the deadline checked while the tool is silent.
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end || !Read(10)) return false;
  }
  return true;
}

void TCliOnTerminal::Signal(int signal) {
  if (Child_ > 0) kill(Child_, signal);
}

TCliRun TCliOnTerminal::Finish() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // Drains the terminal first, as the tool could block on a full one and never end. After the kill
  // below, the exit status comes out as -1.
  while (Read(100)) {
    if (std::chrono::steady_clock::now() > end) {
      kill(Child_, SIGKILL);  // a tool that does not end fails the test instead of hanging it
      break;
    }
  }
  TCliRun run{-1, Out_};
  if (Child_ > 0) {
    int status = 0;
    if (waitpid(Child_, &status, 0) == Child_) run.Exit = ExitOf(status);
    Child_ = -1;
  }
  return run;
}

TStalledReader::TStalledReader(const std::string& path) {
  ::unlink(path.c_str());
  // Without O_NONBLOCK, opening a FIFO for reading waits until a writer opens it too.
  if (::mkfifo(path.c_str(), 0600) == 0) Fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
}

TStalledReader::~TStalledReader() {
  if (Fd_ >= 0) ::close(Fd_);
}

bool TStalledReader::Full() const {
  int held = 0;
  // With a capacity of 65536 bytes, more than 61440 waiting counts as full. If the FIFO did not
  // open, ioctl fails and the answer is false.
  return ::ioctl(Fd_, FIONREAD, &held) == 0 && held > ::fcntl(Fd_, F_GETPIPE_SZ) - 4096;
}

std::string OutputFile(const std::string& name) { return TestOutputDir() + "/" + name; }

}  // namespace moravane::testing
