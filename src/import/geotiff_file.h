#pragma once
// Relief rasters as GeoTIFF: a layer of one pixel per grid point (render/relief_layers.h) with the
// map's reference system and georeference, encoded by GDAL in memory, under the import's hold on
// GDAL (gdal_access.h), and handed to the output routine as bytes.

#include <array>

#include "gfx/bitmap.h"
#include "gfx/row_progress.h"
#include "model/companion.h"
#include "platform/stream.h"
#include "util/result.h"

namespace moravane {

// Writes the layer as a tiled, deflate-compressed GeoTIFF into out: three bands (red, green, blue)
// for a true-colour bitmap, one grey band of the indexes for an indexed one. With a georeference,
// pixel (c, r)'s centre lies where its grid point (c, r) does, in the reference system its WKT
// names (none when empty); without one the file has neither. threads compress the tiles. The
// progress hears of the rows encoded and may stop it (an error of kind Cancelled).
TResult<void> WriteGeoTiff(const TBitmap& layer, const TGeoreference* georeference, TStream& out, int threads = 1,
                           const TRowProgress& progress = {});

// The GeoTIFF's transform from pixel corners: the grid points' transform moved by half a step.
std::array<double, 6> PixelCornerTransform(const std::array<double, 6>& pointTransform);

}  // namespace moravane
