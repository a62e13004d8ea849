#pragma once
// `moravane-cli run-script`: renders an animation script's frames over a map into a folder, on
// every core, as a whole film or a slice of it, and optionally assembles them into a film.

#include <cstdint>
#include <optional>
#include <string>

#include "cli/relief_options.h"

namespace CLI {
class App;
}

namespace moravane::cli {

struct TRunScriptArgs {
  std::string Map;
  std::string Script;
  std::string Out;                      // the folder every picture goes into
  std::string Prefix;                   // at most 5 characters, no path separator
  std::string Size = "275x200";         // 275x200, 415x300 or 550x400
  std::optional<std::string> Frames;    // "A:B": pictures A to B
  int Jobs = 0;                         // 0: every core
  TReliefArgs Relief;
  bool NoLabels = false;                // leave out the place labels of the map's companion
  std::optional<std::uint32_t> Seed;    // the sky's seed; one from the clock for the run otherwise
  std::string Format = "bmp";           // bmp or png
  std::optional<std::string> Video;     // a film of the pictures, made with ffmpeg: GIF, WebM or MP4 by its name
  int Fps = 25;                         // the film's pictures a second
  bool Quiet = false;
};

CLI::App* AddRunScriptCommand(CLI::App& app, TRunScriptArgs& args);
int RunRunScript(const TRunScriptArgs& args);

}  // namespace moravane::cli
