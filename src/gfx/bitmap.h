#pragma once
// TBitmap: an off-screen picture, true colour or indexed.
//
// True colour keeps one 32-bit word per pixel, bytes blue, green, red, 0xFF in memory (BGRX), so
// the desktop program can wrap the rows in an image without copying. Indexed keeps one byte per
// pixel that indexes its colour table (TColourTable: the picture's palette with the display's
// static colours). Rows run top-down, Stride() bytes apart (a multiple of 4 in both formats).
//
// Pixel (x, y) covers [x, x+1) x [y, y+1). Reading outside the bitmap gives kInvalidColour and
// writing outside it does nothing. A new bitmap and every area that a resize exposes are white.
// Not safe for concurrent use; separate bitmaps may be drawn by separate threads.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/colour.h"
#include "gfx/colour_table.h"
#include "gfx/geometry.h"
#include "gfx/log_palette.h"
#include "gfx/system_colours.h"
#include "util/large_pages.h"

namespace moravane {

enum class TPixelFormat : std::uint8_t { TrueColour, Indexed8 };

// The BGRX word of a colour (its kind byte is ignored) and the plain colour of a BGRX word.
constexpr std::uint32_t BgrxOf(TColour c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr TColour ColourOfBgrx(std::uint32_t v) { return ((v >> 16) & 0xFFu) | (v & 0xFF00u) | ((v & 0xFFu) << 16); }

class TBitmap {
 public:
  // Sides above kMaxSide or more than kMaxPixels pixels are refused by SetSize.
  static constexpr int kMaxSide = 65535;
  static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 27;

  // An empty (0 x 0) true-colour bitmap.
  TBitmap() = default;
  // An empty bitmap of the format; an indexed one matches plain colours to system's static colours.
  explicit TBitmap(TPixelFormat format, const TSystemColours& system = StandardSystemColours());
  // A white bitmap of the size (empty when the size is refused, see SetSize).
  TBitmap(int width, int height, TPixelFormat format = TPixelFormat::TrueColour,
          const TSystemColours& system = StandardSystemColours());

  int Width() const { return Width_; }
  int Height() const { return Height_; }
  bool IsEmpty() const { return Width_ == 0 || Height_ == 0; }
  TPixelFormat Format() const { return Format_; }
  bool IsIndexed() const { return Format_ == TPixelFormat::Indexed8; }
  int BitsPerPixel() const { return IsIndexed() ? 8 : 32; }
  TRect Bounds() const { return {0, 0, Width_, Height_}; }

  // Resizes keeping the pixels of the common top-left area; the exposed area is white. Negative
  // sides count as 0. Returns false and changes nothing when a side exceeds kMaxSide or the pixel
  // count kMaxPixels.
  bool SetSize(int width, int height);
  bool SetWidth(int width) { return SetSize(width, Height_); }
  bool SetHeight(int height) { return SetSize(Width_, height); }

  // Raw rows for fast access (the sky, the draping, wrapping in an image). Row y (0 <= y < Height)
  // starts at Data() + y * Stride(). Row32 is for true colour, Row8 for indexed bitmaps.
  std::uint8_t* Data() { return reinterpret_cast<std::uint8_t*>(Words_.data()); }
  const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(Words_.data()); }
  std::ptrdiff_t Stride() const { return Stride_; }
  std::uint32_t* Row32(int y) { return Words_.data() + static_cast<std::ptrdiff_t>(y) * (Stride_ / 4); }
  const std::uint32_t* Row32(int y) const { return Words_.data() + static_cast<std::ptrdiff_t>(y) * (Stride_ / 4); }
  std::uint8_t* Row8(int y) { return Data() + static_cast<std::ptrdiff_t>(y) * Stride_; }
  const std::uint8_t* Row8(int y) const { return Data() + static_cast<std::ptrdiff_t>(y) * Stride_; }

  // The plain colour of pixel (x, y); kInvalidColour outside the bitmap.
  TColour GetPixel(int x, int y) const {
    if (!Inside(x, y)) return kInvalidColour;
    return IsIndexed() ? Table_.Entry(Row8(y)[x]) : ColourOfBgrx(Row32(y)[x]);
  }
  // Sets pixel (x, y) to the colour (matched on an indexed bitmap, exact in true colour); outside
  // the bitmap nothing happens.
  void SetPixel(int x, int y, TColour c) {
    if (!Inside(x, y)) return;
    if (IsIndexed()) Row8(y)[x] = Table_.Match(c);
    else Row32(y)[x] = BgrxOf(c);
  }
  // The stored value a colour becomes: its BGRX word, or its matched colour-table slot.
  std::uint32_t ValueOf(TColour c) const { return IsIndexed() ? Table_.Match(c) : BgrxOf(c); }
  // The plain colour of a stored value.
  TColour ColourOfValue(std::uint32_t v) const {
    return IsIndexed() ? Table_.Entry(static_cast<int>(v & 0xFF)) : ColourOfBgrx(v);
  }
  // Whether (x, y) is a pixel of the bitmap.
  bool Inside(int x, int y) const {
    return static_cast<unsigned>(x) < static_cast<unsigned>(Width_) && static_cast<unsigned>(y) < static_cast<unsigned>(Height_);
  }
  // Every pixel becomes the colour.
  void Fill(TColour c);

  // The picture's palette. On an indexed bitmap it re-forms the colour table (pixels keep their
  // slots, so their colours follow the new table); giving the palette it already has costs one
  // comparison. True-colour bitmaps only carry it along.
  void SetPalette(const TLogPalette& palette);
  const TLogPalette& Palette() const { return Table_.Logical(); }
  // Indexed bitmaps from files: the colour table becomes these entries as they are (slot i is
  // entry i, no static slots) and the palette the same entries.
  void SetColourTable(const TLogPalette& entries) { Table_.Adopt(entries); }
  // The colour table (on a true-colour bitmap it only follows the palette).
  const TColourTable& ColourTable() const { return Table_; }
  // The display's static colours this bitmap matches plain colours to; setting them re-forms
  // the colour table from the palette.
  const TSystemColours& SystemColours() const { return System_; }
  void SetSystemColours(const TSystemColours& system);

 private:
  int Width_ = 0;
  int Height_ = 0;
  std::ptrdiff_t Stride_ = 0;
  TPixelFormat Format_ = TPixelFormat::TrueColour;
  // Both formats, so rows stay 4-byte aligned; a large picture's in large pages.
  std::vector<std::uint32_t, TLargePageAllocator<std::uint32_t>> Words_;
  TSystemColours System_ = StandardSystemColours();
  TColourTable Table_;
};

// Copies src stretched onto the rectangle dst of target (right and bottom exclusive), clipped to
// target. Each target pixel takes the source pixel under its centre (nearest neighbour). An
// empty source or rectangle draws nothing. On an indexed target each colour goes to the nearest
// slot of its colour table (identical tables copy the slots as they are).
void StretchDraw(TBitmap& target, const TRect& dst, const TBitmap& src);

}  // namespace moravane
