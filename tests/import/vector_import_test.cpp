// Vector files laid on an imported map: GeoJSON files written here, in the model's reference
// system and in another one, become pens, terrain codes, spots and labels at the grid places the
// georeference gives.
#include "import/dem_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "import/raster_fixture.h"
#include "model/codes.h"
#include "support/map_fixture.h"
#include "support/scripted_status.h"
#include "support/test_files.h"

namespace moravane {
namespace {

using testing::TRasterRecipe;
using testing::WriteRaster;

// The prefix ends up in layer names too: vectors-wgs84.geojson holds the layer vectors-wgs84,
// which the notes and errors expected below quote, so a change here must be made there as well.
std::string Out(const std::string& name) { return testing::TestOutputDir() + "/vectors-" + name; }

// An 11 x 9 model in UTM zone 33N, 30 m cells from (500000, 6000000): grid point (c, r) is the
// centre of cell (c, r), at x = 500015 + 30 c, y = 5999985 - 30 r.
std::string Model() {
  TRasterRecipe r;
  r.Width = 11, r.Height = 9;
  r.Value = [](int, int x, int y) { return 100.0 + 3 * x + y; };
  // Each test its own copy: ctest runs the tests of this file side by side.
  return WriteRaster(Out(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-model.tif"), r);
}
// Columns and rows may be fractions or lie off the grid, as features outside the map need: X(-3)
// is 499925, 90 m west of column 0.
double X(double c) { return 500015 + 30 * c; }
double Y(double r) { return 5999985 - 30 * r; }

// std::to_string writes six decimals of a metre, about 3e-8 of a 30 m cell, well inside the 1e-6
// the checks allow.
std::string Utm(double c, double r) { return "[" + std::to_string(X(c)) + ", " + std::to_string(Y(r)) + "]"; }

// Longitude and latitude of grid place (c, r).
std::string LonLat(double c, double r) {
  const auto [lon, lat] = testing::LonLatOfUtm33(X(c), Y(r));
  char text[64];
  // Longitude first, as GeoJSON orders it. Twelve decimals of a degree are finer than a micrometre
  // on the ground, so their rounding cannot show in checks to 1e-6 of a cell, which is 30
  // micrometres.
  std::snprintf(text, sizeof text, "[%.12f, %.12f]", lon, lat);
  return text;
}

// Unlike the model's, this name is not made different for each test, so tests that run side by
// side must not write the same one.
std::string Write(const std::string& name, const std::string& text) { return testing::WriteFileText(Out(name), text); }

// The strings go in as they are: properties without its outer braces, coordinates nested as the
// type asks, one pair for a Point, a list of pairs for a LineString, a list of closed rings for a
// Polygon.
std::string Feature(const std::string& properties, const std::string& type, const std::string& coordinates) {
  return R"({"type": "Feature", "properties": {)" + properties + R"(}, "geometry": {"type": ")" + type +
         R"(", "coordinates": )" + coordinates + "}}";
}

std::string Collection(const std::vector<std::string>& features, bool utm) {
  std::string text = R"({"type": "FeatureCollection", )";
  // Without this member the file is read as longitude and latitude in WGS 84, so utm must be true
  // just when the coordinates come from Utm().
  if (utm) text += R"("crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::32633"}}, )";
  text += R"("features": [)";
  for (std::size_t i = 0; i < features.size(); ++i) text += (i ? ",\n" : "\n") + features[i];
  return text + "]}";
}

TResult<TImportResult> Import(TNet& net, TVectorImportOptions vectors) {
  TImportOptions options;
  options.Dem = Model();
  options.Vectors = std::move(vectors);
  TSilentStatus status;
  return ImportDem(net, options, status);
}

std::string AllNotes(const TImportResult& r) {
  std::string all;
  for (const std::string& n : r.Notes) all += n + "\n";
  return all;
}

