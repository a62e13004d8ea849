/*
 * Carries bitmaps between memory and files, leaving the formats to the gfx encoders and decoder.
 * Reading loads the whole file under a size limit and then decodes it. Writing first builds a
 * closure that encodes into a stream, then hands it to WriteOutputFile, so encoding starts only
 * when that routine calls it. Codec errors get the file's name here.
 */
#include "platform/picture_file.h"

#include <cctype>

#include "gfx/bmp_file.h"
#include "gfx/png_file.h"
#include "platform/file_input.h"
#include "util/text.h"

namespace moravane {

TResult<TBitmap> ReadBmpFile(const std::string& path) {
  // The limit is four bytes for each of kMaxPixels pixels plus 1 MiB (1 << 20) for what is not
  // pixel data.
  auto bytes = ReadInputFile(path, TBitmap::kMaxPixels * 4 + (1 << 20));
  if (!bytes) return bytes.TakeError();
  auto bitmap = ReadBmp(bytes.Value().data(), bytes.Value().size());
  if (!bitmap) return bitmap.TakeError().InFile(path);
  return bitmap;
}

namespace {

// Encodes inside the output routine's writer, so that a cancelled encoding removes the temporary
// file as any other failure does; the encoded bytes go out in one write.
template <typename TEncode>
TOutputWriter EncodingWriter(TEncode encode, const std::string& path) {
  // The path is copied because the writer can outlive the call that made it. Encoding finishes
  // before the first byte goes out, so a failed encoding puts nothing into the stream.
  return [encode = std::move(encode), path](TStream& out) -> TResult<void> {
    TResult<std::vector<std::uint8_t>> bytes = encode();
    if (!bytes) return bytes.TakeError().InFile(path);
    if (!out.Write(bytes.Value().data(), bytes.Value().size())) return TError::Failure("the write failed", path);
    return {};
  };
}

// A BMP file's rows go out as they are encoded, a batch at a time.
TOutputWriter BmpWriter(const TBitmap& bitmap, const std::string& path, const TRowProgress& progress) {
  // Only the bitmap is held by reference; it must stay alive and unchanged until the writer has
  // run.
  return [&bitmap, progress, path](TStream& out) -> TResult<void> {
    TResult<void> r = EncodeBmpInBatches(
        bitmap,
        [&out, &path](const std::uint8_t* data, std::size_t n) -> TResult<void> {
          if (!out.Write(data, n)) return TError::Failure("the write failed", path);
          return {};
        },
        progress);
    if (!r) return r.TakeError().InFile(path);
    return r;
  };
}

TOutputWriter PngWriter(const TBitmap& bitmap, const std::string& path, const TRowProgress& progress,
                        const TChunkRunner& runner) {
  return EncodingWriter([&bitmap, progress, runner] { return EncodePng(bitmap, progress, runner); }, path);
}

}  // namespace

TResult<void> WriteBmpFile(const TBitmap& bitmap, const std::string& path, const TOutputOptions& options,
                           const TRowProgress& progress) {
  return WriteOutputFile(path, BmpWriter(bitmap, path, progress), options);
}

TResult<void> WritePngFile(const TBitmap& bitmap, const std::string& path, const TOutputOptions& options,
                           const TRowProgress& progress, const TChunkRunner& runner) {
  return WriteOutputFile(path, PngWriter(bitmap, path, progress, runner), options);
}

TOutputWriter PictureWriter(const TBitmap& bitmap, const std::string& path, const TRowProgress& progress,
                            const TChunkRunner& runner) {
  // The format is settled now, not when the writer runs. The path only picks it and names the file
  // in errors; the destination is given separately, so both should agree.
  return IsPngName(path) ? PngWriter(bitmap, path, progress, runner) : BmpWriter(bitmap, path, progress);
}

// Only the ending counts: "a.PNG" is PNG, "a.png.bak" is not.
bool IsPngName(const std::string& path) { return EndsWithIgnoringCase(path, ".png"); }

TResult<void> WritePictureFile(const TBitmap& bitmap, const std::string& path, const TOutputOptions& options,
                               const TRowProgress& progress, const TChunkRunner& runner) {
  return WriteOutputFile(path, PictureWriter(bitmap, path, progress, runner), options);
}

}  // namespace moravane
