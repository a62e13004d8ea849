#pragma once
// TColourRamp: colours by height, read from a GMT colour palette table (*.cpt), a GDAL
// colour-relief file, or one of the ramps that come with the program.
//
// A palette table is a list of slices "z0 colour0 z1 colour1", each interpolated from its lower
// to its upper colour (a slice with two equal colours is one flat band), with "B", "F" and "N"
// lines for the colours below, above and without a height, and "# COLOR_MODEL", "# HARD_HINGE",
// "# SOFT_HINGE", "# CYCLIC" and "# RANGE" comments. Colours are "r/g/b", a grey "v", "h-s-v",
// "c/m/y/k", "#rrggbb" or a name. A table whose heights run over 0..1 (or -1..1 around a hinge)
// is normalised and is stretched over each map's heights: with a hard hinge the part below 0 goes
// below the coast and the part above 0 above it.
//
// A colour-relief file is a list of "height r g b [a]" (or "height name") entries in any order,
// interpolated between neighbouring heights; "N%" stands for N percent of the way from the map's
// lowest to its highest point, and "nv" gives the colour of points without a height. Heights
// below and above the entries take the colour of the nearest end.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/colour_tables.h"
#include "util/result.h"

namespace moravane {

// A ramp made ready for one map: the colour of every whole height from Low on, and of the heights
// below and above those and of a point without a height.
struct TRampTable {
  int Low = 0;
  std::vector<TRgb> Colours;  // heights Low, Low + 1, ...
  TRgb Below{0, 0, 0}, Above{255, 255, 255}, NoData{128, 128, 128};
  // Heights below this one take the sea part of a ramp that has one (a hinge at the coast) for
  // this map; none when the ramp's colours are all land's.
  std::optional<int> SeaBelow;

  TRgb At(int height) const {
    const long i = static_cast<long>(height) - Low;
    if (i < 0) return Below;
    if (i >= static_cast<long>(Colours.size())) return Above;
    return Colours[static_cast<std::size_t>(i)];
  }
};

class TColourRamp {
 public:
  enum class TFormat { Gmt, Gdal };

  // Reads a ramp from the text of a file in the given format. Errors name the file (as given)
  // and the line, and say what is wrong there.
  static TResult<TColourRamp> Parse(std::string_view text, TFormat format, const std::string& file = {});
  // A ramp that comes with the program: "land" (green lowlands to pale tops over the map's
  // heights), "land-sea" (blues below the coast, the land colours above it) or "grey" (dark to
  // light); none for another name.
  static std::optional<TColourRamp> Bundled(std::string_view name);
  static const std::vector<std::string>& BundledNames();

  // The colours for a map whose heights run from min to max with its coast at seaLevel.
  TRampTable ForHeights(int min, int max, double seaLevel) const;

  // The file it was read from, or the bundled ramp's name.
  const std::string& Name() const { return Name_; }

  // One end of a slice: a height and a colour in the numbers of the ramp's colour model (red,
  // green, blue in 0..255; or hue in degrees, saturation and value in 0..1).
  struct TStop {
    double Z = 0;
    bool Percent = false;  // Z is a percentage of the map's height range
    double C[3] = {0, 0, 0};
  };
  struct TSlice {
    TStop Low, High;
  };

 private:
  TColourRamp() = default;
  // The slices in heights of the map.
  std::vector<TSlice> SlicesFor(int min, int max, double seaLevel) const;
  TRgb ColourOf(const double c[3]) const;

  std::string Name_;
  TFormat Format_ = TFormat::Gmt;
  std::vector<TSlice> Slices_;  // palette tables: in the file's order; colour-relief: Low == High
  bool Hsv_ = false;            // interpolated in hue, saturation and value
  bool HardHinge_ = false;
  bool Cyclic_ = false;
  std::optional<TRgb> Below_, Above_, NoData_;

  friend class TRampReader;
};

// Whether a ramp's name is a bare word (no folder, no extension), as the bundled ramps' are: one
// that names no file is taken for a misspelt bundled name rather than a missing file.
bool IsBareRampName(const std::string& nameOrPath);

// The ramp a setting names: a bundled ramp's name, or a file (a relative path is taken from
// directory). A file whose name ends in ".cpt" (any case) is read as a palette table, any other as
// a colour-relief file; it is read like every input (a regular file, at most 4 MB).
TResult<TColourRamp> LoadColourRamp(const std::string& nameOrPath, const std::string& directory = {});

}  // namespace moravane
