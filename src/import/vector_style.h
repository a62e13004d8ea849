#pragma once
// How the features of vector layers become what a map holds: lines become overlay pens, areas the
// terrain of the cells they cover (and, where asked, pens along their outlines), points spot marks
// and, named, place labels. A style table says which kind of feature gets what; the features are
// told apart by their fields (the tags of OpenStreetMap extracts: highway, waterway, natural,
// landuse, building, place, ...) or by their layer's name.
//
// The table: entries SELECTOR: STYLE, separated by commas, semicolons or line breaks; a '#' at the
// start of a line or before a blank starts a comment that runs to the end of the line.
//   SELECTOR  KEY=VALUE     a feature whose field KEY holds VALUE (case ignored);
//                           KEY and VALUE may be alternatives a|b|c, and '*' in VALUE stands
//                           for any characters ("highway=*" is any highway)
//             @NAME         every feature of a layer called NAME, or whose name has NAME as one
//                           of its words (runs of letters): "@roads" is gis_osm_roads_free_1 too
//             *             every feature
//   STYLE     #RRGGBB       the colour of the pen (lines, outlines, spots)
//             N             the pen's width, 1..32 pixels of the map's overlay plan
//             a terrain     water, forest, town, road, rocks, sand, snow, base, or terrain=N
//                           (0..23): the terrain of the cells an area covers
//             outline       an area also gets its outline drawn with the pen
//             rank=N        a place label's rank, 1 the most important
//             skip          the feature is left out
// The first entry that matches a feature gives its style; a table given by the user is tried
// before the built-in one (DefaultVectorStyleText), which knows OpenStreetMap's usual tags and
// layers named after their kind.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/colour.h"
#include "util/result.h"

namespace moravane {

struct TFeatureStyle {
  std::optional<TColour> Colour;  // the pen's colour, a plain colour
  std::optional<int> Width;       // the pen's width, 1..32
  std::optional<int> Terrain;     // an area's terrain code, 0..23
  bool Outline = false;
  std::optional<int> Rank;
  bool Skip = false;

  friend bool operator==(const TFeatureStyle&, const TFeatureStyle&) = default;
};

// A feature's fields by their names in lower case.
using TFeatureFields = std::map<std::string, std::string>;

struct TStyleEntry {
  enum class TKind { Field, Layer, Any };
  TKind Kind = TKind::Any;
  std::vector<std::string> Keys;      // Field: the field names, lower case
  std::vector<std::string> Patterns;  // Field: values; Layer: names; lower case, '*' any characters
  TFeatureStyle Style;
};

class TVectorStyle {
 public:
  // Errors give the line (for a table of several lines) and the entry that is wrong.
  static TResult<TVectorStyle> Parse(std::string_view text);
  // The built-in table.
  static const TVectorStyle& Defaults();

  // The style of the first entry that matches a feature of the layer; none when none does.
  std::optional<TFeatureStyle> Match(std::string_view layer, const TFeatureFields& fields) const;

  std::vector<TStyleEntry> Entries;
};

// The built-in table's text, for the README and --help.
std::string_view DefaultVectorStyleText();

// The table in the file that fileOrTable names when it names one (a regular file), else
// fileOrTable itself as a table.
TResult<TVectorStyle> LoadVectorStyle(const std::string& fileOrTable);

// The style of a feature: the user's table first, then the built-in one; none when neither knows
// it.
std::optional<TFeatureStyle> StyleOf(const TVectorStyle* user, std::string_view layer, const TFeatureFields& fields);

// OpenStreetMap's other tags as GDAL reads them into one field ("\"natural\"=>\"water\",\"ele\"=>\"12\""),
// added to the fields where they have none of that name.
void AddOtherTags(TFeatureFields& fields);

}  // namespace moravane
