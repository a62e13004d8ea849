// Cast shadows and sky view of every grid point: the rules one point at a time, and the bulk
// routines that give the same answers for a whole grid on all threads.
#include "render/relief_light.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <thread>

#include "projection/view_transform.h"
#include "render/sky_view_lines.h"

namespace moravane {
namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

// The sine and cosine of an angle in degrees, exact on the axes and equal in size on the
// diagonals, so that a sun along a grid axis or diagonal follows its grid line exactly.
void SinCosDegrees(double degrees, double& s, double& c) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  if (std::fmod(d, 90.0) == 0.0) {
    const int quarter = static_cast<int>(d / 90.0);
    constexpr double kSin[4] = {0, 1, 0, -1}, kCos[4] = {1, 0, -1, 0};
    s = kSin[quarter];
    c = kCos[quarter];
    return;
  }
  if (std::fmod(d, 45.0) == 0.0) {
    const double h = std::numbers::sqrt2 / 2.0;
    s = d < 180.0 ? h : -h;
    c = d < 90.0 || d > 270.0 ? h : -h;
    return;
  }
  s = std::sin(d * kDegrees);
  c = std::cos(d * kDegrees);
}

// The heights seen along the ray: u counts the crossings' lines (columns for a ray along the
// columns), v the lines across them.
struct TRayGrid {
  const std::int16_t* Z;
  int Cols;
  bool AlongColumns;
  int Nu, Nv;

  TRayGrid(const std::int16_t* z, const TReliefGeometry& g, const TSunRay& ray)
      : Z(z), Cols(g.Cols), AlongColumns(ray.AlongColumns), Nu(ray.AlongColumns ? g.Cols : g.Rows),
        Nv(ray.AlongColumns ? g.Rows : g.Cols) {}

  std::size_t Index(int u, int v) const {
    return AlongColumns ? static_cast<std::size_t>(v) * Cols + u : static_cast<std::size_t>(u) * Cols + v;
  }
  int Height(int u, int v) const { return Z[Index(u, v)]; }
  // The terrain where the ray crosses line u at y (0 <= y <= Nv - 1), between the grid points on
  // either side.
  double Sample(int u, double y) const {
    const int v = static_cast<int>(y);
    const double f = y - v;
    const double h0 = Height(u, v);
    const double h1 = v + 1 < Nv ? Height(u, v + 1) : h0;
    return h0 + f * (h1 - h0);
  }
};

// The 16 directions of the sky view, as steps of columns and rows; direction i + 8 is the
// opposite of direction i.
constexpr std::array<std::array<int, 2>, 16> kSkyDirections{{{1, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 1}, {-1, 2},
                                                              {-1, 1}, {-2, 1}, {-1, 0}, {-2, -1}, {-1, -1},
                                                              {-1, -2}, {0, -1}, {1, -2}, {1, -1}, {2, -1}}};

// The sky a point does not see, in 1/65280 of it (the sum of 16 directions' shares fits 16 bits
// and gives the sky view's byte by a shift).
constexpr double kOcclusionUnits = 65280.0;
std::array<TSkyDirection, 16> SkyDirectionsOf(const TReliefGeometry& g) {
  std::array<TSkyDirection, 16> out;
  std::array<double, 16> angle;
  for (std::size_t i = 0; i < 16; ++i) {
    const int dc = kSkyDirections[i][0], dr = kSkyDirections[i][1];
    // Rows run southward: a step of rows is a step against the map's y.
    angle[i] = std::atan2(-dr * g.StepY, dc * g.StepX);
    // A place along a line is a row, or a column along the rows.
    const int places = dr != 0 ? std::abs(dr) : 1;
    out[i] = {dc, dr, 0.0f, static_cast<float>(g.ZScale / std::hypot(dc * g.StepX, dr * g.StepY) * places)};
  }
  for (std::size_t i = 0; i < 16; ++i) {
    // The half-way angles to the nearest directions on either side.
    double before = 2 * std::numbers::pi, after = 2 * std::numbers::pi;
    for (std::size_t j = 0; j < 16; ++j) {
      if (j == i) continue;
      double d = angle[j] - angle[i];
      while (d <= 0) d += 2 * std::numbers::pi;
      after = std::min(after, d);
      before = std::min(before, 2 * std::numbers::pi - d);
    }
    out[i].Units = static_cast<float>((before + after) / 2 / (2 * std::numbers::pi) * kOcclusionUnits);
  }
  return out;
}

