// The colour of every surface cell under each colour scheme (TCellColourer).
//
// These run once for every cell of every picture, so they neither allocate nor look anything up
// by name, and the cosines of whole degrees come from a table.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "model/codes.h"
#include "model/real48.h"
#include "render/colour_tables.h"
#include "render/cell_colourer.h"
#include "util/numeric.h"

namespace moravane {
namespace {

// The shading turns degrees into radians by this divisor; it is not 180 / pi, and the shades
// depend on the difference (a cell facing straight away from the light gets k = -99, not -100).
constexpr long double kShadeDegrees = 57.2958L;

constexpr TColour kSilver = Rgb(192, 192, 192);
constexpr TColour kWhite = Rgb(255, 255, 255);
constexpr TColour kBlack = Rgb(0, 0, 0);

// cos(d / 57.2958) of a whole number of degrees. Kept out of line so that the table and the
// values past it come from the very same computation.
[[gnu::noinline]] long double ShadeCosine(int degrees) {
  return std::cos(static_cast<long double>(degrees) / kShadeDegrees);
}

// The cosines for every difference that settings in their ranges give (aspect 0..359, light
// azimuth 0..355, slope 0..89, light altitude -90..90); larger ones are computed.
class TShadeCosines {
 public:
  static constexpr int kSize = 512;

  TShadeCosines() {
    for (int d = 0; d < kSize; ++d) Values_[d] = ShadeCosine(d);
  }
  long double operator()(int degrees) const { return degrees < kSize ? Values_[degrees] : ShadeCosine(degrees); }

