#include "platform/picture_file.h"

#include <cctype>

#include "gfx/bmp_file.h"
#include "gfx/png_file.h"
#include "platform/file_input.h"

namespace moravane {

TResult<TBitmap> ReadBmpFile(const std::string& path) {
  auto bytes = ReadInputFile(path, TBitmap::kMaxPixels * 4 + (1 << 20));
  if (!bytes) return bytes.TakeError();
  auto bitmap = ReadBmp(bytes.Value().data(), bytes.Value().size());
  if (!bitmap) return bitmap.TakeError().InFile(path);
  return bitmap;
}

namespace {

TResult<void> WriteEncoded(TResult<std::vector<std::uint8_t>> bytes, const std::string& path,
                           const TOutputOptions& options) {
  if (!bytes) return bytes.TakeError().InFile(path);
  return WriteOutputFile(path, bytes.Value(), options);
}

}  // namespace

TResult<void> WriteBmpFile(const TBitmap& bitmap, const std::string& path, const TOutputOptions& options) {
  return WriteEncoded(EncodeBmp(bitmap), path, options);
}

TResult<void> WritePngFile(const TBitmap& bitmap, const std::string& path, const TOutputOptions& options) {
  return WriteEncoded(EncodePng(bitmap), path, options);
}

bool IsPngName(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}

TResult<void> WritePictureFile(const TBitmap& bitmap, const std::string& path, const TOutputOptions& options) {
  return IsPngName(path) ? WritePngFile(bitmap, path, options) : WriteBmpFile(bitmap, path, options);
}

}  // namespace moravane
