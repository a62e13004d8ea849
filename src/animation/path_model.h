#pragma once
// TPathModel: the path editor without its window. It holds the plan image of the map, the path
// box laid exactly over it, up to 32 vertices the user places and drags there, the frames a
// generation makes from them and what the dialog's controls say (height, minimum height, speed,
// which buttons are enabled). A dialog shows Box() and forwards its mouse events and buttons;
// every figure is drawn on the box here, so the dialog is a thin view.
//
// Vertices and the current vertex are numbered from 1 as the user sees them (Waypoints[0] is
// vertex 1); CurrentWaypoint 0 means none. The marks and segments are drawn inverting, so drawing
// one twice restores the plan below it; the generated curve is drawn in white.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "animation/path_frame.h"
#include "animation/path_generator.h"
#include "gfx/bitmap.h"
#include "gfx/canvas.h"
#include "params/flat_image.h"
#include "platform/display.h"
#include "platform/file_output.h"
#include "render/view_net.h"
#include "util/result.h"

namespace moravane {

class TPathModel {
 public:
  static constexpr int kMaxWaypoints = 32;
  // Half the side of a vertex's square, and how near a press must be to pick a vertex.
  static constexpr int kMarkRadius = 6;
  // The side of the square group that holds the plan image in the dialog.
  static constexpr int kGroupSize = 321;

  explicit TPathModel(const TDisplay& display = TDisplay::TrueColour());
  TPathModel(const TPathModel&) = delete;
  TPathModel& operator=(const TPathModel&) = delete;

  // Opens the editor over a loaded view net, which must outlive it: the plan image gets the
  // group's width as its box size and is sized for the net's grid about the group's centre, filled
  // with every point's height and shown; the path box takes the image's bounds.
  void Open(const TViewNet& net, int groupSize = kGroupSize);

  TFlatImage FlatImage;
  // The path box: left and top in the group, width and height (the plan image's bounds).
  TRect PathBox() const;
  // What the path box shows: the plan image with the path drawn over it.
  const TBitmap& Box() const { return Box_; }

  bool Dragging = false;                                // from a press in the box to its release
  std::array<TWaypoint, kMaxWaypoints> Waypoints{};    // in the order placed
  std::int16_t WaypointCount = 0;
  std::int16_t CurrentWaypoint = 0;                     // the vertex last placed or picked
  TFrameBuffer Frames;                                  // LastFrame 0 until a generation
  double HeightFactor = 0;                              // map units per height step, from Generate

  // The controls' values, kept by the dialog: height above the ground and minimum height, in
  // height steps (0..9999), and the speed's text.
  int Height = 100;
  int MinHeight = 0;
  std::string Speed = "Moderate";
  // Whether "Generate" and "Save" are enabled.
  bool GenerateEnabled = false;
  bool SaveEnabled = false;

  // A press picks the first vertex within kMarkRadius pixels in both directions and moves it
  // there, or else appends a vertex (none beyond 32). The fourth vertex enables Generate.
  void PathBoxMouseDown(int x, int y);
  // While dragging, moves the current vertex to the point, kept inside the box's edges.
  void PathBoxMouseMove(int x, int y);
  void PathBoxMouseUp();
  // Places the vertices as given, in order, with no picking (the command line does so): at most
  // kMaxWaypoints are taken, the last becomes current, four or more enable Generate; the box is
  // repainted with them.
  void PlaceWaypoints(const std::vector<TWaypoint>& vertices);
  // Draws the segments and then the marks of every vertex onto the box.
  void PathBoxPaint();
  // The box shows the plan image again, with the path drawn over it.
  void Repaint();
  // Forgets the vertices and frames and repaints; Generate is disabled, Save keeps its state.
  void ResetClick();
  // Makes the frames of the drawn path and draws its curve (the box is repainted first, which
  // removes an earlier curve), then enables Save. Nothing happens while Generate is disabled.
  void GenerateClick();

  // Takes the frames of a flight made otherwise (a track, a turntable: track_flight.h), camera
  // heights in height steps as a generation leaves them, and draws the cameras' way on the box as
  // a generation draws its curve; Save is enabled.
  void TakeFrames(const TFrameBuffer& frames);

  // Whether the frames come from a generation (or were taken) since the editor opened or was
  // last reset.
  bool HasPath() const { return Generated_; }
  // The camera heights to write, in map units (SmoothHeights of the frames).
  std::vector<double> SmoothHeights() const;
  // Writes the frames as a script: the smoothed heights, never over the map. After a Reset
  // without a new generation there is nothing to save: that is refused and no file is touched.
  TResult<void> SaveClick(const std::string& path, TOutputOptions options = {}) const;
  // What SaveClick writes, for a batch of outputs (the frames generated: see HasPath).
  TOutputWriter ScriptWriter() const;

 private:
  void DrawWaypointMark();
  // Map units per height step, as the renderer takes it from the net's header.
  double NetHeightFactor() const;
  void Segment(int from, int to);
  void Mark(int vertex);

  TDisplay Display_;
  const TViewNet* Net_ = nullptr;
  TBitmap Box_;
  TCanvas BoxCanvas_;
  bool Generated_ = false;
};

// A vertex of a path as given: map coordinates, or pixels of the path box (x right, y down).
struct TPathPoint {
  double X, Y;
};

// The vertices of a path in pixels of the path box, from 4 to kMaxWaypoints points given in map
// coordinates (or in pixels of the box when inPixels), rounded to whole pixels; or why they make no
// path: too few or too many, or one off the map ("vertex 4 (600, 0) lies outside the map: x -499
// .. 499, y -499 .. 499") or off the box.
TResult<std::vector<TWaypoint>> BoxWaypoints(const std::vector<TPathPoint>& points, bool inPixels,
                                             const TMapHeader& header, TRect box);

// The viewing distance a flight's targets lie ahead: the view net's, or the main view's 500 when
// it has not drawn a picture yet.
double PathViewDistance(const TViewNet& net);

}  // namespace moravane
