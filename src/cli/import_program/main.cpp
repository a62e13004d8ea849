// moravane-import: the `import` command of moravane-cli, which starts this program with its own
// arguments (`moravane-cli import DEM -o MAP.lem ...`) once it has checked them.

#include <CLI/CLI.hpp>
#include <exception>
#include <new>

#include "cli/commands.h"
#include "cli/import_command.h"
#include "cli/option_numbers.h"
#include "cli/import_program/run_import.h"

int main(int argc, char** argv) {
  using namespace moravane::cli;
  CLI::App app{"Moravane: landscape maps from digital elevation models", "moravane-cli"};
  app.require_subcommand(1);
  TellUsageMistakesOurWay(app);
  TImportArgs args;
  AddImportCommand(app, args);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? kExitOk : kExitUsage;
  }
  try {
    return RunImport(args);
  } catch (const std::bad_alloc&) {
    return Fail("not enough memory to import " + args.Dem + " into a grid of at most " + std::to_string(args.MaxSize) +
                " points a side");
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}
