#include "gfx/png_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>

#include <zlib.h>

namespace moravane {
namespace {

// The picture's rows are compressed in segments of at least this many bytes, each on its own
// (possibly on another thread), and the segments joined into the one zlib stream of the file, as
// parallel compressors do: every segment but the last ends on a byte boundary (a sync flush), and
// starts from the 32 KiB of rows before it as its dictionary, so that it compresses about as well
// as one stream would. The segments depend on the picture alone, so the file does not depend on
// how many threads made it.
constexpr std::size_t kSegmentBytes = 64 * 1024;
constexpr std::size_t kWindow = 32 * 1024;

// Rendered pictures are mostly smooth gradients and fine texture: unfiltered rows at a low level
// come out about as small as the defaults of PNG writers (within a fifth, often smaller) in a
// fifth of the time, below the time the picture took to draw. A smaller hash than zlib's default
// makes no difference to them and keeps the memory of a compressor per thread small.
constexpr int kLevel = 2;
constexpr int kMemLevel = 6;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A chunk: length, type, data, the CRC of type and data.
void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data, std::size_t size) {
  Put32(out, static_cast<std::uint32_t>(size));
  const std::size_t at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  Put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + at, static_cast<uInt>(size + 4))));
}

// The rows as the PNG stream holds them: each a filter byte (0, none) and the pixels, red, green,
// blue for true colour (stored as blue, green, red, filler) and the slot for indexed pictures.
class TRawRows {
 public:
  explicit TRawRows(const TBitmap& b) : Bitmap_(b), RowBytes_(1 + static_cast<std::size_t>(b.Width()) * (b.IsIndexed() ? 1 : 3)) {}
  std::size_t RowBytes() const { return RowBytes_; }
  // Rows [first, last) into out.
  void Make(int first, int last, std::uint8_t* out) const {
    const int width = Bitmap_.Width();
    for (int y = first; y < last; ++y, out += RowBytes_) {
      out[0] = 0;
      if (Bitmap_.IsIndexed()) {
        std::memcpy(out + 1, Bitmap_.Row8(y), static_cast<std::size_t>(width));
        continue;
      }
      const std::uint32_t* row = Bitmap_.Row32(y);
      std::uint8_t* p = out + 1;
      for (int x = 0; x < width; ++x, p += 3) {
        const std::uint32_t v = row[x];
        p[0] = static_cast<std::uint8_t>(v >> 16);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v);
      }
    }
  }

 private:
  const TBitmap& Bitmap_;
  std::size_t RowBytes_;
};

// One segment of rows [First, Last): its compressed bytes and the Adler-32 of its raw bytes.
struct TSegment {
  int First = 0, Last = 0;
  std::vector<std::uint8_t> Deflated;
  std::uint32_t Adler = 1;
  bool Failed = false;
};

// Compresses a segment as a raw deflate stream that ends with a sync flush, or, for the last one,
// with the stream's final block.
void Deflate(const TRawRows& rows, TSegment& segment, bool last) {
  const std::size_t rowBytes = rows.RowBytes();
  // The rows of the dictionary before the segment's own.
  const int back = std::min(segment.First, static_cast<int>((kWindow + rowBytes - 1) / rowBytes));
  const int from = segment.First - back;
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(segment.Last - from) * rowBytes);
  rows.Make(from, segment.Last, raw.data());
  const std::size_t own = static_cast<std::size_t>(back) * rowBytes;
  const std::uint8_t* input = raw.data() + own;
  const std::size_t size = raw.size() - own;
  segment.Adler = static_cast<std::uint32_t>(adler32(1, input, static_cast<uInt>(size)));

  z_stream z{};
  if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    segment.Failed = true;
    return;
  }
  const std::size_t dictionary = std::min(own, kWindow);
  bool ok = dictionary == 0 ||
            deflateSetDictionary(&z, input - dictionary, static_cast<uInt>(dictionary)) == Z_OK;
  segment.Deflated.resize(deflateBound(&z, static_cast<uLong>(size)) + 16);
  z.next_in = const_cast<std::uint8_t*>(input);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = segment.Deflated.data();
  z.avail_out = static_cast<uInt>(segment.Deflated.size());
  // A sync flush is complete when the compressor has taken every byte and left room to spare.
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  while (ok) {
    const int status = deflate(&z, flush);
    if (last ? status == Z_STREAM_END : (status == Z_OK && z.avail_in == 0 && z.avail_out > 0)) break;
    if (z.avail_out > 0 && status != Z_OK) {
      ok = false;
    } else if (z.avail_out == 0) {  // more than the bound (never expected): room for more
      const std::size_t used = segment.Deflated.size();
      segment.Deflated.resize(used * 2);
      z.next_out = segment.Deflated.data() + used;
      z.avail_out = static_cast<uInt>(segment.Deflated.size() - used);
    }
  }
  segment.Deflated.resize(segment.Deflated.size() - z.avail_out);
  deflateEnd(&z);
  segment.Failed = !ok;
}

}  // namespace

