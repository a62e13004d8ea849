#pragma once
// TCompanion: what a map holds beyond its own file format, kept in a JSON file beside the map and
// named after it (glen.lem -> glen.lem.json). The map file never changes for it: a map without a
// companion is drawn exactly as it always was.
//
//   { "format": "moravane-companion", "version": 1,
//     "georeference": { "wkt": "PROJCRS[...]", "transform": [x0, xc, xr, y0, yc, yr], "heightUnit": "m" },
//     "relief": { "shadows": true, "skyView": 0.6, "colourRamp": "land-sea", "seaLevel": 0 },
//     "labels": [ { "text": "Ben Mor", "column": 12.5, "row": 40, "height": 1054,
//                   "font": { "face": "Arial", "size": 10, "bold": true, "italic": false },
//                   "colour": "#402010", "rank": 1 } ] }
//
// Every section is optional. Grid columns and rows count from 0 at the map's first point (top
// left: row 0 is the northern edge), in points, fractions between them. Keys this program does not
// know (at the top, in a section, in a label) are kept as they were read and written out again, so
// that a newer program's data survive this one. A file of another format or a version this program
// does not know is refused, and a refused file is never written over.
//
// What holds: Parse gives only values in the ranges a file may hold (a transform that sets columns
// and rows apart, sky view 0..1, sea level -32768..32767, a label's place and height within 10^9
// of 0, font size 0..1000, rank 0..1000000), and Text() of such a companion parses back to the
// same companion. The fields are plain values: whoever sets them keeps to those ranges (StoreRelief
// does for the relief), since a file with others would be refused, as damaged, when read again.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/colour.h"
#include "platform/file_output.h"
#include "util/result.h"

namespace moravane {

inline constexpr std::string_view kCompanionFormat = "moravane-companion";
inline constexpr int kCompanionVersion = 1;
// A companion larger than this is refused before it is read.
inline constexpr std::int64_t kMaxCompanionSize = std::int64_t{16} << 20;

// Where the map's points lie in a reference system.
struct TGeoreference {
  // The reference system as WKT; empty when the source had none.
  std::string Wkt;
  // Grid point (column, row) lies at x = T[0] + T[1] column + T[2] row, y = T[3] + T[4] column +
  // T[5] row in the reference system: the points themselves, not the corners of cells around them.
  std::array<double, 6> Transform{0, 1, 0, 0, 0, -1};
  // The unit of one height step of the map: "m" or "ft" (others are kept as written); empty when
  // unknown.
  std::string HeightUnit;
  // Members this program does not know, as the text of a JSON object; empty when none.
  std::string Extra;

  friend bool operator==(const TGeoreference&, const TGeoreference&) = default;
};

// How the relief is lit and coloured beyond the map's own view settings.
struct TReliefView {
  bool Shadows = false;  // cast shadows
  double SkyView = 0;    // strength of the sky-view shading, 0 (off) to 1
  // A bundled colour ramp by name, or a ramp file by its path (relative to the map's folder unless
  // absolute); empty for none.
  std::string ColourRamp;
  // The coast's height in height steps, where a ramp with land and sea parts changes between them.
  double SeaLevel = 0;
  std::string Extra;

  friend bool operator==(const TReliefView&, const TReliefView&) = default;
};

struct TLabelFont {
  std::string Face;  // a face name ("Arial"); empty for the default face
  double Size = 0;   // points; 0 for the default size
  bool Bold = false;
  bool Italic = false;
  std::string Extra;

  friend bool operator==(const TLabelFont&, const TLabelFont&) = default;
};

// A place name: drawn where its place is seen, the more important (lower rank) first.
struct TMapLabel {
  std::string Text;  // UTF-8
  double Column = 0, Row = 0;  // the place, in grid points
  std::optional<double> Height;  // in height steps; none: the terrain's height at the place
  std::optional<TLabelFont> Font;
  std::optional<TColour> Colour;  // plain colour
  std::optional<int> Rank;  // 1 the most important
  std::string Extra;

  friend bool operator==(const TMapLabel&, const TMapLabel&) = default;
};

class TCompanion {
 public:
  std::optional<TGeoreference> Georeference;
  std::optional<TReliefView> Relief;
  std::vector<TMapLabel> Labels;
  // Top-level members this program does not know, as the text of a JSON object; empty when none.
  std::string Extra;

  // Whether it holds nothing worth a file.
  bool Empty() const { return !Georeference && !Relief && Labels.empty() && Extra.empty(); }

  // Reads a companion's text. An error says what is wrong and where: Line and Column (1-based,
  // columns in characters) of the fault, or of the value that is not what its key needs.
  static TResult<TCompanion> Parse(std::string_view text);
  // The text of the file: the format and version, the sections this holds, the unknown members.
  std::string Text() const;

  friend bool operator==(const TCompanion&, const TCompanion&) = default;
};

// The companion file of a map: its name with ".json" added.
std::string CompanionPathFor(const std::string& mapPath);

// The companion beside a map as it was found when the map was opened.
struct TCompanionFile {
  enum class TState {
    Absent,   // no file: the map is drawn as it always was
    Read,     // Content holds it
    Damaged,  // Damage says why; it is ignored, and never written over
  };
  TState State = TState::Absent;
  TCompanion Content;
  TError Damage;
  // The file's bytes as read (Read or Damaged), to tell whether it changed since.
  std::string TextAsRead;

  bool IsDamaged() const { return State == TState::Damaged; }
  // Whether Content differs from the file as found: what a write-back must write.
  bool Changed() const;
};

// Reads the companion of the map at mapPath: absent when there is no such file; damaged (with the
// reason, line and column) when it is no regular file, too large, unreadable or not a companion.
TCompanionFile ReadCompanionFile(const std::string& mapPath);

// Writes the companion through the output routine.
TOutputWriter CompanionWriter(const TCompanion& companion);
TResult<void> WriteCompanionFile(const std::string& mapPath, const TCompanion& companion,
                                 const TOutputOptions& options = {});

// Whether the companion of mapPath may be written with new content: refused when it was damaged
// when found, or when the file changed since (appeared, went, or holds other bytes), so that
// nothing written meanwhile by someone else is lost.
TResult<void> CheckCompanionWritable(const TCompanionFile& found, const std::string& mapPath);

}  // namespace moravane
