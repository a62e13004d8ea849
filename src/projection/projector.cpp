#include "projection/projector.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <deque>
#include <exception>
#include <limits>
#include <new>
#include <thread>

#include "model/worker_pool.h"
#include "projection/cell_polygon.h"
#include "projection/projection_frame.h"
#include "util/numeric.h"
#include "util/usable_cores.h"

namespace moravane {

namespace {

constexpr std::int64_t kPointChunk = 4096;
// Points read at a time into a buffer that stays in the cache (the net holds their heights).
constexpr std::int64_t kPointBatch = 256;
constexpr std::int64_t kCellChunk = 2048;
constexpr std::int64_t kEntryChunk = 4096;
constexpr std::int64_t kStageCells = 16384;  // at most, between two reports, with one thread
constexpr int kMaxThreads = 256;

// A hint to the processor that the thread is waiting in a loop.
inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits until ready() holds: briefly spun, then with the processor given up meanwhile.
template <typename TReady>
void AwaitThat(TReady ready) {
  for (int spins = 0; !ready(); ++spins) {
    if (spins < 1024) Relax();
    else std::this_thread::yield();
  }
}

// A moment at which the projection reports: after cell Cell, the percentage Percent.
struct TReport {
  std::int64_t Cell;
  int Percent;
};

// Every report of a projection of count cells, in order: the cells after which the percentage
// differs from the one before (which starts at 100).
std::vector<TReport> ReportsFor(std::int64_t count) {
  std::vector<TReport> reports;
  int last = 100;
  for (int p = 0; p <= 100; ++p) {
    // The first cell whose percentage reaches p (the percentage never falls as i grows).
    std::int64_t lo = 1, hi = count + 1;
    while (lo < hi) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (ProjectionPercent(mid, count) >= p) hi = mid;
      else lo = mid + 1;
    }
    if (lo > count || ProjectionPercent(lo, count) != p || p == last) continue;
    reports.push_back({lo, p});
    last = p;
  }
  return reports;
}

// Work shared out in chunks: whoever is free takes the next one.
class TChunks {
 public:
  void Set(std::int64_t begin, std::int64_t end, std::int64_t size) {
    Begin_ = begin;
    End_ = end;
    Size_ = size;
    Next_.store(0, std::memory_order_relaxed);
  }
  std::int64_t Count() const { return End_ > Begin_ ? (End_ - Begin_ + Size_ - 1) / Size_ : 0; }
  // The range [from, to) of chunk k.
  void Range(std::int64_t k, std::int64_t& from, std::int64_t& to) const {
    from = Begin_ + k * Size_;
    to = std::min(End_, from + Size_);
  }
  // The next chunk, or false when none is left.
  bool Take(std::int64_t& k) {
    k = Next_.fetch_add(1, std::memory_order_relaxed);
    return k < Count();
  }
  bool Take(std::int64_t& from, std::int64_t& to) {
    std::int64_t k;
    if (!Take(k)) return false;
    Range(k, from, to);
    return true;
  }

 private:
  std::int64_t Begin_ = 0, End_ = 0, Size_ = 1;
  alignas(64) std::atomic<std::int64_t> Next_{0};
};

// One stage: cells First..Last (1-based), the points [PointsFrom, PointsTo) (0-based) that are
// made ready before them, and the reports before ReportsTo that fall in them or earlier. Done marks
// the cell chunks that were projected (a stopped projection leaves some out).
struct TStage {
  std::int64_t First = 1, Last = 0;
  std::int64_t PointsFrom = 0, PointsTo = 0;
  std::size_t ReportsTo = 0;
  TChunks Points, Cells;
  std::atomic<std::int64_t> PointsDone{0};  // point chunks finished
  std::vector<std::uint8_t> Done;
};

}  // namespace

int ProjectionPercent(std::int64_t i, std::int64_t count) {
  return static_cast<int>(RoundHalfEven(static_cast<long double>(i) / count * 100.0L));
}

