/*
 * Reads BMP files from memory into bitmaps and writes bitmaps out as BMP data. Reading first
 * builds a layout from the headers, checking sizes and offsets against the file, and only then
 * allocates the picture and decodes plain rows or RLE data into it. The decoders rely on those
 * checks. Writing produces the headers and bottom-up rows in batches through one reused buffer,
 * handing each batch to a sink; EncodeBmp is the same path with a sink that collects the bytes.
 */
#include "gfx/bmp_file.h"

#include <algorithm>
#include <bit>
#include <cstring>


namespace moravane {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;
constexpr std::size_t kFileHeaderSize = 14;
// Rows encoded between two reports to the progress.
constexpr std::uint32_t kRowBatch = 64;
// RLE data may describe more pixels than it has bytes; beyond this allowance, no more than 256
// pixels per byte (a run of 2 bytes paints at most 255).
constexpr std::int64_t kRlePixelAllowance = std::int64_t{1} << 22;

using TBitmapResult = TResult<TBitmap>;

// Bytes are combined one by one, so a field may lie at an odd address and the host's byte order
// does not matter.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

// A refusal of the file, with the byte it concerns.
TError Refusal(std::string reason, std::size_t offset) {
  return TError::Failure(std::move(reason), {}, static_cast<std::int64_t>(offset));
}

// One colour component under a bit-field mask, scaled to 0..255.
struct TField {
  // Max is the largest value the component can have once shifted down. The mask 0xF800 gives a
  // shift of 11 and a Max of 31.
  std::uint32_t Mask = 0;
  int Shift = 0;
  std::uint32_t Max = 0;

  explicit TField(std::uint32_t mask) : Mask(mask) {
    // A zero mask has no lowest set bit: the count would be 32, and shifting by that is undefined.
    // Max then stays 0 and the component reads as 0.
    if (mask != 0) {
      Shift = std::countr_zero(mask);
      Max = mask >> Shift;
    }
  }
  unsigned Of(std::uint32_t pixel) const {
    if (Max == 0) return 0;
    // 64 bits, since a wide mask's value times 255 does not fit in 32. Adding Max / 2 rounds to
    // the nearest: with a Max of 31, 16 becomes 4095 / 31 = 132 and 31 becomes 255.
    std::uint64_t v = (pixel & Mask) >> Shift;
    return static_cast<unsigned>((v * 255 + Max / 2) / Max);
  }
};

// Decodes RLE8 (bits 8) or RLE4 (bits 4) data into the indexed bitmap, rows bottom-up.
TResult<void> DecodeRle(const std::uint8_t* data, std::size_t begin, std::size_t end, int bits, TBitmap& b) {
  const int w = b.Width(), h = b.Height();
  // The next pixel's position, with y counted from the bottom row. Nothing wraps x at the end of a
  // row; only an end-of-line mark or a delta moves to another one.
  std::int64_t x = 0, y = 0;
  std::size_t pos = begin;
  auto fail = [](std::string why, std::size_t at) { return TResult<void>(Refusal(std::move(why), at)); };
  // Every code takes two bytes, so a single byte left at the end is ignored.
  while (pos + 2 <= end) {
    const std::size_t at = pos;
    const unsigned n = data[pos], v = data[pos + 1];
    pos += 2;
    // A nonzero count repeats one value; a zero count makes the second byte a command or the
    // length of an absolute run.
    if (n > 0) {
      if (y >= h) return fail("RLE run below the last row", at);
      if (x + n > w) return fail("RLE run of " + std::to_string(n) + " pixels goes past the end of row " + std::to_string(y), at);
      std::uint8_t* row = b.Row8(static_cast<int>(h - 1 - y));
      for (unsigned i = 0; i < n; ++i) {
        // RLE4 alternates the two halves of the byte, high half first: 3 pixels of 0x12 become
        // slots 1, 2, 1.
        row[x + i] = bits == 8 ? static_cast<std::uint8_t>(v) : static_cast<std::uint8_t>((i & 1) ? (v & 0x0F) : (v >> 4));
      }
      x += n;
      continue;
    }
    if (v == 0) {  // end of line
      x = 0;
      ++y;
    } else if (v == 1) {  // end of bitmap
      return {};
    } else if (v == 2) {  // delta
      if (pos + 2 > end) return fail("RLE data ends inside a delta", at);
      x += data[pos];
      y += data[pos + 1];
      pos += 2;
      // Standing exactly on the right or top edge is allowed, because the checks before each run
      // refuse to paint there.
      if (x > w || y > h) return fail("RLE delta moves beyond the bitmap", at);
    } else {  // an absolute run of v pixels, padded to a whole number of 16-bit words
      // Five RLE4 pixels take 3 bytes, and pos then moves on by 4. Only the 3 bytes must be
      // present: if the padding byte is cut off, pos passes end and the loop stops.
      const std::size_t bytes = bits == 8 ? v : (v + 1) / 2;
      if (pos + bytes > end) return fail("RLE data ends inside an absolute run", at);
      if (y >= h) return fail("RLE run below the last row", at);
      if (x + v > w) return fail("RLE run of " + std::to_string(v) + " pixels goes past the end of row " + std::to_string(y), at);
      std::uint8_t* row = b.Row8(static_cast<int>(h - 1 - y));
      for (unsigned i = 0; i < v; ++i) {
        row[x + i] = bits == 8 ? data[pos + i]
                               : static_cast<std::uint8_t>((i & 1) ? (data[pos + i / 2] & 0x0F) : (data[pos + i / 2] >> 4));
      }
      x += v;
      pos += (bytes + 1) & ~std::size_t{1};
    }
  }
  return {};  // data without an end-of-bitmap mark: what it described stays
}

}  // namespace

