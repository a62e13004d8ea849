/*
 * Declares the command lines of import and track, and hands the process over to the program that
 * does their work. moravane-import builds its own parser from the same two Add functions and gets
 * the arguments unchanged, so an option altered here changes for both sides at once.
 * RunImportProgram asks ImportProgramPath for the executable, then replaces the running process
 * with it.
 */
#include "cli/import_command.h"

#include <CLI/CLI.hpp>
#include <filesystem>

#include <unistd.h>

#include "cli/commands.h"
#include "cli/option_numbers.h"
#include "platform/stream.h"

namespace moravane::cli {

// The options keep references into a, so a has to outlive the parsing of app, which fills it.
CLI::App* AddImportCommand(CLI::App& app, TImportArgs& a) {
  CLI::App* cmd = app.add_subcommand(
      "import", "Make a landscape map from a digital elevation model (GeoTIFF, SRTM .hgt, ASCII grid, ...)");
  cmd->add_option("dem", a.Dem, "Elevation raster (its first band holds the heights)")->required();
  cmd->add_option("-o,--output", a.Output, "Map file to write (*.lem)")->required();
  cmd->add_option("--max-size", a.MaxSize, "Grid points on the longer side at most")
      ->check(WholeNumberIn(2, 8192))
      ->capture_default_str();
  cmd->add_option("--z-unit", a.ZUnit, "Unit of the heights: m or ft (default: the raster's own, else m)")
      ->check(CLI::IsMember({"m", "ft"}));
  // In CLI11 an empty string from a validator means the value is accepted. The level stays text
  // here, as off is no number; ImportOptionsFrom turns it into one later and relies on this check.
  cmd->add_option("--sea-level", a.SeaLevel,
                  "Height at or below which cells are water, or off (default: 0 when there are heights below 0)")
      ->check(CLI::Validator(
          [](std::string& level) { return level == "off" ? std::string() : NumberProblem(level, -32767, 32767, false); },
          "HEIGHT|off"));
  CLI::Option* terrain = cmd->add_option("--terrain", a.Terrain, "Land-cover raster of the same area");
  CLI::Option* table = cmd->add_option("--terrain-table", a.TerrainTable,
                                       "Its classes as terrain codes: a file, or a table like \"11=water,41=forest\"");
  terrain->needs(table);
  table->needs(terrain);
  cmd->add_option("--overlay", a.Overlay, "Aerial image of the same area, written as a BMP beside the map");
  // expected(1) gives each --vectors one value, where a vector option would otherwise take the
  // words after it too; take_all gathers the repeats in order.
  CLI::Option* vectors =
      cmd->add_option("--vectors", a.Vectors,
                      "Vector file (GeoPackage, Shapefile, GeoJSON, GPX, KML, ...) or FILE:LAYER; may be repeated")
          ->expected(1)
          ->take_all();
  cmd->add_option("--vector-style", a.VectorStyle,
                  "What the features become: a file, or a table like \"highway=primary: #D04020 3, @lakes: water\"")
      ->needs(vectors);
  cmd->add_option("--label-field", a.LabelField, "The field that names points: they become place labels")->needs(vectors);
  cmd->add_flag("--outlines", a.Outlines, "Draw every area's outline too")->needs(vectors);
  cmd->add_flag("-q,--quiet", a.Quiet, "No progress bar and no notes");
  return cmd;
}

CLI::App* AddTrackCommand(CLI::App& app, TTrackArgs& a) {
  CLI::App* cmd = app.add_subcommand("track", "Print a track's points in a map's grid coordinates (for make-path)");
  // An empty group name keeps the subcommand out of CLI11's help while it still parses.
  cmd->group("");  // the command-line tool's own business
  cmd->add_option("source", a.Source, "Vector file, or FILE:LAYER")->required();
  cmd->add_option("--map", a.Map, "The map whose companion file places its grid")->required();
  return cmd;
}

std::string ImportProgramPath() {
  // The import's code (and the GeoTIFF writer) lives in a program of its own beside this one (or in
  // the installed libexec folder), so that GDAL and its hundred libraries are loaded only when a
  // user imports, writes a GeoTIFF or flies a track.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  // The first executable candidate wins, so a copy beside this program goes before the installed
  // one: /usr/bin/moravane-cli tries /usr/bin/moravane-import, then
  // /usr/bin/../libexec/moravane/moravane-import.
  for (const std::filesystem::path& candidate :
       {self.parent_path() / "moravane-import", self.parent_path() / ".." / "libexec" / "moravane" / "moravane-import"})
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  return {};
}

int RunImportProgram(char** argv) {
  const std::string program = ImportProgramPath();
  if (program.empty())
    return Fail("the import program moravane-import is not installed beside " +
                std::filesystem::read_symlink("/proc/self/exe").string() +
                " (this moravane-cli was built without GDAL: no DEM import and no GeoTIFF)");
  ::execv(program.c_str(), argv);
  // A successful execv does not return, so this is reached only when the start failed.
  return Fail("cannot start " + program + ": " + SystemErrorText());
}

}  // namespace moravane::cli