struct TProjector::TRun {
  TProjector& Owner;
  const TNet& Net;
  const TProjectionFrame Frame;
  const TProjectionOptions& Options;
  const std::int64_t CellCount;   // the net's cells: 1..CellCount
  const std::int64_t PointsHeld;  // records in Points
  // Where the cells' polygons go, with the states of every point (none when the working storage
  // could not be had), which the polygons of the cells inside the view are made from.
  TCellPolygons& Polygons;
  TPointStates States;
  bool StatesWanted = false;  // the stages ready points for the cells' shared states
  bool UseTables = false;
  std::vector<TReport> Reports;
  std::deque<TStage> Stages;
  std::vector<TViewTables::TRange> Ranges;  // three per chunk of the points' scan
  std::vector<std::int64_t> Failed;         // one per thread
  TChunks ScanChunks, TableChunks;
  // Each step waits for the chunks of the one before it to be finished, not for every thread to
  // arrive: a thread that comes late finds the steps before it done and joins the one under way.
  std::atomic<std::int64_t> ScanDone{0}, TablesDone{0};  // chunks finished
  std::atomic<bool> TablesPlanned{false};                 // TableChunks set, by thread 0
  std::atomic<std::int64_t> CellsDone{0};  // cells projected so far, in any order
  std::atomic<bool> Stop{false};           // set by thread 0 when a report stops the projection
  // The helpers begin no chunk whose first cell lies beyond this: a lead over the cell of the last
  // report, so that they keep roughly to the gauge (which a slow caller may hold back) and a stop
  // leaves the cells beyond the lead unprojected. Raised to the end when no report can come.
  std::atomic<std::int64_t> PaceLimit{0};
  std::int64_t Lead = 0;
  std::size_t NextReport = 0;              // thread 0's
  std::exception_ptr ReportError;

  TRun(TProjector& owner, const TNet& net, const TViewTransform& view, double distance, long double zScale,
       const TProjectionOptions& options)
      : Owner(owner),
        Net(net),
        Frame(net, view, distance, zScale),
        Options(options),
        CellCount(net.CellCount()),
        PointsHeld(net.PointCount()),
        Polygons(owner.Polygons_) {}

  TGridPoint Point(std::int64_t i) const { return Net.PointAt(i); }  // 0-based

  // Points 0..result - 1 (0-based) hold every corner of cells 1..cell on a grid built row by row.
  std::int64_t PointsNeededUpTo(std::int64_t cell) const {
    const std::int64_t cols = Frame.GridCols();
    if (cols < 2) return PointsHeld;
    const std::int64_t row = (cell - 1) / (cols - 1), col = (cell - 1) % (cols - 1);
    return std::min(PointsHeld, row * cols + col + 1 + cols + 1);
  }

  TPointState State(std::int64_t point) const { return States[point]; }  // 0-based

  // With one thread a stage ends after each report's cell, so that the reports come exactly where
  // a loop over the cells would give them and a stop leaves the rest untouched. With several
  // threads there is one stage, and thread 0 reports as the count of cells done passes each
  // report's cell. Each stage readies the points its cells need that are not ready yet.
  void PlanStages(int threads) {
    Reports = Options.OnPercent ? ReportsFor(CellCount) : std::vector<TReport>{};
    std::int64_t first = 1, ready = 0;
    auto endStage = [&](std::int64_t last, std::size_t reportsTo) {
      TStage& stage = Stages.emplace_back();
      stage.First = first;
      stage.Last = last;
      stage.ReportsTo = reportsTo;
      stage.PointsFrom = ready;
      if (StatesWanted && last >= first) ready = std::max(ready, PointsNeededUpTo(last));
      stage.PointsTo = ready;
      stage.Points.Set(stage.PointsFrom, stage.PointsTo, kPointChunk);
      stage.Cells.Set(first, last + 1, kCellChunk);
      stage.Done.assign(static_cast<std::size_t>(stage.Cells.Count()), 0);
      first = last + 1;
    };
    if (threads == 1) {
      // Between the reports, stages of at most kStageCells cells, so that the ring of states
      // stays small.
      std::size_t r = 0;
      while (first <= CellCount) {
        const std::int64_t last = std::min(CellCount, first + kStageCells - 1);
        if (r < Reports.size() && Reports[r].Cell <= last) {
          endStage(Reports[r].Cell, r + 1);
          ++r;
        } else {
          endStage(last, r);
        }
      }
    }
    if (Stages.empty() || first <= CellCount) endStage(CellCount, Reports.size());
  }

