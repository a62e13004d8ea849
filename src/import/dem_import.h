#pragma once
// Importing a digital elevation model (any raster GDAL reads) as a landscape map: heights from its
// first band, resampled within a size limit, in whole metres or feet; a grid laid out so that the
// map's horizontal and vertical units agree; terrain codes from a sea level and, optionally, a
// land-cover raster and vector areas; a view that frames the map; optionally an aerial image as
// the map's overlay bitmap, and vector lines and points as its overlay objects and place labels.

#include <optional>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "import/vector_import.h"
#include "model/height_grid.h"
#include "model/net.h"
#include "platform/status.h"
#include "util/result.h"

namespace moravane {

struct TImportOptions {
  std::string Dem;
  int MaxSize = 1025;                       // grid points on the longer side, 2..8192
  std::optional<TVerticalUnit> VerticalUnit;  // none: the unit the raster names, else metres
  TSeaLevel SeaLevel;
  std::string TerrainRaster;  // a land-cover raster of the same area, or empty
  std::string TerrainTable;   // its class -> code table: a file name or the table itself
  std::string OverlayImage;   // an aerial image of the same area, or empty
  std::string OverlayName;    // the overlay bitmap's file name as the map names it
  // Vector files laid on the map (vector_import.h): lines as pens, areas as terrain codes over
  // the land-cover raster's, points as spots and place labels.
  TVectorImportOptions Vectors;
};

struct TImportResult {
  std::vector<std::string> Notes;      // what the import did that its user should know
  TBitmap Overlay;                     // the overlay bitmap to write beside the map; empty if none
  std::vector<TFileIdentity> Inputs;   // every file read, which no output may replace
  TVerticalUnit Unit = TVerticalUnit::Metre;
  double SpacingX = 0, SpacingY = 0;   // ground distance between neighbouring points
  long long WaterCells = 0;
  // The map's companion: where its points lie in the model's reference system, its height unit,
  // and the relief it starts with.
  TCompanion Companion;
};

// Fills an empty net with the map of the model: header with geometry and view settings, grid,
// heights, cell values and terrain codes. status shows the progress of reading and resampling;
// its cancel stops the import with a Cancelled error.
TResult<TImportResult> ImportDem(TNet& net, const TImportOptions& options, TStatus& status);

// Where the overlay bitmap of a map goes: beside it, named after it, with the extension .bmp.
std::string OverlayPathFor(const std::string& mapPath);

// The files an import writes for mapPath, which are one result: the map, its companion
// (CompanionPathFor) and, with an overlay image, the overlay bitmap (OverlayPathFor). A map
// that nothing can go beside (TakesNoFilesBeside: /dev/stdout) comes alone.
std::vector<std::string> ImportOutputPaths(const std::string& mapPath, bool withOverlay);

// Refuses, before any work, outputs that could not be written: a folder, a link to nothing, a file
// the import reads (the model, the land cover, the image, the table), a name given twice, an
// overlay image for a map that nothing can go beside (its bitmap must be beside it).
TResult<void> CheckImportOutputs(const TImportOptions& options, const std::string& mapPath);

// Writes the import's outputs as one batch (WriteOutputFiles): each to a temporary file first, all
// put in place at the end or none, never over one of the inputs. A cancel of the status stops the
// writing (while the map and the bitmap are encoded, and at the last moment before anything is put
// in place) and leaves nothing.
TResult<void> WriteImportedMap(TNet& net, const TImportResult& result, const std::string& mapPath,
                               TStatus* status = nullptr);

}  // namespace moravane
