// The sky view's sweeps along grid lines, one line at a time or sixteen in the lanes of AVX2
// registers.
#include "render/sky_view_lines.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#define MORAVANE_SKY_LANES 1
#endif

namespace moravane {
namespace {

// The offsets of the lines of a direction across the rows.
struct TOffsets {
  int Lowest, Highest;
};
TOffsets OffsetsOf(const TSkyGrid& grid, const TSkyDirection& d) {
  const int dr = std::abs(d.Dr);
  return {std::min(0, -d.Dc * (grid.Rows - 1)) + std::min(0, dr * (grid.Cols - 1)),
          std::max(0, -d.Dc * (grid.Rows - 1)) + std::max(0, dr * (grid.Cols - 1))};
}

// The floor of a / b for b > 0.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// --- One line at a time ----------------------------------------------------------------------

// One point of a grid line in the upper hull of the points passed: its place and its height.
struct THullPoint {
  int At, Height;
};

// The upper hulls of a bundle of lines, side by side in one block with room for Room points each
// (doubled, rarely, when a line needs more).
class THulls {
 public:
  void Clear(int lines) {
    if (lines != Lines_) {
      Lines_ = lines;
      Sizes_.assign(static_cast<std::size_t>(lines), 0);
      Points_.assign(static_cast<std::size_t>(lines) * Room_, {});
    }
    std::fill(Sizes_.begin(), Sizes_.end(), 0);
  }

  // Adds the horizon of a point at place `at` with height h on line l, whose points passed (nearer
  // its far end) make up its hull, the nearest last, to occlusion; then takes the point into the
  // hull.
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

