#pragma once
// TReliefSettings: the light and colour a picture may have beyond the map's own view settings,
// which the map format has no field for (the map's companion file and the command line carry
// them). Everything here is off by default, and a picture with everything off is the picture the
// map's settings alone give, byte for byte.

#include <string>

namespace moravane {

struct TReliefSettings {
  // Cast shadows: a grid point where the terrain between it and the light rises above the light's
  // ray is shaded as a slope that faces away from the light. Off by default.
  bool Shadows = false;
  // Sky-view shading: how strongly (0..1) a point that sees less of the sky (in a valley, a gully,
  // at the foot of a cliff) is darkened; 0 is off, 1 darkens in proportion to the sky it cannot
  // see. Values outside 0..1 are taken as the nearer end.
  double SkyView = 0.0;
  // Colours by height from a ramp instead of the colour scheme's: "" for none, the name of a
  // bundled ramp ("land", "land-sea", "grey"), or a ramp file (a GMT colour palette table, *.cpt,
  // or a GDAL colour-relief text file), a relative path being taken from the map's folder.
  std::string ColourRamp;
  // The height of the coast, in the map's height unit, where a ramp with a land part and a sea part
  // ("land-sea", a palette table with a hard hinge) changes from one to the other.
  double SeaLevel = 0.0;

  // Whether anything here changes a picture.
  bool Any() const { return Shadows || SkyView > 0.0 || !ColourRamp.empty(); }

  friend bool operator==(const TReliefSettings&, const TReliefSettings&) = default;
};

}  // namespace moravane
