#include "cli/cli_fixture.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "support/map_fixture.h"

namespace moravane::testing {

TCliRun Cli(const std::string& args) {
  const std::string command = std::string(MORAVANE_CLI_PATH) + " " + args + " 2>&1";
  TCliRun run{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) run.Out.append(buf.data(), n);
  const int status = pclose(pipe);
  run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string OutputFile(const std::string& name) { return TestOutputDir() + "/" + name; }

}  // namespace moravane::testing