 private:
  std::array<long double, kSize> Values_;
};

// The sines of the slopes 0..89 degrees.
const std::array<double, 90>& SlopeSines() {
  static const std::array<double, 90> kSines = [] {
    std::array<double, 90> s;
    for (int d = 0; d < 90; ++d) s[static_cast<std::size_t>(d)] = std::sin(d * std::numbers::pi / 180.0);
    return s;
  }();
  return kSines;
}

const TShadeCosines& ShadeCosines() {
  static const TShadeCosines kTable;  // immutable once built
  return kTable;
}

// A colour component kept in 0..255.
constexpr unsigned Component(std::int64_t v) { return static_cast<unsigned>(Clamp<std::int64_t>(v, 0, 255)); }

constexpr TColour Pack(std::int64_t r, std::int64_t g, std::int64_t b, bool paletteRelative) {
  return paletteRelative ? PaletteRgb(Component(r), Component(g), Component(b))
                         : Rgb(Component(r), Component(g), Component(b));
}

// A stored colour's red, green and blue in the asked form (whatever its kind byte held).
constexpr TColour AsKind(TColour stored, bool paletteRelative) {
  return Pack(RedOf(stored), GreenOf(stored), BlueOf(stored), paletteRelative);
}

// The terrain code that indexes TerrainColours. Codes past the 24 a map can configure are
// coloured as base terrain rather than read from beyond the table.
constexpr int TerrainSlot(int terrain) { return terrain >= 0 && terrain < kTerrainCount ? terrain : kTerrainBase; }

// The terrains that the palette schemes give palette-relative colours: their ramps match them.
constexpr bool MatchesPalette(int terrain) {
  return terrain == kTerrainWater || terrain == kTerrainForest || terrain == kTerrainRocks || terrain == kTerrainSnow;
}

// Trunc(component x m), at most 255, for m = significand / 2^shift.
std::int64_t Scaled(std::uint8_t component, std::uint64_t significand, int shift) {
  return std::min<std::int64_t>(static_cast<std::int64_t>((component * significand) >> shift), 255);
}

}  // namespace

// The brightness factor of a shade, m = Frac(shade / (LightFactor + 100) - 1) / 1.5 + 1, held as
// a Real48: 1 at LightFactor + 100, about 0.34 just above 0 and about 1.66 just below twice
// LightFactor + 100, wrapping beyond that. It is kept as the 40-bit fixed-point number that the
// Real48 holds, m = Significand / 2^Shift exactly, so that Trunc(component x m) is an integer
// multiply and shift (the same integer, without three float-to-integer conversions).
TCellColourer::TFactor TCellColourer::ShadeFactor(int shade, int lightFactor) {
  const int neutral = lightFactor + 100;  // the light factor lies in 0..200
  const long double m = Frac(static_cast<long double>(shade) / neutral - 1.0L) / 1.5L + 1.0L;
  // m lies in (1/3, 5/3); a Real48 keeps 40 significant bits and rounds a tie away from zero.
  // Scaling by a power of two is exact, and so is adding the half below 2^41.
  const int shift = m >= 1.0L ? 39 : (m >= 0.5L ? 40 : 41);
  constexpr long double kScale[3] = {549755813888.0L, 1099511627776.0L, 2199023255552.0L};  // 2^39..2^41
  const auto significand = static_cast<std::uint64_t>(Trunc(m * kScale[shift - 39] + 0.5L));
  return {significand, shift};
}

namespace {

std::int64_t Nearest(long double x) { return RoundHalfEven(x); }

// The "Contour (gradual)" colour of a height fraction f in 0..1 (a Real48 value):
// nearest(255 sin(f pi / 2)), nearest(255 sin(f pi)), nearest(255 cos(f pi / 2)), with pi and the
// functions at extended precision. The extended functions are slow, so the components are first
// computed in double, whose error here stays below 1e-12: only when one of them comes within 1e-9
// of a half could the two round apart, and then the extended ones decide.
TColour GradualColour(long double f) {
  const double fd = static_cast<double>(f);  // 40 significant bits: exact
  constexpr double kPi = std::numbers::pi;
  const double components[3] = {255.0 * std::sin(fd * kPi / 2.0), 255.0 * std::sin(fd * kPi),
                                255.0 * std::cos(fd * kPi / 2.0)};
  for (double v : components) {
    if (std::abs(v - std::floor(v) - 0.5) < 1e-9) {
      constexpr long double kPiExtended = std::numbers::pi_v<long double>;
      return Pack(Nearest(255.0L * std::sin(f * kPiExtended / 2.0L)), Nearest(255.0L * std::sin(f * kPiExtended)),
                  Nearest(255.0L * std::cos(f * kPiExtended / 2.0L)), true);
    }
  }
  return Pack(RoundHalfEven(components[0]), RoundHalfEven(components[1]), RoundHalfEven(components[2]), true);
}

// The height range of the map in 32 bits: heights span the whole 16-bit range.
std::int32_t HeightRange(std::int16_t min, std::int16_t max) { return std::int32_t{max} - std::int32_t{min}; }

}  // namespace

TCellColourer::TCellColourer(const TMapHeader& header)
    : Scheme_(header.ColourScheme),
      LightAltitude_(header.LightAltitude),
      LightAzimuth_(header.LightAzimuth),
      MinHeight_(header.MinTerrainHeight),
      MaxHeight_(header.MaxTerrainHeight),
      SnowCover_(header.SnowCover) {
  for (int k = 0; k < kTerrainCount; ++k) TerrainColours_[static_cast<std::size_t>(k)] = header.TerrainColours[k];
  // 0 for a light on the horizon, 100 for a light overhead.
  const int altitude = LightAltitude_;
  LightFactor_ = static_cast<std::int16_t>(
      Trunc(100.0L - 100.0L * std::cos(std::abs(altitude) * std::numbers::pi_v<long double> / 180.0L)));

  // The shades of every tilt, as ComputeShade gives them: 100 cos(d2) for each slope first, then
  // times cos(d1) for each aspect, in the rule's order of the products.
  Shades_.resize(static_cast<std::size_t>(kAspects) * kSlopes);
  const TShadeCosines& cosine = ShadeCosines();
  std::array<long double, kSlopes> bySlope;
  for (int slope = 0; slope < kSlopes; ++slope)
    bySlope[static_cast<std::size_t>(slope)] = 100.0L * cosine(std::abs(int{Wrap16(slope - LightAltitude_)}));
  for (int aspect = -1; aspect < kAspects - 1; ++aspect) {
    const long double c1 = cosine(std::abs(int{Wrap16(std::max(aspect, 0) - 225 + LightAzimuth_)}));
    std::int16_t* row = Shades_.data() + static_cast<std::size_t>(aspect + 1) * kSlopes;
    for (int slope = 0; slope < kSlopes; ++slope) {
      const std::int64_t k = Trunc(bySlope[static_cast<std::size_t>(slope)] * c1);
      row[slope] = static_cast<std::int16_t>(std::min<std::int64_t>(LightFactor_ + 100 - k, 255));
    }
  }
  for (int shade = 0; shade < 256; ++shade) {
    Factors_[static_cast<std::size_t>(shade)] = ShadeFactor(shade, LightFactor_);
  }
}

TCellColourer::TCellColourer(const TMapHeader& header, const TReliefShading& relief) : TCellColourer(header) {
  Relief_ = relief;
  LightSine_ = std::sin(std::clamp(std::abs(int{LightAltitude_}), 10, 90) * std::numbers::pi / 180.0);
  switch (Scheme_) {
    case kSchemeSummer16:
    case kSchemeSummer:
    case kSchemeWinter16:
    case kSchemeWinter:
    case kSchemeDesert:
    case kSchemePolar:
    case kSchemeMono: Shaded_ = true; break;
    default: Shaded_ = relief.Ramp != nullptr; break;  // every scheme but "Wireframe" takes the ramp
  }
}

bool TCellColourer::ReliefCorners(std::int32_t firstPoint, std::size_t corners[4]) const {
  const TReliefShading& r = *Relief_;
  const std::size_t first = static_cast<std::size_t>(firstPoint) - 1, cols = static_cast<std::size_t>(r.Cols);
  if (firstPoint < 1 || first + cols + 1 >= r.Points) return false;  // corners beyond the layers
  corners[0] = first, corners[1] = first + 1, corners[2] = first + cols, corners[3] = first + cols + 1;
  return true;
}

int TCellColourer::ShadowedShade(const TGridCell& cell, const std::size_t corners[4], int shade) const {
  const std::uint8_t* dark = Relief_->Shadow;
  if (!dark) return shade;
  const int n = dark[corners[0]] + dark[corners[1]] + dark[corners[2]] + dark[corners[3]];
  // A quarter of the way for each corner to a slope as steep that faces straight away from the light.
  return n > 0 ? (shade * (4 - n) + int{AwayShade(cell.Slope)} * n + 2) / 4 : shade;
}

double TCellColourer::SkyFactor(const std::size_t corners[4]) const {
  const TReliefShading& r = *Relief_;
  if (!r.SkyView || r.SkyViewStrength <= 0) return 1.0;
  const int seen = r.SkyView[corners[0]] + r.SkyView[corners[1]] + r.SkyView[corners[2]] + r.SkyView[corners[3]];
  return 1.0 - r.SkyViewStrength * (1.0 - seen / 1020.0);
}

std::int16_t TCellColourer::ReliefShade(const TGridCell& cell, std::int32_t firstPoint, std::int16_t shade) const {
  std::size_t corners[4];
  if (!ReliefCorners(firstPoint, corners)) return shade;
  const int s = static_cast<int>(ShadowedShade(cell, corners, shade) * SkyFactor(corners) + 0.5);
  return static_cast<std::int16_t>(std::clamp(s, 1, 255));
}

double TCellColourer::RampBrightness(std::int16_t shade) const {
  return (static_cast<double>(shade) / (LightFactor_ + 100) - 1.0) / 1.5 + 1.0;
}

TRgb TCellColourer::LitRampColour(TRgb colour, double brightness) {
  auto lit = [brightness](std::uint8_t c) {
    const double v = brightness <= 1.0 ? c * brightness : c + (255.0 - c) * (brightness - 1.0);
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v + 0.5), 0, 255));
  };
  return {lit(colour.R), lit(colour.G), lit(colour.B)};
}

