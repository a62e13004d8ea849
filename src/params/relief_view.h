#pragma once
// The relief of a view (shadows, sky view, colour ramp, coast) as the map's companion stores it
// and as the view net draws it, one from the other, and checked by name as the command line, the
// desktop program and the Python module set it.

#include <string>
#include <string_view>

#include "model/companion.h"
#include "render/relief_settings.h"
#include "util/result.h"

namespace moravane {

// The relief the companion stores; everything off when it has no relief section.
TReliefSettings ReliefSettingsOf(const TCompanion& companion);
// Stores the settings in the companion's relief section, keeping the section's other members. A
// companion without a relief section gets one only when something is on, so that a map drawn as
// it always was keeps no companion.
void StoreRelief(const TReliefSettings& settings, TCompanion& companion);

// The sky view's strength 0..1 ("--sky-view: 2 is outside 0..1").
TResult<void> SetSkyView(TReliefSettings& settings, std::string_view name, double strength);

// A colour ramp as the companion names it: a bundled ramp's name as it is; a file, named from the
// working folder, by its path from the map's folder (absolute when it has none from there); a bare
// word that names no file in the working folder as it is (a misspelt ramp name, or a file beside
// the map).
std::string RampNameFor(const std::string& nameOrPath, const std::string& mapDirectory);

}  // namespace moravane
