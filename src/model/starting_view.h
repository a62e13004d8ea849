#pragma once
// The view settings that a map made by this program starts with (a generated landscape, an
// imported terrain): what every such map shares, and what its maker chooses.

#include <cstdint>

#include "gfx/colour.h"
#include "model/codes.h"
#include "model/map_header.h"

namespace moravane {

// What a map's maker chooses.
struct TStartingView {
  const TColour* TerrainColours;  // kTerrainCount colours, by terrain code
  long double VerticalScale;
  std::uint8_t ColourScheme;
  std::int16_t LightAzimuth;
  std::int16_t Background;
  std::int16_t DrawOverlays;
  std::int16_t CloudDensity;
  std::uint8_t AreaSampling;
};

// Sets the chosen settings and the shared ones: the standard terrain names, the light 45 degrees
// up, magnification 50, perspective 1, no grid lines, no snow, overlay sample step 3, no pan, map
// texts drawn. The camera, the target and the overlay bitmap are left as they are.
void SetStartingView(TMapHeader& header, const TStartingView& view);

}  // namespace moravane
