#include "support/map_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace moravane::testing {

std::unique_ptr<TNet> MakeNet(const TMapSpec& spec) {
  auto net = std::make_unique<TNet>();
  FillNet(*net, spec);
  return net;
}

void FillNet(TNet& target, const TMapSpec& spec) {
  TNet* net = &target;
  TMapHeader& h = net->Header;
  h.Version = spec.Version;
  h.ViewValid = spec.ViewValid ? kViewValidMark : 0;
  h.GridCols = spec.Cols;
  h.GridRows = spec.Rows;
  h.MapWidth = 1000;
  h.MapHeight = 1000;
  h.HeightDivisor = spec.HeightDivisor;
  h.NetScale = spec.NetScale;
  h.MapUnits = 1;
  h.ExtentX = spec.ExtentX;
  h.ExtentY = spec.ExtentY;
  h.CellSpacing = spec.CellSpacing;
  h.VerticalScale = Real48::From(1.0L);
  h.Perspective = Real48::From(1.0L);
  h.Magnification = 50;
  h.Background = 141;
  h.ColourScheme = 3;
  net->BuildGrid(spec.Rows, spec.Cols);
  auto range = [&](std::int16_t e, int sign) {
    return static_cast<long double>(static_cast<std::int32_t>(spec.NetScale) * (sign * e) / 20);
  };
  net->LayoutGrid(spec.Rows, spec.Cols, range(spec.ExtentX, -1), range(spec.ExtentX, 1), range(spec.ExtentY, -1),
                  range(spec.ExtentY, 1));
  for (int r = 0; r < spec.Rows; ++r)
    for (int c = 0; c < spec.Cols; ++c)
      net->GetPoint(r * spec.Cols + c + 1)->Z = spec.Height ? spec.Height(r, c) : 0;
  for (int r = 0; r + 1 < spec.Rows; ++r)
    for (int c = 0; c + 1 < spec.Cols; ++c)
      net->GetCell(r * (spec.Cols - 1) + c + 1)->Terrain = spec.Terrain ? spec.Terrain(r, c) : 0;
  net->RecomputeCells();
  std::int16_t maxH = 0, minH = 32000;
  for (std::int32_t i = 1; i <= net->PointCount; ++i) {
    std::int16_t z = net->GetPoint(i)->Z;
    if (z == kNoHeight) continue;
    if (z > maxH) maxH = z;
    if (z < minH) minH = z;
  }
  h.MaxTerrainHeight = maxH;
  h.MinTerrainHeight = minH;
}

std::vector<std::uint8_t> MakeMapBytes(const TMapSpec& spec, std::vector<std::unique_ptr<TGraphObject>> overlays,
                                       std::vector<std::unique_ptr<TEnhString>> texts) {
  auto net = MakeNet(spec);
  net->Overlays = std::move(overlays);
  net->Texts = std::move(texts);
  TMemoryStream out;
  if (!WriteMap(*net, out)) return {};
  std::vector<std::uint8_t> bytes = out.Bytes();
  // The writer always stamps the current version and a valid view; tests ask for others.
  Poke<std::uint16_t>(bytes, 0, spec.Version);
  bytes[2] = spec.ViewValid ? kViewValidMark : 0;
  return bytes;
}

TMapLayout LayoutOf(const TMapSpec& spec, std::size_t overlayBytes) {
  TMapLayout l{};
  std::size_t points = static_cast<std::size_t>(spec.Cols) * spec.Rows;
  std::size_t cells = static_cast<std::size_t>(spec.Cols - 1) * (spec.Rows - 1);
  l.HeightsCount = kMapHeaderSize;
  l.TerrainsCount = l.HeightsCount + 4 + 2 * points;
  l.OverlaysCount = l.TerrainsCount + 4 + 2 * cells;
  l.TextsCount = l.OverlaysCount + 2 + overlayBytes;
  return l;
}

std::string TestOutputDir() {
  const char* env = std::getenv("MORAVANE_TEST_OUTPUT");
  std::filesystem::path dir = env ? env : std::filesystem::temp_directory_path() / "moravane-test-output";
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace moravane::testing
