#pragma once
// The view settings an imported map starts with: true proportions (vertical scale 1), the
// "Summer" scheme ("BMP Overlay" with an aerial image), light from the north-west, a white
// background, and a camera south-east of the map, above its highest point, looking at its centre
// from just far enough to see all of it in a picture of 800 x 600. Beyond the map's own settings,
// the relief of a real terrain: cast shadows, sky-view shading and a colour ramp on the true
// heights (none over an aerial image, which colours the terrain itself).

#include <optional>
#include <vector>

#include "model/net.h"

namespace moravane {

// Sets every view setting of a net whose geometry, heights and height range are filled in.
void SetImportView(TNet& net, bool overlay);

// The sky-view strength an imported map starts with.
inline constexpr double kImportSkyView = 0.6;

// Whether the terrain codes given for the cells (-1 for none) hold land cover: a code other than
// water's, which a colour ramp would hide under its colours by height.
bool HoldsLandCover(const std::vector<int>& codes);

// The relief an imported map starts with: shadows and sky view on, the "land" ramp, or "land-sea"
// with its coast at the sea level when the map has sea; no ramp with an overlay image or land
// cover (which the ramp's colours would hide).
TReliefView ImportRelief(bool overlay, bool landCover, std::optional<double> seaLevel);

}  // namespace moravane