  int Lines_ = 0;
  int Room_ = 64;
  std::vector<int> Sizes_;
  std::vector<THullPoint> Points_;
};

// The portable code's bundles: rows along the rows, neighbouring lines across them.
constexpr int kRowBundle = 8, kLineBundle = 32;

// Row r swept from its far end.
void SweepRow(const TSkyGrid& grid, const TSkyDirection& d, int r, THulls& hulls) {
  hulls.Clear(1);
  for (int s = 0; s < grid.Cols; ++s) {
    const std::size_t i = static_cast<std::size_t>(r) * grid.Cols + (d.Dc > 0 ? grid.Cols - 1 - s : s);
    hulls.Pass(0, s, grid.Z[i], d, grid.Occlusion[i]);
  }
}

// The lines of offsets first .. first + kLineBundle - 1, row after row from their far ends.
void SweepBundle(const TSkyGrid& grid, const TSkyDirection& d, int first, THulls& hulls) {
  const int dr = std::abs(d.Dr);
  hulls.Clear(kLineBundle);
  for (int rho = grid.Rows - 1; rho >= 0; --rho) {
    const int at = grid.Rows - 1 - rho;
    // The columns whose offset in this row falls in the bundle.
    const int c0 = std::max(FloorDiv(first + d.Dc * rho + dr - 1, dr), 0);
    const int c1 = std::min(FloorDiv(first + kLineBundle - 1 + d.Dc * rho, dr), grid.Cols - 1);
    const std::size_t row = static_cast<std::size_t>(d.Dr > 0 ? rho : grid.Rows - 1 - rho) * grid.Cols;
    for (int c = c0; c <= c1; ++c) hulls.Pass(dr * c - d.Dc * rho - first, at, grid.Z[row + c], d, grid.Occlusion[row + c]);
  }
}

#if defined(MORAVANE_SKY_LANES)
// --- Sixteen lines at a time -----------------------------------------------------------------
//
// Each lane sweeps its own line; the lanes step together, one place at a time. A line's hull is
// kept as links: every point passed keeps the place of the hull point below it when it was taken
// in (its height is the grid's), so the hull from any point down is a chain of links. The nearest
// hull points of each line are at hand in registers as words (height in the low half, the place
// of the hull point below in the high half, -1 for none); the deeper ones are fetched from the
// links and the grid when the points above them have been dropped. Places are below 32768 and
// heights of 16 bits, so the cross products of the hull test fit 32 bits.
namespace lanes {

#define MORAVANE_LANES_INLINE [[gnu::target("avx2"), gnu::always_inline]] inline
#define MORAVANE_LANES [[gnu::target("avx2")]]

constexpr int kLanes = 8;                     // in one register
constexpr int kGroups = 2;                    // registers side by side
constexpr int kWidth = kLanes * kGroups;      // lines swept at once
constexpr int kWidthShift = 4;                // log2 kWidth
constexpr int kKept = 5;                      // hull points at hand per line
static_assert(1 << kWidthShift == kWidth);

// Where the grid point of a lane's line at a place lies: row rowAt + rowStep at + rowLane lane,
// column ((columnAt + columnStep at) >> shift) + columnLane lane.
struct TLineLayout {
  int RowAt, RowStep, RowLane, ColumnAt, ColumnStep, ColumnLane, Shift;
};

struct TSweep {
  const std::int16_t* Z;
  int Cols;
  int LastPair;  // the index of the grid's last point but one: the gather reads two points
  TLineLayout Layout;
  const std::int16_t* Links;  // kWidth links per place (>> Shift), and one to spare for the gather
  __m256 Units, Factor;
};

struct THullLanes {
  __m256i TopAt[kGroups];          // the place of the top hull point (-1 before a line's first point)
  __m256i Depth[kGroups];          // how many of Words are at hand, 1 .. kKept
  __m256i Words[kKept][kGroups];   // the nearest hull points, the top first
};

MORAVANE_LANES_INLINE __m256i Ones() { return _mm256_set1_epi32(-1); }
MORAVANE_LANES_INLINE __m256i HeightOf(__m256i word) { return _mm256_srai_epi32(_mm256_slli_epi32(word, 16), 16); }
MORAVANE_LANES_INLINE __m256i LinkOf(__m256i word) { return _mm256_srai_epi32(word, 16); }
MORAVANE_LANES_INLINE __m256i LaneIndex(int g) {
  return _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(kLanes * g));
}

MORAVANE_LANES_INLINE void Start(THullLanes& s) {
  for (int g = 0; g < kGroups; ++g) {
    s.TopAt[g] = Ones();
    s.Depth[g] = _mm256_set1_epi32(1);
    for (int k = 0; k < kKept; ++k) s.Words[k][g] = _mm256_set1_epi32(-65536);  // no point below
  }
}

// The words of the points at places `at` of the lanes in `take`: their heights from the grid,
// their links from the sweep's links.
MORAVANE_LANES_INLINE __m256i Fetch(const TSweep& w, int g, __m256i at, __m256i take, __m256i keep) {
  const TLineLayout& l = w.Layout;
  const __m256i lane = LaneIndex(g);
  const __m256i row = _mm256_add_epi32(
      _mm256_add_epi32(_mm256_set1_epi32(l.RowAt), _mm256_mullo_epi32(at, _mm256_set1_epi32(l.RowStep))),
      _mm256_mullo_epi32(lane, _mm256_set1_epi32(l.RowLane)));
  const __m256i column = _mm256_add_epi32(
      _mm256_srai_epi32(_mm256_add_epi32(_mm256_set1_epi32(l.ColumnAt), _mm256_mullo_epi32(at, _mm256_set1_epi32(l.ColumnStep))),
                        l.Shift),
      _mm256_mullo_epi32(lane, _mm256_set1_epi32(l.ColumnLane)));
  const __m256i point = _mm256_add_epi32(_mm256_mullo_epi32(row, _mm256_set1_epi32(w.Cols)), column);
  // Two points are read at once: the grid's last point as the upper one of the pair before it.
  const __m256i pair = _mm256_min_epi32(point, _mm256_set1_epi32(w.LastPair));
  const __m256i heights = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(w.Z), pair, take, 2);
  const __m256i height = _mm256_srlv_epi32(heights, _mm256_slli_epi32(_mm256_sub_epi32(point, pair), 4));
  const __m256i slot = _mm256_add_epi32(_mm256_slli_epi32(_mm256_srai_epi32(at, l.Shift), kWidthShift), lane);
  const __m256i links = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(w.Links), slot, take, 2);
  const __m256i word = _mm256_or_si256(_mm256_and_si256(height, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(links, 16));
  return _mm256_blendv_epi8(keep, word, take);
}

// The lanes whose top hull point lies on or under the line from the point (h, at) to the hull
// point below it (no one's horizon from here on), that hull point fetched first where it is not
// at hand. Right after a point is taken in, the one below it is at hand (Fetching false).
template <bool Fetching, bool Full>
MORAVANE_LANES_INLINE __m256i Hidden(THullLanes& s, const TSweep& w, int g, __m256i h, __m256i atv, __m256i active) {
  const __m256i secAt = LinkOf(s.Words[0][g]);
  const __m256i below = _mm256_cmpgt_epi32(secAt, Ones());
  if constexpr (Fetching) {
    __m256i fetch = _mm256_and_si256(below, _mm256_cmpeq_epi32(s.Depth[g], _mm256_set1_epi32(1)));
    if constexpr (!Full) fetch = _mm256_and_si256(fetch, active);
    if (!_mm256_testz_si256(fetch, fetch)) {
      s.Words[1][g] = Fetch(w, g, secAt, fetch, s.Words[1][g]);
      s.Depth[g] = _mm256_sub_epi32(s.Depth[g], fetch);
    }
  }
  const __m256i lhs = _mm256_mullo_epi32(_mm256_sub_epi32(HeightOf(s.Words[0][g]), h), _mm256_sub_epi32(atv, secAt));
  const __m256i rhs = _mm256_mullo_epi32(_mm256_sub_epi32(HeightOf(s.Words[1][g]), h), _mm256_sub_epi32(atv, s.TopAt[g]));
  __m256i hidden = _mm256_andnot_si256(_mm256_cmpgt_epi32(lhs, rhs), below);
  if constexpr (!Full) hidden = _mm256_and_si256(hidden, active);
  return hidden;
}

// Drops the top hull point of the lanes in pop: the one below comes up.
MORAVANE_LANES_INLINE void Pop(THullLanes& s, int g, __m256i pop) {
  s.TopAt[g] = _mm256_blendv_epi8(s.TopAt[g], LinkOf(s.Words[0][g]), pop);
  for (int k = 0; k + 1 < kKept; ++k) s.Words[k][g] = _mm256_blendv_epi8(s.Words[k][g], s.Words[k + 1][g], pop);
  s.Depth[g] = _mm256_add_epi32(s.Depth[g], pop);
}

// Passes the points of heights h at place `at` (those of the lanes in active, all of them when
// Full): their occlusions into occlusion, their links into links.
template <bool Full>
MORAVANE_LANES_INLINE void Pass(THullLanes& s, const TSweep& w, const __m256i (&h)[kGroups], const __m256i (&active)[kGroups],
                                int at, std::int16_t* links, __m256i (&occlusion)[kGroups]) {
  const __m256i atv = _mm256_set1_epi32(at);
  // Nearly every point drops one or two hull points: two rounds without a branch, then as many
  // as the lanes need.
  for (int g = 0; g < kGroups; ++g) Pop(s, g, Hidden<false, Full>(s, w, g, h[g], atv, active[g]));
  for (int g = 0; g < kGroups; ++g) Pop(s, g, Hidden<true, Full>(s, w, g, h[g], atv, active[g]));
  for (;;) {
    __m256i pop[kGroups], any = _mm256_setzero_si256();
    for (int g = 0; g < kGroups; ++g) {
      pop[g] = Hidden<true, Full>(s, w, g, h[g], atv, active[g]);
      any = _mm256_or_si256(any, pop[g]);
    }
    if (_mm256_testz_si256(any, any)) break;
    for (int g = 0; g < kGroups; ++g) Pop(s, g, pop[g]);
  }
  // The horizons: Occlusion's arithmetic, lane by lane.
  for (int g = 0; g < kGroups; ++g) {
    const __m256i dh = _mm256_sub_epi32(HeightOf(s.Words[0][g]), h[g]), ds = _mm256_sub_epi32(atv, s.TopAt[g]);
    __m256i seen = _mm256_and_si256(_mm256_cmpgt_epi32(s.TopAt[g], Ones()), _mm256_cmpgt_epi32(dh, _mm256_setzero_si256()));
    if constexpr (!Full) seen = _mm256_and_si256(seen, active[g]);
    const __m256 rise = _mm256_mul_ps(_mm256_cvtepi32_ps(dh), w.Factor), run = _mm256_cvtepi32_ps(ds);
    const __m256 sine = _mm256_div_ps(rise, _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(run, run), _mm256_mul_ps(rise, rise))));
    occlusion[g] = _mm256_and_si256(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(w.Units, sine), _mm256_set1_ps(0.5f))), seen);
  }
  // The points into their hulls, linked to the hull points below them.
  const __m256i below = _mm256_permute4x64_epi64(_mm256_packs_epi32(s.TopAt[0], s.TopAt[1]), 0xD8);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(links + static_cast<std::size_t>(at >> w.Layout.Shift) * kWidth), below);
  for (int g = 0; g < kGroups; ++g) {
    const __m256i word = _mm256_or_si256(_mm256_and_si256(h[g], _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(s.TopAt[g], 16));
    const __m256i deeper = _mm256_min_epi32(_mm256_add_epi32(s.Depth[g], _mm256_set1_epi32(1)), _mm256_set1_epi32(kKept));
    if constexpr (Full) {
      for (int k = kKept - 1; k > 0; --k) s.Words[k][g] = s.Words[k - 1][g];
      s.Words[0][g] = word;
      s.TopAt[g] = atv;
      s.Depth[g] = deeper;
    } else {
      for (int k = kKept - 1; k > 0; --k) s.Words[k][g] = _mm256_blendv_epi8(s.Words[k][g], s.Words[k - 1][g], active[g]);
      s.Words[0][g] = _mm256_blendv_epi8(s.Words[0][g], word, active[g]);
      s.TopAt[g] = _mm256_blendv_epi8(s.TopAt[g], atv, active[g]);
      s.Depth[g] = _mm256_blendv_epi8(s.Depth[g], deeper, active[g]);
    }
  }
}

