// Flights made without drawing a path: along a track, at the speed's steps or spread over it, and
// round a point, closing on itself.
#include "animation/track_flight.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/map_fixture.h"

namespace moravane {
namespace {

// 51 x 41 points 20 map units apart, heights rising 2 a column eastwards from 100; one height step
// a map unit. Point (c, r) lies at X(c), Y(r).
std::unique_ptr<TNet> Slope() {
  testing::TMapRecipe r;
  r.Cols = 51, r.Rows = 41;
  r.ExtentX = 1020, r.ExtentY = 820;
  r.NetScale = 10;
  r.HeightDivisor = 1;
  r.Height = [](int, int col) { return static_cast<std::int16_t>(100 + 2 * col); };
  auto net = testing::MakeNet(r);
  net->Header.MapWidth = 1000;
  net->Header.MapHeight = 800;
  return net;
}

double X(double c) { return -510 + 20 * c; }
double Y(double r) { return 410 - 20 * r; }

TEST(TrackFlight, FramesFollowTheTrackAtTheSpeedsStepLookingAheadAlongIt) {
  const auto net = Slope();
  // East along row 20 from column 5 to 45 (800 map units), then north to row 10 (200).
  const std::vector<TGridXY> track{{5, 20}, {45, 20}, {45, 10}};
  TTrackFlight flight;
  flight.Height = 30;
  flight.Steps = 25;  // 1000 / (8 x 25) = 5 map units a frame
  flight.ViewDistance = 100;
  auto frames = std::make_unique<TFrameBuffer>();
  auto made = TrackFrames(*net, track, flight, *frames);
  ASSERT_TRUE(made) << made.Error().Message();
  EXPECT_DOUBLE_EQ(made.Value().Length, 1000);
  EXPECT_EQ(made.Value().Frames, 201);
  EXPECT_EQ(made.Value().FramesWanted, 201);
  EXPECT_EQ(frames->LastFrame, 200);
  struct TExpected {
    int Frame;
    TPathFrame Is;
  } expected[] = {
      {0, {X(5), Y(20), 100 + 2 * 5 + 30, X(10), Y(20)}},
      {10, {X(7.5), Y(20), 100 + 2 * 8 + 30, X(12.5), Y(20)}},  // over column 7.5: the even 8 below it
      {150, {X(42.5), Y(20), 100 + 2 * 42 + 30, X(45), Y(17.5)}},  // looking round the corner
      {200, {X(45), Y(10), 100 + 2 * 45 + 30, X(45), Y(5)}},  // past the end: along its last direction
  };
  for (const TExpected& e : expected) EXPECT_EQ(frames->Frames[static_cast<std::size_t>(e.Frame)], e.Is) << e.Frame;

  // Spread over the whole track, and cut at what a script holds.
  flight.Frames = 5;
  made = TrackFrames(*net, track, flight, *frames);
  ASSERT_TRUE(made);
  EXPECT_EQ(frames->LastFrame, 4);
  EXPECT_EQ(frames->Frames[1].CameraX, X(17.5));  // a quarter of the way: 250 of the 1000
  EXPECT_EQ(frames->Frames[4].CameraY, Y(10));  // at the end
  flight.Frames.reset();
  flight.Steps = 50;  // 2.5 map units a frame
  flight.Height = 0;
  const std::vector<TGridXY> longer{{0, 20}, {50, 20}, {50, 0}, {0, 0}};  // 2400 map units
  made = TrackFrames(*net, longer, flight, *frames);
  ASSERT_TRUE(made);
  EXPECT_EQ(made.Value().FramesWanted, 961);
  EXPECT_EQ(made.Value().Frames, MaxFrames);
  EXPECT_DOUBLE_EQ(made.Value().Flown, 720 * 2.5);
  EXPECT_EQ(frames->LastFrame, MaxFrames - 1);

  for (const auto& bad : {std::vector<TGridXY>{{3, 3}}, std::vector<TGridXY>{{3, 3}, {3, 3}}, std::vector<TGridXY>{}})
    EXPECT_FALSE(TrackFrames(*net, bad, flight, *frames));
  flight.Frames = MaxFrames + 1;
  EXPECT_FALSE(TrackFrames(*net, track, flight, *frames));
}

TEST(TrackFlight, ATurntableClosesOnItselfLookingAtItsCentre) {
  const auto net = Slope();
  TOrbit orbit;
  orbit.CentreX = X(30), orbit.CentreY = Y(25);  // (90, -90), height 160
  orbit.Radius = 300;
  orbit.StartAngle = 90;
  orbit.Height = 200;
  orbit.Frames = 37;
  auto frames = std::make_unique<TFrameBuffer>();
  ASSERT_TRUE(OrbitFrames(*net, orbit, *frames));
  ASSERT_EQ(frames->LastFrame, 36);
  EXPECT_EQ(frames->Frames[36], frames->Frames[0]);  // the last frame is the first
  EXPECT_EQ(frames->Frames[0], (TPathFrame{90, 210, 360, 90, -90, 160}));
  EXPECT_EQ(frames->Frames[9], (TPathFrame{-210, -90, 360, 90, -90, 160}));  // a quarter on, counter-clockwise
  for (int k = 0; k < 36; ++k) {
    const TPathFrame& f = frames->Frames[static_cast<std::size_t>(k)];
    EXPECT_NEAR(std::hypot(f.CameraX - 90, f.CameraY + 90), 300, 0.75) << k;
    EXPECT_NE(f, frames->Frames[static_cast<std::size_t>(k + 1)]) << k;
  }
  for (auto change : {+[](TOrbit& o) { o.CentreX = 900; }, +[](TOrbit& o) { o.Radius = 0.5; },
                      +[](TOrbit& o) { o.Frames = 2; }, +[](TOrbit& o) { o.Frames = MaxFrames + 1; }}) {
    TOrbit bad = orbit;
    change(bad);
    EXPECT_FALSE(OrbitFrames(*net, bad, *frames));
  }
}

}  // namespace
}  // namespace moravane
