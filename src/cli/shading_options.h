#pragma once
// The options of the map's own view settings that colour and light the terrain (colour scheme,
// light, vertical scale, snow), shared by the commands that draw it: render's picture and the
// relief rasters.

#include <optional>
#include <string>

#include "model/map_header.h"

namespace CLI {
class App;
}

namespace moravane::cli {

struct TShadingArgs {
  std::optional<std::string> Scheme;  // --scheme NAME|CODE
  std::optional<std::string> Light;   // --light ALT,AZ
  std::optional<double> Scale;        // --scale S
  std::optional<int> Snow;            // --snow S
};

// Adds the options to a command.
void AddShadingOptions(CLI::App& command, TShadingArgs& args);
// Puts the options given over the header's settings; a value that is no good throws a TUsageError.
void ApplyShadingOptions(const TShadingArgs& args, TMapHeader& header);

}  // namespace moravane::cli
