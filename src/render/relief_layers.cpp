/*
 * Turns a net's grid into a bitmap with one pixel for each point, by one of two routes. Shadow and
 * SkyView copy the values that PrepareRelief leaves in the net, while Colour and Shade average the
 * drawn cells around each point, rows at a time on the pool's threads. The net must have all its
 * points, and a cancelled run returns an error instead of a bitmap.
 */
#include "render/relief_layers.h"

#include <algorithm>
#include <memory>

#include "model/codes.h"
#include "util/usable_cores.h"

namespace moravane {
namespace {

// The colour table maps index v to grey v, so callers can write a brightness straight into a row
// as its index.
TBitmap GreyBitmap(int cols, int rows) {
  TBitmap b(cols, rows, TPixelFormat::Indexed8);
  TLogPalette grey;
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    grey.Entries[i] = {v, v, v, 0};
  }
  b.SetColourTable(grey);
  return b;
}

// Calls visit(cell) for each drawn cell that has point (c, r) as a corner.
template <typename Visit>
void CellsAround(const TViewNet& net, int c, int r, Visit visit) {
  // A point has up to four cells around it: with 5 columns and enough rows, point (1, 1) touches
  // cells 0, 1, 4 and 5 counted from 0, while point (0, 0) touches only cell 0.
  const int cols = net.Header.GridCols, rows = net.Header.GridRows;
  for (int cr = r - 1; cr <= r; ++cr)
    for (int cc = c - 1; cc <= c; ++cc) {
      if (cr < 0 || cc < 0 || cr >= rows - 1 || cc >= cols - 1) continue;
      const std::int32_t index = cr * (cols - 1) + cc;
      // The net can hold fewer cells than the grid's size implies, so the index is checked before
      // the record is read.
      if (index >= net.CellCount()) continue;
      const TGridCell& cell = net.CellRecords()[static_cast<std::size_t>(index)];
      // FirstPointOf takes cell numbers from 1, while the index here counts from 0.
      if (cell.Terrain >= 0) visit(cell, net.FirstPointOf(index + 1));
    }
}

}  // namespace

TResult<TBitmap> MakeReliefLayer(TViewNet& net, TReliefLayer layer) {
  const int cols = net.Header.GridCols, rows = net.Header.GridRows;
  if (cols < 2 || rows < 2 || net.PointCount() != cols * rows) return TResult<TBitmap>::Fail("the map has no grid");
  if (layer == TReliefLayer::Shadow || layer == TReliefLayer::SkyView) {
    const bool shadow = layer == TReliefLayer::Shadow;
    // Asks for just the one layer wanted, and must succeed before ReliefLayers() is read below.
    if (TResult<void> prepared = net.PrepareRelief(shadow, !shadow); !prepared) return prepared.TakeError();
    const std::vector<std::uint8_t>& values = shadow ? net.ReliefLayers()->Shadow : net.ReliefLayers()->SkyView;
    TBitmap b = GreyBitmap(cols, rows);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        const std::uint8_t v = values[static_cast<std::size_t>(r) * cols + c];
        // A shadow value is only a mark, so any value but 0 is spread to 255; a sky value is
        // already a brightness.
        b.Row8(r)[c] = shadow ? (v ? 255 : 0) : v;
      }
    return b;
  }
  TResult<TCellColourer> made = layer == TReliefLayer::Colour ? net.CellColourer() : TCellColourer(net.Header);
  if (!made) return made.TakeError();
  const TCellColourer& colourer = made.Value();
  TBitmap b = layer == TReliefLayer::Colour ? TBitmap(cols, rows) : GreyBitmap(cols, rows);
  auto point = [&](int c, int r) {
    int n = 0, sum[3] = {0, 0, 0};
    CellsAround(net, c, r, [&](const TGridCell& cell, std::int32_t firstPoint) {
      ++n;
      if (layer == TReliefLayer::Shade) {
        sum[0] += std::clamp<int>(colourer.CellShade(cell), 0, 255);
      } else {
        const TColour colour = net.Header.ColourScheme == kSchemeWireframe ? Rgb(255, 255, 255) : colourer.CellColourAt(cell, firstPoint);
        sum[0] += RedOf(colour), sum[1] += GreenOf(colour), sum[2] += BlueOf(colour);
      }
    });
    // A point among cells that are not drawn shows what lies behind the terrain: white.
    auto mean = [n](int total) { return n > 0 ? static_cast<unsigned>((total + n / 2) / n) : 255u; };
    // The mean rounds to the nearest: shades adding up to 510 over 4 cells give (510 + 2) / 4 =
    // 128.
    if (layer == TReliefLayer::Shade) b.Row8(r)[c] = static_cast<std::uint8_t>(mean(sum[0]));
    else b.SetPixel(c, r, Rgb(mean(sum[0]), mean(sum[1]), mean(sum[2])));
  };
  // Rows on the net's threads, each written by one; a large grid takes seconds.
  std::unique_ptr<TStatus> status = MakeStatus(net.StatusFactory);
  status->Show();
  status->SetCaption("Drawing Status");
  status->SetLine1("Making Relief Raster");
  status->SetLine2(layer == TReliefLayer::Colour ? "Colour" : "Shade");
  status->Refresh();
  TGaugeTracker gauge(*status);
  const TRowProgress progress = RowProgressOn(*status, gauge);
  // The chunk size aims at about 4096 points: 500 columns give 8 rows at a time, and more than
  // 4096 columns still give 1.
  const bool done = net.PoolOf(ThreadsOrCores(net.ProjectionThreads))
                        .ForChunks(
                            rows, std::max(1, (1 << 12) / cols),
                            [&](std::int64_t from, std::int64_t to) {
                              for (auto r = static_cast<int>(from); r < to; ++r)
                                for (int c = 0; c < cols; ++c) point(c, r);
                            },
                            [&](std::int64_t rowsDone) { return progress(static_cast<int>(rowsDone), rows); });
  if (!done) return TError::Cancel("making the relief raster was cancelled");
  return b;
}

}  // namespace moravane