std::uint8_t SkyByte(std::uint32_t occlusion) {
  return static_cast<std::uint8_t>(255 - std::min<std::uint32_t>((occlusion + 128) >> 8, 255));
}

bool Inside(const TReliefGeometry& g, int c, int r) { return c >= 0 && c < g.Cols && r >= 0 && r < g.Rows; }

}  // namespace

TReliefGeometry ReliefGeometryOf(const TMapHeader& header) {
  TReliefGeometry g;
  g.Cols = header.GridCols;
  g.Rows = header.GridRows;
  // The grid's layout puts GridCols steps across the x range and GridRows down the y range.
  auto step = [](long double from, long double to, int count) {
    const double s = count > 0 ? static_cast<double>((to - from) / count) : 0.0;
    return std::isfinite(s) && s > 0 ? s : 1.0;
  };
  g.StepX = step(header.GridXMin.Value(), header.GridXMax.Value(), g.Cols);
  g.StepY = step(header.GridYMin.Value(), header.GridYMax.Value(), g.Rows);
  g.ZScale = static_cast<double>(ZScaleOf(header));
  g.SunAltitude = std::min(std::abs(int{header.LightAltitude}), 90);
  g.SunToward = 270.0 - header.LightAzimuth;
  return g;
}

TSunRay SunRayOf(const TReliefGeometry& g) {
  TSunRay ray;
  if (!(g.SunAltitude < 90.0) || !(g.ZScale > 0) || !std::isfinite(g.ZScale) || g.Cols < 1 || g.Rows < 1) {
    ray.None = true;
    return ray;
  }
  double s, c;
  SinCosDegrees(g.SunToward, s, c);
  // Columns and rows passed per map unit toward the sun (rows run southward).
  const double dc = c / g.StepX, dr = -s / g.StepY;
  ray.AlongColumns = std::abs(dc) >= std::abs(dr);
  const double major = ray.AlongColumns ? dc : dr, minor = ray.AlongColumns ? dr : dc;
  ray.Step = major > 0 ? 1 : -1;
  ray.Drift = minor / std::abs(major);
  double ts, tc;
  SinCosDegrees(g.SunAltitude, ts, tc);
  ray.Rise = ts / tc / std::abs(major) / g.ZScale;
  return ray;
}

bool ShadowAtReference(const std::int16_t* z, const TReliefGeometry& g, int column, int row) {
  const TSunRay ray = SunRayOf(g);
  if (ray.None) return false;
  const TRayGrid grid(z, g, ray);
  const int u0 = ray.AlongColumns ? column : row, v0 = ray.AlongColumns ? row : column;
  const int z0 = grid.Height(u0, v0);
  for (int k = 1;; ++k) {
    const int u = u0 + k * ray.Step;
    const double y = v0 + k * ray.Drift;
    if (u < 0 || u >= grid.Nu || !(y >= 0 && y <= grid.Nv - 1)) return false;
    if (grid.Sample(u, y) - z0 > k * ray.Rise) return true;
  }
}

