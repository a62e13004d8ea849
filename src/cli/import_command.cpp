#include "cli/import_command.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "cli/commands.h"
#include "cli/terminal_status.h"
#include "import/dem_import.h"

namespace moravane::cli {

CLI::App* AddImportCommand(CLI::App& app, TImportArgs& a) {
  CLI::App* cmd = app.add_subcommand(
      "import", "Make a landscape map from a digital elevation model (GeoTIFF, SRTM .hgt, ASCII grid, ...)");
  cmd->add_option("dem", a.Dem, "Elevation raster (its first band holds the heights)")->required();
  cmd->add_option("-o,--output", a.Output, "Map file to write (*.lem)")->required();
  cmd->add_option("--max-size", a.MaxSize, "Grid points on the longer side at most")
      ->check(CLI::Range(2, 8192))
      ->capture_default_str();
  cmd->add_option("--z-unit", a.ZUnit, "Unit of the heights: m or ft (default: the raster's own, else m)")
      ->check(CLI::IsMember({"m", "ft"}));
  cmd->add_option("--sea-level", a.SeaLevel,
                  "Height at or below which cells are water, or off (default: 0 when there are heights below 0)");
  CLI::Option* terrain = cmd->add_option("--terrain", a.Terrain, "Land-cover raster of the same area");
  CLI::Option* table = cmd->add_option("--terrain-table", a.TerrainTable,
                                       "Its classes as terrain codes: a file, or a table like \"11=water,41=forest\"");
  terrain->needs(table);
  table->needs(terrain);
  cmd->add_option("--overlay", a.Overlay, "Aerial image of the same area, written as a BMP beside the map");
  cmd->add_flag("-q,--quiet", a.Quiet, "No progress bar and no notes");
  return cmd;
}

int RunImport(const TImportArgs& a) {
  TImportOptions options;
  options.Dem = a.Dem;
  options.MaxSize = a.MaxSize;
  if (a.ZUnit) options.VerticalUnit = *a.ZUnit == "ft" ? TVerticalUnit::Foot : TVerticalUnit::Metre;
  if (a.SeaLevel) {
    if (*a.SeaLevel == "off") {
      options.SeaLevel.Kind = TSeaLevel::TKind::Off;
    } else {
      char* end = nullptr;
      const double v = std::strtod(a.SeaLevel->c_str(), &end);
      if (a.SeaLevel->empty() || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 32767)
        return Fail("--sea-level: expected a height or off, got \"" + *a.SeaLevel + "\"", kExitUsage);
      options.SeaLevel = {TSeaLevel::TKind::At, v};
    }
  }
  options.TerrainRaster = a.Terrain;
  options.TerrainTable = a.TerrainTable;
  options.OverlayImage = a.Overlay;
  options.OverlayName = std::filesystem::path(OverlayPathFor(a.Output)).filename().string();

  TInterruptGuard interrupt;
  TNet net;
  TResult<TImportResult> imported = [&] {
    TTerminalStatus status(a.Quiet);
    return ImportDem(net, options, status);
  }();
  // A Ctrl+C after the last check of the reading still writes nothing.
  if (!imported || TInterruptGuard::Interrupted()) {
    if (imported.Ok() || imported.Error().IsCancelled())
      return Fail(TError::Cancel("the import was cancelled; no map written"));
    return Fail(imported.Error());
  }
  const TImportResult& result = imported.Value();
  if (TResult<void> written = WriteImportedMap(net, result, a.Output); !written) return Fail(written.Error());
  if (!a.Quiet) {
    for (const std::string& note : result.Notes) std::cout << note << "\n";
    const TMapHeader& h = net.Header;
    const char* unit = UnitSymbol(result.Unit);
    std::cout << "Wrote " << a.Output << ": " << h.GridCols << " x " << h.GridRows << " points "
              << h.CellSpacing << " " << unit << " apart, heights " << h.MinTerrainHeight << " .. "
              << h.MaxTerrainHeight << " " << unit << ", " << result.WaterCells << " water cells";
    if (!result.Overlay.IsEmpty()) std::cout << ", overlay " << OverlayPathFor(a.Output);
    std::cout << "\n";
  }
  return kExitOk;
}

}  // namespace moravane::cli
