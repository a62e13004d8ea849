#pragma once
// The relief options of the commands that draw (render, run-script, relief): shadows, sky view
// and colour ramp, each on or off for one run over what the map's companion file asks for.

#include <optional>
#include <string>
#include <vector>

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

// The files a run with this relief reads besides the map (its companion, the ramp file), which no
// output of the run may replace.
std::vector<std::string> ReliefInputs(const TReliefSettings& settings, const TViewNet& net, const std::string& mapPath);

}  // namespace moravane::cli
