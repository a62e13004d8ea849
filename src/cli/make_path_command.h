#pragma once
// `moravane-cli make-path`: a flight path over a map saved as an animation script: from vertices
// given on the command line, generated as the path editor generates it; along a track of a vector
// file (read by the import program, which reprojects it); or round a point, a turntable.

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace moravane::cli {

struct TMakePathArgs {
  std::string Map;
  std::string Output;
  std::optional<std::string> Waypoints;  // "x,y;x,y;..."
  std::optional<std::string> Track;      // FILE or FILE:LAYER
  std::optional<std::string> Orbit;      // "[CX,CY][:RADIUS][:HEIGHT]"
  std::optional<int> Frames;             // of a track (spread along it) or a turntable
  bool HeightGiven = false;              // --height was given
  bool Pixels = false;    // the vertices are pixels of the plan box, not map coordinates
  int Box = 321;          // the plan box's longer side, as in the path editor
  std::string Speed = "Moderate";
  int Height = 100;
  int MinHeight = 0;
  std::optional<std::string> Plan;  // picture of the plan with the path
  bool Quiet = false;
};

CLI::App* AddMakePathCommand(CLI::App& app, TMakePathArgs& args);
int RunMakePath(const TMakePathArgs& args);

}  // namespace moravane::cli