namespace {

// The highest point of every block of 2^L x 2^L lines (along u and v), for L = 1, 2, ..., widened
// to the blocks two either side along v: every crossing of the ray within one block along u,
// from a crossing in a block along v, reads heights within those five blocks.
class TBlockMaxima {
 public:
  TBlockMaxima(const TRayGrid& grid) {
    int nu = grid.Nu, nv = grid.Nv;
    std::vector<std::int16_t> previous;
    for (int level = 1; (1 << (level - 1)) < std::max(grid.Nu, grid.Nv); ++level) {
      const int bu = (nu + 1) / 2, bv = (nv + 1) / 2;
      std::vector<std::int16_t> blocks(static_cast<std::size_t>(bu) * bv);
      auto at = [&](int u, int v) {
        return level == 1 ? grid.Height(u, v) : int{previous[static_cast<std::size_t>(u) * nv + v]};
      };
      for (int u = 0; u < bu; ++u)
        for (int v = 0; v < bv; ++v) {
          int m = at(2 * u, 2 * v);
          if (2 * u + 1 < nu) m = std::max(m, at(2 * u + 1, 2 * v));
          if (2 * v + 1 < nv) m = std::max(m, at(2 * u, 2 * v + 1));
          if (2 * u + 1 < nu && 2 * v + 1 < nv) m = std::max(m, at(2 * u + 1, 2 * v + 1));
          blocks[static_cast<std::size_t>(u) * bv + v] = static_cast<std::int16_t>(m);
        }
      // Widened along v.
      std::vector<std::int16_t> wide(blocks.size());
      for (int u = 0; u < bu; ++u)
        for (int v = 0; v < bv; ++v) {
          int m = blocks[static_cast<std::size_t>(u) * bv + v];
          for (int w = std::max(v - 2, 0); w <= std::min(v + 2, bv - 1); ++w)
            m = std::max(m, int{blocks[static_cast<std::size_t>(u) * bv + w]});
          wide[static_cast<std::size_t>(u) * bv + v] = static_cast<std::int16_t>(m);
        }
      Levels_.push_back({bv, std::move(wide)});
      previous = std::move(blocks);
      nu = bu;
      nv = bv;
    }
  }
  int Count() const { return static_cast<int>(Levels_.size()); }
  // The widened maximum of the level-L block (L >= 1) that holds line u and line v.
  int At(int level, int u, int v) const {
    const TLevel& l = Levels_[static_cast<std::size_t>(level - 1)];
    return l.Maxima[static_cast<std::size_t>(u >> level) * l.Bv + (v >> level)];
  }

