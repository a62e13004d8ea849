#pragma once
// An aerial image made into a map's overlay bitmap: resampled onto the map's grid as the draping
// expects it (the bitmap spans GridCols x GridRows grid steps from the first point, one step more
// than the cells cover), 24-bit colour, pure white nudged to near white because white is
// transparent in the draping, and no data left white so that the terrain shows through.

#include "gfx/bitmap.h"
#include "import/gdal_raster.h"
#include "util/result.h"

namespace moravane {

// The longest side an overlay bitmap gets; a larger image is averaged down to it.
inline constexpr int kMaxOverlaySide = 4096;

// The bitmap of image over the map that dem makes with cols x rows points. *assumed says that the
// image had no georeference in the model's system and was taken to cover the map exactly.
TResult<TBitmap> ReadOverlayImage(const TGdalRaster& image, const TGdalRaster& dem, int cols, int rows,
                                  TReadProgress& progress, bool* assumed);

}  // namespace moravane
