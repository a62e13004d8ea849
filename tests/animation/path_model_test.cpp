// The path editor's model: the plan box, placing, picking and dragging vertices, the buttons'
// states, Reset, Generate with its heights, and Save.
#include "animation/path_model.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "animation/script_file.h"
#include "support/map_fixture.h"
#include "support/pixels.h"

namespace moravane {
namespace {

class PathModel : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::FillNet(Net, testing::FlatMapRecipe());
    Model.Open(Net);
  }
  void Press(int x, int y) {
    Model.PathBoxMouseDown(x, y);
    Model.PathBoxMouseUp();
  }
  void Drag(int fromX, int fromY, int toX, int toY) {
    Model.PathBoxMouseDown(fromX, fromY);
    Model.PathBoxMouseMove(toX, toY);
    Model.PathBoxMouseUp();
  }
  TWaypoint Vertex(int i) const { return Model.Waypoints[static_cast<std::size_t>(i - 1)]; }

  TViewNet Net;
  TPathModel Model;
};

TEST_F(PathModel, TheBoxLiesOverThePlanSizedForTheGrid) {
  // 51 / 101 x 321 = 162.09: 321 x 162 about the centre (160, 160) of the 321-pixel group.
  EXPECT_EQ(Model.PathBox(), (TRect{0, 79, 321, 241}));
  EXPECT_EQ(Model.Box().Width(), 321);
  EXPECT_EQ(Model.Box().Height(), 162);
  EXPECT_EQ(Model.FlatImage.Plan.Width(), 101);
  EXPECT_EQ(Model.FlatImage.Plan.Height(), 51);
  EXPECT_TRUE(testing::SamePixels(Model.Box(), Model.FlatImage.Picture));
}

TEST_F(PathModel, APressNearAVertexPicksTheFirstPlacedOtherwiseAppends) {
  Press(100, 100);
  Press(108, 100);  // 8 pixels away: a new vertex
  ASSERT_EQ(Model.WaypointCount, 2);
  Press(104, 94);  // within 6 of both in both directions: the first is picked and moved there
  EXPECT_EQ(Model.WaypointCount, 2);
  EXPECT_EQ(Model.CurrentWaypoint, 1);
  EXPECT_EQ(Vertex(1), (TWaypoint{104, 94}));
  EXPECT_EQ(Vertex(2), (TWaypoint{108, 100}));
  Press(114, 107);  // 7 down from vertex 2: appended
  EXPECT_EQ(Model.WaypointCount, 3);
  EXPECT_EQ(Model.CurrentWaypoint, 3);
}

TEST_F(PathModel, DraggingKeepsTheVertexOnTheBoxEdges) {
  Press(50, 50);
  Drag(50, 50, -20, 500);
  EXPECT_EQ(Vertex(1), (TWaypoint{0, 162}));
  Drag(0, 162, 1000, -5);
  EXPECT_EQ(Vertex(1), (TWaypoint{321, 0}));
  // Moving without a pressed button changes nothing.
  Model.PathBoxMouseMove(30, 30);
  EXPECT_EQ(Vertex(1), (TWaypoint{321, 0}));
}

TEST_F(PathModel, ThirtyTwoVerticesAtMostAndThe33rdPressDragsTheCurrentOne) {
  for (int i = 0; i < 32; ++i) {
    Press(5 + 9 * i, i % 2 ? 40 : 120);
    EXPECT_EQ(Model.GenerateEnabled, i >= 3) << "after vertex " << i + 1;
  }
  Model.PathBoxMouseDown(200, 150);  // away from every vertex
  EXPECT_EQ(Model.WaypointCount, 32);
  EXPECT_EQ(Model.CurrentWaypoint, 32);
  Model.PathBoxMouseMove(300, 10);
  Model.PathBoxMouseUp();
  EXPECT_EQ(Vertex(32), (TWaypoint{300, 10}));
}

