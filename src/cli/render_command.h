#pragma once
// `moravane-cli render`: one picture of a map with its stored view settings, any of them
// overridden by name on the command line.

#include <optional>
#include <string>

#include <cstdint>

#include "cli/relief_options.h"

namespace CLI {
class App;
}

namespace moravane::cli {

struct TRenderArgs {
  std::string Map;
  std::string Output;
  std::string Size = "800x600";
  std::optional<std::string> Scheme, Background, GridColour;
  std::optional<std::string> Camera, Target, Light, Pan;
  std::optional<double> Scale, Perspective;
  std::optional<int> Magnification, Clouds, Snow;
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
