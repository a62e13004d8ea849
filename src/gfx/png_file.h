#pragma once
// PNG files of pictures: a true-colour picture as 8-bit RGB, an indexed one as an 8-bit palette
// image whose palette is the picture's 256-entry colour table.

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/chunk_runner.h"
#include "gfx/row_progress.h"
#include "util/result.h"

namespace moravane {

// The bytes of a PNG file of the bitmap; an empty bitmap cannot be written. The rows are compressed
// in segments, shared out by the runner (none: one after the other); the file is the same however
// they are shared out. The progress hears of the rows encoded between segments and may stop it
// (an error of kind Cancelled).
TResult<std::vector<std::uint8_t>> EncodePng(const TBitmap& bitmap, const TRowProgress& progress = {},
                                             const TChunkRunner& runner = {});

}  // namespace moravane
