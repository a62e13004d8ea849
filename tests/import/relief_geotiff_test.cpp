// moravane-cli relief into GeoTIFF, read back with GDAL: where the pixels lie, what the files
// carry without a georeference, and a stop while the raster is written.
#include <gtest/gtest.h>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "gfx/bitmap.h"
#include "import/geotiff_file.h"
#include "support/golden.h"
#include "platform/stream.h"
#include "support/test_files.h"

namespace moravane {
namespace {

namespace fs = std::filesystem;

using testing::Cli;
using testing::FileNames;
using testing::WriteFileText;

// A raster opened with GDAL for a test to look at.
class TOpened {
 public:
  // The constructor does not throw when GDAL cannot open the file: the handle is then null. A test
  // asserts that Dataset() is not null before it calls the methods that read from it.
  explicit TOpened(const std::string& path) {
    GDALAllRegister();
    Dataset_ = GDALOpen(path.c_str(), GA_ReadOnly);
  }
  ~TOpened() {
    if (Dataset_ != nullptr) GDALClose(Dataset_);
  }
  // The destructor closes the handle, so a copy would close the same dataset a second time.
  TOpened(const TOpened&) = delete;
  TOpened& operator=(const TOpened&) = delete;
  GDALDatasetH Dataset() const { return Dataset_; }
  // The geotransform; none when the file has none.
  std::optional<std::array<double, 6>> GeoTransform() const {
    std::array<double, 6> t{};
    // On failure GDAL still fills in a default transform, so its return code, not the six numbers,
    // tells whether the file has one.
    if (GDALGetGeoTransform(Dataset_, t.data()) != CE_None) return std::nullopt;
    return t;
  }
  // Band b (1-based) row by row.
  std::vector<std::uint8_t> Band(int b) const {
    const int w = GDALGetRasterXSize(Dataset_), h = GDALGetRasterYSize(Dataset_);
    std::vector<std::uint8_t> values(static_cast<std::size_t>(w) * h);
    // GDAL converts to bytes whatever type the band has. The two zero spacings mean tightly packed
    // values, so pixel (x, y) is at y * w + x.
    EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(Dataset_, b), GF_Read, 0, 0, w, h, values.data(), w, h, GDT_Byte, 0, 0),
              CE_None);
    return values;
  }

 private:
  GDALDatasetH Dataset_ = nullptr;
};

// Gives the WKT of any definition GDAL accepts. GDAL allocates the exported text, so it is copied
// into a string before CPLFree releases it.
std::string WktOf(const std::string& definition) {
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  EXPECT_EQ(OSRSetFromUserInput(srs, definition.c_str()), OGRERR_NONE);
  char* wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  std::string text = wkt;
  CPLFree(wkt);
  OSRDestroySpatialReference(srs);
  return text;
}

// A null on either side counts as different, so two files that both lack a reference system do not
// pass as agreeing.
bool SameSystem(OGRSpatialReferenceH a, OGRSpatialReferenceH b) {
  return a != nullptr && b != nullptr && OSRIsSame(a, b) != 0;
}