 private:
  struct TLevel {
    int Bv;
    std::vector<std::int16_t> Maxima;
  };
  std::vector<TLevel> Levels_;
};

// Whether one point is in shadow, following its ray as the reference does but passing over every
// block whose highest point stays below the ray from where the ray enters it.
bool InShadow(const TRayGrid& grid, const TBlockMaxima& maxima, const TSunRay& ray, int u0, int v0) {
  const int z0 = grid.Height(u0, v0);
  const int top = maxima.Count();
  int level = 1;
  for (int k = 1;;) {
    const int u = u0 + k * ray.Step;
    const double y = v0 + k * ray.Drift;
    if (u < 0 || u >= grid.Nu || !(y >= 0 && y <= grid.Nv - 1)) return false;
    const int v = static_cast<int>(y);
    // The ray only climbs, so a block below it where it enters stays below it.
    bool passed = false;
    for (; level >= 1 && level <= top; --level) {
      if (maxima.At(level, u, v) - z0 <= k * ray.Rise) {
        const int size = 1 << level, block = u >> level;
        k += ray.Step > 0 ? (block + 1) * size - u : u - block * size + 1;
        level = std::min(level + 1, top);
        passed = true;
        break;
      }
    }
    if (passed) continue;
    if (grid.Sample(u, y) - z0 > k * ray.Rise) return true;
    ++k;
    level = 1;
  }
}

// Marks the points that a bound over the terrain toward the sun shows lit (0) and leaves the
// others in doubt, to be followed ray by ray. Within the gap between two neighbouring grid points
// of a line the terrain sampled is a straight line, so it stays below the higher of the two; the
// ray from anywhere in such a gap crosses the next line toward the sun within two neighbouring
// gaps there, and so on: the crossings of a point's ray with the lines it meets stay within a
// cone that widens by one gap a line. Line by line from the sun, a sweep keeps for every gap the
// highest terrain within its cone (each height less the rise of the ray to it), and a point no
// lower than that (by a margin far wider than the rounding of either reckoning) is lit. The cone
// is tight on gentle terrain, where nearly every ray is long and runs off the grid unblocked.
constexpr std::uint8_t kInDoubt = 2;

// going is asked between blocks of lines (a large grid's sweep is long): false stops it.
std::int64_t MarkLitByBound(const TRayGrid& grid, const TSunRay& ray, int cols, std::uint8_t* shadow,
                            const std::function<bool()>& going) {
  const int nu = grid.Nu, nv = grid.Nv;
  auto at = [&](int u, int v) {
    return ray.AlongColumns ? static_cast<std::size_t>(v) * cols + u : static_cast<std::size_t>(u) * cols + v;
  };
  if (!std::isfinite(ray.Rise)) {
    for (int u = 0; u < nu; ++u)
      for (int v = 0; v < nv; ++v) shadow[at(u, v)] = kInDoubt;
    return std::int64_t{nu} * nv;
  }
  // No terrain; below any height less any rise, and far enough below for the margin to keep it so.
  constexpr double kNone = -1e300;
  // reach[2 + v]: the highest terrain, plus the ray's rise to it from the sun's side, in the cone
  // of the gap from v to v + 1 on the line at hand; two gaps off the grid on either side.
  const std::size_t n = static_cast<std::size_t>(nv);
  std::vector<double> reach(n + 4, kNone), highest(n + 4, kNone);
  const int below = static_cast<int>(std::floor(ray.Drift));  // the lower of the two gaps the next line's cone takes
  // Lines in blocks side by side, so that columns are read and marked a row of them at a time;
  // the lines of a block a cache line more than a power of two apart, so that they do not all
  // compete for the same few places in the caches.
  constexpr int kBlock = 32;
  const std::size_t stride = (n + 1 + 63) / 64 * 64 + 64;
  std::vector<std::int16_t> heights(kBlock * stride);
  std::vector<std::uint8_t> marks(kBlock * stride);
  std::int64_t inDoubt = 0;
  for (int first = 0; first < nu; first += kBlock) {
    if (!going()) return 0;
    const int lines = std::min(kBlock, nu - first);
    auto line = [&](int j) { return ray.Step > 0 ? nu - 1 - (first + j) : first + j; };  // from the sun
    for (int v = 0; v < nv; ++v)
      for (int j = 0; j < lines; ++j) heights[static_cast<std::size_t>(j) * stride + v] = grid.Height(line(j), v);
    for (int j = 0; j < lines; ++j) {
      const int s = first + j;
      const double rise = s * ray.Rise;
      std::int16_t* h = heights.data() + static_cast<std::size_t>(j) * stride;
      h[n] = h[n - 1];
      std::uint8_t* mark = marks.data() + static_cast<std::size_t>(j) * stride;
      std::int64_t doubts = 0;
      for (std::size_t v = 0; v < n; ++v) {
        const double r = reach[2 + v];
        const bool lit = h[v] >= r - rise + 1e-9 * (65536.0 + std::abs(r) + std::abs(rise));
        mark[v] = lit ? 0 : kInDoubt;
        doubts += !lit;
      }
      inDoubt += doubts;
      for (std::size_t v = 0; v < n; ++v) highest[2 + v] = std::max(reach[2 + v], std::max(h[v], h[v + 1]) + rise);
      const double* from = highest.data() + 2 + below;
      for (std::size_t v = 0; v < n; ++v) reach[2 + v] = std::max(from[v], from[v + 1]);
    }
    for (int v = 0; v < nv; ++v)
      for (int j = 0; j < lines; ++j) shadow[at(line(j), v)] = marks[static_cast<std::size_t>(j) * stride + v];
  }
  return inDoubt;
}

// Work in stages of chunks on a pool's threads, started at once: a stage begins when the stage it
// waits for is done, and a thread takes the next chunk of the first stage (in the order they were
// added) that has one to give. The chunks of the stages that wait for nothing more fill the time
// the others wait in, instead of every thread waiting for the slowest at the end of each stage.
class TStagedWork {
 public:
  using TChunk = std::function<void(std::int64_t chunk, int thread)>;

  // Adds a stage of `chunks` chunks that begins when stage `after` is done (-1: at once).
  int Add(std::int64_t chunks, TChunk work, int after = -1) {
    Stages_.emplace_back(chunks, std::move(work), after);
    return static_cast<int>(Stages_.size()) - 1;
  }