  // Thread 0: the reports whose cell the count of cells done has reached; a report that returns
  // false (or throws) stops the projection.
  void Report(std::size_t upTo) {
    const std::size_t before = NextReport;
    while (NextReport < upTo && !Stop.load(std::memory_order_relaxed) &&
           Reports[NextReport].Cell <= CellsDone.load(std::memory_order_acquire)) {
      bool go = false;
      try {
        go = Options.OnPercent(Reports[NextReport].Percent);
      } catch (...) {
        ReportError = std::current_exception();
      }
      ++NextReport;
      if (!go) {
        Stop.store(true, std::memory_order_relaxed);
        SetPace(std::numeric_limits<std::int64_t>::max());  // the waiting helpers see the stop
      }
    }
    if (NextReport != before && !Stop.load(std::memory_order_relaxed))
      SetPace(NextReport == Reports.size() ? std::numeric_limits<std::int64_t>::max()
                                           : Reports[NextReport - 1].Cell + Lead);
  }

  void SetPace(std::int64_t limit) {
    PaceLimit.store(limit, std::memory_order_release);
    PaceLimit.notify_all();
  }

  // A helper about to begin the chunk that starts at cell first waits until the pace allows it.
  void AwaitPace(std::int64_t first) {
    for (std::int64_t limit = PaceLimit.load(std::memory_order_acquire); first > limit;
         limit = PaceLimit.load(std::memory_order_acquire))
      PaceLimit.wait(limit, std::memory_order_acquire);
  }

  // Points with the tables four at a time (StatesOfPoints). Without them in batches, in steps: into
  // the normalised pyramid, outcodes, onto the screen; each step a short loop of independent
  // iterations, so that the processor overlaps the long chains of dependent operations of many
  // points.
  template <bool Tables>
  void ComputePoints(std::int64_t from, std::int64_t to) {
    ComputeStretch<Tables>(from, to, States.From(from));
  }
  template <bool Tables>
  void ComputeStretch(std::int64_t from, std::int64_t to, TPointStates out) {
    TGridPoint points[kPointBatch];
    for (std::int64_t base = from; base < to; base += kPointBatch) {
      const std::int64_t n = std::min(kPointBatch, to - base);
      Net.ReadPoints(base, {points, static_cast<std::size_t>(n)});
      const TPointStates states = out.From(base - from);
      if constexpr (Tables) {
        StatesOfPoints(Owner.Tables_, Frame, points, n, states);
      } else {
        TViewPoint normal[kPointBatch];
        std::uint8_t codes[kPointBatch];
        for (std::int64_t i = 0; i < n; ++i) normal[i] = Frame.NormalisedFromMap(points[i]);
        for (std::int64_t i = 0; i < n; ++i) codes[i] = OutCode3D(normal[i]);
        for (std::int64_t i = 0; i < n; ++i)
          states.Codes[i] = PointCode(codes[i], codes[i] == 0 && Frame.ScreenFromNormalised(normal[i], states.Pixels[i]));
      }
    }
  }