TColour TCellColourer::ReliefColour(const TGridCell& cell, std::int32_t firstPoint) const {
  const std::int16_t plain = CellShade(cell);
  const TRampTable* ramp = Relief_->Ramp.get();
  if (!ramp) return CellColour(cell, Shaded_ ? ReliefShade(cell, firstPoint, plain) : plain);
  if (cell.HasGap) return PaletteRgb(ramp->NoData.R, ramp->NoData.G, ramp->NoData.B);
  // What the shadow and the unseen sky take away, as factors of the brightness.
  double relief = 1.0;
  if (std::size_t corners[4]; ReliefCorners(firstPoint, corners)) {
    const int shadowed = ShadowedShade(cell, corners, plain);
    if (shadowed != plain) relief = std::min(RampBrightness(static_cast<std::int16_t>(std::max(shadowed, 1))) / RampBrightness(plain), 1.0);
    relief *= SkyFactor(corners);
  }
  // The ramp colours base terrain, as the shaded schemes' own ramps do, and the sea below the
  // coast of a ramp that has one; the other terrains keep their colours. Water keeps its colour
  // unshaded, as in the schemes (level, its shade would only be noise), but shadows and the sky
  // darken it all the same.
  const int t = TerrainSlot(cell.Terrain);
  const bool sea = t == kTerrainWater && ramp->SeaBelow && cell.MeanHeight < *ramp->SeaBelow;
  const TColour own = TerrainColours_[static_cast<std::size_t>(t)];
  if (t == kTerrainWater && !sea) {
    const TRgb c = LitRampColour({RedOf(own), GreenOf(own), BlueOf(own)}, relief);
    return PaletteRgb(c.R, c.G, c.B);
  }
  const TRgb colour = t == kTerrainBase || sea ? ramp->At(cell.MeanHeight) : TRgb{RedOf(own), GreenOf(own), BlueOf(own)};
  // The shading's light and dark come in with the slope: full from slopes as steep as the light
  // is high, none on level ground, so that the gentle wrinkles of a plain do not break it into a
  // mosaic of facets facing every way.
  const double steepness = std::min(1.0, SlopeSines()[static_cast<std::size_t>(std::clamp<int>(cell.Slope, 0, kSlopes - 1))] /
                                             LightSine_);
  const double brightness = (1.0 + (RampBrightness(plain) - 1.0) * steepness) * relief;
  const TRgb c = LitRampColour(colour, brightness);
  return PaletteRgb(c.R, c.G, c.B);
}

