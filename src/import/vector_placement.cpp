/*
 * Sorts features, already in grid coordinates, into pens, terrain areas, labels and counters, and
 * turns these into what the map holds. Add looks up the style and does the sorting; Overlays
 * orders the pens and makes the objects, while Terrains paints the areas onto cells. The cell
 * raster is built at the first call of Terrains, or of Notes, which asks for it, and then kept, so
 * each Add must come before either. Notes must also follow Overlays, which is where the number of
 * objects left out is worked out.
 */
#include "import/vector_placement.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <utility>

#include "model/codes.h"
#include "model/grid_place.h"
#include "render/overlay_plan.h"
#include "util/text.h"

namespace moravane {
namespace {

// Signed, because Overlays subtracts the objects already on the map and the result may be negative
// before it is clamped.
constexpr std::int32_t kMostObjects = 32767;
constexpr std::size_t kMostPoints = 32767;
// Pens of a feature that names no colour or width.
constexpr TColour kLineColour = Rgb(64, 64, 64);
constexpr TColour kSpotColour = Rgb(32, 32, 32);

// Projects p on the segment and holds the foot between its ends. For p (1,1), a (0,0), b (4,0), t
// is 4/16 = 0.25, the foot (1,0) and the distance 1. When a and b coincide, t stays 0 and the
// distance is the one to a.
double DistanceToSegment(TGridXY p, TGridXY a, TGridXY b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y, length = dx * dx + dy * dy;
  double t = length > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

// The line without repeated points and without the points that lie within tolerance of the
// segment from the last point kept to the point after them: one pass, whatever the line.
std::vector<TGridXY> Simplify(const std::vector<TGridXY>& line, double tolerance) {
  std::vector<TGridXY> points;
  for (const TGridXY& p : line)
    if (points.empty() || !(p == points.back())) points.push_back(p);
  // Nothing lies between the ends of so short a line, and an empty one has no front() to take.
  if (points.size() <= 2) return points;
  std::vector<TGridXY> kept{points.front()};
  // With tolerance 0.1 the line (0,0), (1,0), (2,0), (2,1) loses (1,0), which lies on the segment
  // from (0,0) to (2,0), and keeps (2,0), about 0.89 away from the one from (0,0) to (2,1).
  for (std::size_t i = 1; i + 1 < points.size(); ++i)
    if (DistanceToSegment(points[i], kept.back(), points[i + 1]) > tolerance) kept.push_back(points[i]);
  kept.push_back(points.back());
  return kept;
}

// Twice the signed area of a ring.
double RingArea(const std::vector<TGridXY>& ring) {
  // The shoelace sum, with j on the point before i so that the last point joins the first. The
  // square (0,0), (2,0), (2,2), (0,2) gives 8, twice its area of 4; walked the other way it gives
  // -8, so a hole wound against its outer ring takes its area off the sum in Add.
  double sum = 0;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    sum += ring[j].X * ring[i].Y - ring[i].X * ring[j].Y;
  return sum;
}

TMapLabel PlaceLabel(const std::string& text, TGridXY at, const std::optional<int>& rank) {
  TMapLabel label;
  label.Text = text;
  label.Column = at.X;
  label.Row = at.Y;
  label.Rank = rank;
  // The more important a place, the larger its name.
  TLabelFont font;
  // A place without a rank gets the smallest name, size 9 and not bold, but its label keeps the
  // rank unset. Rank 2 gives size 11 in bold.
  const int r = rank.value_or(5);
  font.Size = r <= 1 ? 12 : r == 2 ? 11 : r == 3 ? 10 : 9;
  font.Bold = r <= 2;
  label.Font = font;
  return label;
}

std::string Count(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// The plan scale is pixels per grid step, so a third of a pixel is divided by it to give grid
// steps: at scale 4 the tolerance is 1/12 of a step.
TVectorPlacement::TVectorPlacement(std::int32_t cols, std::int32_t rows, TVectorOptions options)
    : Cols_(cols), Rows_(rows), Options_(std::move(options)),
      Tolerance_(1.0 / 3 / OverlayPlanScale(cols, rows)) {}

void TVectorPlacement::AddLine(const std::vector<TGridXY>& line, TColour colour, int width, int group) {
  for (const std::vector<TGridXY>& piece : ClipPolyline(line, Cols_ - 1, Rows_ - 1)) {
    const std::vector<TGridXY> points = Simplify(piece, Tolerance_);
    // More points than an object holds: several pens, each starting where the one before ends.
    for (std::size_t from = 0; from + 1 < points.size(); from += kMostPoints - 1) {
      // Stepping by one less than the limit makes neighbouring pens share a point. A piece of
      // 40000 points gives indices 0..32766 and then 32766..39999. The loop stops when just the
      // shared point is left, so no pen has a single point.
      const std::size_t to = std::min(points.size(), from + kMostPoints);
      Pens_.push_back({colour, width, std::vector<TGridXY>(points.begin() + from, points.begin() + to), group});
    }
  }
}

void TVectorPlacement::Add(const std::string& layer, TVectorFeature feature) {
  const std::optional<TFeatureStyle> style = StyleOf(Options_.Style, layer, feature.Fields);
  if (style && style->Skip) {
    ++Skipped_;
    return;
  }
  // A feature no entry matches is still handled with an empty style: lines and points get the
  // default pen, and an area is drawn only if Outlines is set.
  const TFeatureStyle s = style.value_or(TFeatureStyle{});
  const double xMax = Cols_ - 1, yMax = Rows_ - 1;
  // The number of pens tells below whether any part of a line reached the grid; the feature counts
  // once, however many pens it makes.
  const std::size_t before = Pens_.size();
  switch (feature.Kind) {
    case TVectorFeature::TKind::Line:
      for (const auto& line : feature.Parts) AddLine(line, s.Colour.value_or(kLineColour), s.Width.value_or(1), 1);
      if (Pens_.size() > before) ++LinesPlaced_;
      else ++Outside_;
      return;
    case TVectorFeature::TKind::Area: {
      bool inside = false;
      double size = 0;
      for (auto& ring : feature.Parts) {
        if (ring.size() < 3) continue;
        size += RingArea(ring);
        // Half a step beyond the outer points still counts as on the map.
        for (const TGridXY& p : ring) inside = inside || (p.X >= -0.5 && p.X <= xMax + 0.5 && p.Y >= -0.5 && p.Y <= yMax + 0.5);
      }
      // An area may cover the whole grid with no point on it.
      if (!inside)
        for (const auto& ring : feature.Parts)
          inside = inside || !ClipPolyline(ring, xMax, yMax).empty();
      if (!inside) {
        ++Outside_;
        return;
      }
      const bool outline = s.Outline || Options_.Outlines;
      // Tested after the position, so an area off the map is counted as outside and not as unknown
      // too.
      if (!s.Terrain && !outline) {
        ++Unknown_;
        return;
      }
      if (outline)
        for (auto ring : feature.Parts)
          if (ring.size() >= 2) {
            // Closes the ring for drawing. The loop works on a copy, since the rings stored for
            // Rasterise are closed there by index.
            ring.push_back(ring.front());
            AddLine(ring, s.Colour.value_or(kLineColour), s.Width.value_or(1), 0);
          }
      // The sign of the sum depends on the winding, so it is dropped, and the half turns twice the
      // area into cells. The rings are moved away here, which is why the outlines are made first.
      if (s.Terrain) Areas_.push_back({*s.Terrain, std::fabs(size) / 2, std::move(feature.Parts)});
      ++AreasPlaced_;
      return;
    }
    case TVectorFeature::TKind::Point: {
      std::string name;
      // The lookup is exact and field names are kept in lower case, so LabelField must be in lower
      // case to be found.
      if (!Options_.LabelField.empty())
        if (const auto it = feature.Fields.find(Options_.LabelField); it != feature.Fields.end()) name = it->second;
      bool placed = false;
      for (const auto& part : feature.Parts)
        for (const TGridXY& p : part) {
          // Written as a negated test so that a NaN coordinate, for which every comparison is
          // false, is left out as well.
          if (!(p.X >= 0 && p.X <= xMax && p.Y >= 0 && p.Y <= yMax)) continue;
          Pens_.push_back({s.Colour.value_or(kSpotColour), s.Width.value_or(1), {p}, 2});
          if (!name.empty()) Labels_.push_back(PlaceLabel(name, p, s.Rank));
          placed = true;
        }
      if (placed) ++PointsPlaced_;
      else ++Outside_;
      return;
    }
  }
}

std::vector<std::unique_ptr<TGraphObject>> TVectorPlacement::Overlays() {
  std::vector<const TPen*> order;
  for (const TPen& p : Pens_) order.push_back(&p);
  // Width counts among lines alone; outlines, spots and lines of equal width keep the order in
  // which they were added, thanks to the stable sort.
  std::stable_sort(order.begin(), order.end(), [](const TPen* a, const TPen* b) {
    if (a->Group != b->Group) return a->Group < b->Group;
    return a->Group == 1 && a->Width < b->Width;
  });
  // With 32760 objects on the map there is room for 7; of ten pens the last three in drawing order
  // are cut and LeftOut_ becomes 3. A map already full leaves room for none.
  const std::size_t room = static_cast<std::size_t>(std::max(0, kMostObjects - Options_.OverlaysBefore));
  LeftOut_ = order.size() > room ? static_cast<long long>(order.size() - room) : 0;
  if (order.size() > room) order.resize(room);
  std::vector<std::unique_ptr<TGraphObject>> objects;
  for (const TPen* pen : order) {
    std::unique_ptr<TGraphObject> o;
    if (pen->Group == 2) o = std::make_unique<TGraphSpot>();
    else o = std::make_unique<TGraphPen>();
    o->Record.Colour = pen->Colour;
    o->Record.PenWidth = static_cast<std::int16_t>(pen->Width);
    for (const TGridXY& p : pen->Points) o->Points.push_back({Real48::From(p.X), Real48::From(p.Y)});
    objects.push_back(std::move(o));
  }
  return objects;
}

const std::vector<int>& TVectorPlacement::Terrains() const {
  if (!Terrains_) Terrains_ = Rasterise();
  return *Terrains_;
}

std::vector<int> TVectorPlacement::Rasterise() const {
  // Cells lie between points, so there is one fewer each way: 5 x 4 points make 4 x 3 cells.
  const std::int32_t perRow = Cols_ - 1, cellRows = Rows_ - 1;
  std::vector<int> codes(static_cast<std::size_t>(perRow) * static_cast<std::size_t>(cellRows), -1);
  std::vector<const TArea*> order;
  for (const TArea& a : Areas_) order.push_back(&a);
  // Smaller areas are painted later and overwrite larger ones; of two equal in size, the one added
  // later wins.
  std::stable_sort(order.begin(), order.end(), [](const TArea* a, const TArea* b) { return a->Size > b->Size; });
  std::vector<double> crossings;
  for (const TArea* area : order) {
    double top = HUGE_VAL, bottom = -HUGE_VAL;
    for (const auto& ring : area->Rings)
      for (const TGridXY& p : ring) top = std::min(top, p.Y), bottom = std::max(bottom, p.Y);
    // The rows whose centres may lie between top and bottom, held to the grid. A top of 2.2 and a
    // bottom of 4.9 give rows 1..5; the centres 1.5 and 5.5 fall outside and simply find no
    // crossings.
    const int r0 = std::max(0, static_cast<int>(std::floor(top - 0.5)));
    const int r1 = std::min(cellRows - 1, static_cast<int>(std::ceil(bottom - 0.5)));
    // Row by row of cell centres: where the rings cross it, and the cells between pairs of
    // crossings.
    for (int r = r0; r <= r1; ++r) {
      const double y = r + 0.5;
      crossings.clear();
      for (const auto& ring : area->Rings)
        for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
          const TGridXY a = ring[j], b = ring[i];
          // An end exactly on y counts as above or below by the same rule for both edges that meet
          // there, so a ring passing through a point crosses once. Level edges are skipped, which
          // also keeps the division below from being by zero.
          if ((a.Y > y) == (b.Y > y)) continue;
          crossings.push_back(a.X + (y - a.Y) / (b.Y - a.Y) * (b.X - a.X));
        }
      std::sort(crossings.begin(), crossings.end());
      // Crossings of all the rings are sorted together, so a hole leaves a gap: 1, 3, 6, 9 fill
      // from 1 to 3 and from 6 to 9.
      for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
        // The first cell whose centre is at or past the crossing. Crossings 1.2 and 3.6 give 1 and
        // 4, so cells 1, 2 and 3 are filled. The end is exclusive, so two areas that share an edge
        // do not both claim a centre on it, and the clamp keeps the index within its row.
        const double from = std::clamp(std::ceil(crossings[k] - 0.5), 0.0, static_cast<double>(perRow));
        const double to = std::clamp(std::ceil(crossings[k + 1] - 0.5), 0.0, static_cast<double>(perRow));
        for (int c = static_cast<int>(from); c < static_cast<int>(to); ++c)
          codes[static_cast<std::size_t>(r) * perRow + c] = area->Terrain;
      }
    }
  }
  return codes;
}

std::vector<std::string> TVectorPlacement::Notes() const {
  std::vector<std::string> notes;
  // Counted from the finished raster, so a cell painted twice counts just for the terrain it kept;
  // the map lists terrains by rising code.
  std::map<int, long long> cells;
  for (int code : Terrains())
    if (code >= 0) ++cells[code];
  std::string made = "Vectors: " + Count(LinesPlaced_, "line", "lines") + ", " + Count(AreasPlaced_, "area", "areas");
  std::string terrains;
  for (const auto& [code, n] : cells) {
    const std::string_view full = TerrainName(code);
    // Keeps the name up to its first blank or comma, or whole when it has neither.
    const std::string name = LowerCase(full.substr(0, full.find_first_of(" ,")));
    terrains += (terrains.empty() ? "" : ", ") + Count(n, "cell", "cells") + " " + name;
  }
  if (!terrains.empty()) made += " (" + terrains + ")";
  made += ", " + Count(PointsPlaced_, "point", "points");
  if (!Labels_.empty()) made += " (" + Count(static_cast<long long>(Labels_.size()), "label", "labels") + ")";
  notes.push_back(made + ".");
  if (Outside_ > 0) notes.push_back(Count(Outside_, "feature lies", "features lie") + " outside the map.");
  if (Skipped_ > 0) notes.push_back(Count(Skipped_, "feature was", "features were") + " skipped as the style table says.");
  if (Unknown_ > 0)
    notes.push_back(Count(Unknown_, "area", "areas") +
                    " of no kind the style table knows left out: give them a terrain in --vector-style, or --outlines.");
  if (LeftOut_ > 0)
    notes.push_back("A map holds at most 32767 overlay objects: " +
                    Count(LeftOut_, "line, outline or spot was", "lines, outlines and spots were") +
                    " left out (those drawn last: spots, then the widest lines).");
  return notes;
}

}  // namespace moravane
