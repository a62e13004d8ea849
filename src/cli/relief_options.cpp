/*
 * Turns the relief options of a command line into the relief settings a loaded map is drawn with.
 * Parsing only records what was typed. Once the map and its companion are loaded, the recorded
 * values are laid over the stored ones and handed to the net, so loading must come first.
 */
#include "cli/relief_options.h"

#include <CLI/CLI.hpp>
#include <filesystem>

#include "cli/commands.h"
#include "cli/option_numbers.h"
#include "params/relief_view.h"
#include "render/colour_ramp.h"

namespace moravane::cli {

void AddReliefOptions(CLI::App& cmd, TReliefArgs& a) {
  // Runs only when one of the flags is given, so Shadows otherwise stays empty and the companion's
  // choice holds; the "!" form counts negatively and gives false.
  cmd.add_flag_function("--shadows,!--no-shadows", [&a](std::int64_t count) { a.Shadows = count > 0; },
                        "Cast shadows (or not, whatever the map's companion says)");
  std::string ramps;
  for (const std::string& name : TColourRamp::BundledNames()) ramps += (ramps.empty() ? "" : ", ") + name;
  CLI::Option* sky = cmd.add_option("--sky-view", a.SkyView, "Sky-view shading of valleys and hollows, strength 0..1");
  CLI::Option* noSky = cmd.add_flag("--no-sky-view", a.NoSkyView, "No sky-view shading");
  CLI::Option* ramp = cmd.add_option("--colour-ramp", a.ColourRamp,
                                     "Colour by height from a ramp: " + ramps +
                                         ", or a file (GMT *.cpt, GDAL colour-relief)");
  CLI::Option* noRamp = cmd.add_flag("--no-colour-ramp", a.NoColourRamp, "No colour ramp: the colour scheme's colours");
  // Each pair is refused at parsing, so the order of the checks in ReliefOfRun never decides
  // between them.
  sky->excludes(noSky);
  ramp->excludes(noRamp);
}

TReliefSettings ReliefOfRun(const TReliefArgs& a, const TViewNet& net) {
  TReliefSettings settings;
  if (net.Companion.State == TCompanionFile::TState::Read) settings = ReliefSettingsOf(net.Companion.Content);
  if (a.Shadows) settings.Shadows = *a.Shadows;
  // With 0.4 stored, --no-sky-view gives 0, --sky-view 0.7 gives 0.7, and neither keeps 0.4.
  if (a.NoSkyView) settings.SkyView = 0;
  if (a.SkyView) {
    const double strength = Numbers("--sky-view", *a.SkyView, 1)[0];
    UsageCheck(SetSkyView(settings, "--sky-view", strength));
  }
  if (a.NoColourRamp) settings.ColourRamp.clear();
  if (a.ColourRamp) {
    // An empty name is the settings' own form of no ramp, so it is refused here.
    if (a.ColourRamp->empty()) throw TUsageError{"--colour-ramp: no ramp named; --no-colour-ramp switches it off"};
    settings.ColourRamp = RampNameFor(*a.ColourRamp, net.MapDirectory);
  }
  return settings;
}

int SetReliefOfRun(TViewNet& net, const std::string& mapPath, const TReliefArgs& args,
                   const std::function<void(TMapHeader&)>& overrides) {
  // Set before ReliefOfRun, which names a ramp file from this folder.
  net.MapDirectory = std::filesystem::path(mapPath).parent_path().string();
  TReliefSettings relief;
  try {
    if (overrides) overrides(net.Header);
    relief = ReliefOfRun(args, net);
  } catch (const TUsageError& e) {
    return Fail(e.Message, kExitUsage);
  }
  if (TResult<void> set = net.SetRelief(relief); !set) return Fail(set.Error());
  return kExitOk;
}

}  // namespace moravane::cli
