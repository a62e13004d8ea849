// Flight path generation: the spline, the speed table, frame counts and the frame limit, the
// map coordinates and ground of each frame, the direction of travel, and the smoothed heights.
#include "animation/path_generator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/map_fixture.h"

namespace moravane {
namespace {

// A 3 x 3 net whose point k (1..9) has height 10 k, laid out so that the path box's pixel (x, y)
// of a 300 x 150 box is map point (-500 + x / 300 x 1000, 250 - y / 150 x 500).
std::unique_ptr<TNet> SmallNet() {
  testing::TMapRecipe recipe;
  recipe.Height = [](int r, int c) { return static_cast<std::int16_t>(10 * (r * 3 + c + 1)); };
  auto net = testing::MakeNet(recipe);
  net->Header.GridXMin = Real48::From(-500);
  net->Header.GridYMax = Real48::From(250);
  net->Header.MapWidth = 1000;
  net->Header.MapHeight = 500;
  return net;
}

std::vector<TWaypoint> Line(int count, int x0, int dx, int y) {
  std::vector<TWaypoint> v;
  for (int i = 0; i < count; ++i) v.push_back({static_cast<std::int16_t>(x0 + i * dx), static_cast<std::int16_t>(y)});
  return v;
}

TEST(PathGenerator, BSplineValue) {
  EXPECT_DOUBLE_EQ(BSplineValue(0, 0, 6, 12, 18), 6);  // (p0 + 4 p1 + p2) / 6
  EXPECT_DOUBLE_EQ(BSplineValue(1, 0, 6, 12, 18), 12);  // (p1 + 4 p2 + p3) / 6
  EXPECT_DOUBLE_EQ(BSplineValue(0.5, 0, 6, 12, 18), 9);
  EXPECT_DOUBLE_EQ(BSplineValue(0, 0, 0, 6, 0), 1);
  EXPECT_DOUBLE_EQ(BSplineValue(0.5, 0, 0, 6, 0), 2.875);
  EXPECT_DOUBLE_EQ(BSplineValue(1, 0, 0, 6, 0), 4);
  // Control values across the whole 16-bit range: the coefficients 262140, -393210, 0 and 65532
  // fit an int, and (262140 / 64 - 393210 / 16 + 65532) / 6 = 7508.71875.
  EXPECT_DOUBLE_EQ(BSplineValue(0.25, -32768, 32767, -32768, 32767), 7508.71875);
}

TEST(PathGenerator, SpeedTextsAreComparedExactly) {
  const std::pair<const char*, int> cases[] = {
      {"Very Fast", 10}, {"Fast", 20},   {"Moderate", 30}, {"Slow", 40},     {"Very Slow", 50},
      {"very fast", 50}, {"FAST", 50},   {"Fast ", 50},    {" Moderate", 50}, {"", 50},
  };
  for (const auto& [text, steps] : cases) EXPECT_EQ(SpeedSteps(text), steps) << '"' << text << '"';
}

TEST(PathGenerator, FramesPerVertexIntervalUpToTheLimit) {
  auto net = SmallNet();
  struct TCase {
    int Vertices;
    const char* Speed;
    int Frames;
  };
  for (const TCase& c : {TCase{4, "Very Fast", 10}, TCase{5, "Moderate", 60}, TCase{3, "Fast", 0},
                         TCase{32, "Very Slow", 721}}) {
    TFrameBuffer frames;
    TPathGenerator generator(*net, 300, 150, 100, 500, frames);
    const auto v = Line(c.Vertices, 5, 9, 75);
    generator.TraceSpline(c.Vertices, v.data(), SpeedSteps(c.Speed), nullptr);
    EXPECT_EQ(generator.FrameCount(), c.Frames) << c.Vertices << " vertices, " << c.Speed;
  }
}

TEST(PathGenerator, TheCurveIsDrawnInFullBeyondTheFrameLimit) {
  auto net = SmallNet();
  TFrameBuffer frames;
  TPathGenerator generator(*net, 300, 150, 100, 500, frames);
  // 29 intervals of 50 steps from x = 5 to x = 284: the 721st frame is in interval 15, near x 140.
  const auto v = Line(32, 5, 9, 75);
  TBitmap box(300, 150);
  box.Fill(Rgb(0, 0, 255));
  TCanvas canvas(box);
  generator.TraceSpline(32, v.data(), 50, &canvas);
  ASSERT_EQ(generator.FrameCount(), 721);
  EXPECT_LT(frames.Frames[720].CameraX, 0);  // the last frame kept is west of the centre
  EXPECT_EQ(box.GetPixel(270, 73), Rgb(0, 0, 255));
  EXPECT_EQ(box.GetPixel(270, 74), Rgb(255, 255, 255));  // 2 pixels wide
  EXPECT_EQ(box.GetPixel(270, 75), Rgb(255, 255, 255));
  EXPECT_EQ(box.GetPixel(270, 76), Rgb(0, 0, 255));
  // The pen is put back as it was.
  EXPECT_EQ(canvas.Pen().Width, 1);
}

TEST(PathGenerator, AStraightEastwardPathLooksTheViewDistanceEast) {
  auto net = SmallNet();
  TFrameBuffer frames;
  TPathGenerator generator(*net, 300, 150, 100, 500, frames);
  const auto v = Line(4, 30, 30, 75);  // 30 pixels apart, left to right
  generator.TraceSpline(4, v.data(), 30, nullptr);
  ASSERT_EQ(generator.FrameCount(), 30);
  for (int i = 0; i < 30; ++i) {
    const TPathFrame& f = frames.Frames[i];
    EXPECT_EQ(f.TargetX, f.CameraX + 500) << i;
    EXPECT_EQ(f.TargetY, f.CameraY) << i;
    EXPECT_EQ(f.CameraY, 0);  // y 75 of 150 is the middle
  }
  // The curve starts at (P1 + 4 P2 + P3) / 6 = x 60, map -500 + 60 / 300 x 1000 = -300.
  EXPECT_EQ(frames.Frames[0].CameraX, -300);
  EXPECT_EQ(frames.Frames[1].CameraX, -297);  // x 61: -296.67
  EXPECT_EQ(frames.Frames[29].CameraX, -203);  // x 89: -203.33
}

TEST(PathGenerator, GroundUnderTheCameraIncludingTheEdges) {
  auto net = SmallNet();
  struct TCase {
    std::int16_t X, Y;
    double CameraX, CameraY, CameraZ;
  };
  const TCase cases[] = {
      {150, 75, 0, 0, 50 + 100},       // column 2, row 2: point 5
      {300, 150, 500, -250, 90 + 100}, // the far corner: column 3, row 3
      {10, 10, -467, 217, 10 + 100},   // rounds to column 0 and row 0: the first point
      {10, 140, -467, -217, 70 + 100}, // column 0, row 3: point 7
      {299, 1, 497, 247, 30 + 100},    // column 3, row 0: point 3
  };
  for (const TCase& c : cases) {
    TFrameBuffer frames;
    TPathGenerator generator(*net, 300, 150, 100, 500, frames);
    generator.AddFrame(c.X, c.Y, {0, 500});
    ASSERT_EQ(generator.FrameCount(), 1);
    const TPathFrame& f = frames.Frames[0];
    SCOPED_TRACE(std::to_string(c.X) + ", " + std::to_string(c.Y));
    EXPECT_EQ(f.CameraX, c.CameraX);
    EXPECT_EQ(f.CameraY, c.CameraY);
    EXPECT_EQ(f.CameraZ, c.CameraZ);
    EXPECT_EQ(f.TargetX, c.CameraX);
    EXPECT_EQ(f.TargetY, c.CameraY + 500);
  }
}

TEST(PathGenerator, StepsWithoutLengthKeepADirection) {
  auto net = SmallNet();
  const TWaypoint p{150, 75};
  struct TCase {
    std::vector<TWaypoint> Vertices;
    double TargetDX, TargetDY;  // of the first frame
  };
  const TCase cases[] = {
      // The first interval stands still; the flight then goes north: the first frames look north.
      {{p, p, p, p, {150, 15}}, 0, 500},
      // A flight that never moves looks east.
      {{p, p, p, p}, 500, 0},
  };
  for (const TCase& c : cases) {
    TFrameBuffer frames;
    TPathGenerator generator(*net, 300, 150, 100, 500, frames);
    generator.TraceSpline(static_cast<int>(c.Vertices.size()), c.Vertices.data(), 10, nullptr);
    const TPathFrame& f = frames.Frames[0];
    EXPECT_EQ(f.TargetX - f.CameraX, c.TargetDX);
    EXPECT_EQ(f.TargetY - f.CameraY, c.TargetDY);
  }
  TFrameBuffer frames;
  TPathGenerator generator(*net, 300, 150, 100, 500, frames);
  TDirection d{1, 2};
  EXPECT_FALSE(generator.StepDirection(3, 4, 3, 4, d));
  EXPECT_EQ(d.X, 1);
  EXPECT_EQ(d.Y, 2);
  ASSERT_TRUE(generator.StepDirection(0, 0, 3, 4, d));  // 5 pixels right and down
  EXPECT_DOUBLE_EQ(d.X, 300);
  EXPECT_DOUBLE_EQ(d.Y, -400);
}

TFrameBuffer Heights(std::vector<double> z) {
  TFrameBuffer frames;
  for (std::size_t i = 0; i < z.size(); ++i) frames.Frames[i].CameraZ = z[i];
  frames.LastFrame = static_cast<std::int16_t>(z.size() - 1);
  return frames;
}

TEST(PathGenerator, SmoothHeights) {
  // Ten frames: the middle ones average five, the first and last two copy frames 2 and 7.
  const TFrameBuffer ten = Heights({0, 10, 20, 30, 40, 50, 60, 70, 80, 200});
  EXPECT_EQ(SmoothHeights(ten, 0, 1), (std::vector<double>{20, 20, 20, 30, 40, 50, 60, 92, 92, 92}));
  // Raised to the minimum height before the factor; rounded to the nearest, halves to even.
  EXPECT_EQ(SmoothHeights(ten, 45, 0.5), (std::vector<double>{22, 22, 22, 22, 22, 25, 30, 46, 46, 46}));
  EXPECT_EQ(SmoothHeights(ten, 1000, 0.5), std::vector<double>(10, 500));
  // Fewer than five frames all take their mean.
  EXPECT_EQ(SmoothHeights(Heights({10, 20, 60}), 0, 1), (std::vector<double>{30, 30, 30}));
  EXPECT_EQ(SmoothHeights(Heights({7}), 0, 2), (std::vector<double>{14}));
  TFrameBuffer none;
  none.LastFrame = -1;
  EXPECT_TRUE(SmoothHeights(none, 0, 1).empty());
}

}  // namespace
}  // namespace moravane
