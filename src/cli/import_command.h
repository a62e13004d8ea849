#pragma once
// `moravane-cli import`: a digital elevation model (any raster GDAL reads) made into a landscape
// map, with an optional land-cover raster for terrain codes, an aerial image as overlay bitmap,
// and vector files for roads, rivers, areas and named places.

#include <optional>
#include <string>
#include <vector>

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
  std::vector<std::string> Vectors;  // FILE or FILE:LAYER
  std::string VectorStyle, LabelField;
  bool Outlines = false;
  bool Quiet = false;
};

// Adds the subcommand and its options, filling args when parsed.
CLI::App* AddImportCommand(CLI::App& app, TImportArgs& args);

// The import program's reading of a track for make-path (`moravane-import track SOURCE --map
// MAP.lem`): it prints the track's points in the map's grid coordinates, a column and a row a
// line, and what the user should know on standard error.
struct TTrackArgs {
  std::string Source;  // FILE or FILE:LAYER
  std::string Map;     // whose companion places the grid
};
CLI::App* AddTrackCommand(CLI::App& app, TTrackArgs& args);
// The import program's path, or empty when it is not installed.
std::string ImportProgramPath();
// Runs the import program (moravane-import: the import, and the relief command's GeoTIFF) in this
// process's place with the same arguments, once they have been checked; returns only when it
// cannot be started. Being the same process, it gets
// the signals sent to moravane-cli (Ctrl+C, SIGTERM) and cleans up after itself.
int RunImportProgram(char** argv);

}  // namespace moravane::cli
