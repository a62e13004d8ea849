// Feeds arbitrary bytes to the BMP reader: it must refuse them with a reason or give a whole
// bitmap, without reading or writing out of bounds; a bitmap it gives can be written and read
// back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gfx/bmp_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto read = moravane::ReadBmp(data, size);
  if (!read.Ok()) {
    if (read.Error().Reason.empty()) std::abort();  // every refusal says why
    return 0;
  }
  const moravane::TBitmap& b = read.Value();
  if (b.IsEmpty()) std::abort();
  std::uint32_t sum = 0;  // every pixel is read
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) sum += b.GetPixel(x, y);
  if (b.GetPixel(b.Width(), 0) != moravane::kInvalidColour) std::abort();
  if (static_cast<long long>(b.Width()) * b.Height() <= (1 << 16)) {
    auto bytes = moravane::EncodeBmp(b);
    if (!bytes.Ok()) std::abort();
    auto back = moravane::ReadBmp(bytes.Value().data(), bytes.Value().size());
    if (!back.Ok() || back.Value().Width() != b.Width() || back.Value().Height() != b.Height()) std::abort();
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (back.Value().GetPixel(x, y) != b.GetPixel(x, y)) std::abort();
  }
  // Keep the reads: the sum goes where the compiler cannot see it unused.
  asm volatile("" : : "r"(sum));
  return 0;
}