std::int16_t TCellColourer::CellShade(const TGridCell& cell) const {
  if (cell.Aspect >= -1 && cell.Aspect < kAspects - 1 && cell.Slope < kSlopes)
    return Shades_[static_cast<std::size_t>((cell.Aspect + 1) * kSlopes + cell.Slope)];
  return ComputeShade(cell.Aspect, cell.Slope);
}

std::int16_t TCellColourer::AwayShade(int slope) const {
  // The rule with d1 = 0: k = Trunc(100 cos(d2) cos(0)).
  const TShadeCosines& cosine = ShadeCosines();
  const std::int64_t k = Trunc(100.0L * cosine(std::abs(int{Wrap16(slope - LightAltitude_)})) * cosine(0));
  return static_cast<std::int16_t>(std::min<std::int64_t>(LightFactor_ + 100 - k, 255));
}

std::int16_t TCellColourer::ComputeShade(int aspect, int slope) const {
  if (aspect == -1) aspect = 0;  // a level cell is shaded as if it faced north
  // The differences wrap as 16-bit integers do; settings in their ranges never get near that.
  const int d1 = std::abs(int{Wrap16(aspect - 225 + LightAzimuth_)});
  const int d2 = std::abs(int{Wrap16(slope - LightAltitude_)});
  const TShadeCosines& cosine = ShadeCosines();
  const std::int64_t k = Trunc(100.0L * cosine(d2) * cosine(d1));

  const std::int64_t shade = LightFactor_ + 100 - k;
  return static_cast<std::int16_t>(std::min<std::int64_t>(shade, 255));
}

TColour TCellColourer::ShadeColour(std::int16_t terrain, std::int16_t shade, bool paletteRelative) const {
  const TColour stored = TerrainColours_[static_cast<std::size_t>(TerrainSlot(terrain))];
  const TFactor m = shade >= 0 && shade < 256 ? Factors_[static_cast<std::size_t>(shade)] : ShadeFactor(shade, LightFactor_);
  return Pack(Scaled(RedOf(stored), m.Significand, m.Shift), Scaled(GreenOf(stored), m.Significand, m.Shift),
              Scaled(BlueOf(stored), m.Significand, m.Shift), paletteRelative);
}

TColour TCellColourer::TerrainColour(const TGridCell& cell, std::int16_t shade, bool paletteRelative) const {
  const int t = TerrainSlot(cell.Terrain);
  // Water keeps its colour exactly: it is level, and shading it would only add noise.
  if (t == kTerrainWater) return AsKind(TerrainColours_[kTerrainWater], paletteRelative);
  return ShadeColour(static_cast<std::int16_t>(t), shade, paletteRelative);
}

TColour TCellColourer::CellColour(const TGridCell& cell, std::int16_t shade) const {
  switch (Scheme_) {
    case kSchemeGisFramework: return GisColour(cell);
    case kSchemeSummer16: return Summer16Colour(cell, shade);
    case kSchemeSummer: return SummerColour(cell, shade);
    case kSchemeWinter16: return Winter16Colour(cell, shade);
    case kSchemeWinter: return WinterColour(cell, shade);
    case kSchemeDesert: return DesertColour(cell, shade);
    case kSchemePolar: return PolarColour(cell, shade);
    case kSchemeContourStepped: return ContourSteppedColour(cell);
    case kSchemeContourGradual: return ContourGradualColour(cell);
    case kSchemeMono: return MonoColour(cell, shade);
    case kSchemeBmpOverlay: return kWhite;
    default: return kBlack;
  }
}

TColour TCellColourer::GisColour(const TGridCell& cell) const {
  return AsKind(TerrainColours_[static_cast<std::size_t>(TerrainSlot(cell.Terrain))], true);
}

