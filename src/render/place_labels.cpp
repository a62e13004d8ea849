/*
 * Finds which map labels a drawn picture shows, thins them and paints them. SeenLabels puts each
 * label's place on the picture, then replays the cells in drawing order to learn which one covered
 * that pixel last. ThinLabels lays out the remaining labels by importance, and DrawLabel paints
 * one such layout. The polygons, frame and drawing order given to SeenLabels must be those the
 * picture was drawn with, or the replay finds other covers than the picture has.
 */
#include "render/place_labels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "model/grid_place.h"
#include "render/drawing_order.h"
#include "util/numeric.h"

namespace moravane {
namespace {

// Rounds to the nearest whole number and holds it in the 16-bit range, so 40000.2 becomes 32767
// instead of overflowing the cast.
std::int16_t Held16(double v) { return static_cast<std::int16_t>(std::clamp(std::round(v), -32768.0, 32767.0)); }

// Whether the centre of pixel (x, y) lies inside the polygon by the even-odd rule, as the fill
// paints it.
bool PixelInside(const TPoint16* v, int count, int x, int y) {
  // Vertices are whole numbers, so a centre at y + 0.5 is never level with one, and each edge is
  // plainly crossed or not.
  const double px = x + 0.5, py = y + 0.5;
  bool inside = false;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    const double yi = v[i].Y, yj = v[j].Y;
    // Both ends lie on one side of the row, so there is no crossing. This also skips level edges,
    // so yj - yi below is never 0.
    if ((yi > py) == (yj > py)) continue;
    const double cross = v[i].X + (py - yi) / (yj - yi) * (v[j].X - v[i].X);
    if (px < cross) inside = !inside;
  }
  return inside;
}

// The last cell painted over a label's pixel, and where in the sequence.
struct TCover {
  std::int64_t LastStep = -1;
  std::int32_t Last = 0;
};

}  // namespace

std::optional<TGridPoint> LabelPlace(const TNet& net, const TMapLabel& label) {
  const std::optional<TGridPlace> place = PlaceOnGrid(net, label.Column, label.Row);
  if (!place || (!label.Height && !place->Z)) return std::nullopt;
  // A height of -1 is what no height is; a place there is a step lower.
  std::int16_t z = Held16(label.Height ? *label.Height : *place->Z);
  if (z == kNoHeight) z = -2;
  return TGridPoint{Held16(place->X), Held16(place->Y), z};
}

