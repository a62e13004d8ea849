#pragma once
// The relief options of the commands that draw (render, run-script, relief): shadows, sky view
// and colour ramp, each on or off for one run over what the map's companion file asks for.

#include <functional>
#include <optional>
#include <string>

#include "render/view_net.h"

namespace CLI {
class App;
}

namespace moravane::cli {

struct TReliefArgs {
  std::optional<bool> Shadows;            // --shadows, --no-shadows
  std::optional<std::string> SkyView;     // --sky-view S
  bool NoSkyView = false;                 // --no-sky-view
  std::optional<std::string> ColourRamp;  // --colour-ramp FILE|NAME
  bool NoColourRamp = false;              // --no-colour-ramp
};

// Adds the options to a command.
void AddReliefOptions(CLI::App& command, TReliefArgs& args);

// The relief of a run over a loaded map: what its companion stores (nothing when it has none or
// it is damaged), each setting given on the command line put over it. A ramp file named on the
// command line is taken from the working folder and named from the map's folder (net's
// MapDirectory), as the companion names it. A value that is no good throws a TUsageError.
TReliefSettings ReliefOfRun(const TReliefArgs& args, const TViewNet& net);

// Readies a net loaded from mapPath for a run's pictures: the map's folder recorded (MapDirectory,
// which the companion names its ramp file from), the command's own view options put over the
// map's settings (overrides, which throw a TUsageError for a value that is no good), then the
// relief of ReliefOfRun set and its ramp loaded. What stops it is told; returns kExitOk, or the
// exit status to end the command with (kExitUsage for a value that is no good).
int SetReliefOfRun(TViewNet& net, const std::string& mapPath, const TReliefArgs& args,
                   const std::function<void(TMapHeader&)>& overrides = {});

}  // namespace moravane::cli
