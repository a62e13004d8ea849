/*
 * Turns a raster of float height samples into the heights, cells and terrain codes of a net.
 * Samples that do not match the planned grid go through AverageOnto, and codes through
 * NearestOnto; RoundHeights then makes 16-bit heights, with kNoHeight for the gaps. BuildHeightNet
 * lays out the grid and stores those heights, and CodeTerrains follows it, since it reads the gaps
 * and corner heights left in the net. The long loops run in chunks on a worker pool, and each
 * chunk writes only its own records or tally, so the result does not depend on the number of
 * threads.
 */
#include "model/height_grid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

#include "model/codes.h"

namespace moravane {
namespace {

// Records per chunk of the bulk loops below.
constexpr std::int64_t kChunk = 1 << 16;

// The part of each of n source cells that each of count target cells covers, both over [0, 1):
// target t covers the sources from First[t] on, with the weights Weights[Start[t]...].
struct TOverlaps {
  std::vector<int> First;
  std::vector<std::size_t> Start;  // count + 1 entries
  std::vector<double> Weights;
};

// Scales the target borders into source cells and stores the length of each overlap. With n = 5
// and count = 2 the step is 2.5: target 0 gets sources 0 to 2 with weights 1, 1, 0.5 and target 1
// sources 2 to 4 with 0.5, 1, 1. Both arguments must be at least 1.
TOverlaps OverlapsOf(int n, int count) {
  TOverlaps o;
  o.First.resize(static_cast<std::size_t>(count));
  o.Start.resize(static_cast<std::size_t>(count) + 1);
  const double step = static_cast<double>(n) / count;  // source cells per target cell
  for (int t = 0; t < count; ++t) {
    const double from = t * step, to = (t + 1) * step;
    const int first = std::min(n - 1, static_cast<int>(std::floor(from)));
    // The ceiling less one leaves out a source that is merely touched: a target ending at 2.0
    // stops at source 1. The clamps keep at least one source per target and hold rounding errors
    // inside the n sources.
    const int last = std::min(n - 1, std::max(first, static_cast<int>(std::ceil(to)) - 1));
    o.First[static_cast<std::size_t>(t)] = first;
    o.Start[static_cast<std::size_t>(t)] = o.Weights.size();
    for (int s = first; s <= last; ++s) o.Weights.push_back(std::min<double>(to, s + 1) - std::max<double>(from, s));
  }
  // The closing entry lets the end of the last target be read as Start[t + 1], like that of the
  // others.
  o.Start.back() = o.Weights.size();
  return o;
}

}  // namespace

const char* UnitSymbol(TVerticalUnit unit) { return unit == TVerticalUnit::Foot ? "ft" : "m"; }

TResult<TRoundedHeights> RoundHeights(std::span<const float> samples, TVerticalUnit unit, TWorkerPool* pool) {
  TRoundedHeights h;
  // Prefilled with kNoHeight, so the loop can simply skip a NaN.
  h.Z.resize(samples.size(), kNoHeight);
  // What each chunk found, put together in the chunks' order: the first height out of range is
  // the one reported.
  struct TChunk {
    long long Known = 0, Nudged = 0;
    std::int16_t Min = 0, Max = 0;
    std::int64_t Beyond = -1;  // the first sample beyond 16 bits
  };
  const std::int64_t count = static_cast<std::int64_t>(samples.size());
  // Rounded up: 65537 samples need two chunks.
  std::vector<TChunk> chunks(static_cast<std::size_t>((count + kChunk - 1) / kChunk));
  auto roundChunk = [&](std::int64_t from, std::int64_t to) {
    // Finds the chunk's own tally from its start, which must therefore be a multiple of kChunk.
    TChunk& c = chunks[static_cast<std::size_t>(from / kChunk)];
    for (std::int64_t i = from; i < to; ++i) {
      const float v = samples[static_cast<std::size_t>(i)];
      if (std::isnan(v)) continue;
      const double z = std::nearbyint(static_cast<double>(v));
      // Tested while still a double, because converting an out-of-range value to 16 bits would
      // lose it. Infinities are caught here too.
      if (z < -32768 || z > 32767) {
        c.Beyond = i;
        return;
      }
      std::int16_t s = static_cast<std::int16_t>(z);
      if (s == kNoHeight) {  // -1 means "no height"; a real -1 becomes -2
        s = -2;
        ++c.Nudged;
      }
      h.Z[static_cast<std::size_t>(i)] = s;
      // The first known height replaces the initial 0; otherwise a chunk of heights from -50 to
      // -20 would report a maximum of 0.
      c.Min = c.Known == 0 ? s : std::min(c.Min, s);
      c.Max = c.Known == 0 ? s : std::max(c.Max, s);
      ++c.Known;
    }
  };
  if (pool) pool->ForChunks(count, kChunk, roundChunk, [](std::int64_t) { return true; });
  else
    for (std::int64_t from = 0; from < count; from += kChunk) roundChunk(from, std::min(count, from + kChunk));
  for (const TChunk& c : chunks) {
    if (c.Beyond >= 0)
      return TError::Failure("holds a height of " + ShortNumber(samples[static_cast<std::size_t>(c.Beyond)]) + " " +
                             UnitSymbol(unit) + ", beyond the 16-bit heights of a map (is the vertical unit right?)");
    // Without a known height the chunk's Min and Max are still the initial 0 and must not enter
    // the range.
    if (c.Known == 0) continue;
    h.Min = h.Known == 0 ? c.Min : std::min(h.Min, c.Min);
    h.Max = h.Known == 0 ? c.Max : std::max(h.Max, c.Max);
    h.Known += c.Known;
    h.Nudged += c.Nudged;
  }
  // An empty span of samples ends here as well.
  if (h.Known == 0) return TError::Failure("holds no heights: every sample is nodata");
  return h;
}

std::string ResampledNote(const TGridPlan& plan, int width, int height, TCellSize cell, int maxSize,
                          TVerticalUnit unit) {
  const char* symbol = UnitSymbol(unit);
  std::string why;
  auto reason = [&why](const std::string& r) { why += (why.empty() ? "" : ", ") + r; };
  if (plan.SquaredCells)
    reason("its cells of " + ShortNumber(cell.X) + " x " + ShortNumber(cell.Y) + " " + symbol + " made square");
  if (plan.Coarsened) reason(std::string("cells finer than 1 ") + symbol + " widened");
  // The limit is given as a reason only if the plan reaches it and the source was larger; a raster
  // of exactly maxSize cells was not reduced by it.
  if (std::max(plan.Cols, plan.Rows) == maxSize && std::max(width, height) > maxSize)
    reason("at most " + std::to_string(maxSize) + " points a side");
  // The spacing is quoted as one figure, the geometric mean of both directions: 90 by 40 gives 60.
  return "Resampled (average) from " + std::to_string(width) + " x " + std::to_string(height) + " cells to " +
         std::to_string(plan.Cols) + " x " + std::to_string(plan.Rows) + " points " +
         ShortNumber(std::sqrt(plan.SpacingX * plan.SpacingY)) + " " + symbol + " apart (" + why + ").";
}

void NoteHeights(const TRoundedHeights& heights, TVerticalUnit unit, std::vector<std::string>& notes) {
  // Heights moved from -1 to -2 count as known, so they are not reported as missing.
  const long long unknown = static_cast<long long>(heights.Z.size()) - heights.Known;
  if (unknown > 0) notes.push_back(std::to_string(unknown) + " points have no height (nodata).");
  if (heights.Nudged > 0)
    notes.push_back(std::to_string(heights.Nudged) + " heights of -1 " + UnitSymbol(unit) +
                    " are stored as -2, since -1 means no height.");
}

// The old header, grid, overlays and texts go before the first check, so after a failure or a
// cancel the net no longer holds its former map.
TResult<void> BuildHeightNet(TNet& net, const TGridPlan& plan, const TMapGeometry& geometry, TVerticalUnit unit,
                             const TRoundedHeights& heights, TStatus* status) {
  TMapHeader& h = net.Header;
  h = TMapHeader{};
  h.Version = kMapVersion;
  h.ViewValid = kViewValidMark;
  ApplyGeometry(h, plan, geometry, unit == TVerticalUnit::Foot);
  net.ClearNet();
  net.Overlays.clear();
  net.Texts.clear();
  const std::int64_t points = std::int64_t{h.GridCols} * h.GridRows;
  // The copy below indexes heights.Z by point without a bounds check, so the counts must agree
  // first.
  if (static_cast<std::int64_t>(heights.Z.size()) != points)
    return TResult<void>::Fail("the raster gives " + std::to_string(heights.Z.size()) + " heights for a grid of " +
                               std::to_string(points) + " points");
  if (TResult<void> r = net.BuildGrid(h.GridRows, h.GridCols, status); !r) return r;
  const long double halfX = h.ExtentX / 2, halfY = h.ExtentY / 2;
  if (TResult<void> r = net.LayoutGrid(h.GridRows, h.GridCols, -halfX, halfX, -halfY, halfY, status); !r) return r;
  const std::int64_t cells = std::int64_t{h.GridCols - 1} * (h.GridRows - 1);
  std::int16_t* point = net.Heights().data();
  // Without a status the work cannot be cancelled.
  const auto going = [status](std::int64_t) {
    if (status == nullptr) return true;
    status->ProcessMessages();
    return status->Continue();
  };
  // The cells must wait until the heights are stored, since a cell's corners can lie in another
  // chunk of points; the && keeps the two passes in that order.
  const bool done =
      net.Workers(points).ForChunks(
          points, kChunk,
          [&](std::int64_t from, std::int64_t to) {
            for (std::int64_t i = from; i < to; ++i) point[i] = heights.Z[static_cast<std::size_t>(i)];
          },
          going) &&
      net.Workers(cells).ForChunks(
          cells, kChunk,
          [&](std::int64_t from, std::int64_t to) {
            // Cells are numbered from 1 with both ends included, so the half-open chunk [0, 65536)
            // becomes cells 1 to 65536.
            net.RecomputeCells(static_cast<std::int32_t>(from + 1), static_cast<std::int32_t>(to));
          },
          going);
  if (!done) return TError::Cancel("cancelled while the grid was built");
  // The range a load computes: from 0 and 32000, over the known heights.
  h.MaxTerrainHeight = std::max<std::int16_t>(0, heights.Max);
  // Heights from -50 to -20 thus give a maximum of 0 and a minimum of -50.
  h.MinTerrainHeight = std::min<std::int16_t>(32000, heights.Min);
  return {};
}

// Auto gives no level when the lowest height is 0 or more, so flat land at exactly 0 does not turn
// into water. A level set with At is returned unchanged, even outside the range of the heights.
std::optional<double> SeaLevelOf(const TSeaLevel& option, const TRoundedHeights& heights) {
  if (option.Kind == TSeaLevel::TKind::At) return option.Height;
  if (option.Kind == TSeaLevel::TKind::Auto && heights.Min < 0) return 0.0;
  return std::nullopt;
}

void NoteSeaLevel(std::optional<double> seaLevel, TVerticalUnit unit, std::vector<std::string>& notes) {
  if (seaLevel) notes.push_back("Sea level " + ShortNumber(*seaLevel) + " " + UnitSymbol(unit) + ".");
}

// Needs cells already computed from the heights, as HasGap decides first. A non-empty codes must
// have an entry for each cell, because it is indexed without a check.
long long CodeTerrains(TNet& net, std::optional<double> seaLevel, const std::vector<int>& codes) {
  const std::int16_t cols = net.Header.GridCols;
  const std::span<TGridCell> cells = net.CellRecords();
  const std::span<const std::int16_t> points = std::as_const(net).Heights();
  // The highest corner of a cell (whose corners are all on the grid: it has a gap otherwise).
  auto top = [&](std::int32_t firstPoint) {
    std::int16_t z = std::numeric_limits<std::int16_t>::min();
    for (int k = 1; k <= 4; ++k) {
      const std::size_t corner = static_cast<std::size_t>(TNet::CornerIndex(k, cols, firstPoint)) - 1;
      // The highest corner decides, so a shore cell stays land: at sea level 0, corners 0, 0, 0, 3
      // are land and -4, 0, -2, 0 are water.
      z = std::max(z, corner < points.size() ? points[corner] : kNoHeight);
    }
    return z;
  };
  std::atomic<long long> water{0};
  net.Workers(static_cast<std::int64_t>(cells.size()))
      .ForChunks(
          static_cast<std::int64_t>(cells.size()), kChunk,
          [&](std::int64_t from, std::int64_t to) {
            long long wet = 0;
            T3DObject::TFirstPointWalk corners = net.FirstPointsFrom(from);
            for (std::int64_t i = from; i < to; ++i) {
              TGridCell& c = cells[static_cast<std::size_t>(i)];
              // Taken for each cell, even where the point goes unused, because the walk advances
              // in step with i. First points skip the last column: with 4 columns, cell 3 starts
              // at point 3 and cell 4 at point 5.
              const std::int32_t firstPoint = corners.Next();
              const int given = codes.empty() ? -1 : codes[static_cast<std::size_t>(i)];
              if (c.HasGap) c.Terrain = kTerrainWater;
              else if (given >= 0) c.Terrain = static_cast<std::int16_t>(given);
              else if (seaLevel && top(firstPoint) <= *seaLevel) c.Terrain = kTerrainWater;
              else c.Terrain = kTerrainBase;
              if (c.Terrain == kTerrainWater) ++wet;
            }
            // Added once per chunk, so that the threads do not contend for the counter at each
            // cell.
            water += wet;
          },
          [](std::int64_t) { return true; });
  return water;
}

std::vector<float> AverageOnto(std::span<const float> samples, int width, int height, int cols, int rows) {
  const TOverlaps across = OverlapsOf(width, cols), down = OverlapsOf(height, rows);
  std::vector<float> points(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    const std::size_t r0 = down.Start[static_cast<std::size_t>(r)], r1 = down.Start[static_cast<std::size_t>(r) + 1];
    for (int c = 0; c < cols; ++c) {
      const std::size_t c0 = across.Start[static_cast<std::size_t>(c)];
      const std::size_t c1 = across.Start[static_cast<std::size_t>(c) + 1];
      double sum = 0, weight = 0;
      for (std::size_t j = r0; j < r1; ++j) {
        // The weights of a target lie side by side, so the offset from r0 is also the offset from
        // its first source row.
        const std::size_t row = static_cast<std::size_t>(down.First[static_cast<std::size_t>(r)]) + (j - r0);
        const float* line = samples.data() + row * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(across.First[static_cast<std::size_t>(c)]);
        for (std::size_t i = c0; i < c1; ++i) {
          const float v = line[i - c0];
          if (std::isnan(v)) continue;
          const double w = down.Weights[j] * across.Weights[i];
          sum += w * v;
          // Only known samples add weight, so a gap does not pull the mean down: 10 and 40 with
          // weights 1 and 0.5 give 30 / 1.5 = 20, and 10 if the 40 is missing.
          weight += w;
        }
      }
      points[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)] =
          weight > 0 ? static_cast<float>(sum / weight) : std::numeric_limits<float>::quiet_NaN();
    }
  }
  return points;
}

// Picks one sample instead of a mean, which suits codes: averaging codes 2 and 6 would yield the
// unrelated code 4.
std::vector<int> NearestOnto(const std::vector<int>& samples, int width, int height, int cols, int rows) {
  std::vector<int> cells(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    // Half a cell is added to hit the centre: 5 source rows onto 2 give 1.25 and 3.75, hence rows
    // 1 and 3.
    const int row = std::min(height - 1, static_cast<int>((r + 0.5) * height / rows));
    for (int c = 0; c < cols; ++c) {
      const int col = std::min(width - 1, static_cast<int>((c + 0.5) * width / cols));
      cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)] =
          samples[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(col)];
    }
  }
  return cells;
}

}  // namespace moravane
