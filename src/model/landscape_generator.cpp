#include "model/landscape_generator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "gfx/colour.h"
#include "model/codes.h"
#include "model/starting_view.h"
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
class TRowProgress {
 public:
  // Shows the progress at 0 at once: the grid is made before the first row is done.
  TRowProgress(TStatus* status, long long rows)
      : Status_(status != nullptr ? *status : Silent_), Gauge_(Status_), Rows_(rows) {
    Gauge_.Step(0, Rows_);
    Status_.Refresh();
  }
  // One more row done; false once the work was cancelled.
  bool Row() {
    if (Gauge_.Step(++Done_, Rows_)) Status_.Refresh();
    Status_.ProcessMessages();
    return Status_.Continue();
  }

 private:
  TSilentStatus Silent_;
  TStatus& Status_;
  TGaugeTracker Gauge_;
  long long Rows_, Done_ = 0;
};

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

// The shape's value at every grid point, row by row; none when cancelled.
std::optional<std::vector<double>> FieldOf(const TShape& s, int n, TRowProgress& progress) {
  std::vector<double> field(static_cast<std::size_t>(n) * n);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      double u = static_cast<double>(c) / (n - 1), v = static_cast<double>(r) / (n - 1);
      double massif = std::exp(-((u - s.PeakU) * (u - s.PeakU) + (v - s.PeakV) * (v - s.PeakV)) / 0.09);
      double basin = std::exp(-((u - s.LochU) * (u - s.LochU) + (v - s.LochV) * (v - s.LochV)) / 0.02);
      field[static_cast<std::size_t>(r) * n + c] =
          0.6 * massif - 0.5 * basin + 0.3 * Sample(s.Broad, 4, u, v) + 0.45 * Sample(s.Detail, s.K, u, v);
    }
    if (!progress.Row()) return std::nullopt;
  }
  return field;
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

// The points' heights from the field; false when cancelled.
bool StoreHeights(TNet& net, int n, const std::vector<double>& field, const TRelief& relief, TRowProgress& progress) {
  const double hi = *std::max_element(field.begin(), field.end());
  std::vector<double> sorted(field);
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 12, sorted.end());
  const double waterField = sorted[sorted.size() / 12];
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      double value = field[static_cast<std::size_t>(r) * n + c];
      double z;
      if (value <= waterField) {
        z = relief.WaterLevel;
      } else {
        double t = (value - waterField) / (hi - waterField);
        z = relief.WaterLevel + 3 + 1100.0 * relief.Scale * std::pow(t, 1.35);
      }
      net.GetPoint(r * n + c + 1)->Z = static_cast<std::int16_t>(std::lround(z));
    }
    if (!progress.Row()) return false;
  }
  return true;
}

// The town: the flattest dry low ground near the north-east shore of the loch.
TGridPos TownSite(const TNet& net, int n, const TShape& s, const TRelief& relief) {
  TGridPos town{(s.LochU + 0.15) * (n - 1), (s.LochV - 0.1) * (n - 1)};
  const int window = std::max(2, n / 8);
  double best = 1e18;
  const TGridPos wanted = town;
  for (int r = std::max(0, static_cast<int>(wanted.Row) - window); r < std::min(n - 1, static_cast<int>(wanted.Row) + window); ++r)
    for (int c = std::max(0, static_cast<int>(wanted.Col) - window); c < std::min(n - 1, static_cast<int>(wanted.Col) + window); ++c) {
      const TGridCell& cell = *net.GetCell(r * (n - 1) + c + 1);
      if (cell.MeanHeight < relief.WaterLevel + 15 * relief.Scale || cell.MeanHeight > relief.WaterLevel + 250 * relief.Scale)
        continue;
      double score = cell.Slope * 4.0 + std::hypot(c - wanted.Col, r - wanted.Row);
      if (score < best) best = score, town = {c + 0.5, r + 0.5};
    }
  return town;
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
                    std::int16_t maxZ, TRandom& rnd, TRowProgress& progress) {
  const std::vector<double> forest = DiamondSquare(5, 0.55, rnd);
  std::vector<double> forestSorted(forest);
  std::nth_element(forestSorted.begin(), forestSorted.begin() + forestSorted.size() * 6 / 10, forestSorted.end());
  const double forestLine = forestSorted[forestSorted.size() * 6 / 10];
  const double townRadius = std::max(1.5, n / 40.0);
  for (int r = 0; r + 1 < n; ++r) {
    if (!progress.Row()) return false;
    for (int c = 0; c + 1 < n; ++c) {
      TGridCell& cell = *net.GetCell(r * (n - 1) + c + 1);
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
  return true;
}

// The road, the loch's outline, a wall, a spot on the summit, and the place names.
void AddMapObjects(TNet& net, int n, const TShape& s, std::span<const TGridPos> road) {
  int summit = 1;
  for (int i = 1; i <= n * n; ++i)
    if (net.GetPoint(i)->Z > net.GetPoint(summit)->Z) summit = i;
  const TGridPos summitPos{static_cast<double>((summit - 1) % n), static_cast<double>((summit - 1) / n)};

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
  TRowProgress progress(options.Status, 4LL * n - 2);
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

  const TShape shape = DrawShape(n, rnd);
  const std::optional<std::vector<double>> field = FieldOf(shape, n, progress);
  const TRelief relief = ReliefOf(n);
  if (!field || !StoreHeights(net, n, *field, relief, progress)) return cancelled;
  for (int r = 0; r + 1 < n; ++r) {
    net.RecomputeCells(r * (n - 1) + 1, (r + 1) * (n - 1));
    if (!progress.Row()) return cancelled;
  }

  const TGridPos town = TownSite(net, n, shape, relief);
  const TGridPos road[] = {{0.0, 0.92 * (n - 1)}, {0.25 * (n - 1), 0.82 * (n - 1)}, town,
                           {0.88 * (n - 1), 0.55 * (n - 1)}, {static_cast<double>(n - 1), 0.12 * (n - 1)}};
  std::int16_t maxZ = 0, minZ = 32000;
  for (const TGridPoint& p : net.PointRecords()) maxZ = std::max(maxZ, p.Z), minZ = std::min(minZ, p.Z);
  if (!AssignTerrains(net, n, road, town, relief, maxZ, rnd, progress)) return cancelled;
  AddMapObjects(net, n, shape, road);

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
