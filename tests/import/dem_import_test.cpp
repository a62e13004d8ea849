#include "import/dem_import.h"

#include <gtest/gtest.h>

#include <cpl_conv.h>
#include <cpl_vsi_virtual.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "import/gdal_raster.h"
#include "import/raster_fixture.h"
#include "support/map_fixture.h"
#include "support/scripted_status.h"
#include "support/test_files.h"

namespace moravane {
namespace {

using testing::TRasterRecipe;
using testing::WriteRaster;

std::string Out(const std::string& name) { return testing::TestOutputDir() + "/import-" + name; }

TResult<TImportResult> Import(TNet& net, const std::string& dem, TImportOptions options = {}) {
  options.Dem = dem;
  TSilentStatus status;
  return ImportDem(net, options, status);
}

std::int16_t Z(const TNet& net, int row, int col) { return net.GetPoint(row * net.Header.GridCols + col + 1)->Z; }
const TGridCell& Cell(const TNet& net, int row, int col) {
  return *net.GetCell(row * (net.Header.GridCols - 1) + col + 1);
}

TEST(DemImport, GeoTiffHeightsNodataAndGeometry) {
  TRasterRecipe r;
  r.Width = 5, r.Height = 3;
  r.NoData = -9999;
  r.Value = [](int, int x, int y) { return x == 4 && y == 0 ? -9999.0 : 100.4 + 10 * x + y; };
  TNet net;
  auto imported = Import(net, WriteRaster(Out("small.tif"), r));
  ASSERT_TRUE(imported.Ok()) << imported.Error().Message();
  const TMapHeader& h = net.Header;
  EXPECT_EQ(h.GridCols, 5);
  EXPECT_EQ(h.GridRows, 3);
  EXPECT_EQ(Z(net, 0, 0), 100);  // rounded to whole metres, row 0 in the north
  EXPECT_EQ(Z(net, 2, 3), 132);
  EXPECT_EQ(Z(net, 0, 4), kNoHeight);
  EXPECT_EQ(h.MaxTerrainHeight, 142);
  EXPECT_EQ(h.MinTerrainHeight, 100);
  // 30 m cells over 150 x 90 m: one map unit is one metre, a grid step 30 of them.
  EXPECT_EQ(h.MapUnits, 1);
  EXPECT_EQ(h.HeightDivisor, 1);
  EXPECT_EQ(h.CellSpacing, 30);
  EXPECT_EQ(h.MapWidth, 150);
  EXPECT_EQ(h.MapHeight, 90);
  EXPECT_EQ(net.GetPoint(2)->X - net.GetPoint(1)->X, 30);
  EXPECT_EQ(net.GetPoint(1)->Y - net.GetPoint(6)->Y, 30);
  // The cell beside the nodata point has a gap and is water; the others are land (no sea).
  EXPECT_EQ(Cell(net, 0, 3).HasGap, 1);
  EXPECT_EQ(Cell(net, 0, 3).Terrain, 1);
  EXPECT_EQ(Cell(net, 1, 1).Terrain, 0);
  EXPECT_EQ(imported.Value().WaterCells, 1);
}

TEST(DemImport, StoredValuesTakeTheRastersScaleAndOffset) {
  // Whole decimetres above a datum 1000 m down, as a scaled Int16 model stores them: the height of
  // a stored value v is v x 0.1 + 1000 metres.
  TRasterRecipe r;
  r.Type = "Int16";
  r.Scale = 0.1;
  r.Offset = 1000;
  r.Value = [](int, int x, int y) { return 250.0 * x + 20 * y; };
  TNet net;
  auto imported = Import(net, WriteRaster(Out("scaled.tif"), r));
  ASSERT_TRUE(imported.Ok()) << imported.Error().Message();
  EXPECT_EQ(Z(net, 0, 0), 1000);
  EXPECT_EQ(Z(net, 0, 1), 1025);
  EXPECT_EQ(Z(net, 2, 3), 1079);  // 790 x 0.1 + 1000
  EXPECT_EQ(net.Header.MaxTerrainHeight, 1079);
}

TEST(DemImport, A45DegreeSlopeStays45Degrees) {
  // Rising one cell's width a cell to the east: an ASCII grid without a reference system (taken
  // as metres) and a GeoTIFF in US survey feet whose band says its heights are feet.
  TRasterRecipe metres;
  metres.Driver = "AAIGrid";
  metres.Reference.clear();
  metres.Width = 6, metres.Height = 5;
  metres.GeoTransform = {0, 20, 0, 100, 0, -20};
  metres.Value = [](int, int x, int) { return 500.0 + 20 * x; };
  TRasterRecipe feet = metres;
  feet.Driver = "GTiff";
  feet.Reference = "EPSG:2263";
  feet.Unit = "ft";
  feet.GeoTransform = {1000000, 20, 0, 200000, 0, -20};
  struct TCase {
    std::string Path;
    int MapUnits;
    const char* Note;
  } cases[] = {{WriteRaster(Out("ramp.asc"), metres), 1, "no reference system"},
               {WriteRaster(Out("ramp-feet.tif"), feet), 0, nullptr}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    TNet net;
    auto imported = Import(net, c.Path);
    ASSERT_TRUE(imported.Ok()) << imported.Error().Message();
    EXPECT_EQ(net.Header.MapUnits, c.MapUnits);
    EXPECT_EQ(net.Header.CellSpacing, 20);
    for (std::int32_t i = 1; i <= net.CellCount(); ++i) EXPECT_EQ(net.GetCell(i)->Slope, 45) << "cell " << i;
    // The drawing agrees: a grid step in map units times the divisor is the spacing in height steps.
    EXPECT_EQ((net.GetPoint(2)->X - net.GetPoint(1)->X) * net.Header.HeightDivisor, 20);
    if (c.Note) {
      EXPECT_NE(imported.Value().Notes.at(0).find(c.Note), std::string::npos);
    }
  }
}

TEST(DemImport, SeaLevel) {
  TRasterRecipe r;
  r.Width = 4, r.Height = 2;
  // Columns: -3, 0, 2, 5 m.
  r.Value = [](int, int x, int) { return std::array<double, 4>{-3, 0, 2, 5}[static_cast<std::size_t>(x)]; };
  const std::string tif = WriteRaster(Out("coast.tif"), r);
  struct TCase {
    const char* What;
    TSeaLevel Level;
    std::array<int, 3> Terrains;  // of the three cells of the one row
  } cases[] = {
      {"heights below 0: the sea is at 0", {}, {1, 0, 0}},
      {"off", {TSeaLevel::TKind::Off, 0}, {0, 0, 0}},
      {"at 2 m", {TSeaLevel::TKind::At, 2}, {1, 1, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TImportOptions options;
    options.SeaLevel = c.Level;
    TNet net;
    ASSERT_TRUE(Import(net, tif, options).Ok());
    for (int col = 0; col < 3; ++col) EXPECT_EQ(Cell(net, 0, col).Terrain, c.Terrains[static_cast<std::size_t>(col)]) << col;
  }
  // Without heights below 0 there is no sea by default.
  r.Value = [](int, int x, int) { return 10.0 * x; };
  TNet dry;
  ASSERT_TRUE(Import(dry, WriteRaster(Out("dry.tif"), r)).Ok());
  EXPECT_EQ(Cell(dry, 0, 0).Terrain, 0);
}

TEST(DemImport, LargeRasterFitsEveryField) {
  // 2100 x 1400 cells of 500 m: 1050 km across, resampled to 1025 points.
  TRasterRecipe r;
  r.Width = 2100, r.Height = 1400;
  r.Type = "Int16";
  r.GeoTransform = {0, 500, 0, 7000000, 0, -500};
  r.Value = [](int, int x, int y) { return 4000.0 * std::sin(x / 300.0) * std::cos(y / 200.0) + 4000; };
  TNet net;
  auto imported = Import(net, WriteRaster(Out("large.tif"), r));
  ASSERT_TRUE(imported.Ok()) << imported.Error().Message();
  const TMapHeader& h = net.Header;
  EXPECT_EQ(h.GridCols, 1025);
  EXPECT_EQ(h.GridRows, 683);
  EXPECT_GT(h.HeightDivisor, 1);
  for (int v : {+h.MapWidth, +h.MapHeight, +h.ExtentX, +h.ExtentY, +h.CellSpacing, +h.HeightDivisor, +h.NetScale})
    EXPECT_TRUE(v >= 1 && v <= 32767) << v;
  // The grid's coordinates stay inside 16 bits and the proportions are true: the map's width in
  // height steps is the raster's 1050 km.
  EXPECT_NEAR(h.ExtentX * h.HeightDivisor / 1050000.0, 1.0, 0.001);
  EXPECT_NEAR(h.ExtentY * h.HeightDivisor / 700000.0, 1.0, 0.001);
  EXPECT_NEAR(h.CellSpacing, 1050000.0 / 1025, 1);
  EXPECT_LE(h.MaxTerrainHeight, 8000);
  EXPECT_GE(h.MinTerrainHeight, 0);
  EXPECT_GT(h.CameraZ, h.MaxTerrainHeight / static_cast<double>(h.HeightDivisor));
}

TEST(DemImport, GeographicRasterAwayFromTheEquatorGetsSquareCells) {
  // One arc-second cells around 60 degrees north: 15.5 m east-west, 30.95 m north-south.
  const double arc = 1.0 / 3600;
  TRasterRecipe r;
  r.Width = 120, r.Height = 60;
  r.Reference = "EPSG:4326";
  r.GeoTransform = {10, arc, 0, 60 + 30 * arc, 0, -arc};
  r.Value = [](int, int x, int y) { return 200.0 + x + y; };
  TNet net;
  auto imported = Import(net, WriteRaster(Out("north.tif"), r));
  ASSERT_TRUE(imported.Ok()) << imported.Error().Message();
  const TMapHeader& h = net.Header;
  EXPECT_EQ(h.GridCols, 60);  // 120 cells of 15.5 m make 60 of 31 m
  EXPECT_EQ(h.GridRows, 60);
  EXPECT_EQ(h.CellSpacing, 31);
  EXPECT_NEAR(imported.Value().SpacingX / imported.Value().SpacingY, 1.0, 0.01);
  EXPECT_NEAR(h.MapWidth, 120 * 15.50, 1);  // the true extents, in metres
  EXPECT_NEAR(h.MapHeight, 60 * 30.95, 1);
  bool told = false;
  for (const std::string& n : imported.Value().Notes) told = told || n.find("made square") != std::string::npos;
  EXPECT_TRUE(told);
  // Averaged: the first point is the mean of two cells, 200 + (0 + 1) / 2 rounded to even.
  EXPECT_EQ(Z(net, 0, 0), 200);
  EXPECT_EQ(Z(net, 0, 1), 202);
}

TEST(DemImport, ClassesGiveTerrainCodes) {
  TRasterRecipe dem;
  dem.Width = 4, dem.Height = 3;
  dem.Value = [](int, int x, int) { return 50.0 + x; };
  TRasterRecipe cover = dem;
  cover.Type = "Byte";
  cover.Value = [](int, int x, int) { return x < 2 ? 41.0 : 90.0; };  // forest in the west, 90 unlisted
  TImportOptions options;
  options.TerrainRaster = WriteRaster(Out("cover.tif"), cover);
  options.TerrainTable = "41=forest, 11=1";
  TNet net;
  auto imported = Import(net, WriteRaster(Out("covered.tif"), dem), options);
  ASSERT_TRUE(imported.Ok()) << imported.Error().Message();
  EXPECT_EQ(Cell(net, 0, 0).Terrain, 2);
  EXPECT_EQ(Cell(net, 1, 2).Terrain, 0);
  std::string notes;
  for (const std::string& n : imported.Value().Notes) notes += n + "\n";
  EXPECT_NE(notes.find("Classes not in the terrain table keep the base terrain: 90."), std::string::npos) << notes;
  // The forest would vanish under a ramp of heights.
  EXPECT_EQ(imported.Value().Companion.Relief->ColourRamp, "");
  EXPECT_NE(notes.find("no colour ramp"), std::string::npos) << notes;
}

TEST(DemImport, OverlayImageBecomesTheOverlayBitmap) {
  TRasterRecipe dem;
  dem.Width = 8, dem.Height = 4;
  dem.Value = [](int, int x, int) { return 10.0 + x; };
  TRasterRecipe image = dem;
  image.Width = 80, image.Height = 40;
  image.Bands = 3;
  image.Type = "Byte";
  image.GeoTransform = {500000, 3, 0, 6000000, 0, -3};
  image.Value = [](int b, int x, int) { return x < 40 ? 255.0 : (b == 1 ? 200.0 : 20.0); };  // white | red
  TImportOptions options;
  options.OverlayImage = WriteRaster(Out("aerial.tif"), image);
  options.OverlayName = "aerial-map.bmp";
  TNet net;
  auto imported = Import(net, WriteRaster(Out("under.tif"), dem), options);
  ASSERT_TRUE(imported.Ok()) << imported.Error().Message();
  const TBitmap& b = imported.Value().Overlay;
  EXPECT_EQ(b.Width(), 80);
  EXPECT_EQ(b.Height(), 40);
  EXPECT_EQ(b.GetPixel(5, 20), Rgb(254, 254, 254));  // the image's white is not transparent
  EXPECT_EQ(b.GetPixel(70, 20), Rgb(200, 20, 20));
  EXPECT_EQ(net.Header.ColourScheme, 11);
  EXPECT_EQ(net.Header.OverlayBitmap.Str(), "aerial-map.bmp");
}

TEST(DemImport, TheCompanionPlacesEveryPointAndStartsTheRelief) {
  // Each grid point lies at the centre of its share of the raster, in the raster's own system,
  // whichever way the raster runs and however it is resampled.
  struct TCase {
    const char* What;
    std::array<double, 6> GeoTransform;
    int Width, Height, MaxSize;
    std::array<double, 6> Points;  // the companion's transform
  } cases[] = {
      {"north up, the raster's own cells", {500000, 30, 0, 6000000, 0, -30}, 5, 3, 1025,
       {500015, 30, 0, 5999985, 0, -30}},
      {"south up: the map's first row is the raster's last", {500000, 30, 0, 6000000, 0, 30}, 5, 3, 1025,
       {500015, 30, 0, 6000075, 0, -30}},
      {"resampled to half as many points", {0, 10, 0, 800, 0, -10}, 40, 20, 20, {10, 20, 0, 790, 0, -20}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRasterRecipe r;
    r.Width = c.Width, r.Height = c.Height;
    r.GeoTransform = c.GeoTransform;
    r.Value = [](int, int x, int y) { return 100.0 + x + y; };
    TNet net;
    auto imported = Import(net, WriteRaster(Out("placed.tif"), r), {.MaxSize = c.MaxSize});
    ASSERT_TRUE(imported.Ok()) << imported.Error().Message();
    const TCompanion& companion = imported.Value().Companion;
    ASSERT_TRUE(companion.Georeference);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(companion.Georeference->Transform[k], c.Points[k], 1e-6) << k;
    EXPECT_NE(companion.Georeference->Wkt.find("UTM zone 33N"), std::string::npos) << companion.Georeference->Wkt;
    EXPECT_EQ(companion.Georeference->HeightUnit, "m");
    ASSERT_TRUE(companion.Relief);
    EXPECT_TRUE(companion.Relief->Shadows);
    EXPECT_GT(companion.Relief->SkyView, 0);
    EXPECT_EQ(companion.Relief->ColourRamp, "land");
  }

  // A coast gets the ramp with the sea; a raster without a georeference places nothing.
  TRasterRecipe coast;
  coast.WithGeoTransform = false;
  coast.Reference.clear();
  coast.Value = [](int, int x, int) { return x < 2 ? -5.0 : 10.0 * x; };
  TNet net;
  auto imported = Import(net, WriteRaster(Out("coast-plain.tif"), coast));
  ASSERT_TRUE(imported.Ok()) << imported.Error().Message();
  EXPECT_FALSE(imported.Value().Companion.Georeference);
  EXPECT_EQ(imported.Value().Companion.Relief->ColourRamp, "land-sea");
  EXPECT_EQ(imported.Value().Companion.Relief->SeaLevel, 0);
}

TEST(DemImport, Refusals) {
  TRasterRecipe thin;
  thin.Width = 1, thin.Height = 5;
  thin.Value = [](int, int, int) { return 1.0; };
  TRasterRecipe empty;
  empty.NoData = -9999;
  empty.Value = [](int, int, int) { return -9999.0; };
  TRasterRecipe huge;
  huge.Value = [](int, int, int) { return 40000.0; };
  const std::string text = Out("not-a-raster.txt");
  ASSERT_TRUE(WriteOutputFile(text, std::vector<std::uint8_t>{'h', 'i', '\n'}).Ok());
  struct TCase {
    std::string Path, Reason;
  } cases[] = {
      {Out("missing.tif"), "No such file"},
      {testing::TestOutputDir(), "folder"},
      {text, "not a raster"},
      {WriteRaster(Out("thin.tif"), thin), "at least 2 x 2"},
      {WriteRaster(Out("empty.tif"), empty), "no heights"},
      {WriteRaster(Out("huge.tif"), huge), "16-bit"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    TNet net;
    auto imported = Import(net, c.Path);
    ASSERT_FALSE(imported.Ok());
    EXPECT_NE(imported.Error().Message().find(c.Reason), std::string::npos) << imported.Error().Message();
    EXPECT_EQ(imported.Error().File, c.Path);
  }
}

TEST(DemImport, ProgressAndCancel) {
  TRasterRecipe r;
  r.Width = 300, r.Height = 200;  // resampled in strips when the limit is 100
  r.Value = [](int, int x, int) { return x; };
  TImportOptions options;
  options.Dem = WriteRaster(Out("progress.tif"), r);
  options.MaxSize = 100;
  auto log = std::make_shared<TStatusLog>();
  {
    TNet net;
    TScriptedStatus status(log);
    ASSERT_TRUE(ImportDem(net, options, status).Ok());
  }
  EXPECT_EQ(log->Events.at(1), "caption:Import Status");
  EXPECT_NE(std::find(log->Events.begin(), log->Events.end(), "line2:Reading heights"), log->Events.end());
  EXPECT_EQ(log->Gauge.back(), 100);
  EXPECT_TRUE(std::is_sorted(log->Gauge.begin(), log->Gauge.end()));

  TNet net;
  TScriptedStatus cancelling(std::make_shared<TStatusLog>(), 0, "Reading heights");
  auto imported = ImportDem(net, options, cancelling);
  ASSERT_FALSE(imported.Ok());
  EXPECT_TRUE(imported.Error().IsCancelled());
}

TEST(DemImport, ACancelAnywhereInTheWritingLeavesEveryFileAsItWas) {
  const std::string dir = testing::FreshFolder("import-cancelled-write");
  TRasterRecipe r;
  r.Width = 300, r.Height = 200;
  r.Value = [](int, int x, int y) { return x + y; };
  TRasterRecipe image = r;
  image.Bands = 3;
  image.Type = "Byte";
  image.Value = [](int b, int x, int) { return b * 60.0 + x % 50; };
  TImportOptions options;
  options.OverlayImage = WriteRaster(dir + "/aerial.tif", image);
  options.OverlayName = "map.bmp";
  TNet net;
  auto imported = Import(net, WriteRaster(dir + "/dem.tif", r), options);
  ASSERT_TRUE(imported.Ok()) << imported.Error().Message();

  // What was there before: every output exists with other bytes.
  const std::string map = dir + "/map.lem";
  const std::vector<std::string> outputs = ImportOutputPaths(map, true);
  for (const std::string& path : outputs) std::ofstream(path) << "old " << path;
  const std::set<std::string> before = testing::FileNames(dir);
  // Cancelled at the first, second, ... look at the status, until the writing gets through.
  for (int passes = 0;; ++passes) {
    SCOPED_TRACE("cancelled after " + std::to_string(passes) + " looks");
    ASSERT_LT(passes, 100000);
    TScriptedStatus status(std::make_shared<TStatusLog>(), passes);
    auto written = WriteImportedMap(net, imported.Value(), map, &status);
    if (written) break;
    ASSERT_TRUE(written.Error().IsCancelled()) << written.Error().Message();
    EXPECT_EQ(testing::FileNames(dir), before);
    for (const std::string& path : outputs) EXPECT_EQ(testing::FileText(path), "old " + path);
  }
  TNet loaded;
  EXPECT_TRUE(LoadMapFile(loaded, map).Ok());
  EXPECT_EQ(testing::FileNames(dir), before);
}

TEST(DemImport, GdalIsConfinedWhileARasterIsOpenAndGivenBackAfterwards) {
  // What a program sharing GDAL with the import (the Python module's user) sees of it.
  struct TSeen {
    bool Vrt;
    const void* WebFiles;
    bool ProjNetwork;
    std::string Pam;
    bool operator==(const TSeen&) const = default;
  };
  auto seen = [] {
    const char* pam = CPLGetConfigOption("GDAL_PAM_ENABLED", "(unset)");
    return TSeen{GDALGetDriverByName("VRT") != nullptr, VSIFileManager::GetHandler("/vsicurl/"),
                 OSRGetPROJEnableNetwork() != 0, pam};
  };
  GDALAllRegister();
  OSRSetPROJEnableNetwork(TRUE);
  const TSeen before = seen();
  ASSERT_TRUE(before.Vrt);
  {
    auto raster = TGdalRaster::Open(WriteRaster(Out("confined.tif"), TRasterRecipe{}));
    ASSERT_TRUE(raster.Ok()) << raster.Error().Message();
    const TSeen during = seen();
    EXPECT_FALSE(during.Vrt);
    EXPECT_NE(during.WebFiles, before.WebFiles);
    EXPECT_FALSE(during.ProjNetwork);
    EXPECT_EQ(during.Pam, "NO");
  }
  EXPECT_EQ(seen(), before);
  OSRSetPROJEnableNetwork(FALSE);
}

}  // namespace
}  // namespace moravane
