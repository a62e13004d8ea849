/*
 * Carries out the two jobs of the import program: making a map from an elevation raster, and
 * printing a track in a map's grid coordinates. An import turns the arguments into options, checks
 * the outputs, imports and writes under one interrupt guard, and only then reports. A track needs
 * the georeference in the map's companion file, so that is read before the track itself. Both tell
 * a cancel apart from other failures and return the command's exit status.
 */
#include "cli/import_program/run_import.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "cli/commands.h"
#include "cli/option_numbers.h"
#include "cli/terminal_status.h"
#include "import/dem_import.h"
#include "import/track_import.h"
#include "platform/file_output.h"

namespace moravane::cli {

namespace {

// The import's options from the command's; the sea level was checked as the option was read.
TImportOptions ImportOptionsFrom(const TImportArgs& a) {
  // What the user left out keeps the default of TImportOptions, so only given values are set for
  // the unit and the sea level.
  TImportOptions options;
  options.Dem = a.Dem;
  options.MaxSize = a.MaxSize;
  if (a.ZUnit) options.VerticalUnit = *a.ZUnit == "ft" ? TVerticalUnit::Foot : TVerticalUnit::Metre;
  if (a.SeaLevel) {
    if (*a.SeaLevel == "off") {
      options.SeaLevel.Kind = TSeaLevel::TKind::Off;
    } else {
      // Value() is taken without a test because the option's validator has already accepted the
      // text; "-5" gives {At, -5}. A caller that fills TImportArgs by other means has to check it
      // first.
      options.SeaLevel = {TSeaLevel::TKind::At, ReadNumber(*a.SeaLevel).Value()};
    }
  }
  options.TerrainRaster = a.Terrain;
  options.TerrainTable = a.TerrainTable;
  options.OverlayImage = a.Overlay;
  // Only the file name goes in, without its folder, since the bitmap is written beside the map:
  // for an output in maps/ the name has no maps/ in front.
  options.OverlayName = std::filesystem::path(OverlayPathFor(a.Output)).filename().string();
  options.Vectors.Sources = a.Vectors;
  options.Vectors.Style = a.VectorStyle;
  options.Vectors.LabelField = a.LabelField;
  options.Vectors.Outlines = a.Outlines;
  return options;
}

// The import's notes, then what it wrote.
void TellImported(const TNet& net, const TImportResult& result, const std::string& output) {
  for (const std::string& note : result.Notes) std::cout << note << "\n";
  const TMapHeader& h = net.Header;
  const char* unit = UnitSymbol(result.Unit);
  std::cout << "Wrote " << output << ": " << h.GridCols << " x " << h.GridRows << " points " << h.CellSpacing << " "
            << unit << " apart, heights " << h.MinTerrainHeight << " .. " << h.MaxTerrainHeight << " " << unit << ", "
            << result.WaterCells << " water cells";
  if (!result.Overlay.IsEmpty()) std::cout << ", overlay " << OverlayPathFor(output);
  if (!net.Overlays.empty()) std::cout << ", " << net.Overlays.size() << " overlay objects";
  std::cout << "\n";
  // With such an output there is no companion to report, so the report ends here instead of naming
  // a file that was not written.
  if (TakesNoFilesBeside(output)) {
    std::cout << "No companion file: nothing is written beside a device, a FIFO or a descriptor's name, so the "
                 "map goes without its georeference and relief view\n";
    return;
  }
  // Reads for example "its georeference, its relief view and 3 place labels"; the first and last
  // parts drop out when the companion lacks them.
  std::cout << "Wrote " << CompanionPathFor(output) << ": "
            << (result.Companion.Georeference ? "its georeference, " : "") << "its relief view"
            << (result.Companion.Labels.empty() ? std::string()
                                                : " and " + std::to_string(result.Companion.Labels.size()) + " place labels")
            << "\n";
}

}  // namespace

// The report guard comes first and lives to the end, because TellImported prints through std::cout
// after the map is written, and that text must not land in a map sent to standard output.
int RunImport(const TImportArgs& a) {
  const TReportAwayFromOutputs reportAway({a.Output});
  const TImportOptions options = ImportOptionsFrom(a);
  // Outputs that could not be written are refused before the work.
  if (TResult<void> outputs = CheckImportOutputs(options, a.Output); !outputs) return Fail(outputs.Error());

  TInterruptGuard interrupt;
  TNet net;
  TImportResult result;
  // The work sits in a lambda so that the terminal status is gone before an error or the report is
  // printed. net and result are declared outside, as the report still needs them.
  const TResult<void> done = [&]() -> TResult<void> {
    TTerminalStatus status(a.Quiet);
    TResult<TImportResult> imported = ImportDem(net, options, status);
    if (!imported) return imported.TakeError();
    result = std::move(imported.Value());
    status.SetLine1("Writing");
    status.SetLine2("Map file");
    status.Refresh();
    return WriteImportedMap(net, result, a.Output, &status);
  }();
  if (!done) {
    // The message is replaced but the error stays a cancel, so that Fail can still choose the exit
    // status of a stopped command.
    if (done.Error().IsCancelled()) return Fail(TError::Cancel("the import was cancelled; no map written"));
    return Fail(done.Error());
  }
  if (!a.Quiet) TellImported(net, result, a.Output);
  return kExitOk;
}

// Standard output carries nothing but the points, for the program that reads them; the status is
// made quiet and the notes go to standard error.
int RunTrack(const TTrackArgs& a) {
  const TCompanionFile companion = ReadCompanionFile(a.Map);
  if (companion.IsDamaged()) return Fail(companion.Damage);
  if (!companion.Content.Georeference)
    return Fail(a.Map + ": the map has no georeference (" + CompanionPathFor(a.Map) +
                " says where its points lie; an imported map has one), so a track cannot be placed on it");
  TInterruptGuard interrupt;
  std::vector<std::string> notes;
  TTerminalStatus status(true);
  TResult<std::vector<TGridXY>> track = ReadTrack(a.Source, *companion.Content.Georeference, notes, status);
  if (!track) {
    if (track.Error().IsCancelled()) return Fail(TError::Cancel("reading the track was cancelled"));
    return Fail(track.Error());
  }
  for (const std::string& note : notes) std::cerr << note << "\n";
  // A double takes at most 24 characters in this format (sign, 17 digits, point, e-308), so two of
  // them with the space, newline and end mark need 51 of the 64. Seventeen digits bring the same
  // double back when read.
  char line[64];
  for (const TGridXY& p : track.Value()) {
    std::snprintf(line, sizeof line, "%.17g %.17g\n", p.X, p.Y);
    std::cout << line;
  }
  // Output may still sit in the buffer, so a full disk or closed pipe can show only after the
  // flush; testing the stream before it could report success for lost points.
  std::cout.flush();
  return std::cout ? kExitOk : Fail("the track could not be printed");
}

}  // namespace moravane::cli
