#pragma once
// `moravane-cli render`: one picture of a map with its stored view settings, any of them
// overridden by name on the command line.

#include <optional>
#include <string>

#include <cstdint>

#include "cli/relief_options.h"
#include "cli/shading_options.h"

namespace CLI {
class App;
}

namespace moravane::cli {

struct TRenderArgs {
  std::string Map;
  std::string Output;
  std::string Size = "800x600";
  TShadingArgs Shading;  // --scheme, --light, --scale, --snow
  std::optional<std::string> Background, GridColour;
  std::optional<std::string> Camera, Target, Pan;
  std::optional<double> Perspective;
  std::optional<int> Magnification, Clouds;
  std::optional<std::string> OverlayBitmap;
  std::optional<bool> Overlays, Text, AreaSampling;
  TReliefArgs Relief;
  bool SaveView = false;  // the run's view settings go back into the map and its companion
  bool NoLabels = false;  // leave out the place labels of the map's companion
  std::optional<std::uint32_t> Seed;
  std::string Display = "true-colour";
  int Threads = 0;
  bool Quiet = false;
};

// Adds the subcommand and its options, filling args when parsed.
CLI::App* AddRenderCommand(CLI::App& app, TRenderArgs& args);
int RunRender(const TRenderArgs& args);

}  // namespace moravane::cli