TColour TCellColourer::Summer16Colour(const TGridCell& cell, int s) const {
  if (cell.HasGap) return kSilver;
  if (TerrainSlot(cell.Terrain) == kTerrainBase) return Pack(0, s, 0, false);
  return TerrainColour(cell, static_cast<std::int16_t>(s), false);
}

TColour TCellColourer::SummerColour(const TGridCell& cell, int s) const {
  if (cell.HasGap) return kSilver;
  const int t = TerrainSlot(cell.Terrain);
  // Greens 2, 6 .. 254, each the middle of a step of four shades.
  if (t == kTerrainBase) return Pack(0, (s / 4) * 4 + 2, 0, true);
  return TerrainColour(cell, static_cast<std::int16_t>(s), MatchesPalette(t));
}

TColour TCellColourer::Winter16Colour(const TGridCell& cell, int s) const {
  if (cell.HasGap) return kSilver;
  if (TerrainSlot(cell.Terrain) == kTerrainBase) return SnowOrGround(cell, s, false);
  return TerrainColour(cell, static_cast<std::int16_t>(s), false);
}

TColour TCellColourer::WinterColour(const TGridCell& cell, int s) const {
  if (cell.HasGap) return kSilver;
  const int t = TerrainSlot(cell.Terrain);
  if (t == kTerrainBase) return SnowOrGround(cell, s, true);
  return TerrainColour(cell, static_cast<std::int16_t>(s), MatchesPalette(t));
}

TColour TCellColourer::SnowOrGround(const TGridCell& cell, int s, bool paletteRelative) const {
  // White above the snow line, which every degree of slope raises by 10 height units (snow does
  // not lie on steep ground), brown below it.
  const std::int64_t w = std::min<std::int64_t>(255, Nearest(1.5L * s));
  const auto snowLine =
      static_cast<std::int32_t>(Nearest(MaxHeight_ * (1.0L - SnowCover_ / 100.0L) + 10 * cell.Slope));
  if (cell.MeanHeight > snowLine) return Pack(w, w, w, paletteRelative);
  return Pack(s, Nearest(0.75L * s), 0, paletteRelative);
}

TColour TCellColourer::DesertColour(const TGridCell& cell, int s) const {
  if (cell.HasGap) return kSilver;
  const int t = TerrainSlot(cell.Terrain);
  if (t == kTerrainBase) {
    std::int64_t y = std::min<std::int64_t>(255, Nearest(1.2L * s));
    y = (y / 4) * 4 + 2;
    return Pack(y, y, 0, true);
  }
  return TerrainColour(cell, static_cast<std::int16_t>(s), MatchesPalette(t));
}

TColour TCellColourer::PolarColour(const TGridCell& cell, int s) const {
  const int t = TerrainSlot(cell.Terrain);
  if (t == kTerrainBase) {
    const std::int64_t y = std::min<std::int64_t>(255, Nearest(1.2L * s));
    return Pack(y, y, y, true);
  }
  return TerrainColour(cell, static_cast<std::int16_t>(s), MatchesPalette(t));
}

TColour TCellColourer::ContourSteppedColour(const TGridCell& cell) const {
  if (cell.MeanHeight == 0) return kWhite;
  // Fourteen bands over the height range; a range below 14 gives one band per height step.
  const std::int32_t step = std::max<std::int32_t>(HeightRange(MinHeight_, MaxHeight_) / 14, 1);
  const std::int32_t band = (std::int32_t{cell.MeanHeight} - MinHeight_) / step;
  // Band 0 (the bottom) is entry 14, black; band 14 (the top) entry 0, grey. Heights outside the
  // range take the nearest end of the table: white below, grey above.
  return kContourColours16[Clamp<std::int32_t>(14 - band, 0, 15)];
}

TColour TCellColourer::ContourGradualColour(const TGridCell& cell) const {
  const std::int32_t range = HeightRange(MinHeight_, MaxHeight_);
  if (range <= 0) return kBlack;
  // Blue at the lowest height, pale green halfway, red at the top; heights outside the range
  // take the colour of its nearest end.
  const long double f =
      Clamp(RoundReal48(static_cast<long double>(std::int32_t{cell.MeanHeight} - MinHeight_) / range), 0.0L, 1.0L);
  return GradualColour(f);
}

TColour TCellColourer::MonoColour(const TGridCell& cell, int s) const {
  if (TerrainSlot(cell.Terrain) == kTerrainBase) return Pack(s, s, s, true);
  const TColour c = TerrainColour(cell, static_cast<std::int16_t>(s), false);
  const int grey = (RedOf(c) + GreenOf(c) + BlueOf(c)) / 3;
  return Pack(grey, grey, grey, true);
}

}  // namespace moravane
