#pragma once
// Picture files on disk: overlay bitmaps read, pictures and frames written. The formats themselves
// are gfx's (bmp_file.h, png_file.h); this is where they meet the file system, through the input
// check (file_input.h) and the output routine (file_output.h).

#include <string>

#include "gfx/bitmap.h"
#include "gfx/chunk_runner.h"
#include "gfx/row_progress.h"
#include "platform/file_output.h"
#include "util/result.h"

namespace moravane {

// The bitmap in a BMP file (a regular file of at most the largest size a bitmap may have).
TResult<TBitmap> ReadBmpFile(const std::string& path);

// Writes the bitmap as a Windows bitmap file, in one block. The progress hears of the rows encoded
// and may stop the writing (an error of kind Cancelled, and nothing is left behind).
TResult<void> WriteBmpFile(const TBitmap& bitmap, const std::string& path, const TOutputOptions& options = {},
                           const TRowProgress& progress = {});
// Writes the bitmap as a PNG file; the progress as for WriteBmpFile. The runner shares the
// compression out among threads (png_file.h).
TResult<void> WritePngFile(const TBitmap& bitmap, const std::string& path, const TOutputOptions& options = {},
                           const TRowProgress& progress = {}, const TChunkRunner& runner = {});
// PNG when the name ends in ".png" (any case), a Windows bitmap otherwise.
TResult<void> WritePictureFile(const TBitmap& bitmap, const std::string& path, const TOutputOptions& options = {},
                               const TRowProgress& progress = {}, const TChunkRunner& runner = {});
// What WritePictureFile writes, as a writer for a batch of outputs (WriteOutputFiles): the
// bitmap is encoded when the writer runs and must live until then.
TOutputWriter PictureWriter(const TBitmap& bitmap, const std::string& path, const TRowProgress& progress = {},
                            const TChunkRunner& runner = {});
// Whether a name asks for PNG: it ends in ".png", in any case.
bool IsPngName(const std::string& path);

}  // namespace moravane