std::vector<TLabelSight> SeenLabels(const TNet& net, const TCellPolygons& polygons, const TProjectionFrame& frame,
                                    int order, TSize picture, const std::vector<TMapLabel>& labels, int fewest) {
  std::vector<TLabelSight> sights;
  std::vector<std::int32_t> ownCells;
  if (!frame.Usable() || picture.Width <= 0 || picture.Height <= 0) return sights;
  const std::int32_t cols = net.Header.GridCols, rows = net.Header.GridRows;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::optional<TGridPoint> place = LabelPlace(net, labels[i]);
    if (!place) continue;
    // In front of the camera and on the picture.
    const TViewPoint n = frame.NormalisedFromMap(*place);
    if (!(n.Z < 0)) continue;
    TPoint16 pixel{};
    if (!frame.ScreenFromNormalised(n, pixel)) continue;
    const TPoint at{pixel.X + frame.PanX(), pixel.Y + frame.PanY()};
    if (at.X < 0 || at.Y < 0 || at.X >= picture.Width || at.Y >= picture.Height) continue;
    sights.push_back({i, at, -n.Z});
    // A place on the last grid line belongs to the cell before it, as a row has one cell fewer
    // than points: with 5 columns, column 4 falls in cell column 3. Cells are numbered from 1, row
    // by row.
    const int c = std::min(static_cast<int>(labels[i].Column), cols - 2);
    const int r = std::min(static_cast<int>(labels[i].Row), rows - 2);
    ownCells.push_back(r * (cols - 1) + c + 1);
  }
  if (sights.empty()) return sights;

  // The labels by the picture's blocks of 32 x 32 pixels their pixels lie in, so that each cell
  // looks only at the labels under it.
  constexpr int kBlock = 32;
  // Rounded up, so that a part block at the edge still counts: a width of 100 gives 4 blocks.
  const int blocksX = (picture.Width + kBlock - 1) / kBlock, blocksY = (picture.Height + kBlock - 1) / kBlock;
  std::vector<std::vector<std::size_t>> blocks(static_cast<std::size_t>(blocksX) * blocksY);
  for (std::size_t k = 0; k < sights.size(); ++k)
    blocks[static_cast<std::size_t>(sights[k].At.Y / kBlock) * blocksX + sights[k].At.X / kBlock].push_back(k);

  std::vector<TCover> covers(sights.size());
  std::int64_t step = 0;
  const std::span<const TGridCell> cells = net.CellRecords();
  VisitCells(order, cols, rows, net.CellCount(), [&](std::int32_t index) {
    const TGridCell& cell = cells[static_cast<std::size_t>(index - 1)];
    // Counted before any cell is skipped, because the step is later compared with DrawingStep, a
    // cell's place in the whole sequence.
    ++step;
    // A cell that was not painted hides nothing. Fewer than 3 vertices enclose no pixel, however
    // low fewest is.
    if (polygons.CountOf(index) < std::max(fewest, 3) || cell.Terrain < 0) return true;
    TPoint16 buffer[kMaxCellVertices];
    const std::span<const TPoint16> polygon = polygons.Of(index, buffer);
    const int count = static_cast<int>(polygon.size());
    const TVertexBounds box = BoundsOf(polygon.data(), count);
    if (!box.Meets({0, 0, picture.Width, picture.Height})) return true;
    const int bx0 = std::max(box.MinX, 0) / kBlock, bx1 = std::min(box.MaxX, picture.Width - 1) / kBlock;
    const int by0 = std::max(box.MinY, 0) / kBlock, by1 = std::min(box.MaxY, picture.Height - 1) / kBlock;
    for (int by = by0; by <= by1; ++by)
      for (int bx = bx0; bx <= bx1; ++bx)
        for (std::size_t k : blocks[static_cast<std::size_t>(by) * blocksX + bx]) {
          const TPoint at = sights[k].At;
          if (at.X < box.MinX || at.X > box.MaxX || at.Y < box.MinY || at.Y > box.MaxY) continue;
          if (!PixelInside(polygon.data(), count, at.X, at.Y)) continue;
          covers[k].LastStep = step;
          covers[k].Last = index;
        }
    return true;
  });

  // Seen: nothing painted over the place after its own cell but its own cell or a neighbour.
  std::vector<TLabelSight> seen;
  const std::int32_t perRow = cols - 1;
  for (std::size_t k = 0; k < sights.size(); ++k) {
    const TCover& cover = covers[k];
    if (cover.LastStep > DrawingStep(order, cols, rows, net.CellCount(), ownCells[k])) {
      const std::int32_t a = cover.Last - 1, b = ownCells[k] - 1;
      // Rows and columns are both compared, since the numbers alone mislead: with 4 cells a row,
      // cells 4 and 5 follow each other but lie 3 columns apart, at opposite ends of their rows,
      // so the one does hide a label of the other.
      if (std::abs(a / perRow - b / perRow) > 1 || std::abs(a % perRow - b % perRow) > 1) continue;
    }
    seen.push_back(sights[k]);
  }
  return seen;
}

