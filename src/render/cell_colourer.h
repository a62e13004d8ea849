#pragma once
// TCellColourer: the colour of a surface cell under the map's colour scheme, from the header, the
// cell and its shade. Pure: it keeps a copy of what it reads from the header and changes nothing,
// so that one colourer serves every thread of a picture.
//
// The shades of every tilt a cell can have and the brightness factors of every shade are worked out
// once, when the colourer is made (well under a millisecond), with the same arithmetic as the rules
// below; a picture's million cells then only look them up.
//
// A cell's shade comes from how far its tilt (aspect and slope) is turned away from the light; the
// shaded schemes colour base terrain by a ramp of that shade and the other terrains by their
// configured colour scaled by it. The contour schemes colour by height, "GIS Framework" by the
// terrain colour as stored, "BMP Overlay" white and "Virtual Summer" black (the overlay image is
// draped over both).

#include <array>
#include <cstdint>
#include <vector>

#include "gfx/colour.h"
#include "model/grid_records.h"
#include "model/map_header.h"

namespace moravane {

class TCellColourer {
 public:
  explicit TCellColourer(const TMapHeader& header);

  // Trunc(100 - 100 cos(|LightAltitude|)): 0 for a light on the horizon, 100 for one overhead.
  std::int16_t LightFactor() const { return LightFactor_; }

  // The brightness of a cell from LightFactor to at most 255: LightFactor + 100 - k with
  // k = Trunc(100 cos(d2 / 57.2958) cos(d1 / 57.2958)), d1 = |Aspect - 225 + LightAzimuth| and
  // d2 = |Slope - LightAltitude|. A level cell (aspect -1) is shaded as facing north (aspect 0).
  std::int16_t CellShade(const TGridCell& cell) const;
  // The terrain's colour, each component scaled by Frac(shade / (LightFactor + 100) - 1) / 1.5 + 1
  // (held as a six-byte real) and limited to 255.
  TColour ShadeColour(std::int16_t terrain, std::int16_t shade, bool paletteRelative) const;
  // The colour of the cell's terrain: water unshaded, every other code ShadeColour.
  TColour TerrainColour(const TGridCell& cell, std::int16_t shade, bool paletteRelative) const;

  // The brush colour of the cell under the scheme, with the given shade; the schemes that are
  // not shaded ignore it.
  TColour CellColour(const TGridCell& cell, std::int16_t shade) const;
  // The same with the cell's own shade.
  TColour CellColour(const TGridCell& cell) const { return CellColour(cell, CellShade(cell)); }

 private:
  TColour GisColour(const TGridCell& cell) const;
  TColour Summer16Colour(const TGridCell& cell, int s) const;
  TColour SummerColour(const TGridCell& cell, int s) const;
  TColour Winter16Colour(const TGridCell& cell, int s) const;
  TColour WinterColour(const TGridCell& cell, int s) const;
  TColour DesertColour(const TGridCell& cell, int s) const;
  TColour PolarColour(const TGridCell& cell, int s) const;
  TColour ContourSteppedColour(const TGridCell& cell) const;
  TColour ContourGradualColour(const TGridCell& cell) const;
  TColour MonoColour(const TGridCell& cell, int s) const;
  // Base terrain under the two winter schemes: snow above the snow line, brown below it.
  TColour SnowOrGround(const TGridCell& cell, int s, bool paletteRelative) const;
  // The shade of a tilt as the rule gives it, for tilts outside the table.
  std::int16_t ComputeShade(int aspect, int slope) const;

  // The brightness factor of a shade as the 40-bit fixed-point number that the six-byte real
  // holds: m = Significand / 2^Shift exactly.
  struct TFactor {
    std::uint64_t Significand;
    int Shift;
  };
  // Frac(shade / (lightFactor + 100) - 1) / 1.5 + 1, held as a six-byte real.
  static TFactor ShadeFactor(int shade, int lightFactor);
  static constexpr int kAspects = 361, kSlopes = 90;  // aspect -1..359, slope 0..89

  int Scheme_;
  std::array<TColour, 24> TerrainColours_;
  std::int16_t LightAltitude_, LightAzimuth_;
  std::int16_t MinHeight_, MaxHeight_, SnowCover_;
  std::int16_t LightFactor_;
  std::vector<std::int16_t> Shades_;  // by (aspect + 1) x kSlopes + slope
  std::array<TFactor, 256> Factors_;  // by shade 0..255
};

}  // namespace moravane
