#include "model/landscape_generator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <cstring>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "gfx/colour.h"
#include "model/codes.h"
#include "model/starting_view.h"
#include "util/large_pages.h"
#include "util/numeric.h"

namespace moravane {
namespace {

// splitmix64: small, fast, and the same on every platform (unlike the standard distributions).
class TRandom {
 public:
  explicit TRandom(std::uint64_t seed) : State_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  std::uint64_t Next() {
    std::uint64_t z = (State_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [-1, 1).
  double Signed() { return static_cast<double>(Next() >> 11) * (2.0 / 9007199254740992.0) - 1.0; }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

 private:
  std::uint64_t State_;
};

// A square field of (2^k + 1)^2 values made by midpoint displacement (diamond-square): each level
// halves the step and the random amplitude shrinks by `roughness`.
std::vector<double> DiamondSquare(int k, double roughness, TRandom& rnd) {
  const int n = (1 << k) + 1;
  std::vector<double> f(static_cast<std::size_t>(n) * n, 0.0);
  auto at = [&](int r, int c) -> double& { return f[static_cast<std::size_t>(r) * n + c]; };
  for (int r : {0, n - 1})
    for (int c : {0, n - 1}) at(r, c) = rnd.Signed() * 0.5;
  double amp = 1.0;
  for (int step = n - 1; step > 1; step /= 2, amp *= roughness) {
    const int half = step / 2;
    for (int r = half; r < n; r += step)
      for (int c = half; c < n; c += step)
        at(r, c) = (at(r - half, c - half) + at(r - half, c + half) + at(r + half, c - half) +
                    at(r + half, c + half)) / 4.0 + rnd.Signed() * amp;
    for (int r = 0; r < n; r += half)
      for (int c = (r / half) % 2 == 0 ? half : 0; c < n; c += step) {
        double sum = 0;
        int cnt = 0;
        if (r >= half) sum += at(r - half, c), ++cnt;
        if (r + half < n) sum += at(r + half, c), ++cnt;
        if (c >= half) sum += at(r, c - half), ++cnt;
        if (c + half < n) sum += at(r, c + half), ++cnt;
        at(r, c) = sum / cnt + rnd.Signed() * amp;
      }
  }
  return f;
}

// Samples a (2^k + 1)^2 field at fractional position (u, v) in 0..1, bilinearly.
double Sample(const std::vector<double>& f, int k, double u, double v) {
  const int n = (1 << k) + 1;
  double x = std::clamp(u, 0.0, 1.0) * (n - 1), y = std::clamp(v, 0.0, 1.0) * (n - 1);
  int x0 = std::min(static_cast<int>(x), n - 2), y0 = std::min(static_cast<int>(y), n - 2);
  double fx = x - x0, fy = y - y0;
  auto at = [&](int r, int c) { return f[static_cast<std::size_t>(r) * n + c]; };
  return (at(y0, x0) * (1 - fx) + at(y0, x0 + 1) * fx) * (1 - fy) + (at(y0 + 1, x0) * (1 - fx) + at(y0 + 1, x0 + 1) * fx) * fy;
}

struct TGridPos {
  double Col, Row;  // grid steps from the first column and row
};

TOverlayPoint OverlayPoint(TGridPos p) { return {Real48::From(p.Col), Real48::From(p.Row)}; }

std::unique_ptr<TGraphObject> Overlay(std::unique_ptr<TGraphObject> o, TColour colour, int width,
                                      const std::vector<TGridPos>& points) {
  o->Record.Colour = colour;
  o->Record.PenWidth = static_cast<std::int16_t>(width);
  for (TGridPos p : points) o->Points.push_back(OverlayPoint(p));
  return o;
}

std::unique_ptr<TEnhString> PlaceName(const char* text, const char* face, int points, int weight, bool italic,
                                      TColour colour, double posX, double posY) {
  auto t = std::make_unique<TEnhString>();
  t->LogFont.Height = static_cast<std::int16_t>(points);
  t->LogFont.Weight = static_cast<std::int16_t>(weight);
  t->LogFont.Italic = italic ? 1 : 0;
  t->LogFont.SetFace(face);
  t->Colour = colour;
  t->PosX = Real48::From(posX);
  t->PosY = Real48::From(posY);
  t->PointSize = static_cast<std::int16_t>(points);
  t->Text = text;
  return t;
}

void SetViewSettings(TMapHeader& h) {
  static const TColour kColours[kTerrainCount] = {
      Rgb(96, 152, 64),   Rgb(52, 92, 160),  Rgb(34, 96, 40),    Rgb(150, 96, 72),  Rgb(120, 112, 104),
      Rgb(128, 120, 112), Rgb(214, 196, 140), Rgb(244, 246, 250), Rgb(200, 80, 80),  Rgb(80, 200, 80),
      Rgb(80, 80, 200),   Rgb(200, 200, 80), Rgb(200, 80, 200),  Rgb(80, 200, 200), Rgb(160, 160, 160),
      Rgb(96, 48, 0),     Rgb(0, 96, 48),    Rgb(48, 0, 96),     Rgb(160, 120, 40), Rgb(40, 160, 120),
      Rgb(120, 40, 160),  Rgb(220, 140, 60), Rgb(60, 220, 140),  Rgb(140, 60, 220)};
  SetStartingView(h, {.TerrainColours = kColours,
                      .VerticalScale = 1.5L,
                      .ColourScheme = kSchemeSummer,
                      .LightAzimuth = 90,
                      .Background = kBackgroundFractalSky,
                      .DrawOverlays = 1,
                      .CloudDensity = 160,
                      .AreaSampling = 0});
  h.OverlayBitmap.Set("");
}

// The progress over the generator's passes, one step per grid row, with Cancel polled at each.
class TGeneratorProgress {
 public:
  // Shows the progress at 0 at once: the grid is made before the first row is done.
  TGeneratorProgress(TStatus* status, long long rows)
      : Status_(status != nullptr ? *status : Silent_), Gauge_(Status_), Rows_(rows) {
    Gauge_.Step(0, Rows_);
    Status_.Refresh();
  }
  // One more row done; false once the work was cancelled.
  bool Row() { return To(Done_ + 1); }
  // Rows done up to done, counted over all passes; false once the work was cancelled.
  bool To(long long done) {
    Done_ = done;
    if (Gauge_.Step(Done_, Rows_)) Status_.Refresh();
    Status_.ProcessMessages();
    return Status_.Continue();
  }
  long long Done() const { return Done_; }

 private:
  TSilentStatus Silent_;
  TStatus& Status_;
  TGaugeTracker Gauge_;
  long long Rows_, Done_ = 0;
};

// Runs work(from, to) over the rows [0, rows) of one pass on the threads, in any order (each row's
// results depend on that row alone), the progress moving with the rows done; false when cancelled.
bool ForRows(TWorkerPool& pool, std::int64_t rows, TGeneratorProgress& progress,
             const std::function<void(std::int64_t, std::int64_t)>& work) {
  const long long before = progress.Done();
  if (!pool.ForChunks(rows, 1, work, [&](std::int64_t done) { return progress.To(before + done); })) return false;
  return progress.To(before + rows);
}

// The header of a generated map of n x n points: metric, 100 m between points, scaled so that
// the grid spans about -500..500 and drawing heights share the horizontal units. Returns the
// grid's half-width in map units.
long double SetGeneratedHeader(TNet& net, int n) {
  TMapHeader& h = net.Header;
  h = TMapHeader{};
  h.Version = kMapVersion;
  h.ViewValid = kViewValidMark;
  h.GridCols = static_cast<std::int16_t>(n);
  h.GridRows = static_cast<std::int16_t>(n);
  h.MapUnits = 1;
  h.ExtentX = static_cast<std::int16_t>(n - 1);  // tenths of a kilometre
  h.ExtentY = static_cast<std::int16_t>(n - 1);
  h.CellSpacing = 100;
  net.DeriveScale();
  if (h.HeightDivisor < 1) h.HeightDivisor = 1;  // maps of up to 6 points a side: 0 would be refused on load
  const long double range = static_cast<std::int32_t>(h.NetScale) * h.ExtentX / 20;
  h.MapWidth = static_cast<std::int16_t>(2 * range);
  h.MapHeight = static_cast<std::int16_t>(2 * range);
  SetViewSettings(h);
  return range;
}

// The landscape's lie, in fractions of the grid (u east, v south): a fractal field on a massif
// that rises to the north-east, with a valley holding a loch to the south-west.
struct TShape {
  int K = 1;  // the detail field has 2^K + 1 samples a side
  std::vector<double> Detail, Broad;
  double PeakU = 0, PeakV = 0, LochU = 0, LochV = 0;
};

TShape DrawShape(int n, TRandom& rnd) {
  TShape s;
  while ((1 << s.K) + 1 < std::min(n, 513)) ++s.K;
  s.Detail = DiamondSquare(s.K, 0.52, rnd);
  s.Broad = DiamondSquare(4, 0.6, rnd);
  s.PeakU = 0.62 + 0.1 * rnd.Signed();
  s.PeakV = 0.3 + 0.08 * rnd.Signed();
  s.LochU = 0.3 + 0.05 * rnd.Signed();
  s.LochV = 0.68 + 0.05 * rnd.Signed();
  return s;
}

// The shape's value at every grid point, row by row, and the largest of them.
struct TField {
  std::unique_ptr<double[], TFreeDeleter> Values;
  double Highest = 0;
};

// The field; none when cancelled. Its rows are made on the threads, each touching its own part of
// the array first.
std::optional<TField> FieldOf(const TShape& s, int n, TWorkerPool& pool, TGeneratorProgress& progress) {
  TField field;
  field.Values.reset(static_cast<double*>(AllocateLarge(static_cast<std::size_t>(n) * n * sizeof(double))));
  if (!field.Values) throw std::bad_alloc();
  std::vector<double> rowHighest(static_cast<std::size_t>(n));
  double* const values = field.Values.get();
  const bool whole = ForRows(pool, n, progress, [&](std::int64_t from, std::int64_t to) {
    for (std::int64_t r = from; r < to; ++r) {
      double highest = -HUGE_VAL;
      for (int c = 0; c < n; ++c) {
        double u = static_cast<double>(c) / (n - 1), v = static_cast<double>(r) / (n - 1);
        double massif = std::exp(-((u - s.PeakU) * (u - s.PeakU) + (v - s.PeakV) * (v - s.PeakV)) / 0.09);
        double basin = std::exp(-((u - s.LochU) * (u - s.LochU) + (v - s.LochV) * (v - s.LochV)) / 0.02);
        const double value =
            0.6 * massif - 0.5 * basin + 0.3 * Sample(s.Broad, 4, u, v) + 0.45 * Sample(s.Detail, s.K, u, v);
        values[static_cast<std::size_t>(r) * n + c] = value;
        highest = std::max(highest, value);
      }
      rowHighest[static_cast<std::size_t>(r)] = highest;
    }
  });
  if (!whole) return std::nullopt;
  field.Highest = *std::max_element(rowHighest.begin(), rowHighest.end());
  return field;
}

// The k-th smallest of count values (0-based), as std::nth_element finds it, in two passes on the
// threads instead of a sort of a copy: the values counted by the top 16 bits of an order-keeping
// key, then those of the bucket that holds the k-th gathered and sorted.
double KthSmallest(const double* values, std::size_t count, std::size_t k, TWorkerPool& pool) {
  auto key = [](double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    return bits >> 63 != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
  };
  constexpr int kBuckets = 1 << 16;
  const std::int64_t parts = pool.Threads();
  const std::int64_t part = (static_cast<std::int64_t>(count) + parts - 1) / parts;
  std::vector<std::vector<std::uint32_t>> counts(static_cast<std::size_t>(parts));
  const auto always = [](std::int64_t) { return true; };
  pool.ForChunks(parts, 1, [&](std::int64_t p, std::int64_t) {
    std::vector<std::uint32_t>& c = counts[static_cast<std::size_t>(p)];
    c.assign(kBuckets, 0);
    const std::size_t from = static_cast<std::size_t>(p * part), to = std::min(count, from + static_cast<std::size_t>(part));
    for (std::size_t i = from; i < to; ++i) ++c[key(values[i]) >> 48];
  }, always);
  std::uint64_t below = 0;
  std::uint64_t bucket = 0;
  for (;; ++bucket) {
    std::uint64_t inBucket = 0;
    for (const auto& c : counts) inBucket += c[bucket];
    if (below + inBucket > k) break;
    below += inBucket;
  }
  std::vector<std::vector<double>> gathered(static_cast<std::size_t>(parts));
  pool.ForChunks(parts, 1, [&](std::int64_t p, std::int64_t) {
    std::vector<double>& g = gathered[static_cast<std::size_t>(p)];
    g.reserve(counts[static_cast<std::size_t>(p)][bucket]);
    const std::size_t from = static_cast<std::size_t>(p * part), to = std::min(count, from + static_cast<std::size_t>(part));
    for (std::size_t i = from; i < to; ++i)
      if (key(values[i]) >> 48 == bucket) g.push_back(values[i]);
  }, always);
  std::vector<double> candidates;
  for (const auto& g : gathered) candidates.insert(candidates.end(), g.begin(), g.end());
  const auto nth = candidates.begin() + static_cast<std::ptrdiff_t>(k - below);
  std::nth_element(candidates.begin(), nth, candidates.end());
  return *nth;
}

// The relief of the map's heights: maps up to 12.8 km across (129 points) keep the shape of the
// demo map in drawing units, their relief shrinking with their width; wider maps keep a relief
// of about 1100 m and look flatter. The loch's surface is level, water the lowest twelfth.
struct TRelief {
  double Scale;       // of the full relief, 0..1
  double WaterLevel;  // metres
};

TRelief ReliefOf(int n) {
  const double scale = std::min(1.0, (n - 1) / 128.0);
  return {scale, std::round(60.0 * scale)};
}

// What the heights came to: their range and the first point of the greatest (0-based).
struct THeights {
  std::int16_t Lowest = 32000, Highest = 0;
  std::int64_t Summit = 0;
};

// The points' heights from the field; none when cancelled.
std::optional<THeights> StoreHeights(TNet& net, int n, const TField& field, const TRelief& relief, TWorkerPool& pool,
                                     TGeneratorProgress& progress) {
  const double hi = field.Highest;
  const std::size_t count = static_cast<std::size_t>(n) * n;
  const double waterField = KthSmallest(field.Values.get(), count, count / 12, pool);
  std::vector<THeights> rows(static_cast<std::size_t>(n));
  const std::span<std::int16_t> points = net.Heights();
  const bool whole = ForRows(pool, n, progress, [&](std::int64_t from, std::int64_t to) {
    for (std::int64_t r = from; r < to; ++r) {
      THeights& row = rows[static_cast<std::size_t>(r)];
      std::int16_t summitZ = -32768;
      for (int c = 0; c < n; ++c) {
        const std::size_t i = static_cast<std::size_t>(r) * n + c;
        double value = field.Values[i];
        double z;
        if (value <= waterField) {
          z = relief.WaterLevel;
        } else {
          double t = (value - waterField) / (hi - waterField);
          z = relief.WaterLevel + 3 + 1100.0 * relief.Scale * std::pow(t, 1.35);
        }
        const auto height = static_cast<std::int16_t>(std::lround(z));
        points[i] = height;
        row.Lowest = std::min(row.Lowest, height);
        row.Highest = std::max(row.Highest, height);
        if (height > summitZ) summitZ = height, row.Summit = static_cast<std::int64_t>(i);
      }
    }
  });
  if (!whole) return std::nullopt;
  // Row by row, so that the summit is the first point of the greatest height.
  THeights all = rows[0];
  for (const THeights& row : rows) {
    all.Lowest = std::min(all.Lowest, row.Lowest);
    if (row.Highest > all.Highest) all.Summit = row.Summit;
    all.Highest = std::max(all.Highest, row.Highest);
  }
  return all;
}

// The town: the flattest dry low ground near the north-east shore of the loch. The window's rows
// are looked at on the threads; the first best site in row order is taken, as a scan would.
TGridPos TownSite(const TNet& net, int n, const TShape& s, const TRelief& relief, TWorkerPool& pool) {
  const TGridPos wanted{(s.LochU + 0.15) * (n - 1), (s.LochV - 0.1) * (n - 1)};
  const int window = std::max(2, n / 8);
  const int firstRow = std::max(0, static_cast<int>(wanted.Row) - window);
  const int endRow = std::min(n - 1, static_cast<int>(wanted.Row) + window);
  const int firstCol = std::max(0, static_cast<int>(wanted.Col) - window);
  const int endCol = std::min(n - 1, static_cast<int>(wanted.Col) + window);
  struct TSite {
    double Score = 1e18;
    TGridPos Place;
  };
  std::vector<TSite> rows(static_cast<std::size_t>(std::max(endRow - firstRow, 0)));
  const std::span<const TGridCell> cells = net.CellRecords();
  pool.ForChunks(static_cast<std::int64_t>(rows.size()), 1, [&](std::int64_t from, std::int64_t to) {
    for (std::int64_t k = from; k < to; ++k) {
      const int r = firstRow + static_cast<int>(k);
      TSite& best = rows[static_cast<std::size_t>(k)];
      for (int c = firstCol; c < endCol; ++c) {
        const TGridCell& cell = cells[static_cast<std::size_t>(r) * (n - 1) + c];
        if (cell.MeanHeight < relief.WaterLevel + 15 * relief.Scale || cell.MeanHeight > relief.WaterLevel + 250 * relief.Scale)
          continue;
        double score = cell.Slope * 4.0 + std::hypot(c - wanted.Col, r - wanted.Row);
        if (score < best.Score) best = {score, {c + 0.5, r + 0.5}};
      }
    }
  }, [](std::int64_t) { return true; });
  TSite best{1e18, wanted};
  for (const TSite& row : rows)
    if (row.Score < best.Score) best = row;
  return best.Place;
}

double DistanceToSegment(TGridPos p, TGridPos a, TGridPos b) {
  double dx = b.Col - a.Col, dy = b.Row - a.Row;
  double t = std::clamp(((p.Col - a.Col) * dx + (p.Row - a.Row) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  double ex = a.Col + t * dx - p.Col, ey = a.Row + t * dy - p.Row;
  return std::sqrt(ex * ex + ey * ey);
}

// Terrain codes from height, slope, the road, the town and a patchy forest cover over about a
// third of the land; false when cancelled.
bool AssignTerrains(TNet& net, int n, std::span<const TGridPos> road, TGridPos town, const TRelief& relief,
                    std::int16_t maxZ, TRandom& rnd, TWorkerPool& pool, TGeneratorProgress& progress) {
  const std::vector<double> forest = DiamondSquare(5, 0.55, rnd);
  std::vector<double> forestSorted(forest);
  std::nth_element(forestSorted.begin(), forestSorted.begin() + forestSorted.size() * 6 / 10, forestSorted.end());
  const double forestLine = forestSorted[forestSorted.size() * 6 / 10];
  const double townRadius = std::max(1.5, n / 40.0);
  const std::span<TGridCell> cells = net.CellRecords();
  return ForRows(pool, n - 1, progress, [&](std::int64_t from, std::int64_t to) {
   for (std::int64_t r = from; r < to; ++r) {
    for (int c = 0; c + 1 < n; ++c) {
      TGridCell& cell = cells[static_cast<std::size_t>(r) * (n - 1) + c];
      TGridPos centre{c + 0.5, r + 0.5};
      double u = centre.Col / (n - 1), v = centre.Row / (n - 1);
      std::int16_t code = kTerrainBase;
      double roadDistance = 1e9;
      for (std::size_t s = 0; s + 1 < road.size(); ++s)
        roadDistance = std::min(roadDistance, DistanceToSegment(centre, road[s], road[s + 1]));
      const double townDistance = std::hypot(centre.Col - town.Col, centre.Row - town.Row);
      if (cell.MeanHeight <= relief.WaterLevel) code = kTerrainWater;
      else if (roadDistance < 0.75) code = kTerrainRoad;
      else if (cell.MeanHeight <= relief.WaterLevel + std::max(1.0, 6 * relief.Scale)) code = kTerrainSand;
      else if (townDistance < townRadius && cell.Slope < 20) code = kTerrainTown;
      else if (cell.MeanHeight > 0.8 * maxZ) code = kTerrainSnow;
      else if (cell.Slope >= 28) code = kTerrainRocks;
      else if (Sample(forest, 5, u, v) > forestLine && cell.MeanHeight < 0.55 * maxZ && cell.Slope < 25)
        code = kTerrainForest;
      cell.Terrain = code;
    }
   }
  });
}

// The road, the loch's outline, a wall, a spot on the summit, and the place names.
void AddMapObjects(TNet& net, int n, const TShape& s, std::span<const TGridPos> road, std::int64_t summit) {
  const TGridPos summitPos{static_cast<double>(summit % n), static_cast<double>(summit / n)};

  net.Overlays.push_back(Overlay(std::make_unique<TGraphPen>(), Rgb(200, 40, 30), 2, {road.begin(), road.end()}));
  net.Overlays.push_back(Overlay(std::make_unique<TGraphEllipse>(), Rgb(20, 40, 120), 1,
                                 {{(s.LochU - 0.12) * (n - 1), (s.LochV - 0.08) * (n - 1)},
                                  {(s.LochU + 0.12) * (n - 1), (s.LochV + 0.08) * (n - 1)}}));
  net.Overlays.push_back(Overlay(std::make_unique<TGraphLine>(), Rgb(60, 60, 60), 1,
                                 {{0.05 * (n - 1), 0.3 * (n - 1)}, {0.45 * (n - 1), 0.05 * (n - 1)}}));
  net.Overlays.push_back(Overlay(std::make_unique<TGraphSpot>(), Rgb(255, 255, 0), 2, {summitPos}));

  net.Texts.push_back(PlaceName("Glen Moravane", "Times New Roman", 20, 700, false, Rgb(40, 30, 20), 0.03, 0.03));
  net.Texts.push_back(PlaceName("Beinn Dubh", "Arial", 11, 700, false, Rgb(30, 30, 60), 0.62, 0.12));
  net.Texts.push_back(PlaceName("Loch Seilach", "Arial", 10, 400, true, Rgb(20, 40, 110), 0.16, 0.86));
  net.Texts.push_back(PlaceName("Moravane", "Arial", 10, 400, false, Rgb(90, 30, 20), 0.44, 0.74));
}

}  // namespace

TResult<void> GenerateLandscape(TNet& net, const TLandscapeOptions& options) {
  const int n = options.Size;
  if (n < 3 || n > 8192) return TError::Failure("a landscape of size " + std::to_string(n) + " is outside 3..8192");
  TRandom rnd(options.Seed);
  // Four passes over the grid's rows: the height field, the heights, the cells, the terrains.
  TGeneratorProgress progress(options.Status, 4LL * n - 2);
  const TError cancelled = TError::Cancel("generating the landscape was cancelled");

  const long double range = SetGeneratedHeader(net, n);
  TMapHeader& h = net.Header;
  net.ClearNet();
  net.Overlays.clear();
  net.Texts.clear();
  if (TResult<void> r = net.BuildGrid(h.GridRows, h.GridCols, options.Status); !r)
    return r.Error().IsCancelled() ? TResult<void>(cancelled) : r;
  if (TResult<void> r = net.LayoutGrid(h.GridRows, h.GridCols, -range, range, -range, range, options.Status); !r)
    return r.Error().IsCancelled() ? TResult<void>(cancelled) : r;

  // Every pass works row by row on the net's threads; each row's values depend on nothing that
  // another row of the same pass makes, so the map is the same on any number of threads.
  TWorkerPool& pool = net.Workers(std::int64_t{n} * n);
  const TShape shape = DrawShape(n, rnd);
  std::optional<TField> field = FieldOf(shape, n, pool, progress);
  const TRelief relief = ReliefOf(n);
  if (!field) return cancelled;
  const std::optional<THeights> heights = StoreHeights(net, n, *field, relief, pool, progress);
  field.reset();
  if (!heights) return cancelled;
  if (!ForRows(pool, n - 1, progress, [&](std::int64_t from, std::int64_t to) {
        net.RecomputeCells(static_cast<std::int32_t>(from * (n - 1) + 1), static_cast<std::int32_t>(to * (n - 1)));
      }))
    return cancelled;

  const TGridPos town = TownSite(net, n, shape, relief, pool);
  const TGridPos road[] = {{0.0, 0.92 * (n - 1)}, {0.25 * (n - 1), 0.82 * (n - 1)}, town,
                           {0.88 * (n - 1), 0.55 * (n - 1)}, {static_cast<double>(n - 1), 0.12 * (n - 1)}};
  const std::int16_t maxZ = heights->Highest, minZ = heights->Lowest;
  if (!AssignTerrains(net, n, road, town, relief, maxZ, rnd, pool, progress)) return cancelled;
  AddMapObjects(net, n, shape, road, heights->Summit);

  // The view: from beyond the south-west corner, far and high enough to see the whole map,
  // towards the middle of the map.
  h.CameraX = std::floor(-1.52 * range);
  h.CameraY = std::floor(-1.72 * range);
  h.CameraZ = std::floor(0.56 * range);
  h.TargetX = 0;
  h.TargetY = 0;
  h.TargetZ = std::floor(0.04 * range);
  // The height range, as a load would find it.
  h.MaxTerrainHeight = maxZ;
  h.MinTerrainHeight = minZ;
  return {};
}

}  // namespace moravane
