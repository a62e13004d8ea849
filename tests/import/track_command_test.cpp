// `moravane-cli make-path --track` and `--orbit` as a user runs them: a GPS track in longitude and
// latitude flown over a map imported from a model in UTM, a turntable that closes, and what is
// refused.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "import/raster_fixture.h"
#include "model/grid_place.h"
#include "model/net.h"
#include "support/test_files.h"

namespace moravane {
namespace {

using testing::Cli;

std::string Folder() { return testing::FreshFolder("track-" + std::to_string(::getpid())); }

// A map imported from a 40 x 30 model in UTM zone 33N, 30 m cells: grid point (c, r) at x =
// 500015 + 30 c, y = 5999985 - 30 r.
std::string ImportedMap(const std::string& dir) {
  testing::TRasterRecipe r;
  r.Width = 40, r.Height = 30;
  r.Value = [](int, int x, int y) { return 200.0 + 2 * x + y; };
  const std::string dem = testing::WriteRaster(dir + "/model.tif", r), map = dir + "/map.lem";
  const auto run = Cli({"import", dem, "-o", map, "-q"});
  EXPECT_EQ(run.Exit, 0) << run.Out;
  return map;
}

// "lat=... lon=..." of grid place (c, r).
std::string LatLon(double c, double r) {
  const auto [lon, lat] = testing::LonLatOfUtm33(500015 + 30 * c, 5999985 - 30 * r);
  char text[96];
  std::snprintf(text, sizeof text, "lat=\"%.12f\" lon=\"%.12f\"", lat, lon);
  return text;
}

std::string Gpx(const std::vector<std::pair<double, double>>& places) {
  std::string text = R"(<?xml version="1.0"?><gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">)"
                     "<wpt " + LatLon(1, 1) + "><name>start</name></wpt><trk><name>walk</name><trkseg>";
  for (const auto& [c, r] : places) text += "<trkpt " + LatLon(c, r) + "></trkpt>";
  return text + "</trkseg></trk></gpx>";
}

// A script's frames: camera X, Y, Z, target X, Y and, where the line has one, the target's height.
struct TFrame {
  double CameraX = 0, CameraY = 0, CameraZ = 0, TargetX = 0, TargetY = 0;
  std::optional<double> TargetZ;
  friend bool operator==(const TFrame&, const TFrame&) = default;
};

std::vector<TFrame> Script(const std::string& path) {
  std::vector<TFrame> frames;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    TFrame f;
    fields >> f.CameraX >> f.CameraY >> f.CameraZ >> f.TargetX >> f.TargetY;
    if (double z; fields >> z) f.TargetZ = z;
    frames.push_back(f);
  }
  return frames;
}

TEST(TrackCommand, AGpsTrackInAnotherReferenceSystemIsFlownWhereItLies) {
  const std::string dir = Folder(), map = ImportedMap(dir);
  const std::string gpx = testing::WriteFileText(dir + "/walk.gpx", Gpx({{4, 5}, {30, 5}, {30, 20}}));
  const std::string script = dir + "/fly.srp";
  auto run = Cli({"make-path", map, "-o", script, "--track", gpx, "--frames", "5", "--height", "0"});
  ASSERT_EQ(run.Exit, 0) << run.Out;
  EXPECT_NE(run.Out.find("walk.gpx:tracks is in WGS 84: reprojected into the map's WGS 84 / UTM zone 33N"),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("5 frames (4 pictures) along the track"), std::string::npos) << run.Out;
  // The cameras at the track's ends and a quarter along it (10.25 of its 41 cells' widths, on its
  // first leg), each where the map's grid has that place.
  TNet net;
  ASSERT_TRUE(LoadMapFile(net, map));
  const std::vector<TFrame> frames = Script(script);
  ASSERT_EQ(frames.size(), 5u);
  struct TExpected {
    int Frame;
    double Column, Row;
  } expected[] = {{0, 4, 5}, {1, 14.25, 5}, {4, 30, 20}};
  for (const TExpected& e : expected) {
    const std::optional<TGridPlace> at = PlaceOnGrid(net, e.Column, e.Row);
    ASSERT_TRUE(at);
    const TFrame& f = frames[static_cast<std::size_t>(e.Frame)];
    EXPECT_NEAR(f.CameraX, at->X, 0.5) << e.Frame;
    EXPECT_NEAR(f.CameraY, at->Y, 0.5) << e.Frame;
    EXPECT_FALSE(f.TargetZ);  // looking ahead at the height of the next camera
  }
}