// The heights of kWidth points side by side, and their occlusions added to their sums.
MORAVANE_LANES_INLINE void LoadHeights(const std::int16_t* z, __m256i (&h)[kGroups]) {
  for (int g = 0; g < kGroups; ++g) h[g] = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(z + kLanes * g)));
}
MORAVANE_LANES_INLINE void AddSums(const __m256i (&occlusion)[kGroups], std::uint16_t* sums) {
  for (int g = 0; g < kGroups; ++g) {
    __m128i* at = reinterpret_cast<__m128i*>(sums + kLanes * g);
    const __m128i add = _mm_packus_epi32(_mm256_castsi256_si128(occlusion[g]), _mm256_extracti128_si256(occlusion[g], 1));
    _mm_storeu_si128(at, _mm_add_epi16(_mm_loadu_si128(at), add));
  }
}

MORAVANE_LANES_INLINE void LoadLanes(const std::int32_t (&values)[kWidth], __m256i (&out)[kGroups]) {
  for (int g = 0; g < kGroups; ++g) out[g] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + kLanes * g));
}
MORAVANE_LANES_INLINE void StoreLanes(const __m256i (&in)[kGroups], std::int32_t (&values)[kWidth]) {
  for (int g = 0; g < kGroups; ++g) _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + kLanes * g), in[g]);
}