  // The polygons of cells first..last (1-based), as ProjectOne makes them; returns how many could
  // not be stored. Cells side by side in a grid row share two corners, so along a row each cell
  // takes the right-hand corners of the one before as its left-hand ones. A cell wholly inside the
  // view is only marked: its polygon is its corners' pixels.
  std::int64_t ProjectCells(std::int64_t first, std::int64_t last, std::int64_t ready, std::size_t lane) {
    std::int64_t failed = 0;
    const std::int64_t cols = Frame.GridCols(), perRow = cols - 1;
    if (!States || !Frame.Usable() || !Frame.PanFits() || perRow < 1) {
      for (std::int64_t i = first; i <= last; ++i) failed += !ProjectOne(i, ready, lane);
      return failed;
    }
    const TClipRect clip = Frame.Clip();
    const std::uint32_t width = static_cast<std::uint32_t>(clip.Right - clip.Left - 1);
    const std::uint32_t height = static_cast<std::uint32_t>(clip.Bottom - clip.Top - 1);
    const int clipLeft = clip.Left + 1, clipTop = clip.Top + 1;
    // Cells built row by row on this grid have their corners where the loop below looks for them.
    const bool rowByRow = Net.CellsInRowsOf(static_cast<std::int32_t>(cols));
    const TPoint16* const pixels = States.Pixels;
    const std::uint8_t* const codes = States.Codes;
    // Points whose state may be read: 0 .. held - 1.
    const std::int64_t held = std::min(ready, PointsHeld);

    // One corner as the cells need it: its pixel, whether it is inside the view and placed, and
    // whether it lies strictly inside the clip rectangle.
    struct TCorner {
      TPoint16 Pixel;
      bool Placed;
      bool Inside;
    };
    auto corner = [&](std::int64_t point) {  // 0-based
      const TPoint16 pixel = pixels[point];
      const bool inside = (static_cast<std::uint32_t>(pixel.X - clipLeft) < width) &
                          (static_cast<std::uint32_t>(pixel.Y - clipTop) < height);
      return TCorner{pixel, codes[point] == 0, inside};
    };
    for (std::int64_t i = first; i <= last;) {
      const std::int64_t row = (i - 1) / perRow, column = (i - 1) % perRow;
      const std::int64_t end = std::min(last, i + (perRow - 1 - column));  // to the end of the row
      std::int64_t point = row * cols + column;  // the cell's first corner, 0-based
      TCorner top{}, bottom{};                   // its left-hand corners, once known
      const std::int64_t start = i;
      bool general = false;  // cell i is to be done the general way
      for (; i <= end; ++i, ++point) {
        // Where a grid built row by row puts it, with every corner ready.
        if ((!rowByRow && Net.FirstPointOf(static_cast<std::int32_t>(i)) != point + 1) || point + cols + 1 >= held) {
          general = true;
          break;
        }
        if (i == start) {
          top = corner(point);
          bottom = corner(point + cols);
        }
        const TCorner p1 = top, p2 = corner(point + 1), p3 = corner(point + cols + 1), p4 = bottom;
        top = p2;
        bottom = p3;
        // As BuildCellPolygon makes an inside cell's polygon: the outline 2, 3, 4, 1 without
        // repeats (a point is kept when it differs from the one before it in the ring 1, 2, 3, 4),
        // every point it keeps strictly inside the clip rectangle. Without branches: far from the
        // camera neighbouring points often share a pixel, and a branch on that would be
        // mispredicted at random.
        const bool keep2 = p2.Pixel != p1.Pixel, keep3 = p3.Pixel != p2.Pixel, keep4 = p4.Pixel != p3.Pixel,
                   keep1 = p1.Pixel != p4.Pixel;
        const bool clear = p1.Placed & p2.Placed & p3.Placed & p4.Placed & (p2.Inside | !keep2) &
                           (p3.Inside | !keep3) & (p4.Inside | !keep4) & (p1.Inside | !keep1);
        if (!clear) {
          general = true;
          break;
        }
        Polygons.MarkCorners(i, keep1 + keep2 + keep3 + keep4);
      }
      if (general) failed += !ProjectOne(i++, ready, lane);
    }
    return failed;
  }

  // The polygon of one cell, as ProjectCell makes it. Points 0..ready - 1 have their state.
  bool ProjectOne(std::int64_t index, std::int64_t ready, std::size_t lane) {
    const std::int64_t cols = Frame.GridCols();
    const std::int64_t first = Net.FirstPointOf(static_cast<std::int32_t>(index));
    const std::int64_t number[4] = {first, first + 1, first + cols + 1, first + cols};
    const std::int64_t lowest = std::min(first, first + cols), highest = std::max(first + 1, first + cols + 1);
    if (!Frame.Usable() || lowest < 1 || highest > PointsHeld) {
      Polygons.MarkNone(index);
      return true;
    }
    return ProjectGeneral(index, number, ready, lane);
  }

