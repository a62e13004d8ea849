#pragma once
// `moravane-cli import`: a digital elevation model (any raster GDAL reads) made into a landscape
// map, with an optional land-cover raster for terrain codes and an aerial image as overlay bitmap.

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace moravane::cli {

struct TImportArgs {
  std::string Dem;
  std::string Output;
  int MaxSize = 1025;
  std::optional<std::string> ZUnit;
  std::optional<std::string> SeaLevel;
  std::string Terrain, TerrainTable, Overlay;
  bool Quiet = false;
};

// Adds the subcommand and its options, filling args when parsed.
CLI::App* AddImportCommand(CLI::App& app, TImportArgs& args);
// Runs the import program (moravane-import: the import, and the relief command's GeoTIFF) in this
// process's place with the same arguments, once they have been checked; returns only when it
// cannot be started. Being the same process, it gets
// the signals sent to moravane-cli (Ctrl+C, SIGTERM) and cleans up after itself.
int RunImportProgram(char** argv);

}  // namespace moravane::cli
