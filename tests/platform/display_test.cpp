// The display facts and what pictures made for a display are like.

#include <gtest/gtest.h>

#include "platform/display.h"

namespace moravane {
namespace {

TEST(Display, Defaults) {
  for (const TDisplay& d : {TDisplay::TrueColour(), TDisplay::Palette256()}) {
    EXPECT_EQ(d.ReservedColours(), 20);
    EXPECT_EQ(d.PixelsPerInch(), 96);
    EXPECT_EQ(d.DesktopRect(), (TRect{0, 0, 800, 600}));
    EXPECT_EQ(ColourOf(d.SystemPalette().Entries[7]), Rgb(192, 192, 192));
    EXPECT_EQ(ColourOf(d.SystemPalette().Entries[248]), Rgb(128, 128, 128));
  }
  EXPECT_EQ(TDisplay::TrueColour().BitsPerPixel(), 32);
  EXPECT_FALSE(TDisplay::TrueColour().HasPalette());
  EXPECT_EQ(TDisplay::Palette256().BitsPerPixel(), 8);
  EXPECT_TRUE(TDisplay::Palette256().HasPalette());
}

TEST(Display, PicturesTakeTheDisplaysFormatAndStaticColours) {
  // On the 256-colour display a plain colour comes out as the nearest static colour, and plain
  // white is white; in true colour it is exact.
  const TDisplay palette = TDisplay::Palette256(), trueColour = TDisplay::TrueColour();
  TBitmap indexed = palette.MakeBitmap(4, 4), rgb = trueColour.MakeBitmap(4, 4);
  EXPECT_TRUE(indexed.IsIndexed());
  EXPECT_FALSE(rgb.IsIndexed());
  for (TBitmap* b : {&indexed, &rgb}) {
    b->SetPixel(0, 0, Rgb(255, 255, 255));
    b->SetPixel(1, 0, Rgb(200, 30, 20));
  }
  EXPECT_EQ(indexed.GetPixel(0, 0), Rgb(255, 255, 255));
  EXPECT_EQ(indexed.GetPixel(1, 0), Rgb(255, 0, 0));
  EXPECT_EQ(rgb.GetPixel(1, 0), Rgb(200, 30, 20));
}

TEST(Display, SettingsAndTheCanvasItMakes) {
  TDisplay d;
  d.SetPixelsPerInch(120);
  d.SetDesktopSize(1920, -5);
  d.SetReservedColours(33);
  EXPECT_EQ(d.PixelsPerInch(), 120);
  EXPECT_EQ(d.DesktopRect(), (TRect{0, 0, 1920, 0}));
  EXPECT_EQ(d.ReservedColours(), 33);
  d.SetPixelsPerInch(0);
  EXPECT_EQ(d.PixelsPerInch(), 96);

  TBitmap b = d.MakeBitmap(40, 20);
  TCanvas canvas = d.MakeCanvas(b);
  EXPECT_EQ(canvas.PixelsPerInch(), 96);
  EXPECT_EQ(canvas.Fonts(), &d.Fonts());
  TLogFont lf{};
  lf.Height = 12;
  lf.SetFace("Arial");
  auto font = canvas.CreateFont(lf);
  ASSERT_TRUE(font.Ok()) << font.Error().Message();
  // Copies share the engine, and so its cache.
  TDisplay copy = d;
  auto again = copy.Fonts().Create(lf);
  ASSERT_TRUE(again.Ok());
  EXPECT_EQ(again.Value().get(), font.Value().get());
}

}  // namespace
}  // namespace moravane