// Passes the points of the lanes one by one where not all of them are on the grid: place `at`,
// the lanes' points at index + lane of the grid where inside[lane], else at stride apart.
MORAVANE_LANES_INLINE void PassSome(THullLanes& s, const TSweep& w, int at, std::int16_t* links, std::uint16_t* sums,
                                    const bool (&inside)[kWidth], const std::size_t (&index)[kWidth]) {
  std::int32_t hv[kWidth], av[kWidth];
  for (int j = 0; j < kWidth; ++j) {
    hv[j] = inside[j] ? w.Z[index[j]] : 0;
    av[j] = inside[j] ? -1 : 0;
  }
  __m256i h[kGroups], active[kGroups], occlusion[kGroups];
  LoadLanes(hv, h);
  LoadLanes(av, active);
  Pass<false>(s, w, h, active, at, links, occlusion);
  std::int32_t ov[kWidth];
  StoreLanes(occlusion, ov);
  for (int j = 0; j < kWidth; ++j)
    if (inside[j]) sums[index[j]] = static_cast<std::uint16_t>(sums[index[j]] + ov[j]);
}

// The lines of offsets first + dr j (j = 0 .. kWidth - 1) of a direction across the rows: in each
// row that holds points of them they lie side by side, from column (first + Dc rho) / dr on.
MORAVANE_LANES void SweepAcross(const TSkyGrid& grid, const TSkyDirection& d, int first, std::int16_t* links) {
  const int dr = std::abs(d.Dr), rows = grid.Rows, cols = grid.Cols;
  // rho = rows - 1 - at; the grid row is rho, or at where the direction runs toward lower rows.
  const TSweep w{grid.Z,
                 cols,
                 cols * rows - 2,
                 {d.Dr > 0 ? rows - 1 : 0, d.Dr > 0 ? -1 : 1, 0, first + d.Dc * (rows - 1), -d.Dc, 1, dr - 1},
                 links,
                 _mm256_set1_ps(d.Units),
                 _mm256_set1_ps(d.Factor)};
  THullLanes s;
  Start(s);
  for (int rho = rows - 1; rho >= 0; --rho) {
    const int numerator = first + d.Dc * rho;
    if (numerator % dr != 0) continue;
    const int c0 = numerator / dr;
    if (c0 >= cols || c0 + kWidth <= 0) continue;
    const int at = rows - 1 - rho;
    const std::size_t row = static_cast<std::size_t>(d.Dr > 0 ? rho : rows - 1 - rho) * cols;
    if (c0 >= 0 && c0 + kWidth <= cols) {
      __m256i h[kGroups], active[kGroups], occlusion[kGroups];
      for (__m256i& a : active) a = Ones();
      LoadHeights(grid.Z + row + c0, h);
      Pass<true>(s, w, h, active, at, links, occlusion);
      AddSums(occlusion, grid.Occlusion + row + c0);
    } else {
      bool inside[kWidth];
      std::size_t index[kWidth];
      for (int j = 0; j < kWidth; ++j) {
        inside[j] = c0 + j >= 0 && c0 + j < cols;
        index[j] = inside[j] ? row + static_cast<std::size_t>(c0 + j) : 0;
      }
      PassSome(s, w, at, links, grid.Occlusion, inside, index);
    }
  }
}

