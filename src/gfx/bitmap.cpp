/*
 * Manages a bitmap's pixel storage and colour table, and copies one bitmap onto another with
 * scaling. Both formats live in 32-bit words, so an indexed fill writes four equal slots at once.
 * Changing the palette or the system colours re-forms the table but leaves the stored slots alone.
 * StretchDraw works out its column map and colour translations before the row loop, so the inner
 * loops are mostly lookups.
 */
#include "gfx/bitmap.h"

#include <algorithm>
#include <cstring>

namespace moravane {

TBitmap::TBitmap(TPixelFormat format, const TSystemColours& system) : Format_(format), System_(system) {
  Table_.Realise(TLogPalette{}, System_);
}

TBitmap::TBitmap(int width, int height, TPixelFormat format, const TSystemColours& system)
    : TBitmap(format, system) {
  (void)SetSize(width, height);
}

bool TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // The product is taken in 64 bits because two sides within kMaxSide can still overflow an int.
  if (width > kMaxSide || height > kMaxSide || std::int64_t{width} * height > kMaxPixels) return false;
  if (width == Width_ && height == Height_) return true;

  // Indexed rows are rounded up to whole words: a width of 5 takes 8 bytes. The multiplication by
  // 0x01010101 below repeats the slot in all four bytes of a word.
  std::ptrdiff_t stride = IsIndexed() ? (width + 3) / 4 * 4 : std::ptrdiff_t{width} * 4;
  std::uint32_t white = ValueOf(Rgb(255, 255, 255));
  decltype(Words_) words;
  if (IsIndexed()) words.assign(static_cast<std::size_t>(stride / 4 * height), white * 0x01010101u);
  else words.assign(static_cast<std::size_t>(stride / 4 * height), white);

  int keepW = std::min(width, Width_), keepH = std::min(height, Height_);
  int bytes = IsIndexed() ? keepW : keepW * 4;
  auto* dst = reinterpret_cast<std::uint8_t*>(words.data());
  if (bytes > 0) {
    // Row8 still uses the old stride and storage here, so the members may change only after this
    // copy.
    for (int y = 0; y < keepH; ++y) std::memcpy(dst + y * stride, Row8(y), static_cast<std::size_t>(bytes));
  }

  Words_ = std::move(words);
  Width_ = width;
  Height_ = height;
  Stride_ = stride;
  return true;
}

void TBitmap::Fill(TColour c) {
  std::uint32_t v = ValueOf(c);
  if (IsIndexed()) std::fill(Words_.begin(), Words_.end(), v * 0x01010101u);
  else std::fill(Words_.begin(), Words_.end(), v);
}

void TBitmap::SetPalette(const TLogPalette& palette) {
  // An equal palette is not enough to skip the work: a table adopted by SetColourTable has no
  // static slots and must be realised again if the system reserves some.
  if (palette == Table_.Logical() && Table_.HasStaticSlots() == (System_.ReservedHalf() > 0)) return;
  Table_.Realise(palette, System_);
}

void TBitmap::SetSystemColours(const TSystemColours& system) {
  System_ = system;
  Table_.Realise(Table_.Logical(), System_);
}

namespace {

// Source column or row under the centre of target offset i of n, for a source of size m.
inline int SourceIndex(std::int64_t i, std::int64_t n, std::int64_t m) { return static_cast<int>((2 * i + 1) * m / (2 * n)); }

}  // namespace

void StretchDraw(TBitmap& target, const TRect& dst, const TBitmap& src) {
  if (src.IsEmpty() || dst.IsEmpty()) return;
  TRect clip{std::max(dst.Left, 0), std::max(dst.Top, 0), std::min(dst.Right, target.Width()),
             std::min(dst.Bottom, target.Height())};
  if (clip.IsEmpty()) return;

  // Offsets count from dst and not from the clipped area, so clipping does not shift the picture.
  // Stretching 2 columns over 4 gives source columns 0, 0, 1, 1; shrinking 4 to 2 takes columns 1
  // and 3.
  const std::int64_t dw = std::int64_t{dst.Right} - dst.Left, dh = std::int64_t{dst.Bottom} - dst.Top;
  std::vector<int> columns(static_cast<std::size_t>(clip.Width()));
  for (int x = clip.Left; x < clip.Right; ++x) columns[x - clip.Left] = SourceIndex(x - dst.Left, dw, src.Width());

  // A source slot's target value, computed once per slot for indexed sources.
  std::uint32_t slotValue[256];
  bool sameTable = false;
  if (src.IsIndexed()) {
    sameTable = target.IsIndexed();
    for (int i = 0; i < 256; ++i) {
      TColour c = src.ColourTable().Entry(i);
      slotValue[i] = target.IsIndexed() ? target.ColourTable().NearestSlot(c) : BgrxOf(c);
      // A single differing entry rules out the plain copy of slots.
      if (target.IsIndexed() && target.ColourTable().Entry(i) != c) sameTable = false;
    }
  }
  // True colour onto indexed: a small cache of nearest slots per call.
  std::vector<std::uint64_t> cache;
  if (!src.IsIndexed() && target.IsIndexed()) cache.assign(4096, 0);

  for (int y = clip.Top; y < clip.Bottom; ++y) {
    int sy = SourceIndex(y - dst.Top, dh, src.Height());
    if (src.IsIndexed()) {
      const std::uint8_t* in = src.Row8(sy);
      if (target.IsIndexed()) {
        std::uint8_t* out = target.Row8(y) + clip.Left;
        for (std::size_t i = 0; i < columns.size(); ++i)
          out[i] = sameTable ? in[columns[i]] : static_cast<std::uint8_t>(slotValue[in[columns[i]]]);
      } else {
        std::uint32_t* out = target.Row32(y) + clip.Left;
        for (std::size_t i = 0; i < columns.size(); ++i) out[i] = slotValue[in[columns[i]]];
      }
    } else {
      const std::uint32_t* in = src.Row32(sy);
      if (target.IsIndexed()) {
        std::uint8_t* out = target.Row8(y) + clip.Left;
        for (std::size_t i = 0; i < columns.size(); ++i) {
          std::uint32_t v = in[columns[i]] & 0x00FFFFFFu;
          // The product's top 12 bits pick one of 4096 entries. An entry holds the colour in bits
          // 0 to 31, its slot from bit 32 and a filled mark in bit 40, without which black would
          // match an empty entry. Colliding colours simply replace each other.
          std::uint64_t& e = cache[(v * 2654435761u) >> 20];
          if ((e >> 40) == 0 || static_cast<std::uint32_t>(e) != v) {
            e = v | (std::uint64_t{target.ColourTable().NearestSlot(ColourOfBgrx(v))} << 32) | (std::uint64_t{1} << 40);
          }
          out[i] = static_cast<std::uint8_t>(e >> 32);
        }
      } else {
        std::uint32_t* out = target.Row32(y) + clip.Left;
        for (std::size_t i = 0; i < columns.size(); ++i) out[i] = in[columns[i]] | 0xFF000000u;
      }
    }
  }
}

}  // namespace moravane