// Gives each test its own folder, named after the process and the test, so that runs side by side
// do not mix their files. The tests list the whole folder to find leftovers, which works because
// nothing else writes there.
class ReliefGeoTiff : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = testing::FreshFolder("relief-geotiff-" + std::to_string(getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string At(const std::string& name) const { return Folder + "/" + name; }
  std::string Folder;
};

// Each layer is drawn twice from one imported map. The GeoTIFF is compared with the elevation
// model for its place on the ground and with the PNG for its pixels.
TEST_F(ReliefGeoTiff, TheVolcanosLayersLieWhereItsElevationModelLies) {
  const std::string dem = MORAVANE_SOURCE_DIR "/examples/volcano.tif";
  const std::string map = At("volcano.lem");
  ASSERT_EQ(Cli({"import", dem, "-o", map, "-q"}).Exit, 0);
  const TOpened source(dem);
  ASSERT_NE(source.Dataset(), nullptr);
  const std::array<double, 6> sourceTransform = source.GeoTransform().value();

  for (const std::string layer : {"colour", "shade", "shadow", "sky-view"}) {
    SCOPED_TRACE(layer);
    const std::string tif = At(layer + ".tif"), png = At(layer + ".png");
    const testing::TCliRun run = Cli({"relief", map, "-o", tif, "--layer", layer});
    ASSERT_EQ(run.Exit, 0) << run.Out;
    EXPECT_NE(run.Out.find("with the reference system and georeference of " + map + ".json"), std::string::npos)
        << run.Out;
    ASSERT_EQ(Cli({"relief", map, "-o", png, "--layer", layer, "-q"}).Exit, 0);

    const TOpened raster(tif);
    ASSERT_NE(raster.Dataset(), nullptr);
    EXPECT_STREQ(GDALGetDriverShortName(GDALGetDatasetDriver(raster.Dataset())), "GTiff");
    // The size is asserted, not just expected, because the loops below index the band's values as
    // 87 x 61.
    ASSERT_EQ(GDALGetRasterXSize(raster.Dataset()), 87);
    ASSERT_EQ(GDALGetRasterYSize(raster.Dataset()), 61);
    // One point a cell of the model: the same pixels on the ground, in the same system.
    const std::array<double, 6> transform = raster.GeoTransform().value();
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(transform[i], sourceTransform[i], 1e-6) << i;
    EXPECT_TRUE(SameSystem(GDALGetSpatialRef(raster.Dataset()), GDALGetSpatialRef(source.Dataset())));

    // The pixels are the PNG's: red, green and blue bands, or one grey band.
    const TBitmap picture = testing::ReadPngForTest(png);
    // A grey layer has one band, compared with the picture's red, which in a grey pixel equals its
    // green and blue.
    const int bands = layer == "colour" ? 3 : 1;
    ASSERT_EQ(GDALGetRasterCount(raster.Dataset()), bands);
    for (int b = 1; b <= bands; ++b) {
      const std::vector<std::uint8_t> values = raster.Band(b);
      // Differences are counted and reported once a band; a check at each pixel could print 5307
      // failures.
      int differ = 0;
      for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 87; ++x) {
          const TColour c = picture.GetPixel(x, y);
          const std::uint8_t expected = b == 1 ? RedOf(c) : b == 2 ? GreenOf(c) : BlueOf(c);
          differ += values[static_cast<std::size_t>(y) * 87 + x] != expected;
        }
      EXPECT_EQ(differ, 0) << "band " << b;
    }
  }
  // GDAL left nothing of its own beside them (no .aux.xml).
  for (const std::string& name : FileNames(Folder)) EXPECT_EQ(name.find(".aux"), std::string::npos) << name;
}

// The companion's transform gives the ground position of a grid point, while a GeoTIFF's starts at
// the outer corner of the first pixel. The file's origin must therefore lie half a pixel back
// along both axes: here x is 401000.5 - 12.5 - 1.5 = 400986.5 and y is 6300000.25 + 1 + 12.5 =
// 6300013.75.
TEST_F(ReliefGeoTiff, EveryPixelsCentreIsOnItsGridPoint) {
  const std::string map = At("glen.lem");
  ASSERT_EQ(Cli({"generate", "-o", map, "--size", "17", "-q"}).Exit, 0);
  // A skewed grid: each of the six numbers in its own place.
  const std::array<double, 6> t{401000.5, 25, 3, 6300000.25, -2, -25};
  std::string wkt = WktOf("EPSG:32630");
  std::string escaped;
  // WKT puts its names in double quotes, which need a backslash inside a JSON string.
  for (char c : wkt) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
  WriteFileText(map + ".json", R"({"format": "moravane-companion", "version": 1, "georeference": {"wkt": ")" + escaped +
                               R"(", "transform": [401000.5, 25, 3, 6300000.25, -2, -25]}})");
  const testing::TCliRun run = Cli({"relief", map, "-o", At("glen.tif"), "-q"});
  ASSERT_EQ(run.Exit, 0) << run.Out;
  const TOpened raster(At("glen.tif"));
  ASSERT_NE(raster.Dataset(), nullptr);
  const std::array<double, 6> g = raster.GeoTransform().value();
  // The four corners and one point inside. For column 5, row 11 both sides should give x =
  // 401000.5 + 125 + 33 = 401158.5 and y = 6300000.25 - 10 - 275 = 6299715.25.
  for (const auto& [col, row] : {std::pair{0, 0}, {16, 0}, {0, 16}, {16, 16}, {5, 11}}) {
    SCOPED_TRACE(std::to_string(col) + ", " + std::to_string(row));
    const double px = col + 0.5, py = row + 0.5;  // the pixel's centre
    EXPECT_NEAR(g[0] + g[1] * px + g[2] * py, t[0] + t[1] * col + t[2] * row, 1e-6);
    EXPECT_NEAR(g[3] + g[4] * px + g[5] * py, t[3] + t[4] * col + t[5] * row, 1e-6);
  }
  OGRSpatialReferenceH utm = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(utm, 32630);
  EXPECT_TRUE(SameSystem(GDALGetSpatialRef(raster.Dataset()), utm));
  OSRDestroySpatialReference(utm);
}

