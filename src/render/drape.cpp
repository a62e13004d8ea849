#include "render/drape.h"

#include <algorithm>

#include "model/grid_records.h"
#include "render/drape_geometry.h"
#include "util/numeric.h"

namespace moravane {
namespace {

constexpr TColour kWhite = Rgb(255, 255, 255);

bool IsWhite(TColour c) { return PlainOf(c) == kWhite; }

// Whether the cell's part of the bitmap is pure white, its far column and row included. Pixels
// outside the bitmap read as the invalid colour, whose red, green and blue are white, so the
// test only needs the part that lies inside.
bool IsBlankPart(const TBitmap& bitmap, int column, int row, double sx, double sy) {
  const std::int64_t x0 = std::max<std::int64_t>(RoundHalfEven(column * sx), 0);
  const std::int64_t x1 = std::min<std::int64_t>(RoundHalfEven((column + 1) * sx), bitmap.Width() - 1);
  const std::int64_t y0 = std::max<std::int64_t>(RoundHalfEven(row * sy), 0);
  const std::int64_t y1 = std::min<std::int64_t>(RoundHalfEven((row + 1) * sy), bitmap.Height() - 1);
  for (std::int64_t x = x0; x <= x1; ++x)
    for (std::int64_t y = y0; y <= y1; ++y)
      if (!IsWhite(bitmap.GetPixel(static_cast<int>(x), static_cast<int>(y)))) return false;
  return true;
}

// Paints the 2 x 2 block at (x, y) with value, inside clip (which lies inside the picture).
void PaintBlock(TBitmap& picture, int x, int y, std::uint32_t value, const TRect& clip) {
  const int left = std::max(x, clip.Left), right = std::min(x + 2, clip.Right);
  const int top = std::max(y, clip.Top), bottom = std::min(y + 2, clip.Bottom);
  for (int py = top; py < bottom; ++py) {
    if (picture.IsIndexed()) {
      std::uint8_t* row = picture.Row8(py);
      for (int px = left; px < right; ++px) row[px] = static_cast<std::uint8_t>(value);
    } else {
      std::uint32_t* row = picture.Row32(py);
      for (int px = left; px < right; ++px) row[px] = value;
    }
  }
}

}  // namespace

bool TDrape::DrapeCell(TBitmap& picture, const TBitmap& bitmap, bool areaSampling, std::int32_t cols,
                       std::int32_t rows, const TPoint16* vertices, int count, int column, int row,
                       const TRect& clip) {
  if (vertices == nullptr || count < 3 || cols <= 0 || rows <= 0 || bitmap.IsEmpty()) return false;

  // One grid step covers sx x sy bitmap pixels; a cell whose part is all white changes nothing.
  const double sx = static_cast<double>(bitmap.Width()) / cols;
  const double sy = static_cast<double>(bitmap.Height()) / rows;
  if (IsBlankPart(bitmap, column, row, sx, sy)) return false;

  Region_.SetPolygon(vertices, count);
  if (Region_.IsEmpty()) return false;

  // The mapping outline: four vertices. Projection gives up to 16; all of them take part in
  // reducing to the outline buffer's 10, so that a far corner at the end of a long outline is
  // not cut off. (Longer outlines come from no projection; their first 16 are used.)
  TPoint16 outline[kMaxCellVertices];
  int n = std::min(count, kMaxCellVertices);
  std::copy_n(vertices, n, outline);
  ReduceOutlineTo(n, outline, kDrapeOutlineSize);
  if (n == 3) CompleteTriangle(n, outline);
  else if (n >= 5) ReduceOutline(n, outline);
  if (n < 4) return false;
  const TCellMapping mapping = SetupCellMapping(outline);

  // Blocks reach one row and one column beyond their pixel: the rows just above the clip paint
  // into it too.
  const TRect area{std::max(clip.Left, 0), std::max(clip.Top, 0), std::min(clip.Right, picture.Width()),
                   std::min(clip.Bottom, picture.Height())};
  if (area.IsEmpty()) return true;
  TColour lastColour = kInvalidColour;
  std::uint32_t lastValue = 0;
  for (const TSpan& span : Region_.Spans()) {
    if (span.Y + 1 < area.Top || span.Y >= area.Bottom) continue;
    const int first = std::max(span.Left, area.Left - 1), last = std::min(span.Right, area.Right);
    for (int x = first; x < last; ++x) {
      const TDrapeVector p{static_cast<double>(x), static_cast<double>(span.Y)};
      const double u = mapping.U(p), v = mapping.V(p);
      const double bx = column * sx + u * sx, by = row * sy + v * sy;
      const TColour c = areaSampling ? SampleOverlayArea(bitmap, bx, by)
                                     : PixelAt(bitmap, RoundHalfEven(bx), RoundHalfEven(by));
      if (c == kInvalidColour || IsWhite(c)) continue;  // white is transparent
      // The bitmap's colours are matched against the picture's palette.
      if (c != lastColour) {
        lastColour = c;
        lastValue = picture.ValueOf(PaletteRgb(RedOf(c), GreenOf(c), BlueOf(c)));
      }
      PaintBlock(picture, x, span.Y, lastValue, area);
    }
  }
  return true;
}

}  // namespace moravane
