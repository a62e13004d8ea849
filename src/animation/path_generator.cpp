#include "animation/path_generator.h"

#include <cmath>
#include <optional>

#include "util/numeric.h"

namespace moravane {

double BSplineValue(double t, std::int16_t p0, std::int16_t p1, std::int16_t p2, std::int16_t p3) {
  // The integer coefficients first, as the control values are whole pixels.
  const int a = -p0 + 3 * p1 - 3 * p2 + p3;
  const int b = 3 * p0 - 6 * p1 + 3 * p2;
  const int c = -3 * p0 + 3 * p2;
  const int d = p0 + 4 * p1 + p2;
  return (a * (t * t * t) + b * (t * t) + c * t + d) / 6;
}

int SpeedSteps(std::string_view speed) {
  if (speed == "Very Fast") return 10;
  if (speed == "Fast") return 20;
  if (speed == "Moderate") return 30;
  if (speed == "Slow") return 40;
  return 50;
}

TPathGenerator::TPathGenerator(const TNet& net, int boxWidth, int boxHeight, int height, double viewDistance,
                               TFrameBuffer& frames)
    : Net_(net), BoxWidth_(boxWidth), BoxHeight_(boxHeight), Height_(height), ViewDistance_(viewDistance),
      Frames_(frames) {}

void TPathGenerator::TraceSpline(int count, const TWaypoint* vertices, int steps, TCanvas* canvas) {
  if (count < 4 || steps < 1) return;
  const double dt = 1.0 / steps;

  // Every step of the curve first: the camera of a step looks towards the next sample.
  struct TStep {
    double X0, Y0, X1, Y1;
  };
  std::vector<TStep> path;
  path.reserve(static_cast<std::size_t>(count - 3) * static_cast<std::size_t>(steps));
  for (int i = 3; i < count; ++i) {
    const TWaypoint& p0 = vertices[i - 3];
    const TWaypoint& p1 = vertices[i - 2];
    const TWaypoint& p2 = vertices[i - 1];
    const TWaypoint& p3 = vertices[i];
    auto at = [&](double t, double& x, double& y) {
      x = BSplineValue(t, p0.X, p1.X, p2.X, p3.X);
      y = BSplineValue(t, p0.Y, p1.Y, p2.Y, p3.Y);
    };
    double t = 0, x0, y0;
    at(t, x0, y0);
    t += dt;
    for (int s = 0; s < steps; ++s) {
      double x1, y1;
      at(t, x1, y1);
      t += dt;  // accumulated, so that the samples are those of repeated addition
      path.push_back({x0, y0, x1, y1});
      x0 = x1;
      y0 = y1;
    }
  }

  // A step of no length keeps the direction of the step before it. Before the first step that
  // moves there is none: those frames look the way the flight will go, and a flight that never
  // moves looks east.
  TDirection direction{ViewDistance_, 0};
  for (const TStep& s : path)
    if (StepDirection(s.X0, s.Y0, s.X1, s.Y1, direction)) break;

  std::optional<TCanvasGuard> guard;
  if (canvas) {
    guard.emplace(*canvas);
    canvas->SetPen({Rgb(255, 255, 255), 2, TPenStyle::Solid});
    canvas->SetMixMode(TMixMode::CopyPen);
  }
  for (const TStep& s : path) {
    if (canvas) {
      canvas->MoveTo(static_cast<int>(RoundHalfEven(s.X1)), static_cast<int>(RoundHalfEven(s.Y1)));
      canvas->LineTo(static_cast<int>(RoundHalfEven(s.X0)), static_cast<int>(RoundHalfEven(s.Y0)));
    }
    StepDirection(s.X0, s.Y0, s.X1, s.Y1, direction);
    AddFrame(s.X0, s.Y0, direction);
  }
}

bool TPathGenerator::StepDirection(double x0, double y0, double x1, double y1, TDirection& direction) const {
  const double length = std::sqrt((x0 - x1) * (x0 - x1) + (y0 - y1) * (y0 - y1));
  if (length == 0) return false;
  const double s = ViewDistance_ / length;
  direction.X = (x1 - x0) * s;
  direction.Y = (y0 - y1) * s;
  return true;
}

void TPathGenerator::AddFrame(double x, double y, TDirection direction) {
  if (Count_ >= MaxFrames) return;
  const TMapHeader& h = Net_.Header;
  const double across = x / BoxWidth_, down = y / BoxHeight_;
  const double mapX = h.GridXMin.ToDouble() + across * h.MapWidth;
  const double mapY = h.GridYMax.ToDouble() - down * h.MapHeight;

  // The grid point under the sample. A sample so near the west or north edge that it rounds to
  // column or row 0 takes the edge's point (the grid counts from 1), and one beyond the far
  // edges the far edge's.
  const std::int32_t cols = h.GridCols, rows = h.GridRows;
  const std::int32_t column = Clamp<std::int32_t>(static_cast<std::int32_t>(RoundHalfEven(across * cols)), 1, cols);
  const std::int32_t row = Clamp<std::int32_t>(static_cast<std::int32_t>(RoundHalfEven(down * rows)), 1, rows);
  const auto point = Net_.GetPoint(column + (row - 1) * cols);
  const int ground = point ? point->Z : 0;

  TPathFrame& f = Frames_.Frames[static_cast<std::size_t>(Count_++)];
  f.CameraX = static_cast<double>(RoundHalfEven(mapX));
  f.CameraY = static_cast<double>(RoundHalfEven(mapY));
  f.CameraZ = ground + Height_;
  f.TargetX = static_cast<double>(RoundHalfEven(mapX + direction.X));
  f.TargetY = static_cast<double>(RoundHalfEven(mapY + direction.Y));
}

std::vector<double> SmoothHeights(const TFrameBuffer& frames, int minHeight, double heightFactor) {
  const int last = frames.LastFrame;
  if (last < 0) return {};
  auto z = [&](int i) { return frames.Frames[static_cast<std::size_t>(i)].CameraZ; };
  std::vector<double> smooth(static_cast<std::size_t>(last) + 1);
  if (last < 4) {
    // Too few frames for a window of five: every frame takes the mean of them all, which is what
    // five frames give too.
    double sum = 0;
    for (int i = 0; i <= last; ++i) sum += z(i);
    for (double& s : smooth) s = sum / (last + 1);
  } else {
    for (int i = 2; i <= last - 2; ++i) smooth[i] = (z(i - 2) + z(i - 1) + z(i) + z(i + 1) + z(i + 2)) / 5;
    smooth[0] = smooth[1] = smooth[2];
    smooth[last - 1] = smooth[last] = smooth[last - 2];
  }
  for (double& s : smooth) {
    const double m = minHeight;
    s = static_cast<double>(RoundHalfEven((m > s ? m : s) * heightFactor));
  }
  return smooth;
}

}  // namespace moravane