namespace {

// What a BMP file's headers say about its pixels, checked against the file's size.
struct TBmpLayout {
  // Signed 64-bit sizes let the header's 32-bit values be negated and multiplied without overflow.
  std::int64_t Width = 0, Height = 0;
  unsigned Bits = 0;
  bool TopDown = false;
  std::uint32_t Compression = kRgb;
  std::uint32_t Masks[3] = {};  // red, green and blue of 16- and 32-bit pixels
  TLogPalette Table;            // of an indexed file
  std::uint32_t PixelOffset = 0;
  std::int64_t Stride = 0;      // bytes per row of an uncompressed file
  std::size_t RleBytes = 0;     // the compressed pixels of an RLE file

  bool Rle() const { return Compression == kRle8 || Compression == kRle4; }
};

// The bitmap header's size, format and pixel size, refused where this reader does not follow.
TResult<TBmpLayout> ReadInfoHeader(const std::uint8_t* data, std::size_t size, std::uint32_t& infoSize,
                                   std::uint32_t& colourCount, std::uint32_t& imageSize) {
  TBmpLayout l;
  // ReadLayout has made sure of the first 18 bytes, which is as far as these two reads go.
  l.PixelOffset = U32(data + 10);
  infoSize = U32(data + 14);
  const bool core = infoSize == 12;
  if (!core && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 64 && infoSize != 108 && infoSize != 124) {
    return Refusal("unknown bitmap header size " + std::to_string(infoSize), 14);
  }
  // This must precede the field reads below. The shortest header taken by the second branch has 40
  // bytes, and its last field read ends at byte 36.
  if (kFileHeaderSize + infoSize > size) return Refusal("the bitmap header runs past the end of the file", 14);
  const std::uint8_t* info = data + kFileHeaderSize;

  unsigned planes;
  colourCount = 0;
  imageSize = 0;
  // The 12-byte header has 16-bit sizes and no compression or colour count, so the defaults
  // remain: uncompressed, with a full colour table.
  if (core) {
    l.Width = U16(info + 4);
    l.Height = U16(info + 6);  // unsigned: core bitmaps are always bottom-up
    planes = U16(info + 8);
    l.Bits = U16(info + 10);
  } else {
    l.Width = I32(info + 4);
    l.Height = I32(info + 8);
    planes = U16(info + 12);
    l.Bits = U16(info + 14);
    l.Compression = U32(info + 16);
    imageSize = U32(info + 20);
    colourCount = U32(info + 32);
  }
  const unsigned bits = l.Bits;
  // A negative height marks rows stored top-down. Even the lowest 32-bit value can be negated
  // here, and the size limit below then refuses it.
  l.TopDown = l.Height < 0;
  if (l.TopDown) l.Height = -l.Height;
  if (planes != 1) return Refusal("plane count " + std::to_string(planes) + ", expected 1", kFileHeaderSize + 12);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return Refusal(std::to_string(bits) + " bits per pixel are not supported", kFileHeaderSize + 14);
  }
  if (l.Width <= 0 || l.Height == 0) {
    return Refusal("bitmap size " + std::to_string(l.Width) + " x " + std::to_string(l.Height) + " is empty or negative",
                   kFileHeaderSize + 4);
  }
  if (l.Width > TBitmap::kMaxSide || l.Height > TBitmap::kMaxSide || l.Width * l.Height > TBitmap::kMaxPixels) {
    return Refusal("bitmap size " + std::to_string(l.Width) + " x " + std::to_string(l.Height) + " is beyond the limit of " +
                       std::to_string(TBitmap::kMaxPixels) + " pixels",
                   kFileHeaderSize + 4);
  }
  const std::uint32_t compression = l.Compression;
  // RLE8 needs 8 bits per pixel, RLE4 needs 4, and bit fields need 16 or 32. Codes above 3 are
  // refused, as is code 3 with a 64-byte header.
  if ((compression == kRle8 && bits != 8) || (compression == kRle4 && bits != 4) ||
      (compression == kBitFields && bits != 16 && bits != 32) || compression > kBitFields ||
      (compression == kBitFields && infoSize == 64)) {
    return Refusal("compression " + std::to_string(compression) + " with " + std::to_string(bits) +
                       " bits per pixel is not supported",
                   kFileHeaderSize + 16);
  }
  if (l.Rle() && l.TopDown) return Refusal("an RLE bitmap cannot be stored top-down", kFileHeaderSize + 8);
  return l;
}

