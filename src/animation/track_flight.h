#pragma once
// Flights made without drawing a path: along a track (a GPS track or any line, in grid
// coordinates of the map), and round a point (a turntable). Both give the frames of a script as
// the path generator does: the camera a height above the ground below it, in height steps, which
// SmoothHeights turns into the map units written.

#include <optional>
#include <string>
#include <vector>

#include "animation/path_frame.h"
#include "model/grid_place.h"
#include "model/net.h"
#include "util/result.h"

namespace moravane {

struct TTrackFlight {
  int Height = 100;          // above the ground, in height steps
  int Steps = 30;            // the speed's steps (SpeedSteps): the longer side of the map / (8 x steps) a frame
  std::optional<int> Frames;  // spread over the whole track instead, 2..MaxFrames
  double ViewDistance = 500;  // how far ahead along the track the camera looks, map units
};

struct TFlightMade {
  int Frames = 0;           // frames made
  int FramesWanted = 0;     // frames the whole track needs at the speed's step
  double Length = 0;        // of the track, map units
  double Flown = 0;         // of it the frames cover
};

// Frames along the track (grid coordinates), from its first point, at equal steps along it: each camera over its
// point of the track, Height above the grid point nearest it, looking at the point of the track
// ViewDistance further on (past the end: along its last direction). A track longer than MaxFrames
// steps is cut there (FramesWanted says how many it needed). Fails for a track of no length or
// off the map.
TResult<TFlightMade> TrackFrames(const TNet& net, const std::vector<TGridXY>& track, const TTrackFlight& flight,
                                 TFrameBuffer& frames);

struct TOrbit {
  double CentreX = 0, CentreY = 0;  // map coordinates
  double Radius = 0;                // map units
  double StartAngle = 0;            // degrees, counter-clockwise from east
  int Height = 100;                 // above the ground at the centre, height steps
  int Frames = 241;                 // 3..MaxFrames
};

// A turntable round the centre, counter-clockwise: frame k at StartAngle + 360 k / (Frames - 1),
// the last the first again, so that the pictures (one fewer) loop without a seam; every camera at
// the same height, looking at the ground at the centre (the frames keep that target height). Fails
// for a centre off the map or no radius.
TResult<void> OrbitFrames(const TNet& net, const TOrbit& orbit, TFrameBuffer& frames);

}  // namespace moravane
