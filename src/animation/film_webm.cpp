// The check of a WebM film: the elements of its segment read where they lie, the blocks of every
// cluster counted on the video track. ffmpeg writes the segment's size and its index of the
// clusters (Cues) last, so a film it could not finish lacks them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "animation/film_formats.h"

namespace moravane {
namespace {

// Walks the film's element tree by file offsets and fails at the first thing that does not fit.
// CheckWebmFilm drives it: At decodes one header with VarInt and checks its bounds, Children steps
// from sibling to sibling, and a lambda picks out what matters. The first pass over the segment
// finds the video track's number, notes the index and collects the clusters; the second counts
// blocks, when that number is already known. The IDs below include their length marker, as VarInt
// returns them with keepMarker set.
constexpr std::uint32_t kEbml = 0x1A45DFA3;
constexpr std::uint32_t kSegment = 0x18538067;
constexpr std::uint32_t kTracks = 0x1654AE6B;
constexpr std::uint32_t kTrackEntry = 0xAE;
constexpr std::uint32_t kTrackNumber = 0xD7;
constexpr std::uint32_t kTrackType = 0x83;
constexpr std::uint32_t kCluster = 0x1F43B675;
constexpr std::uint32_t kSimpleBlock = 0xA3;
constexpr std::uint32_t kBlockGroup = 0xA0;
constexpr std::uint32_t kBlock = 0xA1;
constexpr std::uint32_t kCues = 0x1C53BB6B;
// The value of a track's type field that means video; it is not a track number.
constexpr std::uint64_t kVideoTrack = 1;
// A track list larger than this is no film of ours.
constexpr std::int64_t kMaxTracksBytes = 1 << 20;

// Offsets from the start of the file: Start is the header's first byte, Content the byte after the
// header, End the byte after the content, where the next sibling begins.
struct TElement {
  std::uint32_t Id = 0;
  std::int64_t Start = 0, Content = 0, End = 0;  // End -1: the size is unknown (never written)
};

// A variable-length integer at p (have bytes there): its length from the leading zeros of the
// first byte; with the length marker kept (IDs) or taken off (sizes). 0 when it is not one.
int VarInt(const std::uint8_t* p, std::int64_t have, bool keepMarker, std::uint64_t& value, bool& allOnes) {
  // Refusing a zero first byte also guarantees that the loop below meets a set bit, at length 8 at
  // the latest.
  if (have < 1 || p[0] == 0) return 0;
  int length = 1;
  while (!(p[0] & (0x80 >> (length - 1)))) ++length;
  if (length > have) return 0;
  // The bytes 42 86 have length 2: they give 0x4286 with the marker kept and 0x0286 = 646 with it
  // taken off.
  value = keepMarker ? p[0] : p[0] & (0xFF >> length);
  // A size with all its value bits set means unknown: the single byte FF leaves 0x7F, which equals
  // 0xFF >> 1. With the marker kept the first byte cannot match, so an ID never sets allOnes.
  allOnes = value == (0xFFu >> length);
  for (int i = 1; i < length; ++i) {
    value = value << 8 | p[i];
    allOnes = allOnes && p[i] == 0xFF;
  }
  return length;
}

TError CutShort(const TElement& e) {
  return TError::Failure("is cut short: an element runs past the end of the file", {}, e.Start);
}

// Keeps no read position: each read names its offset, so a visitor may call Children again on a
// nested element without disturbing the outer walk.
class TWebmReader {
 public:
  explicit TWebmReader(TFileStream& file) : Fd_(file.Descriptor()), Size_(file.Size()) {}

