#include "cli/make_path_command.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

#include "animation/path_model.h"
#include "cli/commands.h"
#include "cli/terminal_status.h"
#include "platform/picture_file.h"
#include "util/numeric.h"

namespace moravane::cli {
namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::optional<double> Number(std::string_view s) {
  s = Trimmed(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || error != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

struct TPoint2 {
  double X, Y;
};

// "x,y;x,y;...": the points, or why not.
std::optional<std::string> ParsePoints(const std::string& text, std::vector<TPoint2>& points) {
  std::string_view rest = text;
  while (true) {
    const std::size_t semicolon = rest.find(';');
    const std::string_view part = Trimmed(rest.substr(0, semicolon));
    if (!part.empty() || semicolon != std::string_view::npos) {
      const std::size_t comma = part.find(',');
      const auto x = comma == std::string_view::npos ? std::nullopt : Number(part.substr(0, comma));
      const auto y = comma == std::string_view::npos ? std::nullopt : Number(part.substr(comma + 1));
      if (!x || !y) return "\"" + std::string(part) + "\" is not a vertex x,y";
      points.push_back({*x, *y});
    }
    if (semicolon == std::string_view::npos) break;
    rest.remove_prefix(semicolon + 1);
  }
  if (points.size() < 4 || points.size() > TPathModel::kMaxWaypoints)
    return "a path needs 4 to " + std::to_string(TPathModel::kMaxWaypoints) + " vertices, got " +
           std::to_string(points.size());
  return std::nullopt;
}

std::string Coordinates(double x, double y) {
  std::ostringstream s;
  s << "(" << x << ", " << y << ")";
  return s.str();
}

// The vertices in pixels of the box, from map coordinates or pixels, each checked to lie on it.
std::optional<std::string> ToPixels(const std::vector<TPoint2>& points, bool pixels, const TMapHeader& h, TRect box,
                                    std::vector<TWaypoint>& vertices) {
  const double west = h.GridXMin.ToDouble(), north = h.GridYMax.ToDouble();
  const double width = h.MapWidth, height = h.MapHeight;
  if (!pixels && (width <= 0 || height <= 0)) return std::string("the map has no extent to lay a path over");
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto [x, y] = points[i];
    double px = x, py = y;
    if (!pixels) {
      if (x < west || x > west + width || y > north || y < north - height) {
        std::ostringstream why;
        why << "vertex " << i + 1 << " " << Coordinates(x, y) << " lies outside the map: x " << west << " .. "
            << west + width << ", y " << north - height << " .. " << north;
        return why.str();
      }
      px = (x - west) / width * box.Width();
      py = (north - y) / height * box.Height();
    } else if (x < 0 || x > box.Width() || y < 0 || y > box.Height()) {
      return "vertex " + std::to_string(i + 1) + " " + Coordinates(x, y) + " lies outside the plan box of " +
             std::to_string(box.Width()) + " x " + std::to_string(box.Height()) + " pixels";
    }
    vertices.push_back({static_cast<std::int16_t>(RoundHalfEven(px)), static_cast<std::int16_t>(RoundHalfEven(py))});
  }
  return std::nullopt;
}

}  // namespace

CLI::App* AddMakePathCommand(CLI::App& app, TMakePathArgs& a) {
  CLI::App* cmd = app.add_subcommand("make-path", "Make a flight path over a map and save it as an animation script");
  cmd->add_option("map", a.Map, "Landscape map file (*.lem)")->required();
  cmd->add_option("-o,--output", a.Output, "Animation script to write (*.srp)")->required();
  cmd->add_option("--waypoints", a.Waypoints, "4 to 32 vertices \"x,y;x,y;...\" in map coordinates")->required();
  cmd->add_flag("--pixels", a.Pixels, "The vertices are pixels of the plan box (x right, y down)");
  cmd->add_option("--box", a.Box, "Plan box size: pixels of its longer side")->check(CLI::Range(16, 4096))->capture_default_str();
  cmd->add_option("--speed", a.Speed, "\"Very Slow\", \"Slow\", \"Moderate\", \"Fast\" or \"Very Fast\"")
      ->capture_default_str();
  cmd->add_option("--height", a.Height, "Height above the ground, in height steps")
      ->check(CLI::Range(0, 9999))->capture_default_str();
  cmd->add_option("--min-height", a.MinHeight, "Lowest camera height, in height steps")
      ->check(CLI::Range(0, 9999))->capture_default_str();
  cmd->add_option("--plan", a.Plan, "Also write the plan with the path drawn on it (*.png or *.bmp)");
  cmd->add_flag("-q,--quiet", a.Quiet, "No progress bar and no report");
  return cmd;
}

int RunMakePath(const TMakePathArgs& a) {
  std::vector<TPoint2> points;
  if (auto problem = ParsePoints(a.Waypoints, points)) return Fail("--waypoints: " + *problem, kExitUsage);

  TViewNet net;
  TInterruptGuard interrupt;
  if (TResult<void> loaded = LoadMapForCommand(net, a.Map, a.Quiet); !loaded) return ExitStatusOf(loaded.Error());

  TPathModel path;
  path.Open(net, a.Box);
  std::vector<TWaypoint> vertices;
  if (auto problem = ToPixels(points, a.Pixels, net.Header, path.PathBox(), vertices))
    return Fail("--waypoints: " + *problem, kExitUsage);
  if (SpeedSteps(a.Speed) == 50 && a.Speed != "Very Slow" && !a.Quiet)
    Fail("warning: --speed \"" + a.Speed + "\" is not one of the editor's speeds: 50 steps per vertex, as \"Very Slow\"");

  path.Height = a.Height;
  path.MinHeight = a.MinHeight;
  path.Speed = a.Speed;
  path.PlaceWaypoints(vertices);
  path.GenerateClick();
  if (TResult<void> saved = path.SaveClick(a.Output); !saved) return Fail(saved.Error());
  if (a.Plan) {
    TOutputOptions options;
    options.Inputs = IdentifyInputs({a.Map, a.Output});
    if (TResult<void> drawn = WritePictureFile(path.Box(), *a.Plan, options); !drawn) return Fail(drawn.Error());
  }
  if (!a.Quiet) {
    const int frames = path.Frames.Count();
    const int steps = (static_cast<int>(vertices.size()) - 3) * SpeedSteps(a.Speed);
    std::cout << "Wrote " << a.Output << ": " << frames << " frames (" << frames - 1 << " pictures)";
    if (steps > frames) std::cout << ", the first " << frames << " of " << steps << " steps";
    std::cout << "\n";
    if (a.Plan) std::cout << "Wrote " << *a.Plan << ": the plan with the path\n";
  }
  return kExitOk;
}

}  // namespace moravane::cli