// The colour masks and the colour table, which follow the bitmap header; tableOffset becomes the
// first byte after them.
TResult<void> ReadMasksAndTable(const std::uint8_t* data, std::size_t size, std::uint32_t infoSize,
                                std::uint32_t colourCount, TBmpLayout& l, std::size_t& tableOffset) {
  // Bit-field masks follow a 40-byte header, or are part of the longer ones.
  tableOffset = kFileHeaderSize + infoSize;
  std::uint32_t* masks = l.Masks;
  masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;  // 16 bits without masks: 5-5-5
  // The default for 32 bits is 8-8-8; the pixel's top byte belongs to no mask and is ignored.
  if (l.Bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (l.Compression == kBitFields) {
    // One offset serves both cases: the masks come directly after a 40-byte header or sit at the
    // same place inside a longer one. Only in the first case do they push the colour table back by
    // 12 bytes.
    std::size_t maskOffset = kFileHeaderSize + 40;
    if (infoSize == 40) tableOffset += 12;
    if (maskOffset + 12 > size) return Refusal("the bit-field masks run past the end of the file", maskOffset);
    for (int i = 0; i < 3; ++i) masks[i] = U32(data + maskOffset + 4 * i);
  }

  // The colour table of an indexed file.
  if (l.Bits <= 8) {
    const std::uint32_t maxColours = 1u << l.Bits;
    // Zero stands for the full table: 2, 16 or 256 entries for 1, 4 or 8 bits.
    if (colourCount == 0) colourCount = maxColours;
    if (colourCount > maxColours) {
      return Refusal("colour count " + std::to_string(colourCount) + " is more than " + std::to_string(maxColours) +
                         " for " + std::to_string(l.Bits) + " bits per pixel",
                     kFileHeaderSize + 32);
    }
    const std::size_t entrySize = infoSize == 12 ? 3 : 4;
    // With the 12-byte header an entry has 3 bytes, otherwise 4, so 256 entries take 768 or 1024
    // bytes. The sum is checked before any entry is read.
    if (tableOffset + std::uint64_t{colourCount} * entrySize > size) {
      return Refusal("the colour table of " + std::to_string(colourCount) + " entries runs past the end of the file",
                     tableOffset);
    }
    for (std::uint32_t i = 0; i < colourCount; ++i) {
      const std::uint8_t* e = data + tableOffset + i * entrySize;
      // The file stores blue, green, red; the order is reversed here.
      l.Table.Entries[i] = {e[2], e[1], e[0], 0};
    }
    l.Table.NumEntries = static_cast<std::uint16_t>(colourCount);
    tableOffset += colourCount * entrySize;
  }
  return {};
}

// The layout of a BMP file, every size and offset checked against the file before anything is
// allocated.
TResult<TBmpLayout> ReadLayout(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < kFileHeaderSize + 4) return TError::Failure("the file is too short for a BMP file");
  if (data[0] != 'B' || data[1] != 'M') return Refusal("not a BMP file (no \"BM\" signature)", 0);
  std::uint32_t infoSize, colourCount, imageSize;
  TResult<TBmpLayout> read = ReadInfoHeader(data, size, infoSize, colourCount, imageSize);
  if (!read) return read;
  TBmpLayout& l = read.Value();
  std::size_t tableOffset;
  if (TResult<void> r = ReadMasksAndTable(data, size, infoSize, colourCount, l, tableOffset); !r) return r.TakeError();
  // The pixels may start later than the end of the headers and table but not inside them. An
  // offset below size also leaves at least one byte available.
  if (l.PixelOffset < tableOffset || l.PixelOffset >= size) {
    return Refusal("pixel data offset " + std::to_string(l.PixelOffset) + " lies outside " + std::to_string(tableOffset) +
                       ".." + std::to_string(size - 1),
                   10);
  }

  const std::size_t available = size - l.PixelOffset;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so 16
  // bytes.
  l.Stride = (l.Width * l.Bits + 31) / 32 * 4;
  if (l.Rle()) {
    // The declared size counts only if it is nonzero and fits; otherwise the data is taken to run
    // to the end of the file.
    l.RleBytes = imageSize != 0 && imageSize <= available ? imageSize : available;
    // Keeps a tiny file from claiming a huge picture before it is allocated. A 5000 x 5000 bitmap
    // exceeds the allowance and needs at least 97657 bytes of RLE data.
    if (l.Width * l.Height > std::max<std::int64_t>(kRlePixelAllowance, 256 * static_cast<std::int64_t>(l.RleBytes))) {
      return Refusal("RLE data of " + std::to_string(l.RleBytes) + " bytes is too short for a " + std::to_string(l.Width) +
                         " x " + std::to_string(l.Height) + " bitmap",
                     l.PixelOffset);
    }
  } else if (l.Stride * l.Height > static_cast<std::int64_t>(available)) {
    return Refusal("the pixel rows need " + std::to_string(l.Stride * l.Height) + " bytes, the file has " +
                       std::to_string(available) + " after the offset",
                   l.PixelOffset);
  }
  return read;
}

