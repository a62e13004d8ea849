/*
 * Thins a map's grid to every step-th point each way. The coarse net is emptied and takes the fine
 * header with new counts and spacing; its grid is then built and laid out, and heights and
 * terrains are copied into it. The cells are recomputed last, from the copied heights.
 */
#include "app/coarse_net.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace moravane {

TResult<void> BuildCoarseNet(const TNet& fine, int step, TNet& coarse) {
  const TMapHeader& h = fine.Header;
  const int cols = h.GridCols, rows = h.GridRows;
  const int coarseCols = CoarseCount(cols, step), coarseRows = CoarseCount(rows, step);
  coarse.ClearNet();
  coarse.Overlays.clear();
  coarse.Texts.clear();
  coarse.Header = h;
  coarse.Header.GridCols = static_cast<std::int16_t>(coarseCols);
  coarse.Header.GridRows = static_cast<std::int16_t>(coarseRows);
  // The field holds 16 bits: a spacing of 20000 with step 2 would be 40000 and is stored as 32767.
  coarse.Header.CellSpacing = static_cast<std::int16_t>(std::clamp(h.CellSpacing * step, -32768, 32767));
  // An empty grid succeeds here, ahead of the divisions by cols and rows.
  if (coarseCols < 1 || coarseRows < 1) return {};

  // The fine grid's steps divide its ranges by the number of points, and the coarse grid's
  // points are step of them apart: its ranges end where its last step would.
  const long double xMin = h.GridXMin.Value(), yMax = h.GridYMax.Value();
  const long double stepX = (h.GridXMax.Value() - xMin) / cols, stepY = (h.GridYMin.Value() - yMax) / rows;
  if (TResult<void> r = coarse.BuildGrid(static_cast<std::int16_t>(coarseRows), static_cast<std::int16_t>(coarseCols)); !r)
    return r;
  // Ten columns from 0 to 100 with step 3 give stepX 10 and 4 coarse columns; the range ends at
  // 120, and 120 / 4 keeps the points 30 apart.
  if (TResult<void> r = coarse.LayoutGrid(static_cast<std::int16_t>(coarseRows), static_cast<std::int16_t>(coarseCols),
                                          xMin, xMin + stepX * step * coarseCols, yMax + stepY * step * coarseRows, yMax);
      !r)
    return r;
  const auto fineHeights = fine.Heights();
  const auto fineCells = fine.CellRecords();
  auto heights = coarse.Heights();
  auto cells = coarse.CellRecords();
  for (int r = 0; r < coarseRows; ++r)
    for (int c = 0; c < coarseCols; ++c) {
      const std::size_t at = static_cast<std::size_t>(r) * step * cols + static_cast<std::size_t>(c) * step;
      heights[static_cast<std::size_t>(r) * coarseCols + c] = fineHeights[at];
      // Cells number one fewer than points each way, so the last row and column of points have
      // none.
      if (r + 1 < coarseRows && c + 1 < coarseCols)
        cells[static_cast<std::size_t>(r) * (coarseCols - 1) + c].Terrain =
            fineCells[static_cast<std::size_t>(r) * step * (cols - 1) + static_cast<std::size_t>(c) * step].Terrain;
    }
  coarse.RecomputeCells();
  for (const auto& text : fine.Texts) coarse.Texts.push_back(std::make_unique<TEnhString>(*text));
  return {};
}

}  // namespace moravane
