#include "gfx/png_file.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <png.h>


namespace moravane {
namespace {

// libpng reports errors by jumping back to the setjmp in Encode; everything that needs a
// destructor lives in the caller, so the jump skips none.
struct TPngWrite {
  std::vector<std::uint8_t>* Out;
  std::vector<png_bytep>* Rows;
  const TRowProgress* Progress;
  char Error[200];
  bool Cancelled = false;
};

// Rows compressed between two reports to the progress.
constexpr int kRowBatch = 32;

void OnError(png_structp png, png_const_charp message) {
  auto* w = static_cast<TPngWrite*>(png_get_error_ptr(png));
  std::snprintf(w->Error, sizeof w->Error, "%s", message);
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}
void OnWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* w = static_cast<TPngWrite*>(png_get_io_ptr(png));
  bool ok = true;
  try {
    w->Out->insert(w->Out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) png_error(png, "out of memory");  // outside the handler: it does not return
}
void OnFlush(png_structp) {}

bool Encode(const TBitmap& b, TPngWrite& w) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, OnError, OnWarning);
  if (png == nullptr) {
    std::snprintf(w.Error, sizeof w.Error, "libpng could not be started");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &w, OnWrite, OnFlush);
  const png_uint_32 width = static_cast<png_uint_32>(b.Width()), height = static_cast<png_uint_32>(b.Height());
  if (b.IsIndexed()) {
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < 256; ++i) {
      const TColour c = b.ColourTable().Entry(i);
      palette[i] = {RedOf(c), GreenOf(c), BlueOf(c)};
    }
    png_set_PLTE(png, info, palette, 256);
  } else {
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
  }
  // Rendered pictures are mostly smooth gradients and fine texture: unfiltered rows at a low
  // level come out about as small as the library's defaults (within a fifth, often smaller) in a
  // fifth of the time, below the time the picture took to draw.
  png_set_compression_level(png, 2);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  if (!b.IsIndexed()) {
    // Rows are blue, green, red, filler in memory: libpng reorders and drops the filler.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
  }
  const int rows = b.Height();
  for (int y = 0; y < rows; y += kRowBatch) {
    if (*w.Progress && !(*w.Progress)(y, rows)) {
      w.Cancelled = true;
      png_destroy_write_struct(&png, &info);
      return false;
    }
    png_write_rows(png, w.Rows->data() + y, static_cast<png_uint_32>(std::min(kRowBatch, rows - y)));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

TResult<std::vector<std::uint8_t>> EncodePng(const TBitmap& bitmap, const TRowProgress& progress) {
  using TBytesResult = TResult<std::vector<std::uint8_t>>;
  if (bitmap.IsEmpty()) return TBytesResult::Fail("an empty picture cannot be written as a PNG file");
  std::vector<std::uint8_t> out;
  std::vector<png_bytep> rows(static_cast<std::size_t>(bitmap.Height()));
  for (int y = 0; y < bitmap.Height(); ++y) rows[y] = const_cast<png_bytep>(bitmap.Row8(y));
  TPngWrite w{&out, &rows, &progress, {}};
  if (!Encode(bitmap, w)) {
    if (w.Cancelled) return TError::Cancel("saving was cancelled");
    return TBytesResult::Fail(std::string("PNG encoding failed: ") + w.Error);
  }
  return out;
}

}  // namespace moravane
