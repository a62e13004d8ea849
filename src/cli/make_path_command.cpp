#include "cli/make_path_command.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <vector>

#include "animation/path_model.h"
#include "cli/commands.h"
#include "cli/option_numbers.h"
#include "cli/terminal_status.h"
#include "platform/picture_file.h"

namespace moravane::cli {
namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::optional<double> Number(std::string_view s) {
  const TResult<double> v = ReadNumber(Trimmed(s));
  return v ? std::optional<double>(v.Value()) : std::nullopt;
}

// "x,y;x,y;...": the points, or why not.
std::optional<std::string> ParsePoints(const std::string& text, std::vector<TPathPoint>& points) {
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
  return std::nullopt;
}

}  // namespace

CLI::App* AddMakePathCommand(CLI::App& app, TMakePathArgs& a) {
  CLI::App* cmd = app.add_subcommand("make-path", "Make a flight path over a map and save it as an animation script");
  cmd->add_option("map", a.Map, "Landscape map file (*.lem)")->required();
  cmd->add_option("-o,--output", a.Output, "Animation script to write (*.srp)")->required();
  cmd->add_option("--waypoints", a.Waypoints, "4 to 32 vertices \"x,y;x,y;...\" in map coordinates")->required();
  cmd->add_flag("--pixels", a.Pixels, "The vertices are pixels of the plan box (x right, y down)");
  cmd->add_option("--box", a.Box, "Plan box size: pixels of its longer side")->check(WholeNumberIn(16, 4096))->capture_default_str();
  cmd->add_option("--speed", a.Speed, "\"Very Slow\", \"Slow\", \"Moderate\", \"Fast\" or \"Very Fast\"")
      ->check(CLI::Validator(
          [](std::string& name) {
            static constexpr const char* kSpeeds[] = {"Very Slow", "Slow", "Moderate", "Fast", "Very Fast"};
            std::string names;
            for (const char* speed : kSpeeds) {
              if (name == speed) return std::string();
              names += (names.empty() ? "\"" : ", \"") + std::string(speed) + "\"";
            }
            return "unknown value \"" + name + "\"; use one of " + names;
          },
          "SPEED"))
      ->capture_default_str();
  cmd->add_option("--height", a.Height, "Height above the ground, in height steps")
      ->check(WholeNumberIn(0, 9999))->capture_default_str();
  cmd->add_option("--min-height", a.MinHeight, "Lowest camera height, in height steps")
      ->check(WholeNumberIn(0, 9999))->capture_default_str();
  cmd->add_option("--plan", a.Plan, "Also write the plan with the path drawn on it (*.png or *.bmp)");
  cmd->add_flag("-q,--quiet", a.Quiet, "No progress bar and no report");
  return cmd;
}

int RunMakePath(const TMakePathArgs& a) {
  std::vector<TPathPoint> points;
  if (auto problem = ParsePoints(a.Waypoints, points)) return Fail("--waypoints: " + *problem, kExitUsage);

  // The script and the plan are one result, both written or neither; a name that could not be
  // written is refused before the map is read.
  std::vector<std::string> outputs{a.Output};
  if (a.Plan) outputs.push_back(*a.Plan);
  TOutputOptions options;
  options.Inputs = IdentifyInputs({a.Map});
  if (TResult<void> ok = CheckOutputFiles(outputs, options); !ok) return Fail(ok.Error());

  TViewNet net;
  TInterruptGuard interrupt;
  if (TResult<void> loaded = LoadMapForCommand(net, a.Map, a.Quiet); !loaded) return ExitStatusOf(loaded.Error());

  TPathModel path;
  WithMemory([&] { return "make the plan of " + GridText(net.Header); }, [&] { path.Open(net, a.Box); });
  TResult<std::vector<TWaypoint>> placed = BoxWaypoints(points, a.Pixels, net.Header, path.PathBox());
  if (!placed) return Fail("--waypoints: " + placed.Error().Reason, kExitUsage);
  const std::vector<TWaypoint>& vertices = placed.Value();

  path.Height = a.Height;
  path.MinHeight = a.MinHeight;
  path.Speed = a.Speed;
  path.PlaceWaypoints(vertices);
  path.GenerateClick();
  std::vector<TOutputMember> members{{a.Output, path.ScriptWriter()}};
  if (a.Plan) members.push_back({*a.Plan, PictureWriter(path.Box(), *a.Plan)});
  if (TResult<void> saved = WriteOutputFiles(members, options); !saved) return Fail(saved.Error());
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
