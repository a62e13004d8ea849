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

std::int16_t TCellColourer::CellShade(const TGridCell& cell) const {
  if (cell.Aspect >= -1 && cell.Aspect < kAspects - 1 && cell.Slope >= 0 && cell.Slope < kSlopes)
    return Shades_[static_cast<std::size_t>((cell.Aspect + 1) * kSlopes + cell.Slope)];
  return ComputeShade(cell.Aspect, cell.Slope);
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