TEST(TrackCommand, ATurntableClosesOnItselfAndLooksAtItsCentre) {
  const std::string dir = Folder(), map = ImportedMap(dir), script = dir + "/orbit.srp";
  auto run = Cli({"make-path", map, "-o", script, "--orbit", "0,0:200:150", "--frames", "25"});
  ASSERT_EQ(run.Exit, 0) << run.Out;
  EXPECT_NE(run.Out.find("25 frames (24 pictures), a turntable round (0, 0) 200 map units away, 150 height steps"),
            std::string::npos)
      << run.Out;
  const std::vector<TFrame> frames = Script(script);
  ASSERT_EQ(frames.size(), 25u);
  EXPECT_EQ(frames[24], frames[0]);
  for (int k = 0; k < 24; ++k) {
    const TFrame& f = frames[static_cast<std::size_t>(k)];
    EXPECT_NEAR(std::hypot(f.CameraX, f.CameraY), 200, 0.75) << k;
    EXPECT_EQ(f.TargetX, 0);
    EXPECT_EQ(f.TargetY, 0);
    ASSERT_TRUE(f.TargetZ) << k;
    EXPECT_LT(*f.TargetZ, f.CameraZ) << k;  // looking down at the centre
  }
  // By default round the map's target, from its camera.
  run = Cli({"make-path", map, "-o", script, "--orbit", "-q"});
  ASSERT_EQ(run.Exit, 0) << run.Out;
  EXPECT_EQ(Script(script).size(), 241u);
}

TEST(TrackCommand, WhatCannotBeFlownIsRefused) {
  const std::string dir = Folder(), map = ImportedMap(dir), script = dir + "/fly.srp";
  const std::string generated = dir + "/generated.lem";
  ASSERT_EQ(Cli({"generate", "-o", generated, "--size", "17"}).Exit, 0);
  const std::string gpx = testing::WriteFileText(dir + "/walk.gpx", Gpx({{4, 5}, {30, 5}}));
  const std::string far = testing::WriteFileText(dir + "/far.gpx", Gpx({{400, 5}, {430, 5}}));
  const std::string points = testing::WriteFileText(dir + "/points.geojson",
                                   R"({"type": "FeatureCollection", "features": [{"type": "Feature", "properties": {},)"
                                   R"( "geometry": {"type": "Point", "coordinates": [15, 54]}}]})");
  struct TCase {
    std::vector<std::string> Args;
    int Exit;
    std::string Says;
  } cases[] = {
      {{generated, "--track", gpx}, 1, "the map has no georeference"},
      {{map, "--track", points}, 1, "points.geojson: has no layer with lines to fly along"},
      {{map, "--track", gpx + ":waypoints"}, 1, "layer waypoints has no lines to fly along"},
      {{map, "--track", dir + "/missing.gpx"}, 1, "missing.gpx: cannot open the file"},
      {{map, "--track", far}, 1, "the track does not cross the map"},
      {{map, "--track", gpx, "--orbit"}, 2, "--track excludes --orbit"},
      {{map, "--waypoints", "0,0;1,1;2,2;3,3", "--frames", "9"}, 2, "--frames: a flight through waypoints"},
      {{map, "--orbit", "1,2,3"}, 2, "--orbit: expected [CX,CY][:RADIUS][:HEIGHT]"},
      {{map, "--orbit", "90000,0"}, 2, "--orbit: the centre (90000, 0) lies off the map"},
      {{map, "--orbit", ":0.5"}, 2, "the radius must be a number of map units, 1 or more"},
      {{map}, 2, "give the flight's --waypoints, a --track to follow or an --orbit"},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args{"make-path"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    args.insert(args.end(), {"-o", script});
    const auto run = Cli(args);
    EXPECT_EQ(run.Exit, c.Exit) << testing::Joined(args) << "\n" << run.Out;
    EXPECT_NE(run.Out.find(c.Says), std::string::npos) << testing::Joined(args) << "\n" << run.Out;
  }
  // A track longer than a script holds is cut, with a warning.
  const std::string zigzag = testing::WriteFileText(dir + "/zigzag.gpx", Gpx({{1, 1}, {38, 1}, {38, 28}, {1, 28}, {1, 2}, {37, 2}}));
  const auto run = Cli({"make-path", map, "-o", script, "--track", zigzag, "--speed", "Very Slow"});
  ASSERT_EQ(run.Exit, 0) << run.Out;
  EXPECT_NE(run.Out.find("warning: the track needs"), std::string::npos) << run.Out;
}

}  // namespace
}  // namespace moravane
