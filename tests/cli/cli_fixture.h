#pragma once
// Running the command-line tool from a test, as a user runs it from a shell.

#include <string>

namespace moravane::testing {

struct TCliRun {
  int Exit;         // the exit status, -1 when the tool did not exit normally
  std::string Out;  // standard output and standard error together
};

// Runs moravane-cli with the arguments (shell words) and collects what it prints.
TCliRun Cli(const std::string& args);

// A path in the test output folder.
std::string OutputFile(const std::string& name);

}  // namespace moravane::testing
