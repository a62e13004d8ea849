// Vector features laid on a grid: lines clipped and split to what a map holds, areas giving their
// terrain to the cells whose centres they cover, points as spots and labels, the styles by the
// features' tags and layers, and the limit of objects a map holds.
#include "import/vector_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/codes.h"

namespace moravane {
namespace {

using TKind = TVectorFeature::TKind;

TVectorFeature Feature(TKind kind, std::vector<std::vector<TGridXY>> parts, TFeatureFields fields = {}) {
  return {kind, std::move(parts), std::move(fields)};
}

std::vector<TGridXY> PointsOf(const TGraphObject& o) {
  std::vector<TGridXY> out;
  for (const TOverlayPoint& p : o.Points) out.push_back({p.X.ToDouble(), p.Y.ToDouble()});
  return out;
}

// A grid of 11 x 9 points (10 x 8 cells).
constexpr int kCols = 11, kRows = 9;

TEST(VectorPlacement, LinesAreClippedToTheGridAndStyledByTheirKind) {
  struct TCase {
    const char* What;
    std::vector<TGridXY> Line;
    TFeatureFields Fields;
    std::string Layer;
    std::vector<std::vector<TGridXY>> Pens;
    TColour Colour;
    int Width;
  } cases[] = {
      {"across the map", {{-5, 4}, {15, 4}}, {{"highway", "primary"}}, "lines", {{{0, 4}, {10, 4}}}, Rgb(0xDC, 0x78, 0x46), 4},
      {"in and out and in again", {{2, -2}, {2, 2}, {5, 2}, {5, -2}, {8, -2}, {8, 2}}, {{"waterway", "river"}}, "x",
       {{{2, 0}, {2, 2}, {5, 2}, {5, 0}}, {{8, 0}, {8, 2}}}, Rgb(0x3C, 0x78, 0xC8), 4},
      {"on the far edges", {{10, 0}, {10, 8}, {0, 8}}, {{"fclass", "track"}}, "gis_osm_roads_free_1",
       {{{10, 0}, {10, 8}, {0, 8}}}, Rgb(0xA0, 0x78, 0x3C), 2},
      {"by its layer's name", {{1, 1}, {3, 3}}, {}, "gis_osm_roads_free_1", {{{1, 1}, {3, 3}}}, Rgb(0xDC, 0x78, 0x46), 3},
      {"of no kind", {{1, 1}, {3, 3}}, {{"name", "x"}}, "lines", {{{1, 1}, {3, 3}}}, Rgb(64, 64, 64), 1},
      {"off the map", {{-3, -3}, {-1, 20}}, {{"highway", "primary"}}, "x", {}, 0, 0},
      // Points on the line through their neighbours add nothing.
      {"straight", {{1, 1}, {2, 2}, {3, 3}, {3, 3}, {4, 4}}, {}, "x", {{{1, 1}, {4, 4}}}, Rgb(64, 64, 64), 1},
  };
  for (const TCase& c : cases) {
    TVectorPlacement placement(kCols, kRows, {});
    placement.Add(c.Layer, Feature(TKind::Line, {c.Line}, c.Fields));
    const auto objects = placement.Overlays();
    ASSERT_EQ(objects.size(), c.Pens.size()) << c.What;
    for (std::size_t i = 0; i < objects.size(); ++i) {
      EXPECT_EQ(objects[i]->Record.Kind, kOverlayPen) << c.What;
      EXPECT_EQ(PointsOf(*objects[i]), c.Pens[i]) << c.What;
      EXPECT_EQ(objects[i]->Record.Colour, c.Colour) << c.What;
      EXPECT_EQ(objects[i]->Record.PenWidth, c.Width) << c.What;
    }
  }
}

TEST(VectorPlacement, AreasGiveTheirTerrainToTheCellsWhoseCentresTheyCover) {
  // A forest over the west half with a hole, and a lake in the hole and beyond it: the smaller
  // area is laid over the larger one, and the hole keeps no forest.
  TVectorPlacement placement(kCols, kRows, {});
  placement.Add("x", Feature(TKind::Area, {{{0, 0}, {6, 0}, {6, 8}, {0, 8}}, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}},
                             {{"landuse", "forest"}}));
  placement.Add("lakes", Feature(TKind::Area, {{{2, 2}, {5, 2}, {5, 4}, {2, 4}}}));
  placement.Add("x", Feature(TKind::Area, {{{6.8, 5}, {9.4, 5}, {9.4, 7.6}}}, {{"natural", "bare_rock"}}));
  const std::vector<int> codes = placement.Terrains();
  ASSERT_EQ(codes.size(), 80u);
  auto cell = [&](int row, int col) { return codes[static_cast<std::size_t>(row * 10 + col)]; };
  EXPECT_EQ(cell(0, 0), kTerrainForest);
  EXPECT_EQ(cell(7, 5), kTerrainForest);
  EXPECT_EQ(cell(0, 6), -1);         // the centre 6.5 lies east of the forest
  EXPECT_EQ(cell(1, 1), -1);         // the hole
  EXPECT_EQ(cell(1, 2), -1);
  EXPECT_EQ(cell(2, 1), -1);
  EXPECT_EQ(cell(2, 2), kTerrainWater);  // the lake over the hole's corner
  EXPECT_EQ(cell(3, 4), kTerrainWater);  // and over the forest
  EXPECT_EQ(cell(3, 5), kTerrainForest);  // east of the lake
  EXPECT_EQ(cell(4, 3), kTerrainForest);
  // The rock triangle: centres (7.5, 5.5), (8.5, 5.5) and (8.5, 6.5) inside, (7.5, 6.5) west of
  // its long side, (9.5, 5.5) east of 9.4.
  EXPECT_EQ(cell(5, 7), kTerrainRocks);
  EXPECT_EQ(cell(5, 8), kTerrainRocks);
  EXPECT_EQ(cell(6, 8), kTerrainRocks);
  EXPECT_EQ(cell(6, 7), -1);
  EXPECT_EQ(cell(5, 9), -1);
  EXPECT_TRUE(placement.Overlays().empty());  // areas draw no outline unless asked
}

TEST(VectorPlacement, OutlinesSpotsAndLabels) {
  TVectorOptions options;
  options.LabelField = "name";
  options.Outlines = true;
  TVectorPlacement placement(kCols, kRows, options);
  placement.Add("lakes", Feature(TKind::Area, {{{2, 2}, {5, 2}, {5, 4}}}));
  placement.Add("places", Feature(TKind::Point, {{{3, 4}}}, {{"name", "Alpha"}, {"place", "town"}}));
  placement.Add("places", Feature(TKind::Point, {{{9.5, 0.25}}}, {{"name", "Beta"}, {"place", "hamlet"}}));
  placement.Add("places", Feature(TKind::Point, {{{12, 4}}}, {{"name", "Outside"}}));
  placement.Add("places", Feature(TKind::Point, {{{1, 7}}}, {{"name", ""}, {"natural", "peak"}}));
  const auto objects = placement.Overlays();
  ASSERT_EQ(objects.size(), 4u);
  // The outline first, closed, in the lake layer's colour; then the spots.
  EXPECT_EQ(objects[0]->Record.Kind, kOverlayPen);
  EXPECT_EQ(PointsOf(*objects[0]), (std::vector<TGridXY>{{2, 2}, {5, 2}, {5, 4}, {2, 2}}));
  EXPECT_EQ(objects[0]->Record.Colour, Rgb(0x3C, 0x78, 0xC8));
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(objects[i]->Record.Kind, kOverlaySpot);
  EXPECT_EQ(PointsOf(*objects[2]), (std::vector<TGridXY>{{9.5, 0.25}}));
  const std::vector<TMapLabel>& labels = placement.Labels();
  ASSERT_EQ(labels.size(), 2u);  // a point without a name has a spot and no label
  EXPECT_EQ(labels[0].Text, "Alpha");
  EXPECT_EQ(labels[0].Column, 3);
  EXPECT_EQ(labels[0].Row, 4);
  EXPECT_EQ(labels[0].Rank, 2);
  EXPECT_EQ(labels[1].Text, "Beta");
  EXPECT_EQ(labels[1].Rank, 4);
  EXPECT_FALSE(labels[0].Height);  // on the terrain
  const std::vector<std::string> notes = placement.Notes();
  std::string all;
  for (const std::string& n : notes) all += n + "\n";
  EXPECT_NE(all.find("0 lines, 1 area (3 cells water), 3 points (2 labels)"), std::string::npos) << all;
  EXPECT_NE(all.find("1 feature lies outside the map"), std::string::npos) << all;
}

TEST(VectorPlacement, AMapHoldsWhatItsFormatCan) {
  // A line of more points than an object holds becomes pens that meet; objects beyond 32767 are
  // left out and said (the spots, drawn last, first).
  std::vector<TGridXY> zigzag;
  for (int i = 0; i < 70000; ++i) zigzag.push_back({i * (10.0 / 70000), 4 + (i % 2) * 0.05});
  TVectorPlacement placement(kCols, kRows, {});
  placement.Add("x", Feature(TKind::Line, {zigzag}));
  auto pens = placement.Overlays();
  ASSERT_EQ(pens.size(), 3u);
  EXPECT_EQ(pens[0]->Points.size(), 32767u);
  EXPECT_EQ(pens[1]->Points.size(), 32767u);
  EXPECT_EQ(pens[2]->Points.size(), 70000u - 2 * 32766);
  EXPECT_EQ(PointsOf(*pens[0]).back(), PointsOf(*pens[1]).front());

  TVectorOptions options;
  options.OverlaysBefore = 32760;
  TVectorPlacement crowded(kCols, kRows, options);
  for (int i = 0; i < 10; ++i) crowded.Add("x", Feature(TKind::Point, {{{1.0 * i, 1}}}));
  crowded.Add("x", Feature(TKind::Line, {{{0, 0}, {3, 3}}}));
  const auto objects = crowded.Overlays();
  ASSERT_EQ(objects.size(), 7u);
  EXPECT_EQ(objects[0]->Record.Kind, kOverlayPen);
  std::string all;
  for (const std::string& n : crowded.Notes()) all += n + "\n";
  EXPECT_NE(all.find("at most 32767 overlay objects: 4 lines, outlines and spots were left out"), std::string::npos)
      << all;
}

}  // namespace
}  // namespace moravane
