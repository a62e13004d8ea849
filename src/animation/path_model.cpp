/*
 * Edits a flight path on a picture of the map and turns it into frames that can be saved.
 * FlatImage.Picture stays the clean background; Repaint copies it into Box_, and the figures are
 * inverted on top. Mouse events change Waypoints and redraw just the figures concerned, while
 * GenerateClick has TPathGenerator fill Frames from them and TakeFrames fills the same buffer from
 * outside. Both need Open first, since they return at once without a net. Saving then smooths and
 * scales the heights in Frames.
 */
#include "animation/path_model.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "animation/script_file.h"
#include "util/numeric.h"

namespace moravane {
namespace {

// Inverting drawing with a hollow brush for its lifetime: every path figure is drawn so, and
// drawing one twice restores what was below it.
class TInverting {
 public:
  // The guard is built before the settings below change the canvas, so it starts from the caller's
  // state.
  explicit TInverting(TCanvas& canvas) : Guard_(canvas) {
    canvas.SetPen({Rgb(0, 0, 0), 1, TPenStyle::Solid});
    canvas.SetBrushStyle(TBrushStyle::Hollow);
    canvas.SetMixMode(TMixMode::Invert);
  }

 private:
  TCanvasGuard Guard_;
};

// A stream prints 600 as "600", where std::to_string would give "600.000000".
std::string Coordinates(double x, double y) {
  std::ostringstream s;
  s << "(" << x << ", " << y << ")";
  return s.str();
}

}  // namespace

TResult<std::vector<TWaypoint>> BoxWaypoints(const std::vector<TPathPoint>& points, bool inPixels,
                                             const TMapHeader& h, TRect box) {
  // Four is the least that gives TraceSpline a piece of curve. The upper limit is refused here
  // because PlaceWaypoints would silently drop the surplus.
  if (points.size() < 4 || points.size() > TPathModel::kMaxWaypoints)
    return TError::Failure("a path needs 4 to " + std::to_string(TPathModel::kMaxWaypoints) + " vertices, got " +
                           std::to_string(points.size()));
  const double west = h.GridXMin.ToDouble(), north = h.GridYMax.ToDouble();
  const double width = h.MapWidth, height = h.MapHeight;
  if (!inPixels && (width <= 0 || height <= 0)) return TError::Failure("the map has no extent to lay a path over");
  std::vector<TWaypoint> vertices;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto [x, y] = points[i];
    double px = x, py = y;
    if (!inPixels) {
      // Written as the negation of "inside", so a NaN coordinate is refused too. Points exactly on
      // an edge are accepted.
      if (!(x >= west && x <= west + width && y <= north && y >= north - height)) {
        std::ostringstream why;
        why << "vertex " << i + 1 << " " << Coordinates(x, y) << " lies outside the map: x " << west << " .. "
            << west + width << ", y " << north - height << " .. " << north;
        return TError::Failure(why.str());
      }
      // With west -499, width 998 and a box 321 pixels wide, x = 0 gives 0.5 * 321 = 160.5, which
      // rounds half to even to 160. The y axis is measured down from the north edge.
      px = (x - west) / width * box.Width();
      py = (north - y) / height * box.Height();
    } else if (!(x >= 0 && x <= box.Width() && y >= 0 && y <= box.Height())) {
      return TError::Failure("vertex " + std::to_string(i + 1) + " " + Coordinates(x, y) +
                             " lies outside the plan box of " + std::to_string(box.Width()) + " x " +
                             std::to_string(box.Height()) + " pixels");
    }
    vertices.push_back({static_cast<std::int16_t>(RoundHalfEven(px)), static_cast<std::int16_t>(RoundHalfEven(py))});
  }
  return vertices;
}

// StepDirection scales its vector to this length, so a distance of 0 would put each target on its
// own camera.
double PathViewDistance(const TViewNet& net) {
  const std::int16_t distance = net.GetViewDistance();
  return distance > 0 ? distance : TViewNet::kViewDistance;
}

// BoxCanvas_ is built on Box_, and members are initialised in the order they are declared, so Box_
// must stay declared first.
TPathModel::TPathModel(const TDisplay& display)
    : FlatImage(display), Display_(display), Box_(display.MakeBitmap(0, 0)), BoxCanvas_(Box_) {}