  // The element whose header starts at pos, inside a parent that ends at end.
  TResult<TElement> At(std::int64_t pos, std::int64_t end) const {
    // Room for the longest header accepted here, an ID of 4 bytes and a size of 8. Near the end of
    // the file fewer bytes arrive, and have limits what VarInt may look at.
    std::uint8_t header[12];
    const std::int64_t have = ReadFilmBytes(Fd_, pos, header, sizeof header);
    if (have < 0) return TError::Failure("cannot be read: " + SystemErrorText());
    TElement e;
    e.Start = pos;
    std::uint64_t id = 0, size = 0;
    bool ones = false, unknown = false;
    // The parent's end limits the header as well, so a header that straddles it is refused rather
    // than completed with a neighbour's bytes.
    const int idLength = VarInt(header, std::min<std::int64_t>(have, end - pos), true, id, ones);
    if (idLength == 0 || idLength > 4) return TError::Failure("is damaged: no element where one should be", {}, pos);
    const int sizeLength = VarInt(header + idLength, std::min<std::int64_t>(have, end - pos) - idLength, false, size, unknown);
    if (sizeLength == 0) return TError::Failure("is damaged: no element where one should be", {}, pos);
    e.Id = static_cast<std::uint32_t>(id);
    e.Content = pos + idLength + sizeLength;
    if (unknown) {
      e.End = -1;
    } else {
      if (size > static_cast<std::uint64_t>(Size_ - e.Content)) return CutShort(e);
      e.End = e.Content + static_cast<std::int64_t>(size);
      // A child can fit in the file and still pass its parent's end. Refusing it here keeps
      // Children from stepping beyond the parent.
      if (e.End > end) return CutShort(e);
    }
    return e;
  }

  // The children of a parent, one after the other; visit returns an error to stop.
  template <typename Visit>
  TResult<void> Children(std::int64_t from, std::int64_t to, Visit visit) const {
    // End lies at least a header beyond Start, so pos grows on each turn and the walk ends exactly
    // at to. An empty parent succeeds without a visit.
    for (std::int64_t pos = from; pos < to;) {
      TResult<TElement> child = At(pos, to);
      if (!child) return child.TakeError();
      // Without a known end there is no way to find the next sibling, so the walk stops before
      // visit sees the element.
      if (child.Value().End < 0)
        return TError::Failure("is not finished: an element's size was never written (ffmpeg did not finish it)", {}, pos);
      if (TResult<void> seen = visit(child.Value()); !seen) return seen;
      pos = child.Value().End;
    }
    return {};
  }

  // The bytes of an element's content.
  TResult<std::vector<std::uint8_t>> Content(const TElement& e, std::int64_t limit) const {
    // Checked before the allocation, so a damaged size cannot ask for a huge buffer.
    if (e.End - e.Content > limit) return TError::Failure("is damaged: an element is too large", {}, e.Start);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(e.End - e.Content));
    if (ReadFilmBytes(Fd_, e.Content, bytes.data(), bytes.size()) != static_cast<std::int64_t>(bytes.size()))
      return TError::Failure("cannot be read: " + SystemErrorText());
    return bytes;
  }

  // The track number a block's content starts with.
  TResult<std::uint64_t> BlockTrack(const TElement& block) const {
    std::uint8_t head[8];
    // The number takes at most 8 bytes, so the picture data is not loaded. An empty block yields
    // no bytes, and VarInt then returns 0, which is reported as damage.
    const std::int64_t have = ReadFilmBytes(Fd_, block.Content, head, std::min<std::int64_t>(8, block.End - block.Content));
    std::uint64_t track = 0;
    bool ones = false;
    if (have < 0) return TError::Failure("cannot be read: " + SystemErrorText());
    if (VarInt(head, have, false, track, ones) == 0) return TError::Failure("is damaged: a block without its track", {}, block.Start);
    return track;
  }

  std::int64_t Size() const { return Size_; }