// The rows first .. first + kWidth - 1 along a direction of the rows, and back: their heights laid
// out a column at a time (rows off the grid as level ground, whose occlusions are dropped), so that
// the lanes of a place are read side by side as across the rows.
MORAVANE_LANES void SweepAlong(const TSkyGrid& grid, const TSkyDirection& d, const TSkyDirection& back, int first,
                               std::int16_t* links, std::int16_t* heights) {
  const int rows = std::min(kWidth, grid.Rows - first), cols = grid.Cols;
  for (int j = 0; j < kWidth; ++j) {
    if (j >= rows) {
      for (int c = 0; c < cols; ++c) heights[c * kWidth + j] = 0;
      continue;
    }
    const std::int16_t* row = grid.Z + static_cast<std::size_t>(first + j) * cols;
    for (int c = 0; c < cols; ++c) heights[c * kWidth + j] = row[c];
  }
  for (const TSkyDirection* way : {&d, &back}) {
    // A place's lanes lie at kWidth (place's column) + lane.
    const bool east = way->Dc > 0;
    const TSweep w{heights,
                   kWidth,
                   cols * kWidth - 2,
                   {east ? cols - 1 : 0, east ? -1 : 1, 0, 0, 0, 1, 0},
                   links,
                   _mm256_set1_ps(way->Units),
                   _mm256_set1_ps(way->Factor)};
    THullLanes s;
    Start(s);
    for (int at = 0; at < cols; ++at) {
      const int column = east ? cols - 1 - at : at;
      __m256i h[kGroups], active[kGroups], occlusion[kGroups];
      for (__m256i& a : active) a = Ones();
      LoadHeights(heights + column * kWidth, h);
      Pass<true>(s, w, h, active, at, links, occlusion);
      std::int32_t ov[kWidth];
      StoreLanes(occlusion, ov);
      for (int j = 0; j < rows; ++j) {
        std::uint16_t& sum = grid.Occlusion[static_cast<std::size_t>(first + j) * cols + column];
        sum = static_cast<std::uint16_t>(sum + ov[j]);
      }
    }
  }
}

}  // namespace lanes
#endif