void TPathModel::Open(const TViewNet& net, int groupSize) {
  Net_ = &net;
  const TMapHeader& h = net.Header;
  FlatImage.BoxSize = static_cast<std::int16_t>(groupSize);
  FlatImage.Left = FlatImage.Top = 0;
  FlatImage.Width = FlatImage.Height = groupSize;
  FlatImage.SizeToGrid({h.GridCols, h.GridRows});
  FlatImage.MaxZ = h.MaxTerrainHeight;
  FlatImage.MinZ = h.MinTerrainHeight;
  const int cols = h.GridCols, rows = h.GridRows;
  // Points are numbered from 1, row by row, while the plan counts from 0: with 100 columns, column
  // 3 of row 2 is point 103, plotted at {2, 1}. A number without a point leaves its place
  // unplotted.
  for (int col = 1; col <= cols; ++col)
    for (int row = 1; row <= rows; ++row)
      if (const auto p = net.GetPoint((row - 1) * cols + col)) FlatImage.PlotHeight({col - 1, row - 1}, p->Z);
  FlatImage.ShowPlan();
  Repaint();
}

TRect TPathModel::PathBox() const {
  return {FlatImage.Left, FlatImage.Top, FlatImage.Left + FlatImage.Width, FlatImage.Top + FlatImage.Height};
}


// Draws with whatever pen and mode the canvas has; both callers hold a TInverting around it.
void TPathModel::Segment(int from, int to) {
  const TWaypoint& a = Waypoints[static_cast<std::size_t>(from - 1)];
  const TWaypoint& b = Waypoints[static_cast<std::size_t>(to - 1)];
  BoxCanvas_.MoveTo(a.X, a.Y);
  BoxCanvas_.LineTo(b.X, b.Y);
}

void TPathModel::Mark(int vertex) {
  const TWaypoint& v = Waypoints[static_cast<std::size_t>(vertex - 1)];
  BoxCanvas_.Rectangle(v.X - kMarkRadius, v.Y - kMarkRadius, v.X + kMarkRadius, v.Y + kMarkRadius);
}

// Toggles the current vertex's square and the segments to its neighbours. To move a vertex, call
// it before and after the change: the first call must see the old position, or the old figures
// stay on the box.
void TPathModel::DrawWaypointMark() {
  if (CurrentWaypoint < 1 || CurrentWaypoint > WaypointCount) return;
  TInverting inverting(BoxCanvas_);
  Mark(CurrentWaypoint);
  if (WaypointCount > 1) {
    if (CurrentWaypoint > 1) Segment(CurrentWaypoint, CurrentWaypoint - 1);
    if (CurrentWaypoint < WaypointCount) Segment(CurrentWaypoint, CurrentWaypoint + 1);
  }
}

void TPathModel::PathBoxMouseDown(int x, int y) {
  Dragging = true;
  // Clamped before the cast, so that a far-off coordinate cannot wrap round to the other side.
  const TWaypoint press{static_cast<std::int16_t>(Clamp(x, -32768, 32767)),
                        static_cast<std::int16_t>(Clamp(y, -32768, 32767))};
  for (int i = 1; i <= WaypointCount; ++i) {
    const TWaypoint& v = Waypoints[static_cast<std::size_t>(i - 1)];
    // The lowest-numbered vertex wins where squares overlap. A vertex at (100, 50) is picked by
    // presses from (94, 44) to (106, 56), edges included.
    if (std::abs(v.X - press.X) <= kMarkRadius && std::abs(v.Y - press.Y) <= kMarkRadius) {
      CurrentWaypoint = static_cast<std::int16_t>(i);
      DrawWaypointMark();  // off at the old place
      Waypoints[static_cast<std::size_t>(i - 1)] = press;
      DrawWaypointMark();  // on at the new one
      return;
    }
  }
  if (WaypointCount < kMaxWaypoints) {
    Waypoints[static_cast<std::size_t>(WaypointCount)] = press;
    // The count has to grow before the drawing, which ignores a current vertex beyond
    // WaypointCount.
    CurrentWaypoint = ++WaypointCount;
    DrawWaypointMark();
  }
  if (WaypointCount > 3) GenerateEnabled = true;
}

void TPathModel::PathBoxMouseMove(int x, int y) {
  // The range check also covers a reset in the middle of a drag, which leaves Dragging set but
  // CurrentWaypoint at 0.
  if (!Dragging || CurrentWaypoint < 1 || CurrentWaypoint > WaypointCount) return;
  DrawWaypointMark();
  Waypoints[static_cast<std::size_t>(CurrentWaypoint - 1)] = {static_cast<std::int16_t>(Clamp(x, 0, FlatImage.Width)),
                                                              static_cast<std::int16_t>(Clamp(y, 0, FlatImage.Height))};
  DrawWaypointMark();
}

void TPathModel::PathBoxMouseUp() { Dragging = false; }

void TPathModel::PlaceWaypoints(const std::vector<TWaypoint>& vertices) {
  WaypointCount = static_cast<std::int16_t>(std::min<std::size_t>(vertices.size(), kMaxWaypoints));
  std::copy_n(vertices.begin(), WaypointCount, Waypoints.begin());
  CurrentWaypoint = WaypointCount;
  // Unlike a press, this can also disable Generate, when fewer than four vertices replace a longer
  // path.
  GenerateEnabled = WaypointCount > 3;
  Repaint();
}

