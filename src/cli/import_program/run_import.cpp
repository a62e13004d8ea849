#include "cli/import_program/run_import.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "cli/commands.h"
#include "cli/terminal_status.h"
#include "import/dem_import.h"

namespace moravane::cli {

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
    std::cout << "\n"
              << "Wrote " << CompanionPathFor(a.Output) << ": "
              << (result.Companion.Georeference ? "its georeference and " : "") << "its relief view\n";
  }
  return kExitOk;
}

}  // namespace moravane::cli
