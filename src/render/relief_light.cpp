// Cast shadows and sky view of every grid point: the rules one point at a time, and the bulk
// routines that give the same answers for a whole grid on all threads.
#include "render/relief_light.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "projection/view_transform.h"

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
struct TSkyDirection {
  int Dc, Dr;
  float Units;   // the share of the compass around it (the 16 add up to 1), in occlusion units
  float Factor;  // map rise per height step over the map run from one place along a line to the next
};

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

// The occlusion of a horizon dh height steps above the point, ds places along the line away:
// the direction's weight times the sine of the horizon's angle, in occlusion units. In single
// precision: a direction's share of the sky is some 4000 units, far coarser than its error.
std::uint32_t Occlusion(const TSkyDirection& d, int dh, int ds) {
  if (dh <= 0) return 0;
  const float rise = static_cast<float>(dh) * d.Factor, run = static_cast<float>(ds);
  return static_cast<std::uint32_t>(d.Units * (rise / std::sqrt(run * run + rise * rise)) + 0.5f);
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

}  // namespace

bool ComputeShadows(const std::int16_t* z, const TReliefGeometry& g, std::uint8_t* shadow, TWorkerPool& pool,
                    const TReliefKeepGoing& keepGoing) {
  const std::size_t points = static_cast<std::size_t>(g.Cols) * g.Rows;
  const TSunRay ray = SunRayOf(g);
  if (ray.None) {
    std::fill_n(shadow, points, std::uint8_t{0});
    return true;
  }
  // Asked first, so that a cancel is seen however fast the helpers get through the chunks.
  if (keepGoing && !keepGoing()) return false;
  const TRayGrid grid(z, g, ray);
  const TBlockMaxima maxima(grid);
  // Rows of points in chunks; each point's ray is its own.
  return pool.ForChunks(
      g.Rows, std::max(1, 4096 / std::max(g.Cols, 1)),
      [&](std::int64_t from, std::int64_t to) {
        for (int r = static_cast<int>(from); r < to; ++r)
          for (int c = 0; c < g.Cols; ++c)
            shadow[static_cast<std::size_t>(r) * g.Cols + c] =
                InShadow(grid, maxima, ray, ray.AlongColumns ? c : r, ray.AlongColumns ? r : c) ? 1 : 0;
      },
      [&](std::int64_t) { return !keepGoing || keepGoing(); });
}

