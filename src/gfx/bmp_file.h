#pragma once
// Windows bitmap files (*.bmp).
//
// Writing: an indexed picture as 8 bits per pixel with its 256-entry colour table, a true-colour
// one as 24 bits; a 40-byte info header, rows bottom-up, each padded to 4 bytes.
//
// Reading: 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed, RLE8, RLE4 or with bit-field
// masks, bottom-up or top-down, with the 12-byte core header or the 40/52/56/64/108/124-byte info
// headers. Files of up to 8 bits give an indexed bitmap that keeps the file's colour table as it is
// (entries the file does not list are black); deeper files give a true-colour bitmap. Pixels an RLE
// file skips keep slot 0. Every size, offset and count is checked against the file before anything
// is allocated, the pixel count is capped (TBitmap::kMaxPixels, and for RLE data in proportion to
// its length), and a damaged or hostile file is refused with the reason and the byte it concerns.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/row_progress.h"
#include "util/result.h"

namespace moravane {

// The bitmap in the bytes of a BMP file.
TResult<TBitmap> ReadBmp(const std::uint8_t* data, std::size_t size);

// The bytes of a BMP file of the bitmap; an empty bitmap cannot be written. The progress hears of
// the rows encoded between batches and may stop it (an error of kind Cancelled).
TResult<std::vector<std::uint8_t>> EncodeBmp(const TBitmap& bitmap, const TRowProgress& progress = {});
// The same bytes in order, handed to put a batch of rows at a time (the headers with the first
// batch): a failure put returns ends the encoding with it.
using TBmpBatchSink = std::function<TResult<void>(const std::uint8_t* data, std::size_t size)>;
TResult<void> EncodeBmpInBatches(const TBitmap& bitmap, const TBmpBatchSink& put, const TRowProgress& progress = {});
}  // namespace moravane
