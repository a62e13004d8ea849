#pragma once
// `moravane-cli relief`: a map's relief as a raster of one pixel per grid point, the first grid
// row at the top (render/relief_layers.h), for GIS tools: a GeoTIFF that carries the map's
// reference system and georeference, or a PNG with a world file and a .prj beside it. GDAL, which
// writes the GeoTIFF, lives in the import program: moravane-cli hands a GeoTIFF over to it.

#include <functional>
#include <string>

#include "cli/relief_options.h"
#include "cli/shading_options.h"
#include "gfx/bitmap.h"
#include "gfx/row_progress.h"
#include "model/companion.h"
#include "platform/file_output.h"

namespace CLI {
class App;
}

namespace moravane::cli {

struct TReliefCommandArgs {
  std::string Map;
  std::string Output;
  std::string Layer = "colour";  // colour, shade, shadow or sky-view
  TShadingArgs Shading;
  TReliefArgs Relief;
  int Threads = 0;
  bool Quiet = false;
};

// Adds the subcommand and its options, filling args when parsed.
CLI::App* AddReliefCommand(CLI::App& app, TReliefCommandArgs& args);

// Whether a name asks for a GeoTIFF: it ends in ".tif" or ".tiff", in any case.
bool IsGeoTiffName(const std::string& path);

// What writes a layer as a GeoTIFF, with the georeference when there is one (the transform of grid
// points as the companion has it) and the threads to compress with; the progress hears of the rows
// written and may stop it.
using TGeoTiffWriter = std::function<TOutputWriter(const TBitmap& layer, const TGeoreference* georeference,
                                                   int threads, const TRowProgress& progress)>;

// Runs the command. A GeoTIFF needs the writer, which only the import program has.
int RunRelief(const TReliefCommandArgs& args, const TGeoTiffWriter& geoTiff = {});

// The world file of a PNG of grid points with this georeference: pixel (c, r)'s centre lies where
// grid point (c, r) does.
std::string WorldFileText(const TGeoreference& georeference);

}  // namespace moravane::cli
