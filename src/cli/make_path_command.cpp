/*
 * Turns the make-path options into a flight held by a TPathModel and saves it as a script, with a
 * picture of the plan on request. AddMakePathCommand binds the options to a TMakePathArgs, which
 * RunMakePath reads once parsing is done. RunMakePath checks the output names, loads the map,
 * opens the model on it, then takes one of three ways: waypoints the model generates from,
 * TrackFlight, or OrbitFlight. The last two fill a frame buffer that the model takes over, and
 * return an exit status. Writing comes last, so a refusal on the way leaves no script.
 */
#include "cli/make_path_command.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

#include "animation/path_model.h"
#include "animation/track_flight.h"
#include "cli/commands.h"
#include "cli/import_command.h"
#include "cli/option_numbers.h"
#include "cli/terminal_status.h"
#include "model/grid_place.h"
#include "model/raster_geometry.h"
#include "params/propose_heights.h"
#include "platform/child_process.h"
#include "platform/picture_file.h"

namespace moravane::cli {
namespace {

// Strips blanks only, not tabs; the result is a view into the caller's text and must not outlive
// it.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// ReadNumber refuses spaces, so the trimming is what lets "10, 20" pass. Its reason is dropped, as
// the callers word their own refusals.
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
    // An empty part is passed over only at the end of the text: "1,2;3,4;" gives two points, while
    // "1,2;;3,4" is refused for its empty middle. Empty text gives no points and no problem, so
    // callers have to look at the count themselves.
    if (!part.empty() || semicolon != std::string_view::npos) {
      const std::size_t comma = part.find(',');
      const auto x = comma == std::string_view::npos ? std::nullopt : Number(part.substr(0, comma));
      // The split is at the first comma, so "1,2,3" leaves "2,3" for y, which is no number.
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

// The options keep references into a, so it has to live, at the same address, until the command
// line has been parsed.
CLI::App* AddMakePathCommand(CLI::App& app, TMakePathArgs& a) {
  CLI::App* cmd = app.add_subcommand("make-path", "Make a flight path over a map and save it as an animation script");
  cmd->add_option("map", a.Map, "Landscape map file (*.lem)")->required();
  cmd->add_option("-o,--output", a.Output, "Animation script to write (*.srp)")->required();
  CLI::Option* waypoints =
      cmd->add_option("--waypoints", a.Waypoints, "4 to 32 vertices \"x,y;x,y;...\" in map coordinates");
  CLI::Option* track = cmd->add_option("--track", a.Track, "Fly along a track: a GPX file or any line layer, FILE[:LAYER]");
  // The value may be left out; OrbitFlight then takes each missing part from the map's own view.
  CLI::Option* orbit = cmd->add_option("--orbit", a.Orbit, "A turntable round a point: [CX,CY][:RADIUS][:HEIGHT]")
                           ->expected(0, 1)
                           ->default_str("");
  // These calls cover all three pairs, so at most one source of the flight gets through;
  // RunMakePath refuses a command with none.
  waypoints->excludes(track)->excludes(orbit);
  track->excludes(orbit);
  // The lower bound of 2 is the track's. OrbitFlight asks for 3, and RunMakePath refuses the
  // option beside waypoints.
  cmd->add_option("--frames", a.Frames, "Frames of the track (spread along it) or of the turntable (default 241)")
      ->check(WholeNumberIn(2, MaxFrames));
  cmd->add_flag("--pixels", a.Pixels, "The vertices are pixels of the plan box (x right, y down)");
  cmd->add_option("--box", a.Box, "Plan box size: pixels of its longer side")->check(WholeNumberIn(16, 4096))->capture_default_str();
  // An empty string from the check means accepted. The name must match in case and spacing, as it
  // goes on unchanged to SpeedSteps and to the path model.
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
  // The each() callback runs only when the option is given, so the default of 100 leaves
  // HeightGiven false and a turntable can take the height of the map's camera instead.
  cmd->add_option("--height", a.Height, "Height above the ground, in height steps")
      ->check(WholeNumberIn(0, 9999))->capture_default_str()
      ->each([&a](const std::string&) { a.HeightGiven = true; });
  cmd->add_option("--min-height", a.MinHeight, "Lowest camera height, in height steps")
      ->check(WholeNumberIn(0, 9999))->capture_default_str();
  cmd->add_option("--plan", a.Plan, "Also write the plan with the path drawn on it (*.png or *.bmp)");
  cmd->add_flag("-q,--quiet", a.Quiet, "No progress bar and no report");
  return cmd;
}

namespace {

// The frames of a flight along the track, or why there are none (the import program's reason).
int TrackFlight(const TMakePathArgs& a, const TViewNet& net, TPathModel& path) {
  const std::string program = ImportProgramPath();
  if (program.empty())
    return Fail("--track needs the import program moravane-import, which is not installed beside this moravane-cli");
  TChildOptions child;
  // Lets an interrupt end the child too, relying on the TInterruptGuard that RunMakePath holds
  // during this call.
  child.KeepGoing = [] { return !TInterruptGuard::Interrupted(); };
  // 256 << 20 is 268,435,456 bytes of point list; more than that comes back as TooMuchOutput.
  child.KeepOutput = std::size_t{256} << 20;
  TResult<TChildEnd> ran = RunChildProcess({program, "track", *a.Track, "--map", a.Map}, child);
  if (!ran) return Fail(ran.Error());
  const TChildEnd& end = ran.Value();
  std::string said = end.Errors;
  while (!said.empty() && said.back() == '\n') said.pop_back();
  // A stop and an overfull output are looked at before the exit status, so that a child ended for
  // either reason is not reported as one that failed to read the track.
  if (end.Stopped) return Fail(TError::Cancel("reading the track was stopped; no script written"));
  if (end.TooMuchOutput) return Fail(*a.Track + ": the track has more points than a flight can follow");
  if (end.ExitStatus != 0) {
    // The import program has said why, as this program would.
    if (!said.empty()) std::cerr << said << "\n";
    else Fail("the import program could not read the track (" + std::string(end.Signal ? "signal " : "exit status ") +
              std::to_string(end.Signal ? end.Signal : end.ExitStatus) + ")");
    return kExitFailed;
  }
  // After a success the child's error text is its report, so it goes to standard output and
  // --quiet drops it.
  if (!a.Quiet && !said.empty()) std::cout << said << "\n";
  std::vector<TGridXY> points;
  // One point a line, x and y parted by the first blank: "12.5 40\n13 41\n" gives two points. The
  // last line may lack its newline, but an empty line in between is refused.
  for (std::string_view rest = end.Output; !rest.empty();) {
    const std::size_t eol = rest.find('\n');
    const std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    const std::size_t blank = line.find(' ');
    const auto x = blank == std::string_view::npos ? std::nullopt : Number(line.substr(0, blank));
    const auto y = blank == std::string_view::npos ? std::nullopt : Number(line.substr(blank + 1));
    if (!x || !y) return Fail("the import program gave a track that is no list of points");
    points.push_back({*x, *y});
  }
  // The parts of the track on the map, one after the other.
  const auto pieces = ClipPolyline(points, net.Header.GridCols - 1, net.Header.GridRows - 1);
  if (pieces.empty()) return Fail(*a.Track + ": the track does not cross the map");
  std::vector<TGridXY> flown;
  // The joined list does not mark where a part ends, so a gap off the map becomes a segment like
  // the others.
  for (const auto& piece : pieces) flown.insert(flown.end(), piece.begin(), piece.end());
  // Fail only prints here: its status is dropped and the run goes on.
  if (pieces.size() > 1 && !a.Quiet)
    Fail("warning: the track leaves the map and comes back: its " + std::to_string(pieces.size()) +
         " parts on the map are flown one after the other");

  TTrackFlight flight;
  flight.Height = a.Height;
  flight.Steps = SpeedSteps(a.Speed);
  // Without --frames this stays empty, and the speed's steps set the pace.
  flight.Frames = a.Frames;
  flight.ViewDistance = PathViewDistance(net);
  auto frames = std::make_unique<TFrameBuffer>();
  TResult<TFlightMade> made = TrackFrames(net, flown, flight, *frames);
  if (!made) return Fail(*a.Track + ": " + made.Error().Reason);
  // Handed over only after TrackFrames succeeded, so a failure leaves the model's frames alone.
  path.TakeFrames(*frames);
  const TFlightMade& m = made.Value();
  if (m.FramesWanted > m.Frames && !a.Quiet)
    Fail("warning: the track needs " + std::to_string(m.FramesWanted) + " frames at \"" + a.Speed +
         "\"; the script holds the first " + std::to_string(m.Frames) + " (" + ShortNumber(m.Flown) + " of its " +
         ShortNumber(m.Length) + " map units); --frames N spreads N frames along the whole track");
  return kExitOk;
}

// "[CX,CY][:RADIUS][:HEIGHT]" over the map's view: the turntable's frames, or why there are none.
int OrbitFlight(const TMakePathArgs& a, const TViewNet& net, TPathModel& path, std::string& what) {
  const TMapHeader& h = net.Header;
  const std::string text = *a.Orbit;
  std::vector<std::string> parts;
  // Empty parts are kept, so position tells what a part means: "::50" splits into "", "" and "50"
  // and sets the height alone. There is always a parts[0], even for empty text.
  for (std::size_t from = 0;;) {
    const std::size_t colon = text.find(':', from);
    parts.push_back(text.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  const std::string usage = "--orbit: expected [CX,CY][:RADIUS][:HEIGHT], got \"" + text + "\"";
  if (parts.size() > 3) return Fail(usage, kExitUsage);
  TOrbit orbit;
  orbit.CentreX = h.TargetX;
  orbit.CentreY = h.TargetY;
  if (!Trimmed(parts[0]).empty()) {
    std::vector<TPathPoint> centre;
    // ParsePoints returns a problem, not a success, so a value here means refusal. "1,2;3,4"
    // parses but holds two points and is refused as well.
    if (ParsePoints(parts[0], centre) || centre.size() != 1) return Fail(usage, kExitUsage);
    orbit.CentreX = centre[0].X;
    orbit.CentreY = centre[0].Y;
  }
  // By default the turntable starts where the map's camera is, at its distance and height.
  const double dx = h.CameraX - orbit.CentreX, dy = h.CameraY - orbit.CentreY;
  orbit.Radius = std::hypot(dx, dy);
  // A camera right above the centre gives no usable distance, so a quarter of the map's longer
  // side is taken: 500 for a map of 2000 by 1200.
  if (orbit.Radius < 1) orbit.Radius = std::max<double>(h.MapWidth, h.MapHeight) / 4;
  // In degrees from the x axis towards y: a camera at dx 0, dy 300 gives 90. It is worked out
  // before a given radius is read, so that radius changes the distance but not the direction of
  // the start.
  orbit.StartAngle = dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx) * 180 / 3.14159265358979323846;
  if (parts.size() > 1 && !Trimmed(parts[1]).empty()) {
    const auto radius = Number(parts[1]);
    if (!radius || !(*radius >= 1)) return Fail("--orbit: the radius must be a number of map units, 1 or more", kExitUsage);
    orbit.Radius = *radius;
  }
  // The centre has to fall on the grid, since the height below is counted from the ground there.
  const std::optional<TGridXY> centre = GridOfPlace(net, orbit.CentreX, orbit.CentreY);
  const std::optional<TGridPlace> ground = centre ? PlaceOnGrid(net, centre->X, centre->Y) : std::nullopt;
  if (!ground) return Fail("--orbit: the centre (" + ShortNumber(orbit.CentreX) + ", " + ShortNumber(orbit.CentreY) +
                           ") lies off the map", kExitUsage);
  const double factor = HeightFactorOf(h);
  const double cameraSteps = factor > 0 ? h.CameraZ / factor : 0;
  // The camera's height is turned into steps and the ground's taken off: CameraZ 600 with a factor
  // of 2 is 300 steps, and over ground at 120 that leaves 180. A camera at or below the ground
  // gives 1. --height goes before this, and the third part of --orbit before both.
  orbit.Height = a.HeightGiven ? a.Height
                               : std::max(1, static_cast<int>(std::lround(cameraSteps - ground->Z.value_or(0))));
  if (parts.size() > 2 && !Trimmed(parts[2]).empty()) {
    const auto height = Number(parts[2]);
    // Tests the value, not its spelling, so "1e2" passes as 100 here though --height refuses it.
    if (!height || *height < 0 || *height > 32767 || *height != std::floor(*height))
      return Fail("--orbit: the height must be a whole number of height steps, 0 to 32767", kExitUsage);
    orbit.Height = static_cast<int>(*height);
  }
  orbit.Frames = a.Frames.value_or(241);
  if (orbit.Frames < 3) return Fail("--frames: a turntable has 3 frames or more", kExitUsage);
  auto frames = std::make_unique<TFrameBuffer>();
  if (TResult<void> made = OrbitFrames(net, orbit, *frames); !made) return Fail("--orbit: " + made.Error().Reason, kExitUsage);
  path.TakeFrames(*frames);
  what = ", a turntable round (" + ShortNumber(orbit.CentreX) + ", " + ShortNumber(orbit.CentreY) + ") " +
         ShortNumber(orbit.Radius) + " map units away, " + std::to_string(orbit.Height) +
         " height steps above the ground there";
  return kExitOk;
}

}  // namespace

int RunMakePath(const TMakePathArgs& a) {
  // Named so that it lasts until the function returns; a temporary would be gone after this line.
  const TReportAwayFromOutputs reportAway({a.Output, a.Plan.value_or("")});
  if (!a.Waypoints && !a.Track && !a.Orbit)
    return Fail("make-path: give the flight's --waypoints, a --track to follow or an --orbit", kExitUsage);
  if (a.Waypoints && a.Frames) return Fail("--frames: a flight through waypoints has the frames of its speed", kExitUsage);
  std::vector<TPathPoint> points;
  // Parsed before the map is loaded, so a mistyped vertex is told at once.
  if (a.Waypoints)
    if (auto problem = ParsePoints(*a.Waypoints, points)) return Fail("--waypoints: " + *problem, kExitUsage);

  // The script and the plan are one result, both written or neither; a name that could not be
  // written is refused before the map is read.
  std::vector<std::string> outputs{a.Output};
  if (a.Plan) outputs.push_back(*a.Plan);
  TOutputOptions options;
  options.Inputs = IdentifyInputs({a.Map});
  if (TResult<void> ok = CheckOutputFiles(outputs, options); !ok) return Fail(ok.Error());

  TViewNet net;
  // Stands before the load and lasts to the end of the writing; TrackFlight asks it while the
  // child runs.
  TInterruptGuard interrupt;
  if (TResult<void> loaded = LoadMapForCommand(net, a.Map, a.Quiet); !loaded) return ExitStatusOf(loaded.Error());

  // Declared after net and so destroyed before it, which keeps the map alive as long as the path
  // opened on it.
  TPathModel path;
  WithMemory([&] { return "make the plan of " + GridText(net.Header); }, [&] { path.Open(net, a.Box); });
  path.Height = a.Height;
  path.MinHeight = a.MinHeight;
  path.Speed = a.Speed;
  int steps = 0;
  std::string what;
  if (a.Waypoints) {
    TResult<std::vector<TWaypoint>> placed = BoxWaypoints(points, a.Pixels, net.Header, path.PathBox());
    if (!placed) return Fail("--waypoints: " + placed.Error().Reason, kExitUsage);
    const std::vector<TWaypoint>& vertices = placed.Value();
    path.PlaceWaypoints(vertices);
    path.GenerateClick();
    // Three fewer spans than vertices: 6 vertices at 20 steps a span would make 60. Stays 0 for a
    // track or a turntable, so the report below speaks of cut steps for waypoints only.
    steps = (static_cast<int>(vertices.size()) - 3) * SpeedSteps(a.Speed);
  } else if (a.Track) {
    if (const int status = TrackFlight(a, net, path); status != kExitOk) return status;
    what = " along the track";
  } else if (const int status = OrbitFlight(a, net, path, what); status != kExitOk) {
    return status;
  }
  std::vector<TOutputMember> members{{a.Output, path.ScriptWriter()}};
  // The box is drawn from only now, when the path has its frames.
  if (a.Plan) members.push_back({*a.Plan, PictureWriter(path.Box(), *a.Plan)});
  if (TResult<void> saved = WriteOutputFiles(members, options); !saved) return Fail(saved.Error());
  if (!a.Quiet) {
    const int frames = path.Frames.Count();
    // The pictures are one fewer than the frames: 241 frames are reported as 240 pictures.
    std::cout << "Wrote " << a.Output << ": " << frames << " frames (" << frames - 1 << " pictures)" << what;
    if (steps > frames) std::cout << ", the first " << frames << " of " << steps << " steps";
    std::cout << "\n";
    if (a.Plan) std::cout << "Wrote " << *a.Plan << ": the plan with the path\n";
  }
  return kExitOk;
}

}  // namespace moravane::cli
