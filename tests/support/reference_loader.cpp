/*
 * Rebuilds a net from map bytes by small sequential reads, in file order: header, heights,
 * terrains, overlays, texts. The header's sizes first give the grid its cells and points, which
 * the later sections fill in by index. Cell values are worked out from the corner heights, so the
 * terrains can be handled only once the heights are in. Loading stops at the first short or
 * refused read and leaves the net as far as it got.
 */
#include "support/reference_loader.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "util/numeric.h"

namespace moravane::testing {
namespace {

// Reads n bytes at a time from the file's bytes; false past their end.
class TReader {
 public:
  // Keeps a reference, so the vector must outlive the reader.
  explicit TReader(const std::vector<std::uint8_t>& bytes) : Bytes_(bytes) {}
  bool Read(void* dst, std::size_t n) {
    // Pos_ never passes the size, so the subtraction can't wrap, whereas Pos_ + n could. A refused
    // read leaves the position alone.
    if (Bytes_.size() - Pos_ < n) return false;
    std::memcpy(dst, Bytes_.data() + Pos_, n);
    Pos_ += n;
    return true;
  }

 private:
  const std::vector<std::uint8_t>& Bytes_;
  std::size_t Pos_ = 0;
};

// Works from point numbers alone, so it can run before the points are added. With 3 columns, the
// cell at i = 2, j = 1 gets the corners 4, 5, 8, 7, going round the cell.
void BuildGridByRecords(TNet& net, std::int16_t rows, std::int16_t cols) {
  for (std::int32_t i = 1; i <= rows - 1; ++i)
    for (std::int32_t j = 1; j <= cols - 1; ++j) {
      std::int32_t a = (i - 1) * cols + j;
      net.AddQuad(a, a + 1, a + cols + 1, a + cols);
    }
}

// Rounds to Real48 after each operation and reaches each position by repeated adding, so rounding
// errors build up step by step. Multiplying the step by the column instead could change the last
// bits.
void LayoutGridByRecords(TNet& net, std::int16_t rows, std::int16_t cols, long double xMin, long double xMax,
                         long double yMin, long double yMax) {
  xMin = RoundReal48(xMin);
  xMax = RoundReal48(xMax);
  yMin = RoundReal48(yMin);
  yMax = RoundReal48(yMax);
  // Divides by the number of points, not of gaps: 3 columns over -50..50 lie at about -50, -16.7
  // and 16.7. The y step is negative when yMin is below yMax, so rows run down from yMax.
  const long double stepX = RoundReal48((xMax - xMin) / cols);
  const long double stepY = RoundReal48((yMin - yMax) / rows);
  net.Header.GridXMin = Real48::From(xMin);
  net.Header.GridYMin = Real48::From(yMin);
  net.Header.GridXMax = Real48::From(xMax);
  net.Header.GridYMax = Real48::From(yMax);
  long double y = yMax;
  for (std::int32_t row = 1; row <= rows; ++row) {
    long double x = xMin;
    for (std::int32_t col = 1; col <= cols; ++col) {
      net.AddPoint(x, y, -1.0L);
      x = RoundReal48(x + stepX);
    }
    y = RoundReal48(y + stepY);
  }
}

}  // namespace

TCellValues ReferenceCellValues(const std::int16_t h[4], std::int16_t cellSpacing) {
  TCellValues v{};
  // A gap only sets the flag; the other values are still computed from all four numbers.
  v.HasGap = (h[0] == kNoHeight || h[1] == kNoHeight || h[2] == kNoHeight || h[3] == kNoHeight) ? 1 : 0;
  int sum = h[0] + h[1] + h[2] + h[3];
  // Ties go to the even number: a sum of 10 gives 2.5 and so 2, while 14 gives 3.5 and so 4.
  v.Mean = static_cast<std::int16_t>(RoundHalfEven(sum / 4.0));
  int kMax = 0, kMin = 0;
  for (int k = 1; k < 4; ++k) {
    if (h[k] > h[kMax]) kMax = k;
    if (h[k] < h[kMin]) kMin = k;
  }
  // Differences across the two diagonals. Their signs pick a quarter turn, with each axis
  // belonging to just one case, so -1 is left for both being zero.
  int d1 = h[0] - h[2];
  int d2 = h[1] - h[3];
  int base;
  if (d2 > 0 && d1 >= 0) base = 0;
  else if (d2 <= 0 && d1 > 0) base = 90;
  else if (d2 >= 0 && d1 < 0) base = 270;
  else if (d2 < 0 && d1 <= 0) base = 180;
  else base = -1;
  v.Aspect = static_cast<std::int16_t>(base);
  // Refines the quarter with whole degrees, fraction dropped. For d1 = 10 and d2 = 20, a is 63 and
  // the aspect 0 + 90 - 63 = 27; for d2 = -20 the base is 90 and the aspect 90 + 63 = 153. A zero
  // difference keeps the base and avoids dividing by zero.
  if (base >= 0 && d1 != 0 && d2 != 0) {
    double q = static_cast<double>(d2) / d1;
    int a = static_cast<int>(std::fabs(std::atan(q) * 180.0 / std::numbers::pi));
    v.Aspect = static_cast<std::int16_t>(q < 0 ? base + a : base + 90 - a);
  }
  const int drop = h[kMax] - h[kMin];
  // Zero spacing can't be divided by, so a drop counts as vertical.
  if (cellSpacing == 0) {
    v.Slope = static_cast<std::int16_t>(drop == 0 ? 0 : 90);
    return v;
  }
  double rise = static_cast<double>(drop) / cellSpacing;
  // Truncated, not rounded: a drop of 5 over spacing 10 is 26.57 degrees and gives 26.
  v.Slope = static_cast<std::int16_t>(std::atan(rise) * 180.0 / std::numbers::pi);
  return v;
}

// The header is overwritten even when its version is refused, but the points, overlays and texts
// are cleared only after that check.
bool ReferenceLoad(TNet& net, const std::vector<std::uint8_t>& bytes) {
  TReader in(bytes);
  TMapHeader& header = net.Header;
  if (!in.Read(&header, kMapHeaderSize) || !IsAcceptedVersion(header.Version)) return false;
  if (header.ViewValid != kViewValidMark) ApplyViewDefaults(header);
  net.ClearNet();
  net.Overlays.clear();
  net.Texts.clear();
  const std::int16_t rows = header.GridRows, cols = header.GridCols;
  BuildGridByRecords(net, rows, cols);
  auto range = [&](std::int16_t extent, int sign) {
    return static_cast<long double>(static_cast<std::int32_t>(header.NetScale) * (sign * extent) / 20);
  };
  LayoutGridByRecords(net, rows, cols, range(header.ExtentX, -1), range(header.ExtentX, 1), range(header.ExtentY, -1),
                      range(header.ExtentY, 1));

  std::int32_t count;
  // A larger count would index past the grid. A smaller one is accepted, and the remaining points
  // stay as laid out.
  if (!in.Read(&count, 4) || count > net.PointCount()) return false;
  std::int16_t maxH = 0, minH = 32000;
  for (std::int32_t i = 1; i <= count; ++i) {
    TGridPoint p = *net.GetPoint(i);
    if (!in.Read(&p.Z, 2)) return false;
    if (p.Z != kNoHeight) {
      if (p.Z > maxH) maxH = p.Z;
      if (p.Z < minH) minH = p.Z;
    }
    net.PutPoint(i, &p);
  }
  header.MaxTerrainHeight = maxH;
  header.MinTerrainHeight = minH;

  if (!in.Read(&count, 4) || count > net.CellCount()) return false;
  for (std::int32_t i = 1; i <= count; ++i) {
    std::int16_t code;
    if (!in.Read(&code, 2)) return false;
    TGridCell c = *net.GetCell(i);
    std::int16_t h[4];
    // Corners are numbered from 1, hence k + 1. Some lie in the next row of points, so the whole
    // height section must already be loaded.
    for (int k = 0; k < 4; ++k) h[k] = net.GetPoint(TNet::CornerIndex(k + 1, cols, net.FirstPointOf(i)))->Z;
    const TCellValues v = ReferenceCellValues(h, header.CellSpacing);
    c.Terrain = code;
    c.HasGap = v.HasGap;
    c.MeanHeight = v.Mean;
    c.Aspect = v.Aspect;
    c.Slope = v.Slope;
    net.PutCell(i, &c);
  }

  std::int16_t overlays;
  if (!in.Read(&overlays, 2)) return false;
  for (std::int32_t i = 1; i <= overlays; ++i) {
    TOverlayRecord record;
    std::int16_t n;
    if (!in.Read(&record, sizeof record) || !in.Read(&n, 2)) return false;
    std::unique_ptr<TGraphObject> object = MakeGraphObject(record);
    for (std::int32_t j = 0; j < n; ++j) {
      TOverlayPoint p;
      if (!in.Read(&p, sizeof p)) return false;
      object->Points.push_back(p);
    }
    net.Overlays.push_back(std::move(object));
  }

  std::int16_t texts;
  if (!in.Read(&texts, 2)) return false;
  for (std::int32_t i = 1; i <= texts; ++i) {
    TTextRecord record;
    // The length is checked before it sizes the next read: Length + 1 bytes follow, and the
    // longest allowed text fills the buffer exactly.
    if (!in.Read(&record, sizeof record) || record.Length < 0 || record.Length > kMaxTextLength) return false;
    char buffer[kMaxTextLength + 1] = {};
    if (!in.Read(buffer, static_cast<std::size_t>(record.Length) + 1)) return false;
    auto item = std::make_unique<TEnhString>();
    item->LogFont = record.LogFont;
    item->Colour = record.Colour;
    item->Bounds = {record.Bounds[0], record.Bounds[1], record.Bounds[2], record.Bounds[3]};
    item->PosX = record.PosX;
    item->PosY = record.PosY;
    item->PointSize = record.PointSize;
    // Cuts the text at its first zero byte, or keeps all Length + 1 bytes if there is none.
    item->Text.assign(buffer, strnlen(buffer, static_cast<std::size_t>(record.Length) + 1));
    net.Texts.push_back(std::move(item));
  }
  // Bytes after the last text are not looked at.
  return true;
}

}  // namespace moravane::testing