// Expects a box without the path on it: a second call in a row would invert the figures away
// again.
void TPathModel::PathBoxPaint() {
  TInverting inverting(BoxCanvas_);
  for (int i = 1; i < WaypointCount; ++i) Segment(i, i + 1);
  for (int i = 1; i <= WaypointCount; ++i) Mark(i);
}

void TPathModel::Repaint() {
  Box_ = FlatImage.Picture;
  PathBoxPaint();
}

void TPathModel::ResetClick() {
  WaypointCount = 0;
  CurrentWaypoint = 0;
  GenerateEnabled = false;
  // LastFrame 0 still counts as one frame, so Generated_ is what tells SaveClick that there is no
  // path.
  Frames.LastFrame = 0;
  Generated_ = false;
  Repaint();
}

void TPathModel::GenerateClick() {
  if (!GenerateEnabled || !Net_) return;
  Repaint();
  // Taken now and kept with the frames, so a later save uses the scale that belonged to this
  // generation.
  HeightFactor = NetHeightFactor();
  TPathGenerator generator(*Net_, FlatImage.Width, FlatImage.Height, Height, PathViewDistance(*Net_), Frames);
  generator.TraceSpline(WaypointCount, Waypoints.data(), SpeedSteps(Speed), &BoxCanvas_);
  // Five vertices at "Moderate" give (5 - 3) * 30 = 60 frames, so LastFrame is 59. Thirty-two
  // vertices would give 870, but AddFrame stops at 721 and LastFrame is 720.
  Frames.LastFrame = static_cast<std::int16_t>(generator.FrameCount() - 1);
  Generated_ = true;
  SaveEnabled = true;
}

// Reads Net_ without a check; both callers have returned already if it is null. A divisor of 0
// counts as 1.
double TPathModel::NetHeightFactor() const {
  const TMapHeader& h = Net_->Header;
  const int divisor = h.HeightDivisor;
  return h.VerticalScale.ToDouble() / (divisor == 0 ? 1 : divisor);  // as the renderer does
}

void TPathModel::TakeFrames(const TFrameBuffer& frames) {
  if (!Net_) return;
  Repaint();
  Frames = frames;
  HeightFactor = NetHeightFactor();
  Generated_ = true;
  SaveEnabled = true;
  // The cameras' way in white, 2 pixels wide, as the generated curve is drawn.
  const TMapHeader& h = Net_->Header;
  const double west = h.GridXMin.ToDouble(), north = h.GridYMax.ToDouble();
  // The frames are already taken and can be saved; a map without extent merely skips the drawing,
  // which would divide by zero.
  if (h.MapWidth <= 0 || h.MapHeight <= 0) return;
  const TRect box = PathBox();
  auto pixel = [&](const TPathFrame& f) {
    return TPoint{static_cast<int>(RoundHalfEven((f.CameraX - west) / h.MapWidth * box.Width())),
                  static_cast<int>(RoundHalfEven((north - f.CameraY) / h.MapHeight * box.Height()))};
  };
  TCanvasGuard guard(BoxCanvas_);
  BoxCanvas_.SetPen({Rgb(255, 255, 255), 2, TPenStyle::Solid});
  BoxCanvas_.SetMixMode(TMixMode::CopyPen);
  // The array has a fixed size, so frame 0 can be read even for an empty script; the loop below
  // then draws nothing.
  const TPoint first = pixel(Frames.Frames[0]);
  BoxCanvas_.MoveTo(first.X, first.Y);
  for (int i = 1; i < Frames.Count(); ++i) {
    const TPoint p = pixel(Frames.Frames[static_cast<std::size_t>(i)]);
    BoxCanvas_.LineTo(p.X, p.Y);
  }
}

std::vector<double> TPathModel::SmoothHeights() const {
  // MinHeight is read at this moment, so changing it after a generation still affects what is
  // saved. The qualifier is needed because the member's name hides the free function.
  return moravane::SmoothHeights(Frames, MinHeight, HeightFactor);
}

TResult<void> TPathModel::SaveClick(const std::string& path, TOutputOptions options) const {
  if (!Generated_) return TError::Failure("there is no flight path to save: generate one first", path);
  // The map's file is listed among the inputs so that the output is never written over it. options
  // is a copy, so the caller's list does not grow.
  if (Net_ && !Net_->Source.Path.empty()) options.Inputs.push_back(Net_->Source.Identity);
  return WriteOutputFile(path, ScriptWriter(), options);
}

TOutputWriter TPathModel::ScriptWriter() const {
  const std::vector<double> heights = SmoothHeights();
  // Frames and heights both number LastFrame + 1, so heights[i] belongs to frame i.
  return moravane::ScriptWriter(Frames.Frames.data(), Frames.Count(), heights.data());
}

}  // namespace moravane
