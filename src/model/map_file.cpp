// Reading and writing landscape map files. A file is a sequence of packed little-endian sections:
//   header (1973 bytes) | int32 H, H x int16 heights | int32 T, T x int16 terrain codes |
//   int16 V, V overlay entries | int16 X, X text entries
// Anything after the texts is ignored. The reader checks every count against the grid and against
// the bytes left in the file before it reads or allocates, and stops at the first inconsistency
// with a reason and the byte offset where it lies.

#include <cstdio>
#include <cstring>
#include <string>

#include "model/net.h"
#include "platform/file_input.h"
#include "platform/file_output.h"
#include "util/numeric.h"

namespace moravane {
namespace {

constexpr std::size_t kOverlayEntryMin = sizeof(TOverlayRecord) + 2;  // record and point count
constexpr std::size_t kTextFixedPart = 50 + 4 + 8 + 12 + 2;             // LogFont .. PointSize
constexpr std::size_t kTextEntryMin = kTextFixedPart + 2 + 1;           // length and the zero byte
constexpr std::size_t kTextBufferSize = 82;

std::string Plural(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One load: the stream, the net and its progress display, and the first error met.
class TMapReader {
 public:
  TMapReader(TNet& net, TStream& stream, TStatus& status, TLoadError& error)
      : Net_(net), Stream_(stream), Status_(status), Gauge_(status), Error_(error) {}

  bool Run();

 private:
  TNet& Net_;
  TStream& Stream_;
  TStatus& Status_;
  TGaugeTracker Gauge_;
  TLoadError& Error_;

  bool Fail(TLoadError::TKind kind, std::string reason, std::int64_t offset) {
    Error_.Kind = kind;
    Error_.Reason = std::move(reason);
    Error_.Offset = offset;
    return false;
  }
  bool Damaged(std::string reason, std::int64_t offset) {
    return Fail(TLoadError::TKind::Damaged, std::move(reason), offset);
  }
  // Reads n bytes or fails naming what was being read.
  bool ReadField(void* dst, std::size_t n, const char* what) {
    std::int64_t at = Stream_.Position();
    if (Stream_.ReadExact(dst, n)) return true;
    return Damaged(std::string("the file ends inside ") + what, at);
  }
  // Whether the file still holds count entries of at least entrySize bytes each.
  bool Holds(long long count, std::size_t entrySize) const {
    std::int64_t left = Stream_.Remaining();
    return left < 0 || static_cast<long double>(count) * entrySize <= static_cast<long double>(left);
  }
  bool CancelCheck() {
    Status_.ProcessMessages();
    if (Status_.Continue()) return true;
    return Fail(TLoadError::TKind::Cancelled, "loading was cancelled", -1);
  }
  void Stage(const char* text) {
    Status_.SetLine2(text);
    Status_.Refresh();
  }

  bool CheckGrid();
  bool ReadHeights();
  bool ReadTerrains();
  bool ReadOverlays();
  bool ReadTexts();
};

bool TMapReader::CheckGrid() {
  const TMapHeader& h = Net_.Header;
  if (h.GridCols < 2 || h.GridRows < 2)
    return Damaged("the grid of " + std::to_string(h.GridCols) + " x " + std::to_string(h.GridRows) +
                       " points is smaller than 2 x 2",
                   offsetof(TMapHeader, GridCols));
  long long points = static_cast<long long>(h.GridCols) * h.GridRows;
  if (points > Net_.MaxGridPoints || points > TCollection::kMaxLimit)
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
  return true;
}

bool TMapReader::Run() {
  TMapHeader& header = Net_.Header;

  // 1. The progress display.
  Status_.Show();
  Status_.SetCaption("Loading Status");
  Status_.SetLine1("Loading");
  Status_.SetLine2("Initialization");
  Status_.SetGauge(0);
  Status_.Refresh();

  // 2-4. The header, its version and, when it has none, the default view.
  std::uint8_t raw[kMapHeaderSize];
  std::size_t got = Stream_.Read(raw, kMapHeaderSize);
  std::memcpy(&header, raw, got);
  if (got >= 2 && !IsAcceptedVersion(header.Version))
    return Fail(TLoadError::TKind::WrongVersion,
                "not a landscape map of a known version (version field 0x" +
                    [](unsigned v) {
                      char b[8];
                      std::snprintf(b, sizeof b, "%04X", v);
                      return std::string(b);
                    }(header.Version) +
                    ")",
                0);
  if (got < kMapHeaderSize)
    return Damaged("the file is " + Plural(static_cast<long long>(got), "byte", "bytes") +
                       " long, shorter than the 1973-byte map header",
                   static_cast<std::int64_t>(got));
  if (header.ViewValid != kViewValidMark) ApplyViewDefaults(header);
  if (!CheckGrid()) return false;

  // 5-10. An empty net, then the cells and the points of the grid.
  Gauge_.Step(20, 100);
  Net_.ClearNet();
  Gauge_.Step(40, 100);
  Net_.Overlays.clear();
  Gauge_.Step(60, 100);
  Net_.Texts.clear();
  Gauge_.Step(80, 100);
  Net_.BuildGrid(header.GridRows, header.GridCols);
  Gauge_.Step(90, 100);
  auto range = [&](std::int16_t extent, int sign) {
    return static_cast<long double>(static_cast<std::int32_t>(header.NetScale) * (sign * extent) / 20);
  };
  Net_.LayoutGrid(header.GridRows, header.GridCols, range(header.ExtentX, -1), range(header.ExtentX, 1),
                  range(header.ExtentY, -1), range(header.ExtentY, 1));
  const long long points = static_cast<long long>(header.GridCols) * header.GridRows;
  const long long cells = static_cast<long long>(header.GridCols - 1) * (header.GridRows - 1);
  if (Net_.Points.Count() != points || Net_.Cells.Count() != cells)
    return Fail(TLoadError::TKind::OutOfMemory,
                "not enough memory for a grid of " + Plural(points, "point", "points"), -1);
  Gauge_.Step(100, 100);
  if (!CancelCheck()) return false;

  return ReadHeights() && ReadTerrains() && ReadOverlays() && ReadTexts();
}

bool TMapReader::ReadHeights() {
  TMapHeader& header = Net_.Header;
  const std::int64_t at = Stream_.Position();
  std::int32_t count;
  if (!ReadField(&count, 4, "the heights count")) return false;
  Stage("Loading Heights");
  if (count > Net_.Points.Count())
    return Damaged("heights count " + std::to_string(count) + " is larger than the grid's " +
                       Plural(Net_.Points.Count(), "point", "points"),
                   at);
  if (count > 0 && !Holds(count, 2))
    return Damaged("the file ends before its " + Plural(count, "height", "heights"), at + 4);
  std::int16_t maxH = 0, minH = 32000;
  for (std::int32_t i = 1; i <= count; ++i) {
    TGridPoint* p = Net_.GetPoint(i);
    if (!ReadField(&p->Z, 2, "the heights")) return false;
    if (p->Z != kNoHeight) {
      if (p->Z > maxH) maxH = p->Z;
      if (p->Z < minH) minH = p->Z;
    }
    Net_.PutPoint(i, p);
    Gauge_.Step(i, count);
    if (!CancelCheck()) return false;
  }
  header.MaxTerrainHeight = maxH;
  header.MinTerrainHeight = minH;
  return true;
}

bool TMapReader::ReadTerrains() {
  const std::int16_t cols = Net_.Header.GridCols;
  const std::int64_t at = Stream_.Position();
  std::int32_t count;
  if (!ReadField(&count, 4, "the terrains count")) return false;
  Stage("Loading Terrains");
  if (count > Net_.Cells.Count())
    return Damaged("terrains count " + std::to_string(count) + " is larger than the grid's " +
                       Plural(Net_.Cells.Count(), "cell", "cells"),
                   at);
  if (count > 0 && !Holds(count, 2))
    return Damaged("the file ends before its " + Plural(count, "terrain code", "terrain codes"), at + 4);
  for (std::int32_t i = 1; i <= count; ++i) {
    std::int16_t code;
    if (!ReadField(&code, 2, "the terrain codes")) return false;
    TGridCell* c = Net_.GetCell(i);
    std::int16_t h[4];
    for (int k = 0; k < 4; ++k) h[k] = Net_.GetPoint(TNet::CornerIndex(k + 1, cols, *c))->Z;
    TCellValues v = Net_.ComputeCell(h);
    c->Terrain = code;
    c->HasGap = v.HasGap;
    c->MeanHeight = v.Mean;
    c->Aspect = v.Aspect;
    c->Slope = v.Slope;
    Net_.PutCell(i, c);
    Gauge_.Step(i, count);
    if (!CancelCheck()) return false;
  }
  return true;
}

bool TMapReader::ReadOverlays() {
  Stage("Loading Overlays");
  const std::int64_t at = Stream_.Position();
  std::int16_t count;
  if (!ReadField(&count, 2, "the overlay objects count")) return false;
  if (count > 0 && !Holds(count, kOverlayEntryMin))
    return Damaged("overlay objects count " + std::to_string(count) + " is more than the rest of the file holds", at);
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::int64_t entryAt = Stream_.Position();
    TOverlayRecord record;
    if (!ReadField(&record, sizeof record, "an overlay object")) return false;
    std::unique_ptr<TGraphObject> object = MakeGraphObject(record);
    std::int16_t n;
    const std::int64_t countAt = Stream_.Position();
    if (!ReadField(&n, 2, "an overlay object's point count")) return false;
    if (n > 0 && !Holds(n, sizeof(TOverlayPoint)))
      return Damaged("overlay object " + std::to_string(i) + " (at byte " + std::to_string(entryAt) + ") has " +
                         Plural(n, "point", "points") + ", more than the rest of the file holds",
                     countAt);
    if (n > 0) object->Points.resize(static_cast<std::size_t>(n));
    for (std::int32_t j = 0; j < n; ++j)
      if (!ReadField(&object->Points[j], sizeof(TOverlayPoint), "an overlay object's points")) return false;
    Net_.Overlays.push_back(std::move(object));
    Gauge_.Step(i, count);
    if (!CancelCheck()) return false;
  }
  return true;
}

bool TMapReader::ReadTexts() {
  Stage("Loading Text");
  const std::int64_t at = Stream_.Position();
  std::int16_t count;
  if (!ReadField(&count, 2, "the text items count")) return false;
  if (count > 0 && !Holds(count, kTextEntryMin))
    return Damaged("text items count " + std::to_string(count) + " is more than the rest of the file holds", at);
  for (std::int32_t i = 1; i <= count; ++i) {
    auto item = std::make_unique<TEnhString>();
    std::uint8_t fixed[kTextFixedPart];
    if (!ReadField(fixed, sizeof fixed, "a text item")) return false;
    std::memcpy(&item->LogFont, fixed, 50);
    std::memcpy(&item->Colour, fixed + 50, 4);
    std::memcpy(&item->Bounds, fixed + 54, 8);
    std::memcpy(&item->PosX, fixed + 62, 6);
    std::memcpy(&item->PosY, fixed + 68, 6);
    std::memcpy(&item->PointSize, fixed + 74, 2);
    const std::int64_t lengthAt = Stream_.Position();
    std::int16_t length;
    if (!ReadField(&length, 2, "a text item's length")) return false;
    if (length < 0 || length > kMaxTextLength)
      return Damaged("text item " + std::to_string(i) + " has length " + std::to_string(length) +
                         ", outside 0.." + std::to_string(kMaxTextLength),
                     lengthAt);
    char buffer[kTextBufferSize] = {};
    if (!ReadField(buffer, static_cast<std::size_t>(length) + 1, "a text item's characters")) return false;
    item->Text.assign(buffer, strnlen(buffer, static_cast<std::size_t>(length) + 1));
    Net_.Texts.push_back(std::move(item));
    Gauge_.Step(i, count);
    if (!CancelCheck()) return false;
  }
  return true;
}

bool WriteAll(TStream& s, const void* p, std::size_t n) { return s.Write(p, n); }

}  // namespace

bool TNet::LoadFromStream(TStream& stream) {
  Loaded_ = false;
  LoadError_ = TLoadError{};
  bool ok;
  {
    std::unique_ptr<TStatus> status = MakeStatus(StatusFactory);
    TMapReader reader(*this, stream, *status, LoadError_);
    ok = reader.Run();
  }  // the progress display goes before the result is known to the caller
  if (!ok) Header.ExtentX = 0;
  Loaded_ = ok;
  return ok;
}

bool TNet::WriteHeader(TStream& stream) {
  Header.Version = kMapVersion;
  Header.ViewValid = kViewValidMark;
  std::int32_t points = static_cast<std::int32_t>(Header.GridCols) * Header.GridRows;
  std::int32_t cells = static_cast<std::int32_t>(Header.GridCols - 1) * (Header.GridRows - 1);
  return WriteAll(stream, &Header, kMapHeaderSize) && WriteAll(stream, &points, 4) && WriteAll(stream, &cells, 4);
}

bool WriteMap(TNet& net, TStream& stream) {
  std::int32_t points = static_cast<std::int32_t>(net.Header.GridCols) * net.Header.GridRows;
  std::int32_t cells = static_cast<std::int32_t>(net.Header.GridCols - 1) * (net.Header.GridRows - 1);
  if (points > net.Points.Count() || cells > net.Cells.Count()) return false;  // the grid is not built
  // WriteHeader writes the heights count; the heights and everything after follow it here.
  TMemoryStream head;
  if (!net.WriteHeader(head)) return false;
  const auto& hb = head.Bytes();
  if (!stream.Write(hb.data(), kMapHeaderSize + 4)) return false;
  for (std::int32_t i = 1; i <= points; ++i)
    if (!stream.Write(&net.GetPoint(i)->Z, 2)) return false;
  if (!stream.Write(hb.data() + kMapHeaderSize + 4, 4)) return false;
  for (std::int32_t i = 1; i <= cells; ++i)
    if (!stream.Write(&net.GetCell(i)->Terrain, 2)) return false;

  std::int16_t overlayCount = static_cast<std::int16_t>(net.Overlays.size());
  if (net.Overlays.size() > 32767 || !stream.Write(&overlayCount, 2)) return false;
  for (const auto& o : net.Overlays) {
    std::int16_t n = static_cast<std::int16_t>(o->Points.size());
    if (o->Points.size() > 32767) return false;
    if (!stream.Write(&o->Record, sizeof o->Record) || !stream.Write(&n, 2)) return false;
    if (n > 0 && !stream.Write(o->Points.data(), o->Points.size() * sizeof(TOverlayPoint))) return false;
  }

  std::int16_t textCount = static_cast<std::int16_t>(net.Texts.size());
  if (net.Texts.size() > 32767 || !stream.Write(&textCount, 2)) return false;
  for (const auto& t : net.Texts) {
    std::uint8_t fixed[kTextFixedPart];
    std::memcpy(fixed, &t->LogFont, 50);
    std::memcpy(fixed + 50, &t->Colour, 4);
    std::memcpy(fixed + 54, &t->Bounds, 8);
    std::memcpy(fixed + 62, &t->PosX, 6);
    std::memcpy(fixed + 68, &t->PosY, 6);
    std::memcpy(fixed + 74, &t->PointSize, 2);
    std::size_t len = t->Text.size() < kMaxTextLength ? t->Text.size() : kMaxTextLength;
    std::int16_t length = static_cast<std::int16_t>(len);
    const std::uint8_t zero = 0;
    if (!stream.Write(fixed, sizeof fixed) || !stream.Write(&length, 2) ||
        (len > 0 && !stream.Write(t->Text.data(), len)) || !stream.Write(&zero, 1))
      return false;
  }
  return true;
}

TResult<void> WriteMapFile(TNet& net, const std::string& path, const TOutputOptions& options) {
  return WriteOutputFile(
      path,
      [&](TStream& out) -> TResult<void> {
        if (!WriteMap(net, out)) return TError::Failure("writing the map failed", path);
        return {};
      },
      options);
}

TResult<void> LoadMapFile(TNet& net, const std::string& path) {
  auto opened = OpenInputFile(path);
  if (!opened) return opened.TakeError();
  TFileStream& file = *opened.Value();
  TMapSource source;
  source.Path = path;
  if (auto id = IdentifyFile(path)) source.Identity = id.Value();
  source.Size = file.Size();
  // The header as it stands in the file, before the loader fills in defaults: what a later
  // write-back checks the file against.
  file.Read(source.HeaderAsRead.data(), kMapHeaderSize);
  if (!file.Rewind()) return TError::Failure("cannot read the file from its start: " + SystemErrorText(), path);
  if (net.LoadFromStream(file)) {
    net.Source = std::move(source);
    return {};
  }
  const TLoadError& e = net.LastLoadError();
  TError error = e.Kind == TLoadError::TKind::Cancelled ? TError::Cancel("loading was cancelled", path)
                                                         : TError::Failure(e.Reason, path, e.Offset);
  return error;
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
  if (TResult<void> written = WriteOutputFile(path, bytes.Value()); !written) return written;
  std::memcpy(net.Source.HeaderAsRead.data(), &block, kMapHeaderSize);
  return {};
}

}  // namespace moravane