 private:
  int Fd_;
  std::int64_t Size_;
};

// An unsigned integer element's value.
std::uint64_t Unsigned(const std::uint8_t* p, std::int64_t n) {
  std::uint64_t v = 0;
  // Big-endian: the bytes 01 00 give 256. An empty field gives 0, and bytes after the eighth are
  // ignored.
  for (std::int64_t i = 0; i < n && i < 8; ++i) v = v << 8 | p[i];
  return v;
}

// The number of the first video track in the track list, if it has one.
TResult<std::optional<std::uint64_t>> VideoTrack(const std::vector<std::uint8_t>& tracks) {
  std::optional<std::uint64_t> found;
  const std::int64_t size = static_cast<std::int64_t>(tracks.size());
  // Walks the track list in memory with the same header decoding as At, but with offsets into the
  // buffer. It stops after the first video entry, so later video tracks are not considered.
  for (std::int64_t pos = 0; pos < size && !found;) {
    std::uint64_t id = 0, length = 0;
    bool ones = false;
    const int a = VarInt(tracks.data() + pos, size - pos, true, id, ones);
    const int b = a == 0 ? 0 : VarInt(tracks.data() + pos + a, size - pos - a, false, length, ones);
    // The length is compared with what is left before it is added to an offset, so neither pos nor
    // a field pointer can leave the buffer.
    if (b == 0 || length > static_cast<std::uint64_t>(size - pos - a - b))
      return TError::Failure("is damaged: its track list is broken");
    const std::int64_t content = pos + a + b, end = content + static_cast<std::int64_t>(length);
    if (id == kTrackEntry) {
      // Number and type may come in either order, so both are collected and judged once the whole
      // entry has been read. Other fields are stepped over.
      std::uint64_t number = 0, type = 0;
      for (std::int64_t q = content; q < end;) {
        std::uint64_t fieldId = 0, fieldLength = 0;
        const int c = VarInt(tracks.data() + q, end - q, true, fieldId, ones);
        const int d = c == 0 ? 0 : VarInt(tracks.data() + q + c, end - q - c, false, fieldLength, ones);
        if (d == 0 || fieldLength > static_cast<std::uint64_t>(end - q - c - d))
          return TError::Failure("is damaged: its track list is broken");
        const std::uint8_t* value = tracks.data() + q + c + d;
        if (fieldId == kTrackNumber) number = Unsigned(value, static_cast<std::int64_t>(fieldLength));
        if (fieldId == kTrackType) type = Unsigned(value, static_cast<std::int64_t>(fieldLength));
        q += c + d + static_cast<std::int64_t>(fieldLength);
      }
      if (type == kVideoTrack) found = number;
    }
    pos = end;
  }
  return found;
}

}  // namespace

TResult<void> CheckWebmFilm(TFileStream& file, int frames) {
  const TWebmReader in(file);
  TResult<TElement> header = in.At(0, in.Size());
  // The header's end must be known, because the segment is looked for exactly there.
  if (!header || header.Value().Id != kEbml || header.Value().End < 0)
    return TError::Failure("is not a WebM film: it does not begin with its EBML header");
  TResult<TElement> segment = in.At(header.Value().End, in.Size());
  if (!segment) return segment.TakeError();
  if (segment.Value().Id != kSegment) return TError::Failure("is not a WebM film: it has no segment", {}, segment.Value().Start);
  if (segment.Value().End < 0)
    return TError::Failure("is not finished: its segment's size was never written (ffmpeg did not finish it)");

  std::optional<std::uint64_t> video;
  bool tracks = false, index = false;
  std::vector<TElement> clusters;
  TResult<void> read = in.Children(segment.Value().Content, segment.Value().End, [&](const TElement& e) -> TResult<void> {
    // Only the first track list is read; a second one cannot replace the number already found.
    if (e.Id == kTracks && !tracks) {
      tracks = true;
      auto bytes = in.Content(e, kMaxTracksBytes);
      if (!bytes) return bytes.TakeError();
      auto number = VideoTrack(bytes.Value());
      if (!number) return number.TakeError();
      video = number.Value();
    }
    // Set aside rather than counted at once: a film without a track or an index is then refused
    // before any cluster is walked.
    if (e.Id == kCluster) clusters.push_back(e);
    if (e.Id == kCues) index = true;
    return {};
  });
  if (!read) return read;
  if (!video) return TError::Failure("has no video track");
  if (!index) return TError::Failure("has no index (Cues): ffmpeg did not finish it");

  std::int64_t blocks = 0;
  const auto count = [&](const TElement& block) -> TResult<void> {
    auto track = in.BlockTrack(block);
    if (!track) return track.TakeError();
    if (track.Value() == *video) ++blocks;
    return {};
  };
  for (const TElement& cluster : clusters) {
    read = in.Children(cluster.Content, cluster.End, [&](const TElement& e) -> TResult<void> {
      if (e.Id == kSimpleBlock) return count(e);
      // A block lies either directly in the cluster or one level down in a group; both kinds go
      // through count, and the group's other children are passed over.
      if (e.Id != kBlockGroup) return {};
      return in.Children(e.Content, e.End, [&](const TElement& inner) -> TResult<void> {
        return inner.Id == kBlock ? count(inner) : TResult<void>{};
      });
    });
    if (!read) return read;
  }
  // Too many blocks fail as well as too few. With 720 frames expected, 719 blocks give "holds 719
  // of the 720 frames".
  if (blocks != frames)
    return TError::Failure("holds " + std::to_string(blocks) + " of the " + std::to_string(frames) + " frames");
  return {};
}

}  // namespace moravane
