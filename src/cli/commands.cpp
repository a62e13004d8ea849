#include "cli/commands.h"

#include <CLI/CLI.hpp>

namespace moravane::cli {

int Main(int argc, char** argv) {
  CLI::App app{"Moravane: shaded perspective pictures of landscape maps"};
  app.require_subcommand(1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitOk : kExitUsage;
  }
  return kExitOk;
}

}  // namespace moravane::cli
