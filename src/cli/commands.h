#pragma once
// moravane-cli: the engine without a window. Exit codes: 0 done, 1 the work failed (a refused map,
// a file that cannot be written, no view to draw), 2 wrong usage, 128 + the signal when stopped by
// one: 130 for Ctrl+C (SIGINT), 143 for SIGTERM, 129 for SIGHUP (what a shell reports for a command
// that the signal ended; ours stops cleanly and leaves nothing behind).

#include <functional>
#include <iosfwd>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/net.h"
#include "util/result.h"

namespace CLI {
class App;
}

namespace moravane::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitCancelled = 130;  // Ctrl+C's; another signal gives 128 + its number

int Main(int argc, char** argv);

// Parses the command line into the app's options and runs the command it names (run returns the
// exit status). A usage mistake, --help and --version are told as the parser tells them, with
// kExitUsage for a mistake; what the command throws ends it with its message, running out of
// memory with outOfMemory's words (none, or no words: "not enough memory for moravane-cli COMMAND").
int ParseAndRun(CLI::App& app, int argc, char** argv, const std::function<int()>& run,
                const std::function<std::string()>& outOfMemory = {});

// Set by the program's own main: a command that has done all its work (its files written, its
// report printed) then ends the process at once with its exit status instead of taking apart what
// it built, which for a render's million-cell net and its threads takes milliseconds that the
// system spends faster at exit. Off for commands run inside another program (the tests).
void SetEndProcessWhenDone(bool end);
// Returns the exit status, or ends the process with it (the standard streams flushed) when set.
int CommandDone(int exitStatus);

// Prints "moravane-cli: message" on standard error and returns the exit status.
int Fail(const std::string& message, int exitStatus = kExitFailed);
// The exit status of a failed command: 128 + the signal when one stopped it (kExitCancelled for
// Ctrl+C), else kExitFailed.
int ExitStatusOf(const TError& error);
// Prints the error's message as Fail does and returns its exit status.
int Fail(const TError& error);

// A step of a command ran out of memory; what() says what for ("not enough memory to build a grid
// of 8192 x 8192 points"). Main prints it and ends the command with kExitFailed.
class TOutOfMemory : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs step; a std::bad_alloc inside it becomes a TOutOfMemory "not enough memory to " + task(),
// the task told when it is known (a map's grid once its header is read).
template <typename TStep>
auto WithMemory(const std::function<std::string()>& task, TStep&& step) -> decltype(step()) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    throw TOutOfMemory("not enough memory to " + task());
  }
}

// A command's report ("Wrote ...", notes) goes to standard error instead of standard output while
// this lives, when one of the outputs named is standard output itself (-o /dev/stdout, or any name
// of the same pipe or file): the report would otherwise run into the picture, map or script.
class TReportAwayFromOutputs {
 public:
  explicit TReportAwayFromOutputs(const std::vector<std::string>& outputs);
  ~TReportAwayFromOutputs();
  TReportAwayFromOutputs(const TReportAwayFromOutputs&) = delete;
  TReportAwayFromOutputs& operator=(const TReportAwayFromOutputs&) = delete;

 private:
  std::streambuf* Saved_ = nullptr;  // standard output's own, while it is away
};

// "a grid of 8192 x 8192 points", for messages.
std::string GridText(const TMapHeader& header);

// Loads a map with a progress bar on a terminal (none when quiet; Ctrl+C cancels). On failure
// prints why (the file, the problem and its byte offset, or the cancel) and returns the error, whose
// ExitStatusOf is the command's exit status.
TResult<void> LoadMapForCommand(TNet& net, const std::string& path, bool quiet);

}  // namespace moravane::cli