// The uncompressed pixel rows into b, whose size is the layout's.
void DecodeRows(const std::uint8_t* data, const TBmpLayout& l, TBitmap& b) {
  const int w = static_cast<int>(l.Width), h = static_cast<int>(l.Height);
  const unsigned bits = l.Bits;
  const TField red(l.Masks[0]), green(l.Masks[1]), blue(l.Masks[2]);
  for (int y = 0; y < h; ++y) {
    // Output rows run top-down, so for a bottom-up file row 0 is read from the last stored row.
    const std::uint8_t* in = data + l.PixelOffset + (l.TopDown ? y : h - 1 - y) * l.Stride;
    if (bits <= 8) {
      std::uint8_t* out = b.Row8(y);
      const int perByte = 8 / static_cast<int>(bits);
      const unsigned mask = (1u << bits) - 1;
      for (int x = 0; x < w; ++x) {
        // The leftmost pixel sits in the highest bits. At 4 bits per pixel the shifts are 4 and 0;
        // at 1 bit they run from 7 down to 0, and pixel 8 starts the next byte.
        const int shift = 8 - static_cast<int>(bits) * (x % perByte + 1);
        out[x] = static_cast<std::uint8_t>((in[x / perByte] >> shift) & mask);
      }
    } else {
      std::uint32_t* out = b.Row32(y);
      for (int x = 0; x < w; ++x) {
        if (bits == 24) {
          out[x] = BgrxOf(Rgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]));
        } else {
          const std::uint32_t p = bits == 16 ? U16(in + 2 * x) : U32(in + 4 * x);
          out[x] = BgrxOf(Rgb(red.Of(p), green.Of(p), blue.Of(p)));
        }
      }
    }
  }
}

}  // namespace

TResult<TBitmap> ReadBmp(const std::uint8_t* data, std::size_t size) {
  TResult<TBmpLayout> read = ReadLayout(data, size);
  if (!read) return read.TakeError();
  const TBmpLayout& l = read.Value();
  // Everything is checked: allocate and decode.
  TBitmap b(l.Bits <= 8 ? TPixelFormat::Indexed8 : TPixelFormat::TrueColour);
  if (l.Bits <= 8) b.SetColourTable(l.Table);
  // ReadLayout has already applied the limits that SetSize enforces.
  if (!b.SetSize(static_cast<int>(l.Width), static_cast<int>(l.Height))) return TError::Failure("the bitmap could not be made");
  if (l.Rle()) {
    // Pixels the data skips keep slot 0.
    std::memset(b.Data(), 0, static_cast<std::size_t>(b.Stride() * static_cast<int>(l.Height)));
    TResult<void> decoded = DecodeRle(data, l.PixelOffset, l.PixelOffset + l.RleBytes, static_cast<int>(l.Bits), b);
    if (!decoded) return decoded.TakeError();
    return b;
  }
  DecodeRows(data, l, b);
  return b;
}

