// The plan image: its box laid out for the grid, the height colours in true colour and on a
// 256-colour display, and the plan stretched over the box.
#include "params/flat_image.h"

#include <gtest/gtest.h>

#include "render/colour_tables.h"

namespace moravane {
namespace {

struct TSizeCase {
  TPoint Grid;
  int Width, Height, Left, Top;
};

TEST(FlatImage, SizeToGridFitsTheLongerSideAndKeepsTheCentre) {
  // The control starts 120 x 120 at (10, 20): its centre (70, 80) stays where it is.
  const TSizeCase cases[] = {
      {{101, 51}, 120, 61, 10, 50},   // 51 / 101 x 120 = 60.59 -> 61
      {{51, 101}, 61, 120, 40, 20},
      {{65, 65}, 120, 120, 10, 20},   // square
      {{241, 1}, 120, 0, 10, 80},     // 0.498 rounds to 0
      {{3, 2}, 120, 80, 10, 40},
      {{8, 3}, 120, 45, 10, 58},      // 45 exactly: 3 / 8 x 120
      {{16, 3}, 120, 22, 10, 69},     // 22.5, a tie, goes to the even 22
  };
  for (const TSizeCase& c : cases) {
    TFlatImage image;
    image.BoxSize = 120;
    image.Left = 10, image.Top = 20, image.Width = 120, image.Height = 120;
    image.SizeToGrid(c.Grid);
    SCOPED_TRACE(std::to_string(c.Grid.X) + " x " + std::to_string(c.Grid.Y));
    EXPECT_EQ(image.Width, c.Width);
    EXPECT_EQ(image.Height, c.Height);
    EXPECT_EQ(image.Left, c.Left);
    EXPECT_EQ(image.Top, c.Top);
    EXPECT_EQ(image.Plan.Width(), c.Grid.X);
    EXPECT_EQ(image.Plan.Height(), c.Grid.Y);
  }
}

TEST(FlatImage, TrueColourRunsFromBlueThroughLightGreenToRed) {
  TFlatImage image;
  image.MinZ = 100;
  image.MaxZ = 300;
  EXPECT_EQ(image.HeightColour(100), Rgb(0, 0, 255));
  EXPECT_EQ(image.HeightColour(200), Rgb(180, 255, 180));
  EXPECT_EQ(image.HeightColour(300), Rgb(255, 0, 0));
  // Outside the range the components keep their low 8 bits: L = -0.005 gives -2, -4, 255.
  EXPECT_EQ(image.HeightColour(99), Rgb(254, 252, 255));
  // A flat map shows everything as its lowest ground.
  image.MaxZ = 100;
  EXPECT_EQ(image.HeightColour(100), Rgb(0, 0, 255));
  EXPECT_EQ(image.HeightColour(-1), Rgb(0, 0, 255));
}

TEST(FlatImage, EightBitBandsStayInsideTheContourTable) {
  struct TCase {
    std::int16_t MinZ, MaxZ, Z;
    int Entry;
  };
  const TCase cases[] = {
      {0, 140, 0, 14},      // step 10: black
      {0, 140, 75, 7},      // red
      {0, 140, 140, 0},     // grey
      {0, 140, 149, 0},
      {0, 149, 149, 0},     // (149 - 0) div 14 = 10: band 14, not beyond
      {0, 300, 300, 0},     // step 21: band 14 (294..314) is the top
      {0, 140, 10000, 0},   // far above: still grey
      {0, 140, -1, 14},     // a point without height, -1 div 10 = 0: black
      {0, 140, -10, 15},    // a band below the lowest: white
      {0, 140, -32768, 15}, // far below
      {0, 5, 0, 14},        // a range below 14 steps: bands one step high
      {0, 5, 5, 9},
      {7, 7, 7, 14},        // no range at all
      {7, 7, 100, 0},
  };
  for (const TCase& c : cases) {
    TFlatImage image(TDisplay::Palette256());
    image.MinZ = c.MinZ;
    image.MaxZ = c.MaxZ;
    SCOPED_TRACE(std::to_string(c.MinZ) + ".." + std::to_string(c.MaxZ) + " z " + std::to_string(c.Z));
    EXPECT_EQ(image.HeightColour(c.Z), kContourColours16[c.Entry]);
  }
}

TEST(FlatImage, PlottedHeightsAreStretchedOverTheBox) {
  for (const TDisplay& display : {TDisplay::TrueColour(), TDisplay::Palette256()}) {
    TFlatImage image(display);
    image.BoxSize = 120;
    image.Width = image.Height = 120;
    image.SizeToGrid({2, 1});
    image.MinZ = 0;
    image.MaxZ = 140;
    image.PlotHeight({0, 0}, 0);
    image.PlotHeight({1, 0}, 140);
    image.PlotHeight({5, 5}, 140);  // outside the plan: ignored
    image.ShowPlan();
    ASSERT_EQ(image.Picture.Width(), 120);
    ASSERT_EQ(image.Picture.Height(), 60);
    EXPECT_EQ(image.Picture.IsIndexed(), display.HasPalette());
    const TColour low = image.HeightColour(0), high = image.HeightColour(140);
    EXPECT_NE(low, high);
    EXPECT_EQ(image.Plan.GetPixel(0, 0), low);
    EXPECT_EQ(image.Plan.GetPixel(1, 0), high);
    for (int y : {0, 59}) {
      EXPECT_EQ(image.Picture.GetPixel(0, y), low);
      EXPECT_EQ(image.Picture.GetPixel(59, y), low);
      EXPECT_EQ(image.Picture.GetPixel(60, y), high);
      EXPECT_EQ(image.Picture.GetPixel(119, y), high);
    }
  }
}

}  // namespace
}  // namespace moravane