  // False when keepGoing, asked on the calling thread (thread 0) between chunks, stopped it.
  bool Run(TWorkerPool& pool, const TReliefKeepGoing& keepGoing) {
    KeepGoing_ = &keepGoing;
    pool.RunJoined(pool.Threads() - 1, [&](int thread) { Take(thread); });
    return !Stop_.load(std::memory_order_relaxed);
  }

  // Whether to go on, for a long chunk to ask between its parts on its thread.
  bool Going(int thread) {
    if (Stop_.load(std::memory_order_relaxed)) return false;
    if (thread == 0 && *KeepGoing_ && !(*KeepGoing_)()) {
      Halt();
      return false;
    }
    return true;
  }

 private:
  struct TStage {
    TStage(std::int64_t chunks, TChunk work, int after) : Chunks(chunks), Work(std::move(work)), After(after) {}
    const std::int64_t Chunks;
    const TChunk Work;
    const int After;
    std::atomic<std::int64_t> Next{0}, Done{0};
  };

  // Takes chunks until none is left to take.
  void Take(int thread) {
    using TClock = std::chrono::steady_clock;
    constexpr TClock::time_point kBusy = TClock::time_point::max();
    TClock::time_point idle = kBusy;  // since when nothing was to be taken
    for (;;) {
      if (!Going(thread)) return;
      const std::uint64_t seen = Finished_.load(std::memory_order_acquire);
      TStage* stage = nullptr;
      std::int64_t chunk = 0;
      bool allTaken = true;
      for (TStage& s : Stages_) {
        if (s.Next.load(std::memory_order_relaxed) >= s.Chunks) continue;
        allTaken = false;
        if (s.After >= 0) {
          const TStage& before = Stages_[static_cast<std::size_t>(s.After)];
          if (before.Done.load(std::memory_order_acquire) < before.Chunks) continue;
        }
        chunk = s.Next.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= s.Chunks) continue;
        stage = &s;
        break;
      }
      if (stage == nullptr) {
        if (allTaken) return;
        // The last chunks of a stage are being done elsewhere, most often for a moment: the
        // thread looks again at once for a while, then sleeps until a stage is finished (the
        // calling thread wakes to look at keepGoing).
        const TClock::time_point now = TClock::now();
        if (idle == kBusy) idle = now;
        if (now - idle < std::chrono::microseconds(500)) {
          std::this_thread::yield();
          continue;
        }
        std::unique_lock lock(Mutex_);
        Changed_.wait_for(lock, std::chrono::milliseconds(thread == 0 ? 2 : 20), [&] {
          return Finished_.load(std::memory_order_relaxed) != seen || Stop_.load(std::memory_order_relaxed);
        });
        continue;
      }
      idle = kBusy;
      try {
        stage->Work(chunk, thread);
      } catch (...) {
        Halt();  // the pool throws it on from the calling thread
        throw;
      }
      if (stage->Done.fetch_add(1, std::memory_order_acq_rel) + 1 == stage->Chunks) {
        {
          std::lock_guard lock(Mutex_);
          Finished_.fetch_add(1, std::memory_order_release);
        }
        Changed_.notify_all();
      }
    }
  }

  void Halt() {
    {
      std::lock_guard lock(Mutex_);
      Stop_.store(true, std::memory_order_relaxed);
    }
    Changed_.notify_all();
  }

  std::deque<TStage> Stages_;
  const TReliefKeepGoing* KeepGoing_ = nullptr;
  std::atomic<bool> Stop_{false};
  std::atomic<std::uint64_t> Finished_{0};  // stages finished so far
  std::mutex Mutex_;
  std::condition_variable Changed_;
};

// The shadows of a grid as stages: the bound, then (where it leaves points in doubt) the table of
// block maxima, then the rays of those points in chunks of rows.
class TShadowWork {
 public:
  TShadowWork(const std::int16_t* z, const TReliefGeometry& g, std::uint8_t* shadow)
      : G_(g), Ray_(SunRayOf(g)), Grid_(z, g, Ray_), Shadow_(shadow) {}