bool LanesRunHere() {
#if defined(MORAVANE_SKY_LANES)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
#else
  return false;
#endif
}

bool UsesLanes(const TSkyGrid& grid, TSkySweeps code) {
  return code == TSkySweeps::Fastest && LanesRunHere() && grid.Cols < 32768 && grid.Rows < 32768;
}

}  // namespace

struct TSkyLineSweeper::TScratch {
  THulls Hulls;
  std::vector<std::int16_t> Links;
  std::vector<std::int16_t> Heights;  // a bundle of rows a column at a time
};

TSkyLineSweeper::TSkyLineSweeper(const TSkyGrid& grid, TSkySweeps code)
    : Grid_(grid), Lanes_(UsesLanes(grid, code)), Scratch_(std::make_unique<TScratch>()) {}

TSkyLineSweeper::~TSkyLineSweeper() = default;

int TSkyLineSweeper::Bundles(const TSkyGrid& grid, const TSkyDirection& d, TSkySweeps code) {
  const bool lanes = UsesLanes(grid, code);
  if (d.Dr == 0) {
    const int rows = lanes ? lanes::kWidth : kRowBundle;
    return (grid.Rows + rows - 1) / rows;
  }
  const TOffsets o = OffsetsOf(grid, d);
  // The lanes' bundle is kWidth lines of each of the |Dr| classes of offsets apart by |Dr|.
  const int span = lanes ? lanes::kWidth * std::abs(d.Dr) : kLineBundle;
  return (o.Highest - o.Lowest) / span + 1;
}

void TSkyLineSweeper::Sweep(const TSkyDirection& d, const TSkyDirection& back, int bundle) {
  if (Grid_.Cols < 1 || Grid_.Rows < 1) return;
  const TOffsets o = OffsetsOf(Grid_, d);
  // The opposite direction's offsets of the same lines are shifted by Dc (Rows - 1).
  const int shift = d.Dc * (Grid_.Rows - 1);
#if defined(MORAVANE_SKY_LANES)
  if (Lanes_) {
    const int dr = std::abs(d.Dr);
    // A link for each lane at each place, and one more that the gather of the last reads; room for
    // the longest line of any direction at once, so that no direction grows it while the old
    // block is still held.
    const std::size_t room = static_cast<std::size_t>(std::max(Grid_.Cols, Grid_.Rows + 1)) * lanes::kWidth + 1;
    if (Scratch_->Links.size() < room) Scratch_->Links.resize(room);
    std::int16_t* links = Scratch_->Links.data();
    if (d.Dr == 0) {
      const std::size_t points = static_cast<std::size_t>(Grid_.Cols) * lanes::kWidth;
      if (Scratch_->Heights.size() < points) Scratch_->Heights.resize(points);
      lanes::SweepAlong(Grid_, d, back, bundle * lanes::kWidth, links, Scratch_->Heights.data());
      return;
    }
    for (int parity = 0; parity < dr; ++parity) {
      const int first = o.Lowest + bundle * lanes::kWidth * dr + parity;
      lanes::SweepAcross(Grid_, d, first, links);
      lanes::SweepAcross(Grid_, back, first + shift, links);
    }
    return;
  }
#endif
  THulls& hulls = Scratch_->Hulls;
  if (d.Dr == 0) {
    for (int r = bundle * kRowBundle; r < std::min(Grid_.Rows, (bundle + 1) * kRowBundle); ++r) {
      SweepRow(Grid_, d, r, hulls);
      SweepRow(Grid_, back, r, hulls);
    }
    return;
  }
  const int first = o.Lowest + bundle * kLineBundle;
  SweepBundle(Grid_, d, first, hulls);
  SweepBundle(Grid_, back, first + shift, hulls);
}

}  // namespace moravane
