#include "params/relief_view.h"

#include <algorithm>
#include <filesystem>

#include "params/view_settings.h"
#include "render/colour_ramp.h"

namespace moravane {

TReliefSettings ReliefSettingsOf(const TCompanion& companion) {
  TReliefSettings settings;
  if (const auto& r = companion.Relief) {
    settings.Shadows = r->Shadows;
    settings.SkyView = r->SkyView;
    settings.ColourRamp = r->ColourRamp;
    settings.SeaLevel = r->SeaLevel;
  }
  return settings;
}

void StoreRelief(const TReliefSettings& settings, TCompanion& companion) {
  if (!companion.Relief && !settings.Any()) return;
  TReliefView& r = companion.Relief ? *companion.Relief : companion.Relief.emplace();
  r.Shadows = settings.Shadows;
  r.SkyView = std::clamp(settings.SkyView, 0.0, 1.0);
  r.ColourRamp = settings.ColourRamp;
  r.SeaLevel = settings.SeaLevel;
}

TResult<void> SetSkyView(TReliefSettings& settings, std::string_view name, double strength) {
  if (TResult<void> ok = CheckRange(name, strength, 0, 1); !ok) return ok;
  settings.SkyView = strength;
  return {};
}

std::string RampNameFor(const std::string& nameOrPath, const std::string& mapDirectory) {
  namespace fs = std::filesystem;
  if (nameOrPath.empty() || TColourRamp::Bundled(nameOrPath)) return nameOrPath;
  std::error_code ec;
  // A bare word that names no file here stays as it is, so that the loader can tell a misspelt
  // ramp name (or find a file of that name beside the map) wherever the map lies.
  if (IsBareRampName(nameOrPath) && !fs::exists(fs::symlink_status(nameOrPath, ec))) return nameOrPath;
  const fs::path file = fs::absolute(nameOrPath, ec).lexically_normal();
  const fs::path folder = fs::absolute(mapDirectory.empty() ? "." : mapDirectory, ec).lexically_normal();
  if (ec) return nameOrPath;
  const fs::path relative = file.lexically_relative(folder);
  return relative.empty() ? file.string() : relative.string();
}

}  // namespace moravane