// The sink gets consecutive pieces of the file, the first with the headers in front. On a cancel
// or a sink's failure, earlier pieces have already been handed over, so the caller has to deal
// with a partial file.
TResult<void> EncodeBmpInBatches(const TBitmap& b, const TBmpBatchSink& put, const TRowProgress& progress) {
  if (b.IsEmpty()) return TError::Failure("an empty picture cannot be written as a BMP file");
  const bool indexed = b.IsIndexed();
  const std::uint32_t w = static_cast<std::uint32_t>(b.Width()), h = static_cast<std::uint32_t>(b.Height());
  // A 24-bit row of 5 pixels has 15 bytes and is padded to 16.
  const std::uint32_t stride = indexed ? (w + 3) / 4 * 4 : (3 * w + 3) / 4 * 4;
  const std::uint32_t tableSize = indexed ? 256 * 4 : 0;
  const std::uint32_t offset = kFileHeaderSize + 40 + tableSize;
  const std::uint64_t total = std::uint64_t{offset} + std::uint64_t{stride} * h;
  // One batch's rows at a time, the headers with the first: the buffer stays in the cache and the
  // picture is never held a second time.
  std::vector<std::uint8_t> out(offset + std::size_t{stride} * std::min(h, kRowBatch), 0);

  auto put16 = [&](std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, total > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(total));
  put32(10, offset);
  put32(14, 40);
  put32(18, w);
  put32(22, h);  // positive: rows bottom-up
  put16(26, 1);
  put16(28, indexed ? 8 : 24);
  put32(30, kRgb);
  put32(34, stride * h);
  put32(46, indexed ? 256 : 0);
  if (indexed) {
    for (int i = 0; i < 256; ++i) {
      const TColour c = b.ColourTable().Entry(i);
      std::uint8_t* e = out.data() + kFileHeaderSize + 40 + 4 * i;
      e[0] = BlueOf(c), e[1] = GreenOf(c), e[2] = RedOf(c), e[3] = 0;
    }
  }
  std::size_t at = offset;  // where the batch's rows begin in the buffer
  for (std::uint32_t done = 0; done < h;) {
    // Progress is asked before each batch with the rows finished so far: 200 rows give 0, 64, 128
    // and 192, but no final call with 200.
    if (progress && !progress(static_cast<int>(done), static_cast<int>(h)))
      return TError::Cancel("saving was cancelled");
    const std::uint32_t rows = std::min(h - done, kRowBatch);
    for (std::uint32_t k = 0; k < rows; ++k) {
      std::uint8_t* row = out.data() + at + std::size_t{stride} * k;
      // The last picture row is written first, matching the positive height in the header.
      const int y = static_cast<int>(h - 1 - (done + k));
      if (indexed) {
        std::memcpy(row, b.Row8(y), w);
        // The padding needs clearing each time because the buffer still holds the previous batch,
        // laid out from a different start.
        std::memset(row + w, 0, stride - w);
      } else {
        const std::uint32_t* in = b.Row32(y);
        if constexpr (std::endian::native == std::endian::little) {
          // A pixel's word is blue, green, red and a byte the next pixel overwrites.
          for (std::uint32_t x = 0; x + 1 < w; ++x) std::memcpy(row + 3 * x, in + x, 4);
          // The last pixel copies only 3 bytes. With 4 pixels the row has exactly 12, and a fourth
          // byte would land beyond it, past the buffer's end on the last row.
          std::memcpy(row + 3 * (w - 1), in + (w - 1), 3);
        } else {
          for (std::uint32_t x = 0; x < w; ++x) {
            row[3 * x] = static_cast<std::uint8_t>(in[x]);
            row[3 * x + 1] = static_cast<std::uint8_t>(in[x] >> 8);
            row[3 * x + 2] = static_cast<std::uint8_t>(in[x] >> 16);
          }
        }
        std::memset(row + 3 * w, 0, stride - 3 * w);
      }
    }
    // The sink must use or copy the bytes before it returns, as the next batch overwrites them.
    if (TResult<void> r = put(out.data(), at + std::size_t{stride} * rows); !r) return r;
    done += rows;
    // Later batches have no headers in front, so their rows start at the beginning of the buffer.
    at = 0;
  }
  return {};
}

TResult<std::vector<std::uint8_t>> EncodeBmp(const TBitmap& b, const TRowProgress& progress) {
  std::vector<std::uint8_t> bytes;
  TResult<void> made = EncodeBmpInBatches(
      b,
      [&bytes](const std::uint8_t* data, std::size_t n) -> TResult<void> {
        bytes.insert(bytes.end(), data, data + n);
        return {};
      },
      progress);
  // On failure or cancellation the bytes collected so far are dropped and only the error is
  // returned.
  if (!made) return made.TakeError();
  return bytes;
}

}  // namespace moravane
