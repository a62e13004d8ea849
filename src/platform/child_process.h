#pragma once
// Running another program as a step of our own work (ffmpeg making a film, the import program
// reading a track): without a shell, in a process group of its own, with nothing on its standard
// input, its standard output kept when asked for, and what it prints on standard error kept for
// our message. The caller's work ends with it: when the caller stops
// waiting (a cancel, a stop signal) or the program takes longer than allowed, the program and
// everything it started are stopped (SIGTERM to its group, SIGKILL a moment later) and waited for.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "util/result.h"

namespace moravane {

struct TChildOptions {
  // The longest the program may run; zero: no limit.
  std::chrono::milliseconds Timeout{0};
  // Asked every few hundredths of a second while the program runs; false stops it.
  std::function<bool()> KeepGoing;
  // How much of its standard output to keep (0: none; it goes nowhere). A program that prints
  // more is stopped, as one that takes too long.
  std::size_t KeepOutput = 0;
};

// How the program ended.
struct TChildEnd {
  int ExitStatus = -1;    // its exit status when it exited by itself, else -1
  int Signal = 0;         // the signal that ended it, 0 when it exited
  bool TimedOut = false;  // it was stopped for taking longer than the timeout
  bool Stopped = false;   // it was stopped because KeepGoing said so
  std::string Errors;     // the end of what it printed on standard error (at most 4 KiB)
  std::string Output;     // what it printed on standard output, when kept
  bool TooMuchOutput = false;  // it printed more than KeepOutput and was stopped
};

// Runs args[0] (a path to the program) with args as its argument vector and waits for it. Fails
// only when the program could not be started.
TResult<TChildEnd> RunChildProcess(const std::vector<std::string>& args, const TChildOptions& options = {});

}  // namespace moravane