  bool None() const { return Ray_.None; }
  // The bound and the maxima (long chunks, best begun early), after stage `after`.
  int AddBound(TStagedWork& work, int after) {
    const int bound = work.Add(1, [this, &work](std::int64_t, int thread) {
      InDoubt_ = MarkLitByBound(Grid_, Ray_, G_.Cols, Shadow_, [&] { return work.Going(thread); });
    }, after);
    return work.Add(1, [this](std::int64_t, int) {
      if (InDoubt_ > 0) Maxima_.emplace(Grid_);
    }, bound);
  }
  // The rays of the points in doubt, after AddBound's stage.
  void AddRays(TStagedWork& work, int bound) {
    const int rows = std::max(1, 4096 / std::max(G_.Cols, 1));
    work.Add((G_.Rows + rows - 1) / rows, [this, rows](std::int64_t chunk, int) {
      if (InDoubt_ == 0) return;
      const int from = static_cast<int>(chunk) * rows, to = std::min(G_.Rows, from + rows);
      for (int r = from; r < to; ++r)
        for (int c = 0; c < G_.Cols; ++c) {
          std::uint8_t& s = Shadow_[static_cast<std::size_t>(r) * G_.Cols + c];
          if (s == kInDoubt) s = InShadow(Grid_, *Maxima_, Ray_, Ray_.AlongColumns ? c : r, Ray_.AlongColumns ? r : c) ? 1 : 0;
        }
    }, bound);
  }

 private:
  TReliefGeometry G_;
  TSunRay Ray_;
  TRayGrid Grid_;
  std::uint8_t* Shadow_;
  std::int64_t InDoubt_ = 0;
  std::optional<TBlockMaxima> Maxima_;
};

// The sky view of a grid as stages: the eight pairs of opposite directions one after another
// (each pair's bundles of lines on any threads, as no two of them share a point), then the bytes.
class TSkyWork {
 public:
  TSkyWork(const std::int16_t* z, const TReliefGeometry& g, std::uint8_t* sky, TSkySweeps code, int threads)
      : Directions_(SkyDirectionsOf(g)), Sky_(sky), Code_(code),
        Occlusion_(static_cast<std::size_t>(g.Cols) * g.Rows, 0), Grid_{z, Occlusion_.data(), g.Cols, g.Rows},
        Sweepers_(static_cast<std::size_t>(threads)) {}

  void Add(TStagedWork& work, int after) {
    for (std::size_t pair = 0; pair < 8; ++pair)
      after = work.Add(TSkyLineSweeper::Bundles(Grid_, Directions_[pair], Code_), [this, pair](std::int64_t bundle, int thread) {
        std::unique_ptr<TSkyLineSweeper>& sweeper = Sweepers_[static_cast<std::size_t>(thread)];
        if (!sweeper) sweeper = std::make_unique<TSkyLineSweeper>(Grid_, Code_);
        sweeper->Sweep(Directions_[pair], Directions_[pair + 8], static_cast<int>(bundle));
      }, after);
    constexpr std::int64_t kPoints = 1 << 16;
    const auto points = static_cast<std::int64_t>(Occlusion_.size());
    work.Add((points + kPoints - 1) / kPoints, [this, points](std::int64_t chunk, int) {
      for (std::int64_t i = chunk * kPoints; i < std::min(points, (chunk + 1) * kPoints); ++i)
        Sky_[static_cast<std::size_t>(i)] = SkyByte(Occlusion_[static_cast<std::size_t>(i)]);
    }, after);
  }

 private:
  std::array<TSkyDirection, 16> Directions_;
  std::uint8_t* Sky_;
  TSkySweeps Code_;
  std::vector<std::uint16_t> Occlusion_;
  TSkyGrid Grid_;
  std::vector<std::unique_ptr<TSkyLineSweeper>> Sweepers_;  // one per thread, made by it
};

bool SkyViewOff(const TReliefGeometry& g) { return !(g.ZScale > 0) || !std::isfinite(g.ZScale); }

}  // namespace

