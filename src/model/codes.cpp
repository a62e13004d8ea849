/*
 * Translates between the codes stored in map headers and their display texts. Code to text runs
 * through ResourceString, where blocks of numbers select one of four constant arrays. Text to code
 * runs through Find, which scans three of the same arrays, so both directions share one spelling.
 */
#include "model/codes.h"

#include <array>
#include <cctype>

#include "util/text.h"

namespace moravane {
namespace {

// A name's position is its code, so the order must follow TColourSchemeCode.
constexpr std::array<std::string_view, kSchemeCount> kSchemeNames = {
    "Wireframe",         "GIS Framework",     "Summer (16 Colours)", "Summer", "Winter (16 Colours)",
    "Winter",            "Desert",            "Polar",               "Contour (stepped)",
    "Contour (gradual)", "Mono",              "BMP Overlay",         "Virtual Summer"};

constexpr std::array<std::string_view, kTerrainCount> kTerrainNames = {
    "Base - standard terrain", "Water - sea, river, loch etc.", "Forest or Wood", "Town, Buildings",
    "Road or Track",           "Rocks, Cliffs",                 "Sand",           "Snow or Ice",
    "_User01", "_User02", "_User03", "_User04", "_User05", "_User06", "_User07", "_User08",
    "_User09", "_User10", "_User11", "_User12", "_User13", "_User14", "_User15", "_User16"};

constexpr std::array<std::string_view, kGridColourCount> kGridColourNames = {"Black", "Grey", "None", "White"};

constexpr std::array<std::string_view, kBackgroundCount> kBackgroundNames = {
    "Black", "White", "Fractal sky", "Sky blue", "Mars pink"};

template <std::size_t N>
std::optional<int> Find(const std::array<std::string_view, N>& names, std::string_view name, int first) {
  // The first match wins and its index is added to first: "sky blue" is at index 3 of the
  // backgrounds, so 140 + 3 gives 143.
  for (std::size_t i = 0; i < N; ++i)
    if (SameIgnoringCase(Trimmed(names[i]), Trimmed(name))) return first + static_cast<int>(i);
  return std::nullopt;
}

}  // namespace

std::string_view ResourceString(int id) {
  if (id >= 2001 && id < 2001 + kSchemeCount) return kSchemeNames[id - 2001];
  if (id >= 2051 && id < 2051 + kTerrainCount) return kTerrainNames[id - 2051];
  if (id >= 2101 && id < 2101 + kGridColourCount) return kGridColourNames[id - 2101];
  if (id >= 2151 && id < 2151 + kBackgroundCount) return kBackgroundNames[id - 2151];
  return {};
}

// The range is checked before the offset is added, because 2001 + 50 is 2051 and scheme code 50
// would otherwise return the first terrain's text.
std::string_view SchemeName(int code) { return code >= 0 && code < kSchemeCount ? ResourceString(2001 + code) : ""; }
std::string_view TerrainName(int code) { return code >= 0 && code < kTerrainCount ? ResourceString(2051 + code) : ""; }
std::string_view GridColourName(int code) {
  return code >= 0 && code < kGridColourCount ? ResourceString(2101 + code) : "";
}
std::string_view BackgroundName(int code) {
  // A code of 7 becomes 141, then number 2151 + 141 - 140 = 2152, which is "White".
  if (code < kFirstBackground || code >= kFirstBackground + kBackgroundCount) code = kBackgroundWhite;
  return ResourceString(2151 + code - kFirstBackground);
}

std::optional<int> SchemeFromName(std::string_view name) { return Find(kSchemeNames, name, 0); }
std::optional<int> GridColourFromName(std::string_view name) { return Find(kGridColourNames, name, 0); }
std::optional<int> BackgroundFromName(std::string_view name) { return Find(kBackgroundNames, name, kFirstBackground); }

}  // namespace moravane