std::uint8_t SkyViewAtReference(const std::int16_t* z, const TReliefGeometry& g, int column, int row) {
  if (!(g.ZScale > 0) || !std::isfinite(g.ZScale)) return 255;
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

namespace {

// One point of a grid line in the upper hull of the points passed: its place along the line
// (counted from the far end) and its height.
struct THullPoint {
  int At, Height;
};

// The upper hulls of a bundle of lines, side by side in one block with room for Room points each
// (doubled, rarely, when a line needs more).
class THulls {
 public:
  explicit THulls(int lines) : Lines_(lines), Sizes_(static_cast<std::size_t>(lines), 0) {
    Points_.resize(static_cast<std::size_t>(lines) * Room_);
  }
  void Clear() { std::fill(Sizes_.begin(), Sizes_.end(), 0); }

  // Adds the horizon of a point at place `at` with height h on line l, whose points passed (nearer
  // its far end) make up its hull, the nearest last, to occlusion; then takes the point into the
  // hull. Places and the heights of the factor are those of the direction's TSkyDirection.
  void Pass(int l, int at, int h, const TSkyDirection& d, std::uint16_t& occlusion) {
    int n = Sizes_[static_cast<std::size_t>(l)];
    THullPoint* hull = Points_.data() + static_cast<std::size_t>(l) * Room_;
    // Points under the line from here to a farther hull point are no one's horizon from here on;
    // of equally steep ones the farthest stays.
    while (n >= 2 && std::int64_t{hull[n - 1].Height - h} * (at - hull[n - 2].At) <=
                         std::int64_t{hull[n - 2].Height - h} * (at - hull[n - 1].At))
      --n;
    if (n > 0) occlusion = static_cast<std::uint16_t>(occlusion + Occlusion(d, hull[n - 1].Height - h, at - hull[n - 1].At));
    if (n == Room_) {
      Grow();
      hull = Points_.data() + static_cast<std::size_t>(l) * Room_;
    }
    hull[n] = {at, h};
    Sizes_[static_cast<std::size_t>(l)] = n + 1;
  }

 private:
  void Grow() {
    std::vector<THullPoint> wider(Points_.size() * 2);
    for (int l = 0; l < Lines_; ++l)
      std::copy_n(Points_.data() + static_cast<std::size_t>(l) * Room_, Sizes_[static_cast<std::size_t>(l)],
                  wider.data() + static_cast<std::size_t>(l) * Room_ * 2);
    Points_ = std::move(wider);
    Room_ *= 2;
  }

  int Lines_;
  int Room_ = 64;
  std::vector<int> Sizes_;
  std::vector<THullPoint> Points_;
};

// The lines of one direction are swept in bundles of neighbouring lines, row after row from their
// far ends: in each row a bundle's points lie side by side.
constexpr int kBundle = 32;

// The floor of a / b for b > 0.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

bool ComputeSkyView(const std::int16_t* z, const TReliefGeometry& g, std::uint8_t* sky, TWorkerPool& pool,
                    const TReliefKeepGoing& keepGoing) {
  const std::size_t points = static_cast<std::size_t>(g.Cols) * g.Rows;
  if (!(g.ZScale > 0) || !std::isfinite(g.ZScale)) {
    std::fill_n(sky, points, std::uint8_t{255});
    return true;
  }
  std::vector<std::uint16_t> occlusion(points, 0);
  const auto go = [&](std::int64_t) { return !keepGoing || keepGoing(); };

  // Along the rows: each row is one line, swept from its far end.
  auto sweepRow = [&](const TSkyDirection& d, int r, THulls& hulls) {
    hulls.Clear();
    for (int s = 0; s < g.Cols; ++s) {
      const std::size_t i = static_cast<std::size_t>(r) * g.Cols + (d.Dc > 0 ? g.Cols - 1 - s : s);
      hulls.Pass(0, s, z[i], d, occlusion[i]);
    }
  };
  // Across the rows: rows counted so that the direction runs toward higher ones (rho), a line is
  // the points with one offset |Dr| c - Dc rho, and its far end is in its highest row; a point's
  // place along its line is its row counted from the far end. The bundle holds the lines of
  // offsets first .. first + kBundle - 1.
  auto sweepBundle = [&](const TSkyDirection& d, int first, THulls& hulls) {
    const int dr = std::abs(d.Dr);
    hulls.Clear();
    for (int rho = g.Rows - 1; rho >= 0; --rho) {
      const int at = g.Rows - 1 - rho;
      // The columns whose offset in this row falls in the bundle.
      const int c0 = std::max(FloorDiv(first + d.Dc * rho + dr - 1, dr), 0);
      const int c1 = std::min(FloorDiv(first + kBundle - 1 + d.Dc * rho, dr), g.Cols - 1);
      const std::size_t row = static_cast<std::size_t>(d.Dr > 0 ? rho : g.Rows - 1 - rho) * g.Cols;
      for (int c = c0; c <= c1; ++c) hulls.Pass(dr * c - d.Dc * rho - first, at, z[row + c], d, occlusion[row + c]);
    }
  };

  // A direction and its opposite follow the same lines, so one task sweeps a bundle of lines both
  // ways: the two write the same points, which no other task does, and the grid is shared out
  // eight times instead of sixteen.
  const std::array<TSkyDirection, 16> directions = SkyDirectionsOf(g);
  for (std::size_t pair = 0; pair < 8; ++pair) {
    if (keepGoing && !keepGoing()) return false;
    const TSkyDirection& d = directions[pair];
    const TSkyDirection& back = directions[pair + 8];
    bool completed;
    if (d.Dr == 0) {
      completed = pool.ForChunks(
          g.Rows, 8,
          [&](std::int64_t from, std::int64_t to) {
            THulls hulls(1);
            for (int r = static_cast<int>(from); r < to; ++r) {
              sweepRow(d, r, hulls);
              sweepRow(back, r, hulls);
            }
          },
          go);
    } else {
      const int dr = std::abs(d.Dr);
      const int lowest = std::min(0, -d.Dc * (g.Rows - 1)) + std::min(0, dr * (g.Cols - 1));
      const int highest = std::max(0, -d.Dc * (g.Rows - 1)) + std::max(0, dr * (g.Cols - 1));
      completed = pool.ForChunks(
          (highest - lowest) / kBundle + 1, 1,
          [&](std::int64_t from, std::int64_t to) {
            THulls hulls(kBundle);
            for (std::int64_t b = from; b < to; ++b) {
              const int first = lowest + static_cast<int>(b) * kBundle;
              sweepBundle(d, first, hulls);
              // The same lines the other way: their offsets shift by Dc (Rows - 1).
              sweepBundle(back, first + d.Dc * (g.Rows - 1), hulls);
            }
          },
          go);
    }
    if (!completed) return false;
  }
  for (std::size_t i = 0; i < points; ++i) sky[i] = SkyByte(occlusion[i]);
  return true;
}

bool ComputeReliefLayers(const TGridPoint* points, std::size_t count, const TReliefGeometry& g, bool shadows,
                         bool skyView, TWorkerPool& pool, const TReliefKeepGoing& keepGoing, TReliefLayers& out) {
  out = {};
  out.Geometry = g;
  if (count == 0 || count != static_cast<std::size_t>(g.Cols) * g.Rows) return true;
  // The heights side by side, two bytes a point, for the sweeps to read.
  std::vector<std::int16_t> z(count);
  const bool copied = pool.ForChunks(
      static_cast<std::int64_t>(count), 1 << 16,
      [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; i < to; ++i) z[static_cast<std::size_t>(i)] = points[i].Z;
      },
      [&](std::int64_t) { return !keepGoing || keepGoing(); });
  if (!copied) return false;
  if (shadows) {
    out.Shadow.resize(count);
    if (!ComputeShadows(z.data(), g, out.Shadow.data(), pool, keepGoing)) return false;
  }
  if (skyView) {
    out.SkyView.resize(count);
    if (!ComputeSkyView(z.data(), g, out.SkyView.data(), pool, keepGoing)) return false;
  }
  return true;
}

}  // namespace moravane
