#pragma once
// The codes that map headers store for colour schemes, grid colours, backgrounds and terrains,
// with the texts the program shows for them. Texts are numbered as in the program's string table:
// schemes 2001 + code, terrains 2051 + code, grid colours 2101 + code, backgrounds 2151 + code - 140.

#include <optional>
#include <string>
#include <string_view>

namespace moravane {

enum TColourSchemeCode : int {
  kSchemeWireframe = 0,
  kSchemeGisFramework = 1,
  kSchemeSummer16 = 2,
  kSchemeSummer = 3,
  kSchemeWinter16 = 4,
  kSchemeWinter = 5,
  kSchemeDesert = 6,
  kSchemePolar = 7,
  kSchemeContourStepped = 8,
  kSchemeContourGradual = 9,
  kSchemeMono = 10,
  kSchemeBmpOverlay = 11,
  kSchemeVirtualSummer = 12,
};
inline constexpr int kSchemeCount = 13;

enum TGridColourCode : int { kGridBlack = 0, kGridGrey = 1, kGridNone = 2, kGridWhite = 3 };
inline constexpr int kGridColourCount = 4;

enum TBackgroundCode : int {
  kBackgroundBlack = 140,
  kBackgroundWhite = 141,
  kBackgroundFractalSky = 142,
  kBackgroundSkyBlue = 143,
  kBackgroundMarsPink = 144,
};
inline constexpr int kFirstBackground = 140;
inline constexpr int kBackgroundCount = 5;

enum TTerrainCode : int {
  kTerrainBase = 0,
  kTerrainWater = 1,
  kTerrainForest = 2,
  kTerrainTown = 3,
  kTerrainRoad = 4,
  kTerrainRocks = 5,
  kTerrainSand = 6,
  kTerrainSnow = 7,
  kFirstUserTerrain = 8,
};
inline constexpr int kTerrainCount = 24;

// The string-table text with the given number, or an empty view for a number it does not hold.
std::string_view ResourceString(int id);

// Display texts of codes. A code without a text gives an empty view; BackgroundName gives
// "White" for any code outside 140..144, as the parameters editor shows it.
std::string_view SchemeName(int code);
std::string_view GridColourName(int code);
std::string_view BackgroundName(int code);
std::string_view TerrainName(int code);

// The code whose display text equals name (case and surrounding blanks ignored), if any.
std::optional<int> SchemeFromName(std::string_view name);
std::optional<int> GridColourFromName(std::string_view name);
std::optional<int> BackgroundFromName(std::string_view name);

}  // namespace moravane