std::vector<TLabelLayout> ThinLabels(const std::vector<TLabelSight>& seen, const std::vector<TMapLabel>& labels,
                                     const std::function<TSize(std::size_t)>& textSize) {
  std::vector<const TLabelSight*> order;
  for (const TLabelSight& s : seen) order.push_back(&s);
  const auto rank = [&](const TLabelSight* s) {
    const std::optional<int>& r = labels[s->Label].Rank;
    return r ? static_cast<long long>(*r) : LLONG_MAX;
  };
  // The index settles the last tie, so labels of equal rank and depth do not depend on the order
  // of seen.
  std::stable_sort(order.begin(), order.end(), [&](const TLabelSight* a, const TLabelSight* b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    if (a->Depth != b->Depth) return a->Depth < b->Depth;
    return a->Label < b->Label;
  });
  std::vector<TLabelLayout> drawn;
  std::vector<TRect> taken;
  for (const TLabelSight* s : order) {
    const TSize size = textSize(s->Label);
    TLabelLayout layout;
    layout.Label = s->Label;
    // Right and Bottom are exclusive, hence the + 1: a place at x = 10 gets a mark from 8 to 13, 5
    // pixels wide.
    layout.Mark = {s->At.X - kLabelMarkRadius, s->At.Y - kLabelMarkRadius, s->At.X + kLabelMarkRadius + 1,
                   s->At.Y + kLabelMarkRadius + 1};
    const int left = layout.Mark.Right + 2, top = s->At.Y - size.Height / 2;
    layout.Text = {left, top, left + size.Width, top + size.Height};
    // The label's whole extent with its halo and the gap that must lie between two labels.
    const TRect extent{layout.Mark.Left - 1 - kLabelGap, std::min(layout.Mark.Top, layout.Text.Top) - 1 - kLabelGap,
                       std::max(layout.Mark.Right, layout.Text.Right) + 1 + kLabelGap,
                       std::max(layout.Mark.Bottom, layout.Text.Bottom) + 1 + kLabelGap};
    bool free = true;
    // Only one of the two rectangles compared includes the gap, so it counts once. Rectangles that
    // merely touch do not overlap.
    for (const TRect& t : taken)
      free = free && (extent.Right <= t.Left || t.Right <= extent.Left || extent.Bottom <= t.Top || t.Bottom <= extent.Top);
    // A label left out takes no room, so it cannot push out a less important one.
    if (!free) continue;
    // Others keep the gap from this one's extent without its own gap.
    taken.push_back({extent.Left + kLabelGap, extent.Top + kLabelGap, extent.Right - kLabelGap, extent.Bottom - kLabelGap});
    drawn.push_back(layout);
  }
  std::reverse(drawn.begin(), drawn.end());
  return drawn;
}

TLogFont LabelLogFont(const TMapLabel& label, int pixelsPerInch) {
  TLogFont font{};
  const TLabelFont f = label.Font.value_or(TLabelFont{});
  const double points = f.Size > 0 ? f.Size : 10;
  // An inch has 72 points: 10 points at 96 pixels per inch are 13.3, rounded to 13. The bounds
  // keep the height at 1 or more and within 16 bits.
  font.Height = static_cast<std::int16_t>(std::clamp(std::round(pixelsPerInch * points / 72), 1.0, 1000.0));
  font.Weight = static_cast<std::int16_t>(f.Bold ? 700 : 400);
  font.Italic = f.Italic ? 1 : 0;
  font.SetFace(f.Face.empty() ? "Arial" : f.Face);
  return font;
}

TColour LabelColour(const TMapLabel& label) { return label.Colour.value_or(Rgb(0, 0, 0)); }

TColour LabelHalo(TColour colour) {
  // The weights add up to 1000, so the result stays within 0..255: pure red gives 76 and a white
  // halo, pure green 149 and a black one.
  const int luminance = (299 * RedOf(colour) + 587 * GreenOf(colour) + 114 * BlueOf(colour)) / 1000;
  return luminance < 128 ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
}

void DrawLabel(TCanvas& canvas, const TLabelLayout& layout, const std::string& text, TColour colour) {
  const TCanvasGuard guard(canvas);
  const TColour halo = LabelHalo(colour);
  canvas.SetBrush({halo, TBrushStyle::Solid});
  canvas.FillRect({layout.Mark.Left - 1, layout.Mark.Top - 1, layout.Mark.Right + 1, layout.Mark.Bottom + 1});
  canvas.SetBrush({colour, TBrushStyle::Solid});
  canvas.FillRect(layout.Mark);
  canvas.SetBackgroundMode(TBackgroundMode::Transparent);
  canvas.SetTextColour(halo);
  // The text goes down in the halo's colour one pixel off in all eight directions. The transparent
  // background keeps each copy from wiping out the ones before it.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx != 0 || dy != 0) canvas.TextOut(layout.Text.Left + dx, layout.Text.Top + dy, text);
  canvas.SetTextColour(colour);
  canvas.TextOut(layout.Text.Left, layout.Text.Top, text);
}

}  // namespace moravane