TEST(VectorImport, FeaturesLandOnTheGridWhereTheGeoreferencePutsThem) {
  // The map's columns run from 0 to 10: the road starts and ends beyond them, and Outside at
  // column 20 must be dropped. Beta lies between grid points, to show that places are not rounded.
  const std::string utm = Write(
      "utm.geojson",
      Collection({Feature(R"("highway": "primary")", "LineString", "[" + Utm(-3, 4) + ", " + Utm(13, 4) + "]"),
                  Feature(R"("natural": "water")", "Polygon",
                          "[[" + Utm(2, 2) + ", " + Utm(6, 2) + ", " + Utm(6, 5) + ", " + Utm(2, 5) + ", " + Utm(2, 2) + "]]"),
                  Feature(R"("name": "Alpha", "place": "town")", "Point", Utm(3, 6)),
                  Feature(R"("name": "Beta", "place": "village")", "Point", Utm(8.5, 2.25)),
                  Feature(R"("name": "Outside", "place": "city")", "Point", Utm(20, 4))},
                 true));
  const std::string wgs84 =
      Write("wgs84.geojson", Collection({Feature(R"("name": "Gamma")", "Point", LonLat(6, 7))}, false));
  TNet net;
  auto imported = Import(net, {{utm, wgs84}, "", "name", false});
  ASSERT_TRUE(imported) << imported.Error().Message();

  // The road across the map, cut at its edges; then the three spots.
  ASSERT_EQ(net.Overlays.size(), 4u);
  // The four overlays are this road, Alpha, Beta and Gamma: the lake sets terrain and draws no
  // outline here.
  const TGraphObject& road = *net.Overlays[0];
  EXPECT_EQ(road.Record.Kind, kOverlayPen);
  ASSERT_EQ(road.Points.size(), 2u);
  EXPECT_NEAR(road.Points[0].X.ToDouble(), 0, 1e-6);
  EXPECT_NEAR(road.Points[0].Y.ToDouble(), 4, 1e-6);
  EXPECT_NEAR(road.Points[1].X.ToDouble(), 10, 1e-6);
  // No style table was given, so the colour and the width come from the built-in entry for
  // highway=primary.
  EXPECT_EQ(road.Record.Colour, Rgb(0xDC, 0x78, 0x46));
  EXPECT_EQ(road.Record.PenWidth, 4);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(net.Overlays[i]->Record.Kind, kOverlaySpot);
  EXPECT_EQ(net.Header.DrawOverlays, 1);

  // The lake's cells: centres (2.5 .. 5.5, 2.5 .. 4.5).
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 10; ++col) {
      const bool lake = col >= 2 && col <= 5 && row >= 2 && row <= 4;
      // GetCell counts from 1, ten cells to a row: the lake's first cell, row 2 and column 2, is 2
      // * 10 + 2 + 1 = 23.
      EXPECT_EQ(net.GetCell(row * 10 + col + 1)->Terrain, lake ? kTerrainWater : kTerrainBase) << row << ", " << col;
    }

  // The labels, the one given in longitude and latitude too.
  const std::vector<TMapLabel>& labels = imported.Value().Companion.Labels;
  ASSERT_EQ(labels.size(), 3u);
  // The rank comes from the place tag, 2 for a town and 3 for a village; Gamma has no such tag and
  // so no rank.
  struct TExpected {
    const char* Text;
    double Column, Row;
    std::optional<int> Rank;
  } expected[] = {{"Alpha", 3, 6, 2}, {"Beta", 8.5, 2.25, 3}, {"Gamma", 6, 7, std::nullopt}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(labels[i].Text, expected[i].Text);
    EXPECT_NEAR(labels[i].Column, expected[i].Column, 1e-6) << expected[i].Text;
    EXPECT_NEAR(labels[i].Row, expected[i].Row, 1e-6) << expected[i].Text;
    EXPECT_EQ(labels[i].Rank, expected[i].Rank) << expected[i].Text;
  }
  const std::string notes = AllNotes(imported.Value());
  EXPECT_NE(notes.find("wgs84.geojson:vectors-wgs84 is in WGS 84: reprojected into the map's WGS 84 / UTM zone 33N"),
            std::string::npos)
      << notes;
  // The counts run over both files and leave Outside to the next note; the lake's 12 cells are 4
  // columns by 3 rows.
  EXPECT_NE(notes.find("1 line, 1 area (12 cells water), 3 points (3 labels)"), std::string::npos) << notes;
  EXPECT_NE(notes.find("1 feature lies outside the map"), std::string::npos) << notes;
}

TEST(VectorImport, TheStyleTableGoesFirstAndItsMistakesAreTold) {
  const std::string file = Write(
      "styled.geojson",
      Collection({Feature(R"("highway": "primary")", "LineString", "[" + Utm(1, 1) + ", " + Utm(5, 1) + "]"),
                  Feature(R"("landuse": "meadow")", "Polygon",
                          "[[" + Utm(0, 0) + ", " + Utm(3, 0) + ", " + Utm(3, 3) + ", " + Utm(0, 0) + "]]")},
                 true));
  TNet net;
  // Commas part the entries of a table given as text. The word outline is what adds the meadow's
  // pen beside the road's.
  auto imported = Import(net, {{file}, "highway=primary: #102030 7, landuse=meadow: sand outline #00FF00", "", false});
  ASSERT_TRUE(imported) << imported.Error().Message();
  ASSERT_EQ(net.Overlays.size(), 2u);
  EXPECT_EQ(net.Overlays[0]->Record.Colour, Rgb(0, 255, 0));  // the outline, drawn first
  EXPECT_EQ(net.Overlays[1]->Record.Colour, Rgb(0x10, 0x20, 0x30));
  EXPECT_EQ(net.Overlays[1]->Record.PenWidth, 7);
  // Cell 1 would not do here: its centre (0.5, 0.5) lies right on the triangle's slanted edge.
  EXPECT_EQ(net.GetCell(2)->Terrain, kTerrainSand);  // centre (1.5, 0.5)

  // The style option takes a table or the path of a file, and a layer's name may follow a vector
  // file's after a colon. The last case hands in the model itself, a raster that exists but is no
  // vector file.
  struct TCase {
    TVectorImportOptions Options;
    std::string Says;
  } cases[] = {
      {{{file}, "highway=primary: #10203", "", false}, "the vector style table: \"highway=primary: #10203\""},
      {{{file}, Out("missing-style.txt"), "", false}, "missing-style.txt: cannot open the file: No such file"},
      {{{Out("missing.geojson")}, "", "", false}, "missing.geojson: cannot open the file: No such file"},
      {{{file + ":roads"}, "", "", false}, "has no layer \"roads\" (its layers: vectors-styled)"},
      {{{Model()}, "", "", false}, "is not a vector file in a format the import reads (GeoPackage, Shapefile"},
  };
  for (const TCase& c : cases) {
    TNet other;
    auto refused = Import(other, c.Options);
    ASSERT_FALSE(refused) << c.Says;
    EXPECT_NE(refused.Error().Message().find(c.Says), std::string::npos) << refused.Error().Message();
  }
}

}  // namespace
}  // namespace moravane
