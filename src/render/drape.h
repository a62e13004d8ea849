#pragma once
// TDrape: lays a bitmap that covers the whole grid in plan view over the projected cells, one cell
// at a time, right after the cell is filled: the overlay image under "BMP Overlay" and "Virtual
// Summer", the plan of overlay objects when overlays are on.
//
// Every picture pixel inside the cell's outline is mapped back into the cell's part of the bitmap
// (drape_geometry.h) and painted in the bitmap's colour as a 2 x 2 block, right and bottom
// excluded; white bitmap pixels, and positions outside the bitmap, are transparent. The picture is
// written directly: the canvas's pen and brush are not touched. A cell whose part of the bitmap is
// pure white (its far column and row included) is left as it was filled, without further work.
//
// A drape keeps working storage between cells; separate drapes may work on separate threads.

#include <cstdint>

#include "gfx/bitmap.h"
#include "gfx/geometry.h"
#include "gfx/region.h"

namespace moravane {

class TDrape {
 public:
  // Drapes bitmap over the cell at the 0-based column and row of a grid of cols x rows points,
  // whose screen outline is vertices[0..count) (the projection's order, first the cell's second
  // corner). With areaSampling each position takes the weighted colour of its four neighbours,
  // otherwise the nearest pixel's. Only pixels inside clip change. True when the cell's part was
  // not blank and its outline encloses pixels, so that the bitmap was laid over it.
  bool DrapeCell(TBitmap& picture, const TBitmap& bitmap, bool areaSampling, std::int32_t cols, std::int32_t rows,
                 const TPoint16* vertices, int count, int column, int row, const TRect& clip);

 private:
  TRegion Region_;
};

}  // namespace moravane