bool ComputeShadows(const std::int16_t* z, const TReliefGeometry& g, std::uint8_t* shadow, TWorkerPool& pool,
                    const TReliefKeepGoing& keepGoing) {
  TShadowWork shadows(z, g, shadow);
  if (shadows.None()) {
    std::fill_n(shadow, static_cast<std::size_t>(g.Cols) * g.Rows, std::uint8_t{0});
    return true;
  }
  // Asked first, so that a cancel is seen however fast the helpers get through the chunks.
  if (keepGoing && !keepGoing()) return false;
  TStagedWork work;
  shadows.AddRays(work, shadows.AddBound(work, -1));
  return work.Run(pool, keepGoing);
}

std::uint8_t SkyViewAtReference(const std::int16_t* z, const TReliefGeometry& g, int column, int row) {
  if (SkyViewOff(g)) return 255;
  const int z0 = z[static_cast<std::size_t>(row) * g.Cols + column];
  std::uint32_t occlusion = 0;
  for (const TSkyDirection& d : SkyDirectionsOf(g)) {
    // The steepest rise to a point along the line, the farthest of equally steep ones, compared
    // as quotients of whole numbers.
    int bestRise = 0, bestRun = 1;
    for (int j = 1; Inside(g, column + j * d.Dc, row + j * d.Dr); ++j) {
      const int dh = z[static_cast<std::size_t>(row + j * d.Dr) * g.Cols + column + j * d.Dc] - z0;
      if (std::int64_t{dh} * bestRun >= std::int64_t{bestRise} * j) bestRise = dh, bestRun = j;
    }
    occlusion += Occlusion(d, bestRise, bestRun * (d.Dr != 0 ? std::abs(d.Dr) : 1));
  }
  return SkyByte(occlusion);
}

bool ComputeSkyView(const std::int16_t* z, const TReliefGeometry& g, std::uint8_t* sky, TWorkerPool& pool,
                    const TReliefKeepGoing& keepGoing, TSkySweeps code) {
  if (SkyViewOff(g)) {
    std::fill_n(sky, static_cast<std::size_t>(g.Cols) * g.Rows, std::uint8_t{255});
    return true;
  }
  if (keepGoing && !keepGoing()) return false;
  TStagedWork work;
  TSkyWork skyView(z, g, sky, code, pool.Threads());
  skyView.Add(work, -1);
  return work.Run(pool, keepGoing);
}

bool ComputeReliefLayers(const std::int16_t* heights, std::size_t count, const TReliefGeometry& g, bool shadows,
                         bool skyView, TWorkerPool& pool, const TReliefKeepGoing& keepGoing, TReliefLayers& out) {
  out = {};
  out.Geometry = g;
  if (count == 0 || count != static_cast<std::size_t>(g.Cols) * g.Rows) return true;
  if (keepGoing && !keepGoing()) return false;
  // The heights side by side, two bytes a point, for the sweeps to read; then both layers at
  // once, each one's chunks filling the other's waits.
  std::vector<std::int16_t> z(count);
  TStagedWork work;
  constexpr std::int64_t kPoints = 1 << 16;
  const int copied = work.Add((static_cast<std::int64_t>(count) + kPoints - 1) / kPoints, [&](std::int64_t chunk, int) {
    for (std::size_t i = static_cast<std::size_t>(chunk * kPoints); i < std::min(count, static_cast<std::size_t>((chunk + 1) * kPoints)); ++i)
      z[i] = heights[i];
  });
  std::optional<TShadowWork> shadowWork;
  std::optional<TSkyWork> skyWork;
  int bound = -1;
  if (shadows) {
    out.Shadow.resize(count);
    shadowWork.emplace(z.data(), g, out.Shadow.data());
    if (!shadowWork->None()) bound = shadowWork->AddBound(work, copied);
  }
  if (skyView) {
    out.SkyView.resize(count);
    if (SkyViewOff(g)) std::fill(out.SkyView.begin(), out.SkyView.end(), std::uint8_t{255});
    else skyWork.emplace(z.data(), g, out.SkyView.data(), TSkySweeps::Fastest, pool.Threads()).Add(work, copied);
  }
  if (bound >= 0) shadowWork->AddRays(work, bound);
  return work.Run(pool, keepGoing);
}

}  // namespace moravane
