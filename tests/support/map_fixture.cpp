/*
 * Makes test maps from a recipe in two stages: a filled net, then the bytes the map writer
 * produces from it. FillNet does the building for both, and the section offsets are computed from
 * the same recipe, so they match the bytes as long as the caller passes the right overlay size.
 */
#include "support/map_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace moravane::testing {

std::unique_ptr<TNet> MakeNet(const TMapRecipe& recipe) {
  auto net = std::make_unique<TNet>();
  FillNet(*net, recipe);
  return net;
}

TMapRecipe FlatMapRecipe() {
  TMapRecipe recipe;
  recipe.Cols = 101;
  recipe.Rows = 51;
  recipe.Height = [](int, int) { return std::int16_t{200}; };
  recipe.HeightDivisor = 2;
  return recipe;
}

// The order matters: the header and grid come first, then the points are laid out, then heights
// and terrains are set by index, and the values derived from them come last.
void FillNet(TNet& target, const TMapRecipe& recipe) {
  TNet* net = &target;
  TMapHeader& h = net->Header;
  h.Version = recipe.Version;
  h.ViewValid = recipe.ViewValid ? kViewValidMark : 0;
  h.GridCols = recipe.Cols;
  h.GridRows = recipe.Rows;
  h.MapWidth = 1000;
  h.MapHeight = 1000;
  h.HeightDivisor = recipe.HeightDivisor;
  h.NetScale = recipe.NetScale;
  h.MapUnits = 1;
  h.ExtentX = recipe.ExtentX;
  h.ExtentY = recipe.ExtentY;
  h.CellSpacing = recipe.CellSpacing;
  h.VerticalScale = Real48::From(1.0L);
  h.Perspective = Real48::From(1.0L);
  h.Magnification = 50;
  h.Background = 141;
  h.ColourScheme = 3;
  EXPECT_TRUE(net->BuildGrid(recipe.Rows, recipe.Cols));
  // The division is on integers and drops the fraction before the conversion: scale 10 and extent
  // 101 give 1010 / 20 = 50. Truncation is towards zero, so both ends stay symmetric.
  auto range = [&](std::int16_t e, int sign) {
    return static_cast<long double>(static_cast<std::int32_t>(recipe.NetScale) * (sign * e) / 20);
  };
  EXPECT_TRUE(net->LayoutGrid(recipe.Rows, recipe.Cols, range(recipe.ExtentX, -1), range(recipe.ExtentX, 1), range(recipe.ExtentY, -1),
                  range(recipe.ExtentY, 1)));
  // Points count from 1, row by row: with 3 columns, (1, 2) is point 6. Cells have one column
  // fewer, so cell (1, 0) is number 3.
  for (int r = 0; r < recipe.Rows; ++r)
    for (int c = 0; c < recipe.Cols; ++c)
      net->SetHeight(r * recipe.Cols + c + 1, recipe.Height ? recipe.Height(r, c) : 0);
  for (int r = 0; r + 1 < recipe.Rows; ++r)
    for (int c = 0; c + 1 < recipe.Cols; ++c)
      net->GetCell(r * (recipe.Cols - 1) + c + 1)->Terrain = recipe.Terrain ? recipe.Terrain(r, c) : 0;
  net->RecomputeCells();
  // Missing heights are left out. If none remain, the header gets 0 and 32000, the same as the
  // reference loader gives.
  std::int16_t maxH = 0, minH = 32000;
  for (std::int32_t i = 1; i <= net->PointCount(); ++i) {
    std::int16_t z = net->GetPoint(i)->Z;
    if (z == kNoHeight) continue;
    if (z > maxH) maxH = z;
    if (z < minH) minH = z;
  }
  h.MaxTerrainHeight = maxH;
  h.MinTerrainHeight = minH;
}

// Takes over the overlays and texts, and returns an empty vector if the writer fails.
std::vector<std::uint8_t> MakeMapBytes(const TMapRecipe& recipe, std::vector<std::unique_ptr<TGraphObject>> overlays,
                                       std::vector<std::unique_ptr<TEnhString>> texts) {
  auto net = MakeNet(recipe);
  net->Overlays = std::move(overlays);
  net->Texts = std::move(texts);
  TMemoryStream out;
  if (!WriteMap(*net, out)) return {};
  std::vector<std::uint8_t> bytes = out.Bytes();
  // The writer always stamps the current version and a valid view; tests ask for others.
  Poke<std::uint16_t>(bytes, 0, recipe.Version);
  bytes[2] = recipe.ViewValid ? kViewValidMark : 0;
  return bytes;
}

// Each list is a 4-byte count and 2 bytes an item. For the default 3 x 3 recipe, 9 points and 4
// cells put the terrains count 22 bytes after the heights count, the overlay count 12 after that
// and the text count 2 further on.
TMapLayout LayoutOf(const TMapRecipe& recipe, std::size_t overlayBytes) {
  TMapLayout l{};
  std::size_t points = static_cast<std::size_t>(recipe.Cols) * recipe.Rows;
  std::size_t cells = static_cast<std::size_t>(recipe.Cols - 1) * (recipe.Rows - 1);
  l.HeightsCount = kMapHeaderSize;
  l.TerrainsCount = l.HeightsCount + 4 + 2 * points;
  l.OverlaysCount = l.TerrainsCount + 4 + 2 * cells;
  l.TextsCount = l.OverlaysCount + 2 + overlayBytes;
  return l;
}

std::string TestOutputDir() {
  const char* env = std::getenv("MORAVANE_TEST_OUTPUT");
  // The environment variable wins over the system's temporary folder.
  std::filesystem::path dir = env ? env : std::filesystem::temp_directory_path() / "moravane-test-output";
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace moravane::testing
