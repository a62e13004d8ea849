/*
 * Decides from its structure whether a film is whole, without decoding a picture. CheckFilmFile
 * opens the file, hands it to the check of its format and adds the path to an error. The MP4 check
 * walks the top-level boxes on disk, adds up the media bytes and loads the index into memory,
 * where FindVideoTrack goes down to the sample tables. What the tables claim is then held against
 * the frame count, the file's size and the media bytes. Offsets inside the index count from its
 * first byte until CheckMp4Film shifts them to the file's.
 */
#include "animation/film_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

#include <unistd.h>

#include "animation/film_formats.h"
#include "platform/file_input.h"
#include "util/text.h"

namespace moravane {
namespace {

// An index larger than this is no film of ours (720 frames take a few kilobytes).
constexpr std::int64_t kMaxIndexBytes = std::int64_t{64} << 20;

// The first byte weighs most: 00 00 01 02 gives 258. Eight bytes are the most that fit the result.
std::uint64_t BigEndian(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

struct TBox {
  std::string Type;
  std::int64_t Start = 0, Content = 0, End = 0;  // offsets: the box, its content, the byte after it
};

// The box whose header (have bytes of it, up to 16) starts at pos, in a space that ends at end.
TResult<TBox> BoxAt(const std::uint8_t* header, std::int64_t have, std::int64_t pos, std::int64_t end) {
  if (have < 8) return TError::Failure("is cut short: a box's header runs past the end of the file", {}, pos);
  TBox box;
  box.Start = pos;
  box.Type.assign(reinterpret_cast<const char*>(header) + 4, 4);
  std::uint64_t size = BigEndian(header, 4);
  box.Content = pos + 8;
  if (size == 1) {
    if (have < 16) return TError::Failure("is cut short: a box's header runs past the end of the file", {}, pos);
    size = BigEndian(header + 8, 8);
    box.Content = pos + 16;
  } else if (size == 0) {
    size = static_cast<std::uint64_t>(end - pos);  // to the end
  }
  // The size counts the header too. Besides refusing damage, this keeps End beyond pos, so a walk
  // from box to box moves on at every step and ends.
  if (size < static_cast<std::uint64_t>(box.Content - pos))
    return TError::Failure("is damaged: a box is smaller than its header", {}, pos);
  // Comparing with the space left, not adding the size to pos, avoids an overflow for a huge
  // 64-bit size. A 24-byte box at 100 in a space that ends at 110 has 10 bytes left and is
  // refused.
  if (size > static_cast<std::uint64_t>(end - pos))
    return TError::Failure("is cut short: its " + box.Type + " box runs past the end of the file", {}, pos);
  box.End = pos + static_cast<std::int64_t>(size);
  return box;
}

// The boxes inside an index held in memory, between two of its offsets.
TResult<std::vector<TBox>> Children(const std::vector<std::uint8_t>& index, std::int64_t begin, std::int64_t end) {
  std::vector<TBox> boxes;
  for (std::int64_t pos = begin; pos < end;) {
    // Near the end fewer than 16 bytes remain, and BoxAt is told how many it may read.
    auto box = BoxAt(index.data() + pos, std::min<std::int64_t>(16, end - pos), pos, end);
    if (!box) return box.TakeError();
    pos = box.Value().End;
    boxes.push_back(std::move(box.Value()));
  }
  return boxes;
}

// The first child of that type, if any.
TResult<std::optional<TBox>> Child(const std::vector<std::uint8_t>& index, const TBox& parent, const char* type) {
  // All the parent's children are parsed before the search, so a damaged box after the wanted one
  // is an error too.
  auto boxes = Children(index, parent.Content, parent.End);
  if (!boxes) return boxes.TakeError();
  for (const TBox& b : boxes.Value())
    if (b.Type == type) return std::optional<TBox>(b);
  return std::optional<TBox>();
}

// What a video track's sample tables say: its frames, the bytes of their data, and the chunks.
struct TVideoTrack {
  std::int64_t Frames = 0;
  std::uint64_t DataBytes = 0;
  std::uint64_t LastChunk = 0;  // the highest chunk offset
};

TError Damaged(const TBox& box) { return TError::Failure("is damaged: its " + box.Type + " box is too short", {}, box.Start); }

// The sizes of the samples: a sample size box (stsz) or a compact one (stz2).
TResult<void> ReadSampleSizes(const std::vector<std::uint8_t>& index, const TBox& box, TVideoTrack& track) {
  // Both kinds have the frame count at byte 8 and their table from byte 12.
  const std::uint8_t* p = index.data() + box.Content;
  const std::int64_t length = box.End - box.Content;
  if (length < 12) return Damaged(box);
  track.Frames = static_cast<std::int64_t>(BigEndian(p + 8, 4));
  // A stsz box with a common size other than 0 has no table and gives bits 0; otherwise its
  // entries take 32 bits. A stz2 box names the entry width in byte 7.
  const int bits = box.Type == "stsz" ? (BigEndian(p + 4, 4) == 0 ? 32 : 0) : p[7];
  if (bits == 0) {
    // One size holds for all: 20 frames of 100 bytes make 2000. The product of two 32-bit numbers
    // fits 64 bits.
    track.DataBytes = BigEndian(p + 4, 4) * static_cast<std::uint64_t>(track.Frames);
    return {};
  }
  if (bits != 4 && bits != 8 && bits != 16 && bits != 32) return Damaged(box);
  // Measured in bits because 4-bit entries share bytes: 3 of them need 12 bits, which 2 bytes hold
  // and 1 does not.
  if ((length - 12) * 8 < track.Frames * bits) return Damaged(box);
  for (std::int64_t i = 0; i < track.Frames; ++i) {
    const std::int64_t bit = i * bits;
    std::uint64_t size = BigEndian(p + 12 + bit / 8, std::max(1, bits / 8));
    // Two 4-bit sizes share a byte, the earlier in the high half: 0xA3 holds 10, then 3.
    if (bits == 4) size = (bit % 8 == 0) ? size >> 4 : size & 15;
    track.DataBytes += size;
  }
  return {};
}

// The offsets of the chunks: a chunk offset box (stco) or one of 64-bit offsets (co64).
TResult<void> ReadChunkOffsets(const std::vector<std::uint8_t>& index, const TBox& box, TVideoTrack& track) {
  const std::uint8_t* p = index.data() + box.Content;
  const std::int64_t length = box.End - box.Content;
  const int bytes = box.Type == "stco" ? 4 : 8;
  if (length < 8) return Damaged(box);
  const std::int64_t count = static_cast<std::int64_t>(BigEndian(p + 4, 4));
  // The table starts at byte 8, so a stco content of 28 bytes has room for (28 - 8) / 4 = 5
  // offsets.
  if ((length - 8) / bytes < count) return Damaged(box);
  for (std::int64_t i = 0; i < count; ++i) track.LastChunk = std::max(track.LastChunk, BigEndian(p + 8 + i * bytes, bytes));
  return {};
}

// The first video track of the index, if it has one.
TResult<std::optional<TVideoTrack>> FindVideoTrack(const std::vector<std::uint8_t>& index) {
  // The index is the content of moov without its header, so the tracks lie at its top level.
  auto tracks = Children(index, 0, static_cast<std::int64_t>(index.size()));
  if (!tracks) return tracks.TakeError();
  for (const TBox& trak : tracks.Value()) {
    if (trak.Type != "trak") continue;
    auto mdia = Child(index, trak, "mdia");
    if (!mdia) return mdia.TakeError();
    if (!mdia.Value()) continue;
    auto hdlr = Child(index, *mdia.Value(), "hdlr");
    if (!hdlr) return hdlr.TakeError();
    if (!hdlr.Value()) continue;
    const TBox& handler = *hdlr.Value();
    // The handler's type is the 4 bytes at offset 8 of the content, hence at least 12.
    if (handler.End - handler.Content < 12) return Damaged(handler);
    if (std::string(reinterpret_cast<const char*>(index.data() + handler.Content + 8), 4) != "vide") continue;

    // mdia / minf / stbl / the sample sizes and the chunk offsets.
    std::optional<TBox> table = mdia.Value();
    for (const char* type : {"minf", "stbl"}) {
      auto next = Child(index, *table, type);
      if (!next) return next.TakeError();
      if (!next.Value()) return TError::Failure("is damaged: its video track has no sample table");
      table = next.Value();
    }
    auto boxes = Children(index, table->Content, table->End);
    if (!boxes) return boxes.TakeError();
    TVideoTrack track;
    bool sizes = false, chunks = false;
    for (const TBox& b : boxes.Value()) {
      TResult<void> read;
      if (b.Type == "stsz" || b.Type == "stz2") read = ReadSampleSizes(index, b, track), sizes = true;
      if (b.Type == "stco" || b.Type == "co64") read = ReadChunkOffsets(index, b, track), chunks = true;
      if (!read) return read.TakeError();
    }
    if (!sizes || !chunks) return TError::Failure("is damaged: its video track has no sample sizes or chunk offsets");
    return std::optional<TVideoTrack>(std::move(track));
  }
  return std::optional<TVideoTrack>();
}

}  // namespace

TResult<void> CheckMp4Film(TFileStream& file, int frames) {
  const std::int64_t size = file.Size();
  const int fd = file.Descriptor();
  std::vector<std::uint8_t> index;
  std::int64_t indexStart = 0;
  std::uint64_t mediaBytes = 0;
  bool first = true;
  // An empty file still goes through the loop once, so that it is refused for lacking ftyp.
  for (std::int64_t pos = 0; pos < size || first;) {
    std::uint8_t header[16];
    const std::int64_t have = ReadFilmBytes(fd, pos, header, sizeof header);
    if (have < 0) return TError::Failure("cannot be read: " + SystemErrorText());
    if (first && (have < 8 || std::string(reinterpret_cast<char*>(header) + 4, 4) != "ftyp"))
      return TError::Failure("is not an MP4 film: it does not begin with its file type (ftyp)");
    first = false;
    auto box = BoxAt(header, have, pos, size);
    if (!box) return box.TakeError();
    const TBox& b = box.Value();
    if (b.Type == "mdat") mediaBytes += static_cast<std::uint64_t>(b.End - b.Content);
    if (b.Type == "moov" && index.empty()) {
      // Checked before the resize, so a false size cannot demand a huge allocation.
      if (b.End - b.Content > kMaxIndexBytes) return TError::Failure("is damaged: its index is too large", {}, b.Start);
      index.resize(static_cast<std::size_t>(b.End - b.Content));
      indexStart = b.Content;
      if (ReadFilmBytes(fd, b.Content, index.data(), index.size()) != static_cast<std::int64_t>(index.size()))
        return TError::Failure("cannot be read: " + SystemErrorText());
      // Refused at once, so that an empty index after the loop can only mean that no moov was met.
      if (index.empty()) return TError::Failure("is damaged: its index is empty", {}, b.Start);
    }
    pos = b.End;
  }
  if (index.empty()) return TError::Failure("has no index (moov): ffmpeg did not finish it");

  auto track = FindVideoTrack(index);
  if (!track) {
    TError why = track.TakeError();
    // With the index's content at 1000, an error at 40 becomes 1040 in the file. A negative offset
    // names no place and stays as it is.
    if (why.Offset >= 0) why.Offset += indexStart;  // from the index's first byte to the file's
    return why;
  }
  if (!track.Value()) return TError::Failure("has no video track");
  const TVideoTrack& video = *track.Value();
  if (video.Frames != frames)
    return TError::Failure("holds " + std::to_string(video.Frames) + " of the " + std::to_string(frames) + " frames");
  // The last chunk has to begin inside the file, and the frames cannot need more bytes than the
  // mdat boxes hold together: 5000 against 4000 is refused.
  if (video.LastChunk >= static_cast<std::uint64_t>(size) || video.DataBytes > mediaBytes)
    return TError::Failure("is cut short: its frames' data lies beyond the end of the file");
  return {};
}

// pread takes its own offset and leaves the file position alone. It may return less than asked, so
// the loop goes on until n bytes are in or the file ends: with 4 bytes left, a request for 16
// returns 4.
std::int64_t ReadFilmBytes(int fd, std::int64_t offset, void* dst, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, static_cast<char*>(dst) + done, n - done, offset + static_cast<std::int64_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

TFilmFormat FilmFormatFor(const std::string& name) {
  if (EndsWithIgnoringCase(name, ".gif")) return TFilmFormat::Gif;
  if (EndsWithIgnoringCase(name, ".webm")) return TFilmFormat::WebM;
  return TFilmFormat::Mp4;
}

// There is no default label, so a compiler can warn when a new format lacks a case.
const char* FilmFormatName(TFilmFormat format) {
  switch (format) {
    case TFilmFormat::Gif: return "GIF";
    case TFilmFormat::WebM: return "WebM";
    case TFilmFormat::Mp4: break;
  }
  return "MP4";
}

TResult<void> CheckFilmFile(const std::string& path, int frames, TFilmFormat format) {
  auto opened = OpenInputFile(path);
  if (!opened) return opened.TakeError();
  TFileStream& file = *opened.Value();
  TResult<void> checked = format == TFilmFormat::Gif    ? CheckGifFilm(file, frames)
                          : format == TFilmFormat::WebM ? CheckWebmFilm(file, frames)
                                                        : CheckMp4Film(file, frames);
  // The format checks are not given the path, so it is added to their errors here.
  if (!checked) return checked.TakeError().InFile(path);
  return {};
}

}  // namespace moravane
