#pragma once
// Running the command-line tool from a test, as a user runs it from a shell.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace moravane::testing {

struct TCliRun {
  int Exit;         // the exit status, -1 when the tool did not exit normally
  std::string Out;  // standard output and standard error together
};

// Runs moravane-cli with the arguments, each handed over as it is (no shell splits, expands or
// quotes them: any path works), and collects what it prints; in the folder given, if any.
TCliRun Cli(const std::vector<std::string>& args, const std::string& folder = {});

// Runs moravane-cli as Cli does under a limit that the shell's ulimit sets, as a batch system or a
// careful user sets one: "-v" on its address space (KiB), "-f" on the size of the files it writes
// (blocks of 512 bytes).
TCliRun CliUnderLimit(const std::string& ulimitOption, long long value, const std::vector<std::string>& args);

// Runs moravane-cli as Cli does with its standard output a pipe that no one reads any more (its
// reading end closed, as when `| head -c 1` has its byte); Out is what it printed on standard error.
TCliRun CliIntoClosedPipe(const std::vector<std::string>& args);

// Runs moravane-cli as Cli does with its standard output on the descriptor given (a terminal, a
// file, a socket); Out is what it printed on standard error.
TCliRun CliWithStandardOutputOn(int fd, const std::vector<std::string>& args);

// Runs moravane-cli as Cli does with standard error sent to /dev/null: Out is what it printed on
// standard output alone (`| cat`).
TCliRun CliStandardOutput(const std::vector<std::string>& args);

// The arguments joined by spaces, for a test's messages.
std::string Joined(const std::vector<std::string>& args);

// moravane-cli running with standard output and standard error on a terminal (a pseudo-terminal),
// as a user at a shell sees it: the progress bar is drawn there.
class TCliOnTerminal {
 public:
  explicit TCliOnTerminal(const std::vector<std::string>& args);
  // Kills the tool if it still runs.
  ~TCliOnTerminal();
  TCliOnTerminal(const TCliOnTerminal&) = delete;
  TCliOnTerminal& operator=(const TCliOnTerminal&) = delete;

  // Reads what the tool prints until text appears; false when the tool ends first or the time
  // runs out.
  bool WaitFor(std::string_view text, std::chrono::seconds timeout = std::chrono::seconds(120));
  // Reads what the tool prints until ready() says true; false when the tool ends first or the
  // time runs out.
  bool WaitUntil(const std::function<bool()>& ready, std::chrono::seconds timeout = std::chrono::seconds(120));
  // Sends the tool a signal (SIGINT: Ctrl+C).
  void Signal(int signal);
  // Reads to the end, waits for the tool and returns how it ended and all it printed.
  TCliRun Finish();

 private:
  // Reads what is there within timeoutMs; false at the end of the output.
  bool Read(int timeoutMs);

  pid_t Child_ = -1;
  int Terminal_ = -1;  // our side of the pseudo-terminal
  std::string Out_;
};

// The reading end of a FIFO that a test holds open and never reads: a writer fills the pipe and
// then waits on it.
class TStalledReader {
 public:
  // Makes the FIFO at path (replacing what is there) and opens it for reading.
  explicit TStalledReader(const std::string& path);
  ~TStalledReader();
  TStalledReader(const TStalledReader&) = delete;
  TStalledReader& operator=(const TStalledReader&) = delete;
  bool Open() const { return Fd_ >= 0; }
  // Whether the pipe is as good as full (within the last page, which odd-sized writes leave
  // unfilled): the writer is waiting for us.
  bool Full() const;

 private:
  int Fd_ = -1;
};

// A path in the test output folder.
std::string OutputFile(const std::string& name);

}  // namespace moravane::testing