TResult<std::vector<std::uint8_t>> EncodePng(const TBitmap& bitmap, const TRowProgress& progress,
                                             const TChunkRunner& runner) {
  using TBytesResult = TResult<std::vector<std::uint8_t>>;
  if (bitmap.IsEmpty()) return TBytesResult::Fail("an empty picture cannot be written as a PNG file");
  const TRawRows rows(bitmap);
  const int height = bitmap.Height();
  const int rowsPerSegment = static_cast<int>(std::clamp<std::size_t>(kSegmentBytes / rows.RowBytes() + 1, 1, height));
  std::vector<TSegment> segments(static_cast<std::size_t>((height + rowsPerSegment - 1) / rowsPerSegment));
  for (std::size_t s = 0; s < segments.size(); ++s) {
    segments[s].First = static_cast<int>(s) * rowsPerSegment;
    segments[s].Last = std::min(height, segments[s].First + rowsPerSegment);
  }

  const auto count = static_cast<std::int64_t>(segments.size());
  const bool whole = RunChunks(
      runner, count, 1,
      [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t s = from; s < to; ++s) {
          TSegment& segment = segments[static_cast<std::size_t>(s)];
          try {
            Deflate(rows, segment, s + 1 == count);
          } catch (const std::bad_alloc&) {
            segment.Failed = true;
          }
        }
      },
      [&](std::int64_t done) {
        return !progress || progress(done == count ? height : segments[static_cast<std::size_t>(done)].First, height);
      });
  if (!whole) return TError::Cancel("saving was cancelled");
  if (std::any_of(segments.begin(), segments.end(), [](const TSegment& s) { return s.Failed; }))
    return TBytesResult::Fail("PNG encoding failed: not enough memory to compress the picture");

  std::vector<std::uint8_t> out;
  try {
    std::size_t total = 8 + 25 + 12 + 3 * 256 + 12 + 6 + 12;
    for (const TSegment& s : segments) total += s.Deflated.size() + 12;
    out.reserve(total);
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), kSignature, kSignature + 8);
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(bitmap.Width()));
    Put32(header, static_cast<std::uint32_t>(height));
    // 8 bits, palette (3) or RGB (2), deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, static_cast<std::uint8_t>(bitmap.IsIndexed() ? 3 : 2), 0, 0, 0});
    PutChunk(out, "IHDR", header.data(), header.size());
    if (bitmap.IsIndexed()) {
      std::array<std::uint8_t, 3 * 256> palette{};
      for (int i = 0; i < 256; ++i) {
        const TColour c = bitmap.ColourTable().Entry(i);
        palette[3 * i] = RedOf(c);
        palette[3 * i + 1] = GreenOf(c);
        palette[3 * i + 2] = BlueOf(c);
      }
      PutChunk(out, "PLTE", palette.data(), palette.size());
    }
    // The zlib stream: its header (deflate with a 32 KiB window, a fast level), the segments, the
    // Adler-32 of all the rows. Each segment goes out as an IDAT chunk of its own.
    std::uint32_t adler = 1;
    for (std::size_t s = 0; s < segments.size(); ++s) {
      TSegment& segment = segments[s];
      if (s == 0) segment.Deflated.insert(segment.Deflated.begin(), {0x78, 0x5E});
      adler = static_cast<std::uint32_t>(
          adler32_combine(adler, segment.Adler, static_cast<z_off_t>(static_cast<std::size_t>(segment.Last - segment.First) * rows.RowBytes())));
      if (s + 1 == segments.size()) Put32(segment.Deflated, adler);
      PutChunk(out, "IDAT", segment.Deflated.data(), segment.Deflated.size());
      segment.Deflated = {};
    }
    PutChunk(out, "IEND", nullptr, 0);
  } catch (const std::bad_alloc&) {
    return TBytesResult::Fail("PNG encoding failed: not enough memory for the file");
  }
  return out;
}

}  // namespace moravane
