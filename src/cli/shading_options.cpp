/*
 * Binds the view options to optional fields, then writes only those given into a map header.
 * Parsing must come between the two steps. Scale and snow are range-checked during parsing; each
 * setter's result goes through UsageCheck.
 */
#include "cli/shading_options.h"

#include <CLI/CLI.hpp>

#include "cli/option_numbers.h"
#include "params/view_settings.h"

namespace moravane::cli {

// CLI11 writes into the fields of a while parsing, so a must outlive the parse.
void AddShadingOptions(CLI::App& cmd, TShadingArgs& a) {
  cmd.add_option("--scheme", a.Scheme, "Colour scheme by name (\"Summer\", \"Contour (gradual)\"...) or code");
  cmd.add_option("--light", a.Light, "Light source ALTITUDE,AZIMUTH in degrees");
  cmd.add_option("--scale", a.Scale, "Vertical scaling 0.2..5")->check(NumberIn(0.2L, 5));
  cmd.add_option("--snow", a.Snow, "Snow cover 0..100 of the winter schemes")->check(WholeNumberIn(0, 100));
}

void ApplyShadingOptions(const TShadingArgs& a, TMapHeader& h) {
  if (a.Scheme) UsageCheck(SetScheme(h, "--scheme", *a.Scheme));
  if (a.Light) {
    auto v = Numbers("--light", *a.Light, 2);
    UsageCheck(SetLight(h, "--light", v[0], v[1]));
  }
  if (a.Scale) UsageCheck(SetScale(h, "--scale", *a.Scale));
  if (a.Snow) UsageCheck(SetSnow(h, "--snow", *a.Snow));
}

}  // namespace moravane::cli
