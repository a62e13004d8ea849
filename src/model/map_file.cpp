// Reading and writing landscape map files. A file is a sequence of packed little-endian sections:
//   header (1973 bytes) | int32 H, H x int16 heights | int32 T, T x int16 terrain codes |
//   int16 V, V overlay entries | int16 X, X text entries
// Anything after the texts is ignored. The reader checks every count against the grid and against
// the bytes left in the file before it reads or allocates, and stops at the first inconsistency
// with a reason and the byte offset where it lies. Heights and terrain codes are read as blocks
// and go into the grid's records in chunks, on as many of the net's threads as the grid is worth,
// with the progress display and Cancel served between chunks.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "model/net.h"
#include "model/status_poll.h"
#include "platform/file_input.h"
#include "platform/file_output.h"
#include "util/large_pages.h"
#include "util/numeric.h"

namespace moravane {
namespace {

constexpr std::size_t kOverlayEntryMin = sizeof(TOverlayRecord) + 2;  // record and point count
constexpr std::size_t kTextEntryMin = sizeof(TTextRecord) + 1;          // record and the zero byte

std::string Plural(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void ApplyTextRecord(const TTextRecord& record, TEnhString& item) {
  item.LogFont = record.LogFont;
  item.Colour = record.Colour;
  item.Bounds = {record.Bounds[0], record.Bounds[1], record.Bounds[2], record.Bounds[3]};
  item.PosX = record.PosX;
  item.PosY = record.PosY;
  item.PointSize = record.PointSize;
}

// The record of an item's entry; a text longer than a file holds is cut to kMaxTextLength.
TTextRecord TextRecordOf(const TEnhString& item) {
  TTextRecord record{};
  record.LogFont = item.LogFont;
  record.Colour = item.Colour;
  const TTextBounds& b = item.Bounds;
  const std::int16_t bounds[4] = {b.Left, b.Top, b.Right, b.Bottom};
  for (int k = 0; k < 4; ++k) record.Bounds[k] = bounds[k];
  record.PosX = item.PosX;
  record.PosY = item.PosY;
  record.PointSize = item.PointSize;
  record.Length = static_cast<std::int16_t>(std::min<std::size_t>(item.Text.size(), kMaxTextLength));
  return record;
}

// One load: the stream, the net and its progress display.
class TMapReader {
 public:
  TMapReader(TNet& net, TStream& stream, TStatus& status)
      : Net_(net), Stream_(stream), Status_(status), Gauge_(status), Poll_(&status) {}

  TResult<void> Run();

 private:
  TNet& Net_;
  TStream& Stream_;
  TStatus& Status_;
  TGaugeTracker Gauge_;
  // Records are stored and computed in chunks of this many, each chunk on any thread, with a
  // progress step and a message pass between chunks on the caller's thread.
  static constexpr std::int64_t kChunk = TStatusPoll::kRecords;
  TWorkerPool* Pool_ = nullptr;  // the net's, once the grid's size is known
  TStatusPoll Poll_;
  std::int64_t Stepped_ = 0;  // the records of the current section the gauge has been moved through
  std::int32_t HeightCount_ = 0;
  std::int32_t TerrainCount_ = 0;

  static TError Damaged(std::string reason, std::int64_t offset) {
    return TError::Failure(std::move(reason), {}, offset);
  }
  // Reads n bytes or fails naming what was being read.
  TResult<void> ReadField(void* dst, std::size_t n, const char* what) {
    std::int64_t at = Stream_.Position();
    if (Stream_.ReadExact(dst, n)) return {};
    return Damaged(std::string("the file ends inside ") + what, at);
  }
  // Whether the file still holds count entries of at least entrySize bytes each.
  bool Holds(long long count, std::size_t entrySize) const {
    std::int64_t left = Stream_.Remaining();
    return left < 0 || static_cast<long double>(count) * entrySize <= static_cast<long double>(left);
  }
  static TError Cancelled() { return TError::Cancel("loading was cancelled"); }
  TResult<void> CancelCheck() {
    if (Poll_.Now()) return {};
    return Cancelled();
  }
  long long GridPoints() const { return static_cast<long long>(Net_.Header.GridCols) * Net_.Header.GridRows; }
  long long GridCells() const {
    return static_cast<long long>(Net_.Header.GridCols - 1) * (Net_.Header.GridRows - 1);
  }
  void Stage(const char* text) {
    Status_.SetLine2(text);
    Status_.Refresh();
  }

  TResult<void> CheckGrid();
  TResult<void> ReadHeightsCount();
  TResult<void> LookAtTerrainsCount();
  TResult<void> ReadTerrainsCount();
  TResult<void> CheckTerrainsCount(std::int64_t at);
  TResult<void> StoreHeights();
  TResult<void> ReadTerrains();
  // Moves the gauge through the records done of a section of total records and polls the
  // status: false once it was cancelled.
  bool Progress(std::int64_t done, std::int64_t total);
  TResult<void> ReadOverlays();
  TResult<void> ReadTexts();
};

TResult<void> TMapReader::CheckGrid() {
  const TMapHeader& h = Net_.Header;
  if (h.GridCols < 2 || h.GridRows < 2)
    return Damaged("the grid of " + std::to_string(h.GridCols) + " x " + std::to_string(h.GridRows) +
                       " points is smaller than 2 x 2",
                   offsetof(TMapHeader, GridCols));
  long long points = static_cast<long long>(h.GridCols) * h.GridRows;
  if (points > Net_.MaxGridPoints || points > TPntCollection::kMaxLimit)
    return Damaged("the grid of " + std::to_string(h.GridCols) + " x " + std::to_string(h.GridRows) +
                       " points is larger than the " + std::to_string(Net_.MaxGridPoints) +
                       " points this program holds",
                   offsetof(TMapHeader, GridCols));
  if (h.CellSpacing == 0) return Damaged("the cell spacing is 0", offsetof(TMapHeader, CellSpacing));
  if (h.HeightDivisor == 0) return Damaged("the height divisor is 0", offsetof(TMapHeader, HeightDivisor));
  // Grid coordinates are 16-bit: a range beyond them would wrap the points around.
  auto fits = [](long long v) { return v >= -32768 && v <= 32767; };
  long long xr = static_cast<long long>(h.NetScale) * h.ExtentX / 20;
  long long yr = static_cast<long long>(h.NetScale) * h.ExtentY / 20;
  if (!fits(xr) || !fits(-xr) || !fits(yr) || !fits(-yr))
    return Damaged("the grid's coordinate range (net scale " + std::to_string(h.NetScale) + ", extents " +
                       std::to_string(h.ExtentX) + " x " + std::to_string(h.ExtentY) +
                       ") does not fit 16-bit grid coordinates",
                   offsetof(TMapHeader, NetScale));
  return {};
}

TResult<void> TMapReader::Run() {
  TMapHeader& header = Net_.Header;

  Status_.Show();
  Status_.SetCaption("Loading Status");
  Status_.SetLine1("Loading");
  Status_.SetLine2("Initialization");
  Status_.SetGauge(0);
  Status_.Refresh();

  // The header, its version and, when it has none, the default view.
  std::uint8_t raw[kMapHeaderSize];
  std::size_t got = Stream_.Read(raw, kMapHeaderSize);
  std::memcpy(&header, raw, got);
  if (got >= 2 && !IsAcceptedVersion(header.Version)) {
    char version[8];
    std::snprintf(version, sizeof version, "%04X", static_cast<unsigned>(header.Version));
    return Damaged(std::string("not a landscape map of a known version (version field 0x") + version + ")", 0);
  }
  if (got < kMapHeaderSize)
    return Damaged("the file is " + Plural(static_cast<long long>(got), "byte", "bytes") +
                       " long, shorter than the 1973-byte map header",
                   static_cast<std::int64_t>(got));
  if (header.ViewValid != kViewValidMark) ApplyViewDefaults(header);
  if (TResult<void> r = CheckGrid(); !r) return r;

  Gauge_.Step(20, 100);
  Net_.ClearNet();
  Gauge_.Step(40, 100);
  Net_.Overlays.clear();
  Gauge_.Step(60, 100);
  Net_.Texts.clear();

  // What the grid and the section counts claim, against what the file still holds, before
  // anything is allocated for the grid: a short file is refused at once, whatever it claims.
  for (auto section : {&TMapReader::ReadHeightsCount, &TMapReader::LookAtTerrainsCount})
    if (TResult<void> r = (this->*section)(); !r) return r;

  // The cells and the points of the grid.
  Gauge_.Step(80, 100);
  // A cancel is this load's; no memory for the grid says so.
  auto built = [](TResult<void> r) -> TResult<void> {
    if (r.Ok()) return r;
    if (r.Error().IsCancelled()) return Cancelled();
    return r;
  };
  if (TResult<void> r = built(Net_.BuildGrid(header.GridRows, header.GridCols, &Status_)); !r) return r;
  Gauge_.Step(90, 100);
  auto range = [&](std::int16_t extent, int sign) {
    return static_cast<long double>(static_cast<std::int32_t>(header.NetScale) * (sign * extent) / 20);
  };
  if (TResult<void> r = built(Net_.LayoutGrid(header.GridRows, header.GridCols, range(header.ExtentX, -1),
                                              range(header.ExtentX, 1), range(header.ExtentY, -1),
                                              range(header.ExtentY, 1), &Status_));
      !r)
    return r;
  Gauge_.Step(100, 100);
  if (TResult<void> r = CancelCheck(); !r) return r;
  Pool_ = &Net_.Workers(GridCells());

  for (auto section : {&TMapReader::StoreHeights, &TMapReader::ReadTerrainsCount, &TMapReader::ReadTerrains,
                       &TMapReader::ReadOverlays, &TMapReader::ReadTexts})
    if (TResult<void> r = (this->*section)(); !r) return r;
  return {};
}

TResult<void> TMapReader::ReadHeightsCount() {
  const std::int64_t at = Stream_.Position();
  if (TResult<void> r = ReadField(&HeightCount_, 4, "the heights count"); !r) return r;
  if (HeightCount_ > GridPoints())
    return Damaged("heights count " + std::to_string(HeightCount_) + " is larger than the grid's " +
                       Plural(GridPoints(), "point", "points"),
                   at);
  if (HeightCount_ > 0 && !Holds(HeightCount_, 2))
    return Damaged("the file ends before its " + Plural(HeightCount_, "height", "heights"), at + 4);
  return {};
}

// The terrains count follows the heights; it is looked at before they are read, so that a file
// that cannot hold its terrain codes is refused before the grid is made.
TResult<void> TMapReader::LookAtTerrainsCount() {
  const std::int64_t at = Stream_.Position() + std::int64_t{HeightCount_ > 0 ? HeightCount_ : 0} * 2;
  if (Stream_.ReadAt(at, &TerrainCount_, 4) != 4) return Damaged("the file ends inside the terrains count", at);
  return CheckTerrainsCount(at);
}

TResult<void> TMapReader::ReadTerrainsCount() {
  const std::int64_t at = Stream_.Position();
  if (TResult<void> r = ReadField(&TerrainCount_, 4, "the terrains count"); !r) return r;
  return CheckTerrainsCount(at);  // again: the file may have changed since
}

TResult<void> TMapReader::CheckTerrainsCount(std::int64_t at) {
  if (TerrainCount_ > GridCells())
    return Damaged("terrains count " + std::to_string(TerrainCount_) + " is larger than the grid's " +
                       Plural(GridCells(), "cell", "cells"),
                   at);
  const std::int64_t size = Stream_.Size();
  if (TerrainCount_ > 0 && size >= 0 && static_cast<long double>(TerrainCount_) * 2 > static_cast<long double>(size - (at + 4)))
    return Damaged("the file ends before its " + Plural(TerrainCount_, "terrain code", "terrain codes"), at + 4);
  return {};
}

TResult<void> TMapReader::StoreHeights() {
  Stage("Loading Heights");
  Stepped_ = 0;
  const std::int64_t count = HeightCount_ > 0 ? HeightCount_ : 0;
  const std::int64_t at = Stream_.Position();
  const std::int64_t chunks = (count + kChunk - 1) / kChunk;
  // The range of the known heights, per chunk.
  struct TRange {
    std::int16_t Max = 0, Min = 32000;
  };
  std::vector<TRange> ranges(static_cast<std::size_t>(chunks));
  std::int16_t* points = Net_.Heights().data();
  std::atomic<bool> cut{false};
  const bool whole = Pool_->ForChunks(
      count, kChunk,
      [&](std::int64_t from, std::int64_t to) {
        // Each chunk reads its own heights straight into the points: they are the points' own,
        // in the same order.
        const auto bytes = static_cast<std::size_t>(to - from) * 2;
        if (Stream_.ReadAt(at + from * 2, points + from, bytes) != bytes) return cut.store(true);
        TRange r;
        for (std::int64_t i = from; i < to; ++i) {
          const std::int16_t z = points[i];
          if (z != kNoHeight) {
            r.Max = std::max(r.Max, z);
            r.Min = std::min(r.Min, z);
          }
        }
        ranges[static_cast<std::size_t>(from / kChunk)] = r;
      },
      [&](std::int64_t done) { return !cut && Progress(done, count); });
  if (cut || !Stream_.SeekTo(at + count * 2)) return Damaged("the file ends inside the heights", at);
  if (!whole || !Progress(count, count)) return Cancelled();  // the heights read so far stay
  TRange all;
  for (const TRange& r : ranges) {
    all.Max = std::max(all.Max, r.Max);
    all.Min = std::min(all.Min, r.Min);
  }
  Net_.Header.MaxTerrainHeight = all.Max;
  Net_.Header.MinTerrainHeight = all.Min;
  return {};
}

TResult<void> TMapReader::ReadTerrains() {
  Stage("Loading Terrains");
  Stepped_ = 0;
  const std::int64_t count = TerrainCount_ > 0 ? TerrainCount_ : 0;
  const std::int64_t at = Stream_.Position();
  const std::int16_t cols = Net_.Header.GridCols;
  const TCellValueTables values(Net_.Header.CellSpacing);
  const std::int16_t* points = Net_.Heights().data();
  TGridCell* cells = Net_.CellRecords().data();
  std::atomic<bool> cut{false};
  const bool whole = Pool_->ForChunks(
      count, kChunk,
      [&, cells, points, cols](std::int64_t from, std::int64_t to) {
        // Each chunk reads its own codes: a large map's codes never take memory of their own.
        std::int16_t code[kChunk];
        const auto bytes = static_cast<std::size_t>(to - from) * 2;
        if (Stream_.ReadAt(at + from * 2, code, bytes) != bytes) return cut.store(true);
        const TCellValueTables::TView cellValues = values.View();
        T3DObject::TFirstPointWalk corners = Net_.FirstPointsFrom(from);
        for (std::int64_t i = from; i < to; ++i) {
          TGridCell c = cells[i];
          const std::int16_t* p = points + (corners.Next() - 1);  // the grid's own cells: corners in the grid
          const std::int16_t h[4] = {p[0], p[1], p[cols + 1], p[cols]};
          const TCellValues v = cellValues(h);
          c.Terrain = code[i - from];
          c.HasGap = v.HasGap;
          c.MeanHeight = v.Mean;
          c.Aspect = v.Aspect;
          c.Slope = v.Slope;
          cells[i] = c;
        }
      },
      [&](std::int64_t done) { return !cut && Progress(done, count); });
  if (cut || !Stream_.SeekTo(at + count * 2)) return Damaged("the file ends inside the terrain codes", at);
  if (!whole || !Progress(count, count)) return Cancelled();  // the cells done so far keep their values
  return {};
}

bool TMapReader::Progress(std::int64_t done, std::int64_t total) {
  // The gauge takes every value that a step after each record would have given it, in order.
  for (std::int64_t i = Stepped_ + 1; i <= done;) {
    Gauge_.Step(i, total);
    const std::int64_t percent = i * 100 / total;
    i = std::max(i + 1, ((percent + 1) * total + 99) / 100);  // the first record of the next percent
  }
  Stepped_ = std::max(Stepped_, done);
  return Poll_.Now();
}

TResult<void> TMapReader::ReadOverlays() {
  Stage("Loading Overlays");
  const std::int64_t at = Stream_.Position();
  std::int16_t count;
  if (TResult<void> r = ReadField(&count, 2, "the overlay objects count"); !r) return r;
  if (count > 0 && !Holds(count, kOverlayEntryMin))
    return Damaged("overlay objects count " + std::to_string(count) + " is more than the rest of the file holds", at);
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::int64_t entryAt = Stream_.Position();
    TOverlayRecord record;
    if (TResult<void> r = ReadField(&record, sizeof record, "an overlay object"); !r) return r;
    std::unique_ptr<TGraphObject> object = MakeGraphObject(record);
    std::int16_t n;
    const std::int64_t countAt = Stream_.Position();
    if (TResult<void> r = ReadField(&n, 2, "an overlay object's point count"); !r) return r;
    if (n > 0 && !Holds(n, sizeof(TOverlayPoint)))
      return Damaged("overlay object " + std::to_string(i) + " (at byte " + std::to_string(entryAt) + ") has " +
                         Plural(n, "point", "points") + ", more than the rest of the file holds",
                     countAt);
    if (n > 0) {
      object->Points.resize(static_cast<std::size_t>(n));
      if (TResult<void> r = ReadField(object->Points.data(), object->Points.size() * sizeof(TOverlayPoint),
                                      "an overlay object's points");
          !r)
        return r;
    }
    Net_.Overlays.push_back(std::move(object));
    Gauge_.Step(i, count);
    if (TResult<void> r = CancelCheck(); !r) return r;
  }
  return {};
}

TResult<void> TMapReader::ReadTexts() {
  Stage("Loading Text");
  const std::int64_t at = Stream_.Position();
  std::int16_t count;
  if (TResult<void> r = ReadField(&count, 2, "the text items count"); !r) return r;
  if (count > 0 && !Holds(count, kTextEntryMin))
    return Damaged("text items count " + std::to_string(count) + " is more than the rest of the file holds", at);
  for (std::int32_t i = 1; i <= count; ++i) {
    TTextRecord record;
    const std::int64_t lengthAt = Stream_.Position() + static_cast<std::int64_t>(offsetof(TTextRecord, Length));
    if (TResult<void> r = ReadField(&record, sizeof record, "a text item"); !r) return r;
    const std::int16_t length = record.Length;
    if (length < 0 || length > kMaxTextLength)
      return Damaged("text item " + std::to_string(i) + " has length " + std::to_string(length) +
                         ", outside 0.." + std::to_string(kMaxTextLength),
                     lengthAt);
    char buffer[kMaxTextLength + 1] = {};
    if (TResult<void> r = ReadField(buffer, static_cast<std::size_t>(length) + 1, "a text item's characters"); !r)
      return r;
    auto item = std::make_unique<TEnhString>();
    ApplyTextRecord(record, *item);
    item->Text.assign(buffer, strnlen(buffer, static_cast<std::size_t>(length) + 1));
    Net_.Texts.push_back(std::move(item));
    Gauge_.Step(i, count);
    if (TResult<void> r = CancelCheck(); !r) return r;
  }
  return {};
}

// Collects small writes into blocks, so that a map of millions of records is a few hundred
// writes to the stream; the first refusal is kept.
class TBlockWriter {
 public:
  explicit TBlockWriter(TStream& stream) : Stream_(stream) { Buffer_.reserve(kBlock); }
  void Put(const void* p, std::size_t n) {
    if (Buffer_.size() + n > kBlock) Flush();
    const auto* b = static_cast<const std::uint8_t*>(p);
    Buffer_.insert(Buffer_.end(), b, b + n);
  }
  // Writes the 16-bit field(i) of records [0, count) (the heights of the points, the codes of the
  // cells), a block at a time; false when poll, asked after each block, says to stop.
  template <typename TField, typename TPoll>
  bool PutFields(std::int64_t count, TField field, TPoll poll) {
    constexpr std::int64_t kPerBlock = kBlock / 2;
    for (std::int64_t i = 0; i < count;) {
      Flush();
      const std::int64_t n = std::min(count - i, kPerBlock);
      Buffer_.resize(static_cast<std::size_t>(n) * 2);
      std::uint8_t* to = Buffer_.data();
      for (const std::int64_t end = i + n; i < end; ++i, to += 2) {
        const std::int16_t v = field(i);
        std::memcpy(to, &v, 2);
      }
      if (!poll(n)) return false;
    }
    return true;
  }
  bool Flush() {
    if (Ok_ && !Buffer_.empty()) Ok_ = Stream_.Write(Buffer_.data(), Buffer_.size());
    Buffer_.clear();
    return Ok_;
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  TStream& Stream_;
  std::vector<std::uint8_t> Buffer_;
  bool Ok_ = true;
};

}  // namespace

TResult<void> TNet::LoadFromStream(TStream& stream) {
  Loaded_ = false;
  TResult<void> result;
  {
    std::unique_ptr<TStatus> status = MakeStatus(StatusFactory);
    TMapReader reader(*this, stream, *status);
    result = reader.Run();
  }  // the progress display goes before the result is known to the caller
  if (!result) Header.ExtentX = 0;
  Loaded_ = result.Ok();
  return result;
}

TResult<void> TNet::WriteHeader(TStream& stream) {
  Header.Version = kMapVersion;
  Header.ViewValid = kViewValidMark;
  std::int32_t points = static_cast<std::int32_t>(Header.GridCols) * Header.GridRows;
  std::int32_t cells = static_cast<std::int32_t>(Header.GridCols - 1) * (Header.GridRows - 1);
  if (stream.Write(&Header, kMapHeaderSize) && stream.Write(&points, 4) && stream.Write(&cells, 4)) return {};
  return TError::Failure("the map's header could not be written");
}

TResult<void> WriteMap(TNet& net, TStream& stream, TStatus* status) {
  const std::int32_t points = static_cast<std::int32_t>(net.Header.GridCols) * net.Header.GridRows;
  const std::int32_t cells = static_cast<std::int32_t>(net.Header.GridCols - 1) * (net.Header.GridRows - 1);
  if (net.Header.GridCols < 2 || net.Header.GridRows < 2 || points > net.PointCount() || cells > net.CellCount())
    return TError::Failure("the map's grid of " + std::to_string(net.Header.GridCols) + " x " +
                           std::to_string(net.Header.GridRows) + " points is not built");
  if (net.Overlays.size() > 32767)
    return TError::Failure("the map has " + std::to_string(net.Overlays.size()) +
                           " overlay objects, more than the 32767 a map file holds");
  for (std::size_t i = 0; i < net.Overlays.size(); ++i)
    if (net.Overlays[i]->Points.size() > 32767)
      return TError::Failure("overlay object " + std::to_string(i + 1) + " has " +
                             std::to_string(net.Overlays[i]->Points.size()) +
                             " points, more than the 32767 a map file holds");
  if (net.Texts.size() > 32767)
    return TError::Failure("the map has " + std::to_string(net.Texts.size()) +
                           " texts, more than the 32767 a map file holds");

  // WriteHeader writes the heights count; the heights and everything after follow it here.
  TMemoryStream head;
  if (TResult<void> r = net.WriteHeader(head); !r) return r;
  const auto& hb = head.Bytes();
  TBlockWriter out(stream);
  TStatusPoll poll(status);
  const TError cancelled = TError::Cancel("writing the map was cancelled");
  const std::span<const std::int16_t> heights = std::as_const(net).Heights();
  const std::span<const TGridCell> cellRecords = net.CellRecords();
  const auto going = [&](std::int64_t n) { return poll.Done(n); };
  out.Put(hb.data(), kMapHeaderSize + 4);
  if (!out.PutFields(points, [&](std::int64_t i) { return heights[static_cast<std::size_t>(i)]; }, going))
    return cancelled;
  out.Put(hb.data() + kMapHeaderSize + 4, 4);
  if (!out.PutFields(cells, [&](std::int64_t i) { return cellRecords[static_cast<std::size_t>(i)].Terrain; }, going))
    return cancelled;

  const std::int16_t overlayCount = static_cast<std::int16_t>(net.Overlays.size());
  out.Put(&overlayCount, 2);
  for (const auto& o : net.Overlays) {
    const std::int16_t n = static_cast<std::int16_t>(o->Points.size());
    out.Put(&o->Record, sizeof o->Record);
    out.Put(&n, 2);
    if (n > 0) out.Put(o->Points.data(), o->Points.size() * sizeof(TOverlayPoint));
  }

  const std::int16_t textCount = static_cast<std::int16_t>(net.Texts.size());
  out.Put(&textCount, 2);
  for (const auto& t : net.Texts) {
    const TTextRecord record = TextRecordOf(*t);
    const std::uint8_t zero = 0;
    out.Put(&record, sizeof record);
    out.Put(t->Text.data(), static_cast<std::size_t>(std::int16_t{record.Length}));
    out.Put(&zero, 1);
  }
  if (!out.Flush()) return TError::Failure("the map could not be written");
  return {};
}

TOutputWriter MapFileWriter(TNet& net, const std::string& path, TStatus* status) {
  return [&net, path, status](TStream& out) -> TResult<void> {
    if (TResult<void> written = WriteMap(net, out, status); !written) return written.TakeError().InFile(path);
    return {};
  };
}

TResult<void> WriteMapFile(TNet& net, const std::string& path, const TOutputOptions& options, TStatus* status) {
  return WriteOutputFile(path, MapFileWriter(net, path, status), options);
}

TResult<void> LoadMapFile(TNet& net, const std::string& path) {
  auto opened = OpenInputFile(path);
  if (!opened) return opened.TakeError();
  TFileStream& file = *opened.Value();
  net.Companion = {};
  TMapSource source;
  source.Path = path;
  if (auto id = IdentifyFile(path)) source.Identity = id.Value();
  source.Size = file.Size();
  // The header as it stands in the file, before the loader fills in defaults: what a later
  // write-back checks the file against.
  file.Read(source.HeaderAsRead.data(), kMapHeaderSize);
  if (!file.Rewind()) return TError::Failure("cannot read the file from its start: " + SystemErrorText(), path);
  TResult<void> loaded = net.LoadFromStream(file);
  if (!loaded) return loaded.TakeError().InFile(path);
  net.Source = std::move(source);
  net.Companion = ReadCompanionFile(path);
  return {};
}

TResult<void> SaveViewSettings(TNet& net, const std::string& path) {
  if (!net.Loaded()) return TError::Failure("the map did not load completely; its file is left as it is", path);
  if (IsReadOnlyFile(path)) return TError::Failure("the file is read-only; its view settings are not written", path);
  // The map must still be the file that was read: a map replaced or cut short meanwhile is left
  // alone rather than given a header that does not belong to it.
  const TMapSource& source = net.Source;
  auto bytes = ReadInputFile(path, source.Size < 0 ? 0 : source.Size);
  if (!bytes || static_cast<std::int64_t>(bytes.Value().size()) != source.Size || bytes.Value().size() < kMapHeaderSize ||
      std::memcmp(bytes.Value().data(), source.HeaderAsRead.data(), kMapHeaderSize) != 0)
    return TError::Failure("the file has changed since the map was loaded; its view settings are not written", path);
  TMapHeader block = net.Header;
  block.ViewValid = kViewValidMark;
  std::memcpy(bytes.Value().data(), &block, kMapHeaderSize);
  const std::vector<std::uint8_t>& mapBytes = bytes.Value();
  std::vector<TOutputMember> outputs{{path, [&mapBytes, &path](TStream& out) -> TResult<void> {
                                        if (!out.Write(mapBytes.data(), mapBytes.size()))
                                          return TError::Failure("the write failed", path);
                                        return {};
                                      }}};
  // The companion goes with the header when its content changed, or neither does.
  const bool companion = net.Companion.Changed();
  if (companion) {
    if (TResult<void> writable = CheckCompanionWritable(net.Companion, path); !writable) return writable;
    outputs.push_back({CompanionPathFor(path), CompanionWriter(net.Companion.Content)});
  }
  if (TResult<void> written = WriteOutputFiles(outputs); !written) return written;
  std::memcpy(net.Source.HeaderAsRead.data(), &block, kMapHeaderSize);
  if (companion) {
    net.Companion.State = TCompanionFile::TState::Read;
    net.Companion.TextAsRead = net.Companion.Content.Text();
  }
  return {};
}

}  // namespace moravane