// Runs the same map with a different companion each time. A missing companion or reference system
// still gives a raster and a message saying what it lacks, while a system that cannot be read
// fails the run. Transform and System are not looked at in a case that fails.
TEST_F(ReliefGeoTiff, WhatTheFileCarriesWithoutAFullGeoreference) {
  const std::string map = At("glen.lem");
  ASSERT_EQ(Cli({"generate", "-o", map, "--size", "17", "-q"}).Exit, 0);
  struct TCase {
    const char* What;
    std::string CompanionText;  // none when empty
    int Exit;
    std::string Says;
    bool Transform, System;
  } cases[] = {
      {"no companion", "", 0, "without a georeference: the map has no companion file " + map + ".json", false, false},
      {"no reference system", R"({"format": "moravane-companion", "version": 1,
         "georeference": {"transform": [100, 10, 0, 500, 0, -10]}})",
       0, "(the georeference names no reference system)", true, false},
      // GDAL is given WKT only: a name it would look up elsewhere is no reference system here.
      {"a reference system that is not WKT", R"({"format": "moravane-companion", "version": 1,
         "georeference": {"wkt": "EPSG:4326", "transform": [100, 10, 0, 500, 0, -10]}})",
       1, "out.tif: the georeference's reference system is not WKT that GDAL reads: ", false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The companion of the case before must not reach this one, or a case with no companion text
    // would still find a georeference.
    fs::remove(map + ".json");
    if (!c.CompanionText.empty()) WriteFileText(map + ".json", c.CompanionText);
    const std::string tif = At("out.tif");
    const testing::TCliRun run = Cli({"relief", map, "-o", tif, "--layer", "shade"});
    EXPECT_EQ(run.Exit, c.Exit) << run.Out;
    EXPECT_NE(run.Out.find(c.Says), std::string::npos) << run.Out;
    if (c.Exit != 0) {
      EXPECT_FALSE(fs::exists(tif));
      continue;
    }
    {
      // The inner block closes the dataset before the file under it is removed.
      const TOpened raster(tif);
      ASSERT_NE(raster.Dataset(), nullptr);
      EXPECT_EQ(raster.GeoTransform().has_value(), c.Transform);
      EXPECT_EQ(GDALGetSpatialRef(raster.Dataset()) != nullptr, c.System);
    }
    fs::remove(tif);
  }
  // The companion here is the last case's. That case fails, so this also shows that a failed run
  // leaves no temporary file.
  EXPECT_EQ(FileNames(Folder), (std::set<std::string>{"glen.lem", "glen.lem.json"}));
}

// Stops the writing in two ways: by the progress callback inside the program, and by a signal to
// the command line while its output is held up.
TEST_F(ReliefGeoTiff, AStopWhileItIsWrittenLeavesNothing) {
  // In the program: the encoding stops at the progress's word.
  TBitmap layer(600, 600);
  TMemoryStream out;
  int asked = 0;
  // The callback says go on at the first call (1 < 2) and stop at the second (2 < 2). A count of
  // exactly 2 afterwards shows that it is not asked again once it has said stop.
  TResult<void> stopped = WriteGeoTiff(layer, nullptr, out, 1, [&](int, int) { return ++asked < 2; });
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(stopped.Error().IsCancelled());
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(out.Size(), 0);

  // From the command line: the import program that writes it ends as the signal asks.
  const std::string map = At("film.lem");
  ASSERT_EQ(Cli({"generate", "-o", map, "--size", "513", "-q"}).Exit, 0);
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    // The output is a named pipe, not a regular file, so the writer blocks once the pipe is full.
    const std::string fifo = At("relief.tif");
    testing::TStalledReader reader(fifo);
    ASSERT_TRUE(reader.Open());
    testing::TCliOnTerminal cli({"relief", map, "-o", fifo});
    // The signal waits until the pipe is full, which puts the program in the middle of writing
    // without relying on timing.
    ASSERT_TRUE(cli.WaitUntil([&] { return reader.Full(); })) << cli.Finish().Out;
    cli.Signal(signal);
    const testing::TCliRun run = cli.Finish();
    // A run ended by a signal reports 128 plus its number: 130 for SIGINT, 143 for SIGTERM.
    EXPECT_EQ(run.Exit, 128 + signal) << run.Out;
    EXPECT_NE(run.Out.find("cancelled"), std::string::npos) << run.Out;
    // The relief.tif listed here is the pipe the test reads from, so it is expected to remain; a
    // temporary file beside it would fail the comparison.
    EXPECT_EQ(FileNames(Folder), (std::set<std::string>{"film.lem", "relief.tif"}));
  }
}

}  // namespace
}  // namespace moravane
