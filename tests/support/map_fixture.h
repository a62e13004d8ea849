#pragma once
// Small maps made in memory for tests: a net with a given grid, heights and terrains, written with
// the map writer into bytes that tests load, cut short or patch.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/net.h"

namespace moravane::testing {

struct TMapRecipe {
  std::int16_t Cols = 3;
  std::int16_t Rows = 3;
  std::int16_t ExtentX = 100;  // with NetScale 10 the grid spans -50..50
  std::int16_t ExtentY = 100;
  std::int16_t NetScale = 10;
  std::int16_t CellSpacing = 10;
  std::int16_t HeightDivisor = 10;
  std::uint16_t Version = 0x00F1;
  bool ViewValid = true;
  // Height of point (row, col), both 0-based; all 0 when empty.
  std::function<std::int16_t(int row, int col)> Height;
  // Terrain of cell (row, col), both 0-based; all 0 when empty.
  std::function<std::int16_t(int row, int col)> Terrain;
};

// A flat map of 101 x 51 points at height 200, one height step 0.5 map units: the path editor's
// plan of it is 321 x 162 pixels.
TMapRecipe FlatMapRecipe();

// Builds the grid of the recipe into an empty net (any kind of net: a view net too) and fills its
// header, heights, terrains and cell values.
void FillNet(TNet& net, const TMapRecipe& recipe);
// A net built and filled so, ready to be written.
std::unique_ptr<TNet> MakeNet(const TMapRecipe& recipe);

// The bytes of a complete map file for the recipe, with the given overlay objects and texts.
std::vector<std::uint8_t> MakeMapBytes(const TMapRecipe& recipe,
                                       std::vector<std::unique_ptr<TGraphObject>> overlays = {},
                                       std::vector<std::unique_ptr<TEnhString>> texts = {});

// Byte offsets of a written map's sections, for tests that patch or cut them.
struct TMapLayout {
  std::size_t HeightsCount;    // offset of the int32 heights count
  std::size_t TerrainsCount;   // offset of the int32 terrains count
  std::size_t OverlaysCount;   // offset of the int16 overlay count
  std::size_t TextsCount;      // offset of the int16 text count (valid when the map has no overlays
                               // or the caller knows their size)
};
TMapLayout LayoutOf(const TMapRecipe& recipe, std::size_t overlayBytes = 0);

// Writes a little-endian integer into bytes at offset.
template <typename T>
void Poke(std::vector<std::uint8_t>& bytes, std::size_t offset, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bytes.at(offset + i) = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
}

// A folder for files a test writes (under the build's test-output folder), made if missing.
std::string TestOutputDir();

}  // namespace moravane::testing
