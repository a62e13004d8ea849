/*
 * Describes a loaded map in two forms, aligned text for people and JSON for programs, without
 * changing it. Both take the values from the same header, overlay, text and companion data and
 * share the small formatters for colours, versions and overlay counts. They differ in how they
 * treat strings: the text form passes those from the files through escaping helpers fit for a
 * terminal, while the JSON form converts the map's own strings to UTF-8 and leaves the companion's
 * as they are. A value added to one form usually wants its counterpart in the other.
 */
#include "cli/info.h"

#include <cstdio>
#include <map>

#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "gfx/code_page.h"
#include "gfx/colour.h"
#include "model/codes.h"

namespace moravane::cli {
namespace {

// Ten significant digits without trailing zeros: 0.5 stays "0.5", 1234567.891 is kept whole, and
// 12345678901 becomes "1.23456789e+10".
std::string Num(long double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10Lg", v);
  return buf;
}

// The parts come out in the order red, green, blue however the number packs them: 208, 64, 32
// gives "#D04020".
std::string ColourHex(std::uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", RedOf(c), GreenOf(c), BlueOf(c));
  return buf;
}

// The code is shown even when it has no name, so an unexpected value in a map remains visible: an
// empty name with code 7 gives "unknown (7)".
std::string Coded(std::string_view name, int code) {
  return (name.empty() ? std::string("unknown") : std::string(name)) + " (" + std::to_string(code) + ")";
}

// A negative z marks the whole point as not set, though x and y are still printed. InfoJson
// applies the same rule in its "set" fields.
std::string Position(double x, double y, double z) {
  std::string s = Num(x) + ", " + Num(y) + ", ";
  return s + (z < 0 ? "not set" : Num(z));
}

// Other is part of the total, so Total() equals the number of overlay objects in the net.
struct TOverlayCounts {
  int Ellipses = 0, Lines = 0, Pens = 0, Spots = 0, Other = 0;
  int Total() const { return Ellipses + Lines + Pens + Spots + Other; }
};

TOverlayCounts CountOverlays(const TNet& net) {
  TOverlayCounts c;
  for (const auto& o : net.Overlays) {
    switch (o->Record.Kind) {
      case kOverlayEllipse: ++c.Ellipses; break;
      case kOverlayLine: ++c.Lines; break;
      case kOverlayPen: ++c.Pens; break;
      case kOverlaySpot: ++c.Spots; break;
      default: ++c.Other; break;  // drawn as pens
    }
  }
  return c;
}

// The start of a value's further lines, under the first line's value.
constexpr std::string_view kContinued = "\n                 ";

// The name a WKT gives its reference system: the first quoted text ("WGS 84 / UTM zone 33N").
std::string ReferenceName(const std::string& wkt) {
  // For PROJCS["WGS 84 / UTM zone 33N", ... the quotes stand at 7 and 29, which leaves the 21
  // characters between them. With no quote, or no closing one, close is npos and the answer is
  // "unnamed".
  const std::size_t open = wkt.find('"');
  const std::size_t close = open == std::string::npos ? open : wkt.find('"', open + 1);
  return close == std::string::npos ? std::string("unnamed") : wkt.substr(open + 1, close - open - 1);
}

// A sky view of zero or less reads as off. The ramp is text from the companion file, so its
// control characters are escaped before they reach a terminal.
std::string ReliefText(const TReliefView& r) {
  return std::string("shadows ") + (r.Shadows ? "on" : "off") + ", sky view " +
         (r.SkyView > 0 ? Num(r.SkyView) : std::string("off")) + ", colour ramp " +
         (r.ColourRamp.empty() ? std::string("none") : EscapeControls(r.ColourRamp)) + ", sea level " +
         Num(r.SeaLevel);
}

// The companion's lines: its file and state, then a line per section.
std::string CompanionText(const TCompanionFile& companion, const std::string& mapPath) {
  const std::string file = EscapeControls(CompanionPathFor(mapPath));
  // Only a companion that was read goes on to the sections below; an absent or damaged one is told
  // in a single line.
  switch (companion.State) {
    case TCompanionFile::TState::Absent: return "none";
    case TCompanionFile::TState::Damaged:
      return "damaged, ignored: " + EscapeControls(companion.Damage.Message());
    case TCompanionFile::TState::Read: break;
  }
  const TCompanion& c = companion.Content;
  std::string out = file;
  if (const auto& g = c.Georeference) {
    const auto& t = g->Transform;
    out.append(kContinued) += "reference system " +
                              (g->Wkt.empty() ? std::string("unknown") : EscapeControls(ReferenceName(g->Wkt)));
    // The transform holds x in its first three numbers and y in the last three, each as origin,
    // step per column, step per row. {500000, 30, 0, 5400000, 0, -30} reads "first point at
    // 500000, 5400000; a column 30, 0, a row 0, -30".
    out.append(kContinued) += "first point at " + Num(t[0]) + ", " + Num(t[3]) + "; a column " + Num(t[1]) + ", " +
                              Num(t[4]) + ", a row " + Num(t[2]) + ", " + Num(t[5]);
    out.append(kContinued) += "height unit " + (g->HeightUnit.empty() ? std::string("unknown") : EscapeControls(g->HeightUnit));
  }
  if (c.Relief) out.append(kContinued) += "relief: " + ReliefText(*c.Relief);
  if (!c.Labels.empty()) out.append(kContinued) += std::to_string(c.Labels.size()) + " labels";
  return out;
}

// Sixteen bits need at most four hex digits, so the text with its end mark takes 7 of the 8 bytes;
// 258 gives "0x0102".
std::string VersionText(std::uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", v);
  return buf;
}

// Writes a named member into the object the caller has open, and closes everything it opens
// itself. Unlike CompanionText it does not stop at an absent or damaged companion: the state tells
// which it was, and the sections follow from whatever the content holds.
void CompanionJson(TJsonWriter& j, const TCompanionFile& companion, const std::string& mapPath) {
  // Indexed by the state's numeric value, so the words have to stand in the order of the TState
  // enumerators; reordering the enum would mislabel every state without a compile error.
  static constexpr const char* kStates[] = {"absent", "read", "damaged"};
  j.BeginObject("companion");
  j.Field("file", CompanionPathFor(mapPath));
  j.Field("state", kStates[static_cast<int>(companion.State)]);
  if (companion.IsDamaged()) j.Field("damage", companion.Damage.Message());
  const TCompanion& c = companion.Content;
  if (const auto& g = c.Georeference) {
    j.BeginObject("georeference").Field("wkt", g->Wkt).BeginArray("transform");
    for (double t : g->Transform) j.Number(t);
    j.EndArray().Field("heightUnit", g->HeightUnit).EndObject();
  }
  if (const auto& r = c.Relief)
    j.BeginObject("relief")
        .Field("shadows", r->Shadows)
        .Field("skyView", r->SkyView)
        .Field("colourRamp", r->ColourRamp)
        .Field("seaLevel", r->SeaLevel)
        .EndObject();
  // The labels array is written even when empty, whereas georeference and relief are left out when
  // there are none; a reader has to test for those two.
  j.BeginArray("labels");
  for (const TMapLabel& label : c.Labels) {
    j.BeginObject().Field("text", label.Text).Field("column", label.Column).Field("row", label.Row);
    // A label's optional properties appear only when it has them, so a missing field means not
    // given rather than zero.
    if (label.Height) j.Field("height", *label.Height);
    if (label.Rank) j.Field("rank", *label.Rank);
    if (label.Colour) j.Field("colour", ColourHex(*label.Colour));
    if (label.Font)
      j.BeginObject("font")
          .Field("face", label.Font->Face)
          .Field("size", label.Font->Size)
          .Field("bold", label.Font->Bold)
          .Field("italic", label.Font->Italic)
          .EndObject();
    j.EndObject();
  }
  j.EndArray();
  j.EndObject();
}

}  // namespace

std::string InfoText(const TNet& net, const std::string& path) {
  const TMapHeader& h = net.Header;
  std::string out;
  // Pads the label and its colon to 17 columns, the same width as the spaces in kContinued, so
  // that further lines stand under the first value. The longest labels here have 15 characters,
  // which leaves one space after the colon; a longer label needs both widths changed.
  auto line = [&](const char* label, const std::string& value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%-17s", (std::string(label) + ":").c_str());
    out += buf + value + "\n";
  };
  // The first factor is widened before the multiplication so that the product is made in 64 bits.
  // Cells lie between points, hence one fewer each way: 1025 x 1025 points make 1050625 points and
  // 1048576 cells.
  const long long points = static_cast<long long>(h.GridCols) * h.GridRows;
  const long long cells = static_cast<long long>(h.GridCols - 1) * (h.GridRows - 1);
  line("Map", EscapeControls(path));
  line("Version", VersionText(h.Version) + (h.ViewValid == kViewValidMark ? ", view settings stored"
                                                                           : ", default view settings"));
  line("Grid", std::to_string(h.GridCols) + " x " + std::to_string(h.GridRows) + " points, " +
                   std::to_string(cells) + " cells (" + std::to_string(points) + " points)");
  line("Map size", std::to_string(h.MapWidth) + " x " + std::to_string(h.MapHeight) + ", units code " +
                       std::to_string(h.MapUnits));
  line("Extents", "ExtentX " + std::to_string(h.ExtentX) + ", ExtentY " + std::to_string(h.ExtentY) +
                      ", net scale " + std::to_string(h.NetScale) + ", cell spacing " +
                      std::to_string(h.CellSpacing) + ", height divisor " + std::to_string(h.HeightDivisor));
  line("Grid range", "GridXMin " + Num(h.GridXMin.Value()) + ", GridXMax " + Num(h.GridXMax.Value()) +
                         ", GridYMin " + Num(h.GridYMin.Value()) + ", GridYMax " + Num(h.GridYMax.Value()));
  line("Heights", std::to_string(h.MinTerrainHeight) + " .. " + std::to_string(h.MaxTerrainHeight));
  line("Colour scheme", Coded(SchemeName(h.ColourScheme), h.ColourScheme));
  line("Grid colour", Coded(GridColourName(h.GridColour), h.GridColour));
  line("Background", Coded(BackgroundName(h.Background), h.Background));
  line("Light", "altitude " + std::to_string(h.LightAltitude) + ", azimuth " + std::to_string(h.LightAzimuth));
  line("Vertical scale", Num(h.VerticalScale.Value()));
  line("Perspective", Num(h.Perspective.Value()));
  line("Magnification", std::to_string(h.Magnification));
  line("Pan", Num(h.PanX.Value()) + ", " + Num(h.PanY.Value()));
  line("Camera", Position(h.CameraX, h.CameraY, h.CameraZ));
  line("Target", Position(h.TargetX, h.TargetY, h.TargetZ));
  line("Clouds", std::to_string(h.CloudDensity));
  line("Snow cover", std::to_string(h.SnowCover));
  line("Overlay bitmap", h.OverlayBitmap.Length ? TerminalMapText(h.OverlayBitmap.Str()) : std::string("none"));
  line("Switches", std::string("overlays ") + (DrawsOverlays(h) ? "on" : "off") + ", area sampling " +
                       (h.AreaSampling ? "on" : "off") + ", map text " + (h.DrawMapText ? "on" : "off"));
  std::string colours;
  for (int k = 0; k < kTerrainCount; ++k) {
    // Codes below kFirstUserTerrain have built-in names, the rest take theirs from the map. A user
    // terrain without a name is skipped here, while InfoJson lists it with an empty name.
    std::string name = k < kFirstUserTerrain ? std::string(TerrainName(k)) : h.TerrainNames[k].Str();
    if (k >= kFirstUserTerrain && name.empty()) continue;
    colours.append(kContinued) += std::to_string(k) + " " + TerminalMapText(name) + " " + ColourHex(h.TerrainColours[k]);
  }
  // Each entry was added with kContinued in front, so the first one is cut off to start on the
  // label's own line. The test for empty is needed because substr throws when the start lies past
  // the end.
  line("Terrain colours", colours.empty() ? "" : colours.substr(kContinued.size()));
  const TOverlayCounts oc = CountOverlays(net);
  std::string overlays = std::to_string(oc.Total()) + ": " + std::to_string(oc.Ellipses) + " ellipses, " +
                         std::to_string(oc.Lines) + " lines, " + std::to_string(oc.Pens) + " pens, " +
                         std::to_string(oc.Spots) + " spots";
  // The other kinds are already in the total, so they are named whenever there are some; otherwise
  // the parts would not add up. Two lines, a pen and one other give "4: 0 ellipses, 2 lines, 1
  // pens, 0 spots, 1 of other kinds (drawn as pens)".
  if (oc.Other) overlays += ", " + std::to_string(oc.Other) + " of other kinds (drawn as pens)";
  line("Overlay objects", overlays);
  std::string texts = std::to_string(net.Texts.size());
  for (const auto& t : net.Texts) {
    texts.append(kContinued) += "\"" + TerminalMapText(t->Text) + "\" at " + Num(t->PosX.Value()) + ", " +
                                Num(t->PosY.Value()) + ", " + TerminalMapText(t->LogFont.Face()) + " " +
                                std::to_string(t->PointSize) + " pt " + ColourHex(t->Colour);
  }
  line("Texts", texts);
  line("Companion", CompanionText(net.Companion, path));
  return out;
}

// Each Begin needs its End in the same order, as the writer nests what follows in whatever is
// still open. Codes are written beside their names, so a program can rely on the number when a
// name is empty.
std::string InfoJson(const TNet& net, const std::string& path) {
  const TMapHeader& h = net.Header;
  TJsonWriter j;
  j.BeginObject();
  j.Field("map", path);
  j.Field("version", VersionText(h.Version));
  j.Field("viewValid", h.ViewValid == kViewValidMark);
  j.BeginObject("grid")
      .Field("cols", h.GridCols)
      .Field("rows", h.GridRows)
      .Field("points", static_cast<long long>(h.GridCols) * h.GridRows)
      .Field("cells", static_cast<long long>(h.GridCols - 1) * (h.GridRows - 1))
      .Field("mapWidth", h.MapWidth)
      .Field("mapHeight", h.MapHeight)
      .Field("mapUnits", h.MapUnits)
      .Field("extentX", h.ExtentX)
      .Field("extentY", h.ExtentY)
      .Field("netScale", h.NetScale)
      .Field("cellSpacing", h.CellSpacing)
      .Field("heightDivisor", h.HeightDivisor)
      .Field("gridXMin", static_cast<double>(h.GridXMin.Value()))
      .Field("gridYMin", static_cast<double>(h.GridYMin.Value()))
      .Field("gridXMax", static_cast<double>(h.GridXMax.Value()))
      .Field("gridYMax", static_cast<double>(h.GridYMax.Value()))
      .EndObject();
  j.BeginObject("heights").Field("min", h.MinTerrainHeight).Field("max", h.MaxTerrainHeight).EndObject();
  j.BeginObject("view");
  j.BeginObject("colourScheme").Field("code", h.ColourScheme).Field("name", SchemeName(h.ColourScheme)).EndObject();
  j.BeginObject("gridColour").Field("code", h.GridColour).Field("name", GridColourName(h.GridColour)).EndObject();
  j.BeginObject("background").Field("code", h.Background).Field("name", BackgroundName(h.Background)).EndObject();
  j.BeginObject("light").Field("altitude", h.LightAltitude).Field("azimuth", h.LightAzimuth).EndObject();
  j.Field("verticalScale", static_cast<double>(h.VerticalScale.Value()));
  j.Field("perspective", static_cast<double>(h.Perspective.Value()));
  j.Field("magnification", h.Magnification);
  j.BeginObject("pan").Field("x", static_cast<double>(h.PanX.Value())).Field("y", static_cast<double>(h.PanY.Value())).EndObject();
  // The coordinates are written even when the point is not set, so a reader has to look at "set"
  // before using them.
  j.BeginObject("camera").Field("x", h.CameraX).Field("y", h.CameraY).Field("z", h.CameraZ).Field("set", h.CameraZ >= 0).EndObject();
  j.BeginObject("target").Field("x", h.TargetX).Field("y", h.TargetY).Field("z", h.TargetZ).Field("set", h.TargetZ >= 0).EndObject();
  j.Field("cloudDensity", h.CloudDensity);
  j.Field("snowCover", h.SnowCover);
  // The map's strings are in Windows-1252 and JSON text is UTF-8, so they are converted here;
  // bytes above 127 would otherwise make the output invalid.
  j.Field("overlayBitmap", Cp1252ToUtf8(h.OverlayBitmap.Str()));
  j.Field("drawOverlays", DrawsOverlays(h));
  j.Field("areaSampling", h.AreaSampling != 0);
  j.Field("drawMapText", h.DrawMapText != 0);
  j.BeginArray("terrains");
  // Every code is listed, named or not, so the array always has kTerrainCount entries and an
  // entry's position equals its code.
  for (int k = 0; k < kTerrainCount; ++k) {
    j.BeginObject()
        .Field("code", k)
        .Field("name", k < kFirstUserTerrain ? std::string(TerrainName(k)) : Cp1252ToUtf8(h.TerrainNames[k].Str()))
        .Field("colour", ColourHex(h.TerrainColours[k]))
        .EndObject();
  }
  j.EndArray();
  j.EndObject();
  const TOverlayCounts oc = CountOverlays(net);
  j.BeginObject("overlays")
      .Field("total", oc.Total())
      .Field("ellipses", oc.Ellipses)
      .Field("lines", oc.Lines)
      .Field("pens", oc.Pens)
      .Field("spots", oc.Spots)
      .Field("other", oc.Other)
      .EndObject();
  // "texts" is only the count; the objects themselves are in "textItems".
  j.Field("texts", static_cast<long long>(net.Texts.size()));
  j.BeginArray("textItems");
  for (const auto& t : net.Texts) {
    j.BeginObject()
        .Field("text", Cp1252ToUtf8(t->Text))
        .Field("x", static_cast<double>(t->PosX.Value()))
        .Field("y", static_cast<double>(t->PosY.Value()))
        .Field("font", Cp1252ToUtf8(t->LogFont.Face()))
        .Field("pointSize", t->PointSize)
        .Field("colour", ColourHex(t->Colour))
        .EndObject();
  }
  j.EndArray();
  // Has to come before the last EndObject, while the outermost object is still open to take the
  // "companion" member.
  CompanionJson(j, net.Companion, path);
  j.EndObject();
  return j.Text();
}

}  // namespace moravane::cli