TEST_F(PathModel, MarksAreDrawnInvertingSoMovingAVertexBackRestoresTheBox) {
  for (auto [x, y] : {std::pair{40, 40}, {120, 60}, {200, 30}, {260, 120}}) Press(x, y);
  const TBitmap before = Model.Box();
  EXPECT_FALSE(testing::SamePixels(before, Model.FlatImage.Picture));
  Model.PathBoxMouseDown(120, 60);
  Model.PathBoxMouseMove(150, 140);
  Model.PathBoxMouseMove(120, 60);
  Model.PathBoxMouseUp();
  EXPECT_TRUE(testing::SamePixels(Model.Box(), before));
}

TEST_F(PathModel, GenerateGivesHeightsAboveTheGroundAndResetClearsThePath) {
  for (auto [x, y] : {std::pair{40, 40}, {120, 60}, {200, 30}, {260, 120}}) Press(x, y);
  Model.Speed = "Very Fast";
  Model.GenerateClick();
  EXPECT_EQ(Model.Frames.LastFrame, 9);
  EXPECT_DOUBLE_EQ(Model.HeightFactor, 0.5);
  EXPECT_TRUE(Model.SaveEnabled);
  // Height 100 over ground 200, half a map unit per step.
  EXPECT_EQ(Model.SmoothHeights(), std::vector<double>(10, 150));
  Model.MinHeight = 400;
  EXPECT_EQ(Model.SmoothHeights(), std::vector<double>(10, 200));
  // The curve is white over the blue of the flat map.
  int white = 0;
  for (int y = 0; y < Model.Box().Height(); ++y)
    for (int x = 0; x < Model.Box().Width(); ++x) white += Model.Box().GetPixel(x, y) == Rgb(255, 255, 255);
  EXPECT_GT(white, 100);

  Model.ResetClick();
  EXPECT_EQ(Model.WaypointCount, 0);
  EXPECT_EQ(Model.CurrentWaypoint, 0);
  EXPECT_EQ(Model.Frames.LastFrame, 0);
  EXPECT_FALSE(Model.GenerateEnabled);
  EXPECT_TRUE(Model.SaveEnabled);
  EXPECT_TRUE(testing::SamePixels(Model.Box(), Model.FlatImage.Picture));
  // Nothing to save until the next generation: no file is made.
  const std::string path = testing::TestOutputDir() + "/reset_path.srp";
  std::filesystem::remove(path);
  EXPECT_FALSE(Model.SaveClick(path));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PathModel, EachGenerationStartsFromARepaintedBox) {
  TPathModel fresh;
  fresh.Open(Net);
  for (auto [x, y] : {std::pair{40, 40}, {120, 60}, {200, 30}, {260, 120}}) {
    Press(x, y);
    fresh.PathBoxMouseDown(x, y == 60 ? 100 : y);
    fresh.PathBoxMouseUp();
  }
  Model.GenerateClick();
  Drag(120, 60, 120, 100);  // the earlier curve stays until the next generation
  Model.GenerateClick();
  fresh.GenerateClick();
  EXPECT_TRUE(testing::SamePixels(Model.Box(), fresh.Box()));
}

TEST_F(PathModel, SaveWritesTheSmoothedHeights) {
  for (auto [x, y] : {std::pair{40, 40}, {120, 60}, {200, 30}, {260, 120}, {300, 150}}) Press(x, y);
  Model.Speed = "Fast";
  Model.GenerateClick();
  const std::string path = testing::TestOutputDir() + "/saved_path.srp";
  ASSERT_TRUE(Model.SaveClick(path)) << path;
  TFrameBuffer loaded;
  ASSERT_TRUE(LoadScriptFile(path, loaded));
  ASSERT_EQ(loaded.LastFrame, 39);
  for (int i = 0; i <= 39; ++i) {
    TPathFrame expected = Model.Frames.Frames[i];
    expected.CameraZ = 150;
    EXPECT_EQ(loaded.Frames[i], expected) << i;
  }
}

}  // namespace
}  // namespace moravane
