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
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gfx/colour.h"
#include "model/grid_records.h"
#include "model/map_header.h"
#include "render/colour_ramp.h"

namespace moravane {

// The relief light and colour ramp a colourer applies beyond the colour scheme (TReliefSettings).
// A cell's corners in shadow move its shade, a quarter for each, to the shade of a slope as steep
// that faces straight away from the light; the sky its corners see (their mean) scales the shade
// by 1 - strength x (1 - sky view). Both act where the scheme shades, and on the ramp's colours.
struct TReliefShading {
  const std::uint8_t* Shadow = nullptr;   // per grid point, 1 in shadow; none: no shadows
  const std::uint8_t* SkyView = nullptr;  // per grid point, 0..255; none: no sky view
  std::shared_ptr<const void> Owner;      // keeps those alive as long as the colourer
  std::size_t Points = 0;                 // the points those hold, row by row
  int Cols = 0;                           // points per row
  double SkyViewStrength = 0;             // 0..1
  // Colours base terrain by the cells' mean heights instead of the scheme (every scheme but
  // "Wireframe"), lit by the cell's shade faded in with the slope (full from slopes as steep as the
  // light is high); the other terrains keep their colours, lit alike, and water its colour unlit
  // (below the coast of a ramp with a sea part it takes the ramp's). None: the scheme's colours.
  std::shared_ptr<const TRampTable> Ramp;
};

class TCellColourer {
 public:
  explicit TCellColourer(const TMapHeader& header);
  // A colourer that also applies relief light and a colour ramp.
  TCellColourer(const TMapHeader& header, const TReliefShading& relief);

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
  // The same with the cell's own shade, and the relief light and ramp when the colourer has them
  // (the light at the corners of the cell whose top-left corner is point firstPoint).
  TColour CellColourAt(const TGridCell& cell, std::int32_t firstPoint) const {
    return Relief_ ? ReliefColour(cell, firstPoint) : CellColour(cell, CellShade(cell));
  }

  // The cell's shade with the relief light: moved toward the shade of a slope facing away from
  // the light by its corners in shadow, scaled by the sky its corners see; at least 1 (a shade of
  // 0 would brighten like a neutral one).
  std::int16_t ReliefShade(const TGridCell& cell, std::int32_t firstPoint, std::int16_t shade) const;
  // A ramp colour lit by a shade: darkened toward black below the neutral shade LightFactor + 100,
  // lightened toward white above it, as far as the terrain colours' brightness factor goes.
  static TRgb LitRampColour(TRgb colour, double brightness);
  // The ramp the cells take their colours from; none for the scheme's colours.
  const TRampTable* Ramp() const { return Relief_ ? Relief_->Ramp.get() : nullptr; }
  // That brightness for a shade: (shade / (LightFactor + 100) - 1) / 1.5 + 1, about 1/3..5/3.
  double RampBrightness(std::int16_t shade) const;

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
  // The shade of a cell of this slope that faces straight away from the light.
  std::int16_t AwayShade(int slope) const;
  // The points of a cell's corners in the relief layers; false when they lie beyond them.
  bool ReliefCorners(std::int32_t firstPoint, std::size_t corners[4]) const;
  // The shade moved toward AwayShade by the corners in shadow.
  int ShadowedShade(const TGridCell& cell, const std::size_t corners[4], int shade) const;
  // 1 - strength x (1 - the corners' mean sky view).
  double SkyFactor(const std::size_t corners[4]) const;
  // The colour with the relief light and ramp.
  TColour ReliefColour(const TGridCell& cell, std::int32_t firstPoint) const;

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
  std::optional<TReliefShading> Relief_;
  double LightSine_ = 1;  // of the light's altitude, at least 10 degrees
  bool Shaded_ = false;  // the scheme (or the ramp) shades, so the relief light acts
};

}  // namespace moravane