  // Through BuildCellPolygon, with the shared states where they are ready and held.
  [[gnu::noinline]] bool ProjectGeneral(std::int64_t index, const std::int64_t number[4], std::int64_t ready,
                                        std::size_t lane) {
    TViewPoint corners[4];
    std::uint8_t codes[4];
    TCornerPixel pixels[4];
    bool haveCorners = false;
    if (std::max(number[1], number[2]) <= ready) {
      for (int k = 0; k < 4; ++k) {
        const TPointState state = State(number[k] - 1);
        codes[k] = state.OutCode();
        pixels[k].Pixel = state.Pixel;
        pixels[k].Placed = state.Placed();
      }
      if ((codes[0] | codes[1] | codes[2] | codes[3]) != 0 && (codes[0] & codes[1] & codes[2] & codes[3]) == 0) {
        // The cell crosses the edge of the view: clipping needs the corners themselves.
        for (int k = 0; k < 4; ++k) corners[k] = Frame.NormalisedFromMap(Point(number[k] - 1));
        haveCorners = true;
      }
    } else {
      // A corner beyond the ready points (a net whose cells were not built row by row).
      for (int k = 0; k < 4; ++k) {
        corners[k] = Frame.NormalisedFromMap(Point(number[k] - 1));
        codes[k] = OutCode3D(corners[k]);
        pixels[k].Placed = codes[k] == 0 && Frame.ScreenFromNormalised(corners[k], pixels[k].Pixel);
      }
      haveCorners = true;
    }
    TPoint16 polygon[kMaxCellVertices];
    const int count = BuildCellPolygon(Frame, haveCorners ? corners : nullptr, codes, pixels, polygon);
    ShiftByPan(polygon, count, Frame);
    return Polygons.Store(index, polygon, count, lane);
  }

  static void AwaitCount(const std::atomic<std::int64_t>& counter, std::int64_t count) {
    AwaitThat([&] { return counter.load(std::memory_order_acquire) >= count; });
  }

  // Everything one thread does; thread 0 is the caller's.
  void Work(int thread) {
    if (States) MakeTables(thread);
    Failed[static_cast<std::size_t>(thread)] = ProjectStages(thread, static_cast<std::size_t>(thread));
  }

