/*
 * Runs the command line program: Main declares the subcommands and their options, ParseAndRun
 * parses them and calls back into Main's lambda, which picks the command that was named. The
 * commands return exit statuses, and errors go to standard error through Fail, which hands back
 * the status to return. Loading a map and keeping reports out of output files are shared helpers
 * here. The one piece of global state is the switch that makes CommandDone end the process itself.
 */
#include "cli/commands.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/info.h"
#include "cli/import_command.h"
#include "cli/make_path_command.h"
#include "cli/option_numbers.h"
#include "cli/relief_command.h"
#include "cli/render_command.h"
#include "cli/run_script_command.h"
#include "cli/terminal_status.h"
#include "cli/terminal_text.h"
#include "model/landscape_generator.h"
#include "model/net.h"

namespace moravane::cli {
namespace {

struct TInfoArgs {
  std::string Map;
  bool Json = false;
};

// The load is quiet, and LoadMapForCommand has already printed any error, so only the status is
// left to return. Standard output then carries nothing but the description.
int RunInfo(const TInfoArgs& args) {
  TNet net;
  if (TResult<void> loaded = LoadMapForCommand(net, args.Map, true); !loaded) return ExitStatusOf(loaded.Error());
  std::cout << (args.Json ? InfoJson(net, args.Map) : InfoText(net, args.Map));
  return kExitOk;
}

// The initial values double as the option defaults: capture_default_str in Main reads them for the
// help text.
struct TGenerateArgs {
  std::string Output;
  int Size = 129;
  std::uint64_t Seed = 1;
  bool Quiet = false;
};

// Ctrl+C stops generating and writing at once; the map file is then not made, and a file of
// that name stays as it was.
int RunGenerate(const TGenerateArgs& args) {
  // Has to live until the function returns, since the closing report is what it diverts. In
  // "generate -o a.lem > a.lem" that line would otherwise land in the map file.
  const TReportAwayFromOutputs reportAway({args.Output});
  TInterruptGuard interrupt;
  TNet net;
  TResult<void> done;
  {
    TTerminalStatus status(args.Quiet);  // the progress bar goes before anything else is printed
    status.SetLine1("Generating");
    status.SetLine2("Landscape");
    const std::string side = std::to_string(args.Size);
    done = WithMemory([&] { return "build a grid of " + side + " x " + side + " points"; },
                      [&] { return GenerateLandscape(net, {args.Size, args.Seed, &status}); });
    // Nothing is written unless generating succeeded. Both steps leave their result in done, so
    // the checks below serve either failure.
    if (done) {
      status.SetLine1("Writing");
      status.SetLine2("Map file");
      done = WriteMapFile(net, args.Output, {}, &status);
    }
  }
  // The new text replaces the original message, but the error is still built as a cancel, so that
  // ExitStatusOf picks the stop status and not the plain failure.
  if (!done && done.Error().IsCancelled()) return Fail(TError::Cancel("generating was cancelled; no map written"));
  if (!done) return Fail(done.Error());
  if (args.Quiet) return kExitOk;
  std::cout << "Wrote " << args.Output << ": " << net.Header.GridCols << " x " << net.Header.GridRows
            << " points, heights " << net.Header.MinTerrainHeight << " .. " << net.Header.MaxTerrainHeight << ", "
            << net.Overlays.size() << " overlay objects, " << net.Texts.size() << " texts\n";
  return kExitOk;
}

}  // namespace

namespace {
std::atomic<bool> EndProcessWhenDone{false};
}  // namespace

void SetEndProcessWhenDone(bool end) { EndProcessWhenDone.store(end); }

// std::_Exit skips static destructors and exit handlers and need not flush anything, so the C++
// streams and all C output streams are flushed by hand first. With the switch off, the status
// simply goes back to the caller.
int CommandDone(int exitStatus) {
  if (!EndProcessWhenDone.load()) return exitStatus;
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(exitStatus);
}

// Returning the status lets a caller report and leave in one statement; a caller that only warns
// ignores it.
int Fail(const std::string& message, int exitStatus) {
  std::cerr << "moravane-cli: " << message << "\n";
  return exitStatus;
}

// Compares device and inode numbers rather than names, so a link or another spelling of the path
// still counts as the same file. An output that does not exist yet cannot be where standard output
// goes and is passed over.
TReportAwayFromOutputs::TReportAwayFromOutputs(const std::vector<std::string>& outputs) {
  struct stat out {};
  // A device that keeps nothing (/dev/null) mixes nothing either, and a report sent there stays unseen.
  if (::fstat(STDOUT_FILENO, &out) != 0 || (S_ISCHR(out.st_mode) && !::isatty(STDOUT_FILENO))) return;
  for (const std::string& path : outputs) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || st.st_dev != out.st_dev || st.st_ino != out.st_ino) continue;
    // Text already buffered belongs to the old destination, so it is flushed before the switch.
    // rdbuf returns the buffer it replaces, which the destructor needs to put back.
    std::cout.flush();
    Saved_ = std::cout.rdbuf(std::cerr.rdbuf());
    return;
  }
}

// A null Saved_ means nothing was diverted. Otherwise std::cout must get its own buffer back, or
// it would go on writing to standard error.
TReportAwayFromOutputs::~TReportAwayFromOutputs() {
  if (Saved_ == nullptr) return;
  std::cout.flush();
  std::cout.rdbuf(Saved_);
}

