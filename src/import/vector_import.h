#pragma once
// The vector files of an import (`--vectors FILE[:LAYER]`) laid on the map being made: each layer
// read through OGR, reprojected into the model's reference system and placed on the grid
// (vector_placement.h), under the reading rules of gdal_access.h.

#include <memory>
#include <string>
#include <vector>

#include "import/gdal_raster.h"
#include "import/vector_placement.h"
#include "model/companion.h"
#include "platform/file_input.h"
#include "platform/status.h"
#include "util/result.h"

namespace moravane {

struct TVectorImportOptions {
  std::vector<std::string> Sources;  // "FILE" or "FILE:LAYER"
  std::string Style;                 // a style table, a file or the table itself; empty: the built-in one
  std::string LabelField;            // the field that names a point's place; empty: no labels
  bool Outlines = false;
};

struct TVectorImport {
  std::vector<std::unique_ptr<TGraphObject>> Overlays;  // in drawing order
  std::vector<int> Terrains;                            // a code per cell, -1 where no area gave one
  std::vector<TMapLabel> Labels;
};

// Reads and places the vectors on a grid of cols x rows points that the georeference places (its
// system's WKT, and where each point lies), the map already holding overlaysBefore objects. The
// files read join inputs; what the user should know joins notes. progress shows the reading and
// its cancel stops it (a Cancelled error).
TResult<TVectorImport> ImportVectors(const TVectorImportOptions& options, const TGeoreference& georeference,
                                     std::int32_t cols, std::int32_t rows, std::int32_t overlaysBefore,
                                     TReadProgress& progress, std::vector<TFileIdentity>& inputs,
                                     std::vector<std::string>& notes);

}  // namespace moravane