  // The coordinate ranges of the points, then the tables of terms for every value in them (thread
  // 0 decides whether they are worth it), each step shared out among the threads.
  void MakeTables(int thread) {
    std::int64_t from, to, k;
    while (ScanChunks.Take(k)) {
      ScanChunks.Range(k, from, to);
      TViewTables::TRange ranges[3];
      TGridPoint points[kPointBatch];
      for (std::int64_t base = from; base < to; base += kPointBatch) {
        const std::int64_t n = std::min(kPointBatch, to - base);
        Net.ReadPoints(base, {points, static_cast<std::size_t>(n)});
        for (std::int64_t i = 0; i < n; ++i) {
          ranges[0].Add(points[i].X);
          ranges[1].Add(points[i].Y);
          ranges[2].Add(points[i].Z);
        }
      }
      for (int c = 0; c < 3; ++c) Ranges[static_cast<std::size_t>(k) * 3 + c] = ranges[c];
      ScanDone.fetch_add(1, std::memory_order_release);
    }
    if (thread == 0) {
      AwaitCount(ScanDone, ScanChunks.Count());
      TViewTables::TRange all[3];
      for (std::size_t t = 0; t < Ranges.size(); ++t) all[t % 3].Add(Ranges[t]);
      UseTables = Owner.Tables_.Prepare(Frame, all[0], all[1], all[2]);
      TableChunks.Set(0, UseTables ? static_cast<std::int64_t>(Owner.Tables_.EntryCount()) : 0, kEntryChunk);
      TablesPlanned.store(true, std::memory_order_release);
    } else {
      AwaitThat([&] { return TablesPlanned.load(std::memory_order_acquire); });
    }
    while (TableChunks.Take(from, to)) {
      Owner.Tables_.Fill(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
      TablesDone.fetch_add(1, std::memory_order_release);
    }
    AwaitCount(TablesDone, TableChunks.Count());
  }

  // Stage after stage: its points made ready, then its cells projected, thread 0 reporting as the
  // cells get done. Returns how many cells could not be stored.
  std::int64_t ProjectStages(int thread, std::size_t lane) {
    std::int64_t from, to, k, failed = 0;
    for (TStage& stage : Stages) {
      while (stage.Points.Take(from, to)) {
        if (UseTables) ComputePoints<true>(from, to);
        else ComputePoints<false>(from, to);
        stage.PointsDone.fetch_add(1, std::memory_order_release);
      }
      AwaitCount(stage.PointsDone, stage.Points.Count());
      // Stop is set only by thread 0 while cells are projected; with several threads there is one
      // stage.
      if (Stop.load(std::memory_order_relaxed)) break;
      while (stage.Cells.Take(k)) {
        stage.Cells.Range(k, from, to);
        if (thread != 0) AwaitPace(from);
        if (Stop.load(std::memory_order_relaxed)) break;  // the rest of the stage stays undone
        failed += ProjectCells(from, to - 1, stage.PointsTo, lane);
        stage.Done[static_cast<std::size_t>(k)] = 1;
        CellsDone.fetch_add(to - from, std::memory_order_release);
        if (thread == 0) Report(stage.ReportsTo);
      }
      // The last reports of the stage wait for the other threads' last chunks (which wait for the
      // reports before them).
      while (thread == 0 && NextReport < stage.ReportsTo && !Stop.load(std::memory_order_relaxed)) {
        Report(stage.ReportsTo);
        if (NextReport < stage.ReportsTo) std::this_thread::yield();
      }
    }
    return failed;
  }

  // The stages, and whether the points' states are made for the cells to share. Without room for
  // them every cell computes its own corners: slower, the same polygons.
  void PlanWork(int threads) {
    if (Frame.Usable() && PointsHeld > 0 && States) {
      StatesWanted = true;
      PlanStages(threads);
    } else {
      States = {};
      PlanStages(threads);
    }
    // A quarter of the picture: far more than the helpers get ahead of a caller that keeps up, and
    // more than the gap between two reports, so that the reports can always come.
    Lead = std::max<std::int64_t>(CellCount / 4, kCellChunk);
    PaceLimit.store(Reports.empty() ? std::numeric_limits<std::int64_t>::max() : Lead, std::memory_order_relaxed);
    Failed.assign(static_cast<std::size_t>(threads), 0);
    ScanChunks.Set(0, States ? PointsHeld : 0, kPointChunk);
    Ranges.assign(static_cast<std::size_t>(ScanChunks.Count()) * 3, {});
  }

  // After a stop: the cells that this picture did not reach keep no polygon.
  void ClearUnreached() {
    for (const TStage& stage : Stages) {
      for (std::int64_t k = 0; k < stage.Cells.Count(); ++k) {
        if (stage.Done[static_cast<std::size_t>(k)]) continue;
        std::int64_t from, to;
        stage.Cells.Range(k, from, to);
        for (std::int64_t i = from; i < to; ++i) Polygons.MarkNone(i);
      }
    }
  }

  bool Run(TWorkerPool& pool, int threads) {
    // Every polygon of the last picture is taken back; every cell below gets a new one or none.
    const bool panFits = Frame.Usable() && Frame.PanFits();
    Polygons.Renew(CellCount, PointsHeld, Frame.GridCols(), panFits ? static_cast<std::int16_t>(Frame.PanX()) : 0,
                   panFits ? static_cast<std::int16_t>(Frame.PanY()) : 0, static_cast<std::size_t>(threads));
    States = Polygons.States();
    PlanWork(threads);
    pool.RunJoined(threads - 1, [this](int thread) { Work(thread); });
    const bool stopped = Stop.load();
    if (stopped) ClearUnreached();
    Polygons.Finish();
    Owner.FailedCells_ = 0;
    for (std::int64_t f : Failed) Owner.FailedCells_ += f;
    if (ReportError) std::rethrow_exception(ReportError);
    return !stopped;
  }
};

TProjector::TProjector() = default;

TProjector::~TProjector() = default;

bool TProjector::Project(TNet& net, const TViewTransform& view, double distance, long double zScale,
                         const TProjectionOptions& options) {
#ifndef NDEBUG
  assert(!Busy_.exchange(true) && "a projector runs one projection at a time");
  struct TIdle {
    std::atomic<bool>& Busy;
    ~TIdle() { Busy = false; }
  } idle{Busy_};
#endif
  // The net's threads, as many as asked for, which its loading and drawing use too; small nets
  // are not worth waking threads for.
  const int threads = Clamp(ThreadsOrCores(options.Threads), 1, kMaxThreads);
  const std::int64_t useful = std::max<std::int64_t>(1, net.CellCount() / kCellChunk);
  TWorkerPool& pool = net.PoolOf(useful > 1 ? threads : 1);
  TRun run(*this, net, view, distance, zScale, options);
  return run.Run(pool, static_cast<int>(std::min<std::int64_t>(pool.Threads(), useful)));
}

}  // namespace moravane
