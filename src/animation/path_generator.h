#pragma once
// Turning the vertices a user drew on the plan image into the frames of a flight. The vertices are
// the control points of a uniform cubic B-spline; the curve is sampled a fixed number of steps per
// vertex interval (the speed), each sample becomes a camera a fixed height above the ground below
// it, looking at a target a fixed distance ahead along the direction of travel.

#include <cstdint>
#include <string_view>
#include <vector>

#include "animation/path_frame.h"
#include "gfx/canvas.h"
#include "model/net.h"

namespace moravane {

// A vertex of a flight path, in pixels of the path box (x to the right, y downwards).
struct TWaypoint {
  std::int16_t X = 0;
  std::int16_t Y = 0;
  friend bool operator==(TWaypoint, TWaypoint) = default;
};

// A direction of travel in map units: x east, y north.
struct TDirection {
  double X = 0;
  double Y = 0;
};

// The uniform cubic B-spline of four control values at t in [0, 1].
double BSplineValue(double t, std::int16_t p0, std::int16_t p1, std::int16_t p2, std::int16_t p3);

// Spline steps per vertex interval for the speed's text, compared exactly: "Very Fast" 10,
// "Fast" 20, "Moderate" 30, "Slow" 40, "Very Slow" and anything else 50.
int SpeedSteps(std::string_view speed);

class TPathGenerator {
 public:
  // Frames over the net's grid from vertices in a path box of boxWidth x boxHeight pixels, with the
  // camera height steps above the ground and the target viewDistance map units ahead. The net
  // and frames must outlive the generator; frames are appended from the first.
  TPathGenerator(const TNet& net, int boxWidth, int boxHeight, int height, double viewDistance, TFrameBuffer& frames);

  // Walks the spline of the vertices, steps samples per vertex interval, appending a frame per
  // sample (frames beyond MaxFrames are dropped). With a canvas the whole curve is drawn on it
  // in white, 2 pixels wide. Fewer than 4 vertices give no frames.
  void TraceSpline(int count, const TWaypoint* vertices, int steps, TCanvas* canvas);

  // The direction from (x0, y0) to (x1, y1), pixels, as a vector of the view distance in map
  // units (the plan's y grows downwards, the map's northwards). False, leaving direction as it
  // was, when the points coincide.
  bool StepDirection(double x0, double y0, double x1, double y1, TDirection& direction) const;

  // Appends the frame of a camera over box pixel (x, y) looking along direction.
  void AddFrame(double x, double y, TDirection direction);

  // Frames appended so far (at most MaxFrames).
  int FrameCount() const { return Count_; }

 private:
  const TNet& Net_;
  int BoxWidth_, BoxHeight_;
  int Height_;
  double ViewDistance_;
  TFrameBuffer& Frames_;
  int Count_ = 0;
};

// The camera heights to write for frames 0..frames.LastFrame, in map units: each generated height
// averaged with two frames on either side (the first and last two frames take the nearest full
// average; fewer than 5 frames all take the mean of them all), raised to minHeight, times the
// height factor and rounded.
std::vector<double> SmoothHeights(const TFrameBuffer& frames, int minHeight, double heightFactor);

}  // namespace moravane