int ExitStatusOf(const TError& error) { return error.IsCancelled() ? StopExitStatus() : kExitFailed; }

int Fail(const TError& error) { return Fail(error.Message(), ExitStatusOf(error)); }

std::string GridText(const TMapHeader& header) {
  return "a grid of " + std::to_string(header.GridCols) + " x " + std::to_string(header.GridRows) + " points";
}

// Prints any failure itself, so callers must not report it again and only turn the error into an
// exit status. The status factory stays set on the net after the return.
TResult<void> LoadMapForCommand(TNet& net, const std::string& path, bool quiet) {
  TInterruptGuard interrupt;
  net.StatusFactory = TTerminalStatus::Factory(quiet);
  // The first lambda looks at the header when it is called, so the grid's size joins the text only
  // if a column count is known by then.
  TResult<void> loaded = WithMemory(
      [&] { return "load " + EscapeControls(path) + (net.Header.GridCols > 0 ? ", " + GridText(net.Header) : ""); },
      [&] { return LoadMapFile(net, path); });
  if (!loaded) Fail(loaded.Error());
  // Only a warning: the status from Fail is dropped and the load still counts as a success.
  if (loaded && net.Companion.IsDamaged())
    Fail("warning: " + EscapeControls(net.Companion.Damage.Message()) + "; the map is used without it");
  return loaded;
}

int Main(int argc, char** argv) {
  CLI::App app{"Moravane: shaded perspective pictures of landscape maps", "moravane-cli"};
  // Exactly one subcommand must be given. ParseAndRun relies on this when it takes the front of
  // the parsed subcommands to name the command.
  app.require_subcommand(1);
  TellUsageMistakesOurWay(app);
  app.set_version_flag("--version", "moravane-cli 0.1.0");

  // CLI11 keeps references to these argument structs and fills them while parsing, so each must
  // outlive the ParseAndRun call below.
  TInfoArgs info;
  CLI::App* infoCmd = app.add_subcommand("info", "Describe a map: grid, heights, view settings, overlays, texts");
  infoCmd->add_option("map", info.Map, "Landscape map file (*.lem)")->required();
  infoCmd->add_flag("--json", info.Json, "Print the description as JSON");

  TGenerateArgs gen;
  CLI::App* genCmd = app.add_subcommand("generate", "Make a landscape map of our own: fractal heights, terrains, "
                                                    "overlays, place names and a framing view");
  genCmd->add_option("-o,--output", gen.Output, "Map file to write (*.lem)")->required();
  genCmd->add_option("--size", gen.Size, "Grid points per side")->check(WholeNumberIn(3, 8192))->capture_default_str();
  genCmd->add_option("--seed", gen.Seed, "Seed of the landscape")
      ->check(WholeNumberIn(0, std::numeric_limits<std::uint64_t>::max()))
      ->capture_default_str();
  genCmd->add_flag("-q,--quiet", gen.Quiet, "No progress bar and no report");

  TRenderArgs render;
  CLI::App* renderCmd = AddRenderCommand(app, render);
  TImportArgs importArgs;
  CLI::App* importCmd = AddImportCommand(app, importArgs);
  TMakePathArgs makePath;
  CLI::App* makePathCmd = AddMakePathCommand(app, makePath);
  TRunScriptArgs runScript;
  CLI::App* runScriptCmd = AddRunScriptCommand(app, runScript);
  TReliefCommandArgs relief;
  CLI::App* reliefCmd = AddReliefCommand(app, relief);

  // A subcommand converts to true once it has been parsed. The import program is given argv as it
  // was typed, not the parsed structs.
  return ParseAndRun(app, argc, argv, [&] {
    if (*infoCmd) return RunInfo(info);
    if (*genCmd) return RunGenerate(gen);
    if (*renderCmd) return RunRender(render);
    if (*importCmd) return RunImportProgram(argv);
    if (*makePathCmd) return RunMakePath(makePath);
    if (*runScriptCmd) return RunRunScript(runScript);
    // GDAL writes a GeoTIFF, in the import program.
    if (*reliefCmd) return IsGeoTiffName(relief.Output) ? RunImportProgram(argv) : RunRelief(relief);
    return kExitUsage;
  });
}

int ParseAndRun(CLI::App& app, int argc, char** argv, const std::function<int()>& run,
                const std::function<std::string()>& outOfMemory) {
  // Parsing has a try block of its own so that usage mistakes get a different status from failures
  // of the command. CLI11 also throws for --help and --version; app.exit prints their text and
  // returns 0, and any other result becomes kExitUsage.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? kExitOk : kExitUsage;
  }
  // bad_alloc derives from std::exception, so its handler has to come first to give the memory
  // message.
  try {
    return run();
  } catch (const std::bad_alloc&) {
    // outOfMemory may be left empty, and calling an empty std::function would throw. No words from
    // it means the general message with the subcommand's name.
    const std::string words = outOfMemory ? outOfMemory() : std::string();
    return Fail(words.empty() ? "not enough memory for moravane-cli " + app.get_subcommands().front()->get_name() : words);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

}  // namespace moravane::cli
