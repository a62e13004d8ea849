// Map text items: where a text is written, the pixel height of its font, the 16-bit limit of that
// height, what is put back afterwards, and the items that draw nothing.

#include <gtest/gtest.h>

#include "gfx/bitmap.h"
#include "gfx/canvas.h"
#include "gfx/font_engine.h"
#include "model/enh_string.h"

namespace moravane {
namespace {

// White is also what a new TBitmap is expected to hold: the tests call Blank with it on pictures
// that got no drawing.
constexpr TColour kWhite = Rgb(255, 255, 255);
constexpr TColour kRed = Rgb(255, 0, 0);
constexpr TColour kBlue = Rgb(0, 0, 200);

// The height serves two purposes. In an item it is the point size, while a font made straight from
// the engine takes it as pixels, so Font(13) is what an item of 10 points needs at 96 pixels per
// inch.
TLogFont Font(std::int16_t pointSize) {
  TLogFont lf{};
  lf.Height = pointSize;
  lf.SetFace("Arial");
  return lf;
}

TEnhString Item(const char* text, long double posX, long double posY, std::int16_t pointSize = 10) {
  TEnhString item;
  item.LogFont = Font(pointSize);
  item.PointSize = pointSize;
  item.Colour = kBlue;
  item.PosX = Real48::From(posX);
  item.PosY = Real48::From(posY);
  // Bounds that no measuring would give, with the right edge left of the left one, so that a test
  // can tell whether Draw or Measure wrote to them.
  item.Bounds = {-1, -2, -3, -4};
  item.Text = text;
  return item;
}

bool SameBounds(const TTextBounds& a, const TTextBounds& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

bool Blank(const TBitmap& b, TColour background) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.GetPixel(x, y) != background) return false;
  return true;
}

class EnhStringTest : public testing::Test {
 protected:
  // The canvases keep a pointer to the engine. As a member of the fixture it outlives them, since
  // they are local to the test bodies.
  TFontEngine Engine;
};

TEST_F(EnhStringTest, WritesAtTheRoundedFractionOfTheReferenceSize) {
  struct TCase {
    long double PosX, PosY;
    int Width, Height;
    int Left, Top;
  };
  // The size is the reference for the position, not that of the picture, which stays 800 x 600.
  // 0.1 and 0.9 have no exact binary form, so 64 and 432 rely on rounding: cutting off could give
  // one less.
  const TCase cases[] = {
      {0.5L, 0.25L, 800, 600, 400, 150},
      {0.5L, 0.5L, 5, 7, 2, 4},     // 2.5 -> 2 and 3.5 -> 4: halves to even
      {0.1L, 0.9L, 640, 480, 64, 432},
      {0, 0, 0, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    TBitmap picture(800, 600), expected(800, 600);
    TCanvas canvas(picture, &Engine, 96), direct(expected, &Engine, 96);
    TEnhString item = Item("Moravane", c.PosX, c.PosY);
    item.Draw(canvas, c.Width, c.Height);

    // The same text in the same 13-pixel font written straight at the expected corner.
    TLogFont lf = Font(13);
    auto font = Engine.Create(lf);
    ASSERT_TRUE(font.Ok()) << font.Error().Message();
    direct.SetFont(font.Value());
    direct.SetTextColour(kBlue);
    // Set to match what the item does; an opaque background would fill the text's cell and make
    // the pictures differ.
    direct.SetBackgroundMode(TBackgroundMode::Transparent);
    ASSERT_TRUE(direct.TextOut(c.Left, c.Top, "Moravane"));
    const TSize extent = font.Value()->TextExtent("Moravane");

    SCOPED_TRACE(testing::Message() << c.PosX << " x " << c.Width << ", " << c.PosY << " x " << c.Height);
    EXPECT_EQ(item.Bounds.Left, c.Left);
    EXPECT_EQ(item.Bounds.Top, c.Top);
    EXPECT_EQ(item.Bounds.Right, c.Left + extent.Width);
    EXPECT_EQ(item.Bounds.Bottom, c.Top + 13);
    for (int y = 0; y < 600; y += 1)
      for (int x = 0; x < 800; ++x)
        if (picture.GetPixel(x, y) != expected.GetPixel(x, y)) {
          ADD_FAILURE() << "pixel " << x << "," << y << " differs";
          // Ends the outer loop as well, because break leaves only the inner one: one differing
          // pixel is reported, not all of them.
          y = 600;
          break;
        }
  }
}

TEST_F(EnhStringTest, FontHeightIsPixelsPerInchTimesPointsDivSeventyTwo) {
  struct TCase {
    std::int16_t PointSize;
    int PixelsPerInch;
    int CellHeight;
  };
  // The division cuts off and does not round: 20 x 96 = 1920, and 1920 / 72 = 26.67 gives 26.
  const TCase cases[] = {
      {10, 96, 13},  // 960 div 72
      {12, 96, 16},
      {10, 72, 10},
      {8, 120, 13},  // 960 div 72 again
      {20, 96, 26},
  };
  for (const TCase& c : cases) {
    TBitmap picture(300, 100);
    TCanvas canvas(picture, &Engine, c.PixelsPerInch);
    TEnhString item = Item("Lake", 0, 0, c.PointSize);
    item.Draw(canvas, 300, 100);
    EXPECT_EQ(item.Bounds.Bottom - item.Bounds.Top, c.CellHeight) << c.PointSize << " pt at " << c.PixelsPerInch;
    EXPECT_EQ(item.LogFont.Height, c.PointSize) << "the height field holds the point size again";

    // An empty rectangle away from the item's position 0, 0. Measure has to keep this corner and
    // extend it by the text, so at 13 pixels the bottom becomes 6 + 13 = 19.
    item.Bounds = {5, 6, 5, 6};
    item.Measure(canvas);
    EXPECT_EQ(item.Bounds.Bottom, 6 + c.CellHeight);
    EXPECT_EQ(item.LogFont.Height, c.PointSize);
  }
}

TEST_F(EnhStringTest, DrawsOnlyTheGlyphsInItsColourAndPutsTheCanvasBack) {
  TBitmap picture(200, 60, TPixelFormat::TrueColour);
  TCanvas canvas(picture, &Engine, 96);
  // The picture is painted red because a new one is white already, and white pixels could then not
  // show a filled background.
  canvas.SetBrushColour(kRed);
  canvas.FillRect(picture.Bounds());
  auto previous = Engine.Create(Font(30));
  ASSERT_TRUE(previous.Ok());
  // Font, colour and background mode are set to values the item does not use, so that a setting
  // not put back shows in the checks below. With opaque mode and white background, a Draw that
  // kept the mode would leave white around the glyphs.
  canvas.SetFont(previous.Value());
  canvas.SetTextColour(Rgb(1, 2, 3));
  canvas.SetBackgroundMode(TBackgroundMode::Opaque);
  canvas.SetBackgroundColour(kWhite);

  TEnhString item = Item("Hill", 0.1L, 0.2L, 24);
  item.Draw(canvas, 200, 60);

  int textPixels = 0, whitePixels = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      textPixels += picture.GetPixel(x, y) == kBlue;
      whitePixels += picture.GetPixel(x, y) == kWhite;
    }
  EXPECT_GT(textPixels, 0);
  EXPECT_EQ(whitePixels, 0) << "a transparent background leaves the picture between the glyphs";
  EXPECT_EQ(canvas.Font(), previous.Value());
  EXPECT_EQ(canvas.TextColour(), Rgb(1, 2, 3));
  EXPECT_EQ(canvas.BackgroundMode(), TBackgroundMode::Opaque);
}

TEST_F(EnhStringTest, ItemsThatCannotBeDrawnLeavePictureAndBoundsAlone) {
  struct TCase {
    const char* Name;
    const char* Text;
    std::int16_t PointSize;
    bool Fonts;
  };
  // 96 x 342 = 32832 is above 32767, and -32832 is below -32768. The limit applies to the product
  // before it is divided by 72, though the quotient 456 would fit easily.
  const TCase cases[] = {
      {"empty text", "", 10, true},
      {"no font engine", "Town", 10, false},
      {"96 x 342 leaves 16 bits", "Town", 342, true},
      {"96 x -342 leaves 16 bits", "Town", -342, true},
  };
  for (const TCase& c : cases) {
    TBitmap picture(120, 40);
    TCanvas canvas(picture, c.Fonts ? &Engine : nullptr, 96);
    TEnhString item = Item(c.Text, 0.1L, 0.1L, c.PointSize);
    const TTextBounds before = item.Bounds;
    item.Draw(canvas, 120, 40);
    EXPECT_TRUE(Blank(picture, kWhite)) << c.Name;
    EXPECT_TRUE(SameBounds(item.Bounds, before)) << c.Name;
    EXPECT_EQ(item.LogFont.Height, c.PointSize) << c.Name;
    // Measure is tried only on the items with text; for an empty text this test states nothing
    // about it.
    if (c.Text[0] != '\0') {
      item.Measure(canvas);
      EXPECT_TRUE(SameBounds(item.Bounds, before)) << c.Name << ", measured";
      EXPECT_EQ(item.LogFont.Height, c.PointSize) << c.Name;
    }
    // The canvas started without a font, so an item that gives up halfway must not leave its own
    // selected.
    EXPECT_EQ(canvas.Font(), nullptr) << c.Name;
  }
}

TEST_F(EnhStringTest, TheLargestSizeWithinSixteenBitsIsDrawn) {
  TBitmap picture(400, 500);
  TCanvas canvas(picture, &Engine, 96);
  TEnhString item = Item("W", 0, 0, 341);  // 96 x 341 = 32736
  item.Draw(canvas, 400, 500);
  // Whole division gives 454, so the letter fits into the picture 500 pixels high.
  EXPECT_EQ(item.Bounds.Bottom - item.Bounds.Top, 32736 / 72);
  EXPECT_FALSE(Blank(picture, kWhite));
}

TEST_F(EnhStringTest, ConstructorAndModifyPlaceAndMeasure) {
  TBitmap picture(800, 600);
  TCanvas canvas(picture, &Engine, 96);
  // The 13-pixel font that 10 points give at 96 pixels per inch, made separately so that the
  // expected width does not come from the item itself.
  auto font = Engine.Create(Font(13));
  ASSERT_TRUE(font.Ok());
  const int width = font.Value()->TextExtent("Ridge").Width;

  // The position is given in pixels and kept as a fraction of the reference size: 200 / 800 = 0.25
  // and 300 / 600 = 0.5. The bottom edge is 300 + 13 = 313.
  TEnhString item(canvas, Font(10), kBlue, "Ridge", 200, 300, {800, 600});
  EXPECT_EQ(item.PosX.Value(), Real48::From(0.25L).Value());
  EXPECT_EQ(item.PosY.Value(), Real48::From(0.5L).Value());
  EXPECT_EQ(item.PointSize, 10);
  EXPECT_EQ(item.LogFont.Height, 10);
  EXPECT_EQ(item.Colour, kBlue);
  EXPECT_TRUE(SameBounds(item.Bounds, {200, 300, static_cast<std::int16_t>(200 + width), 313}));
  EXPECT_TRUE(Blank(picture, kWhite)) << "making and measuring draws nothing";

  // Only the position: the rest stays, Bounds moves with it and is measured again.
  const TPoint position{80, 60};
  // A null pointer or kInvalidColour means that the part is to stay as it is. 80 / 800 and 60 /
  // 600 both give 0.1.
  item.Modify(canvas, nullptr, kInvalidColour, nullptr, &position, {800, 600});
  EXPECT_EQ(item.PosX.Value(), Real48::From(0.1L).Value());
  EXPECT_EQ(item.PosY.Value(), Real48::From(0.1L).Value());
  EXPECT_EQ(item.Colour, kBlue);
  EXPECT_EQ(item.Text, "Ridge");
  EXPECT_TRUE(SameBounds(item.Bounds, {80, 60, static_cast<std::int16_t>(80 + width), 73}));

  // A new font (its height the point size), colour and text.
  const TLogFont bigger = Font(12);
  const std::string text = "Ridge top";
  // Without a position the corner 80, 60 stays, but the bounds are measured with the new font and
  // text: 12 points are 12 x 96 / 72 = 16 pixels, so the bottom is 76.
  item.Modify(canvas, &bigger, kRed, &text, nullptr, {800, 600});
  auto font16 = Engine.Create(Font(16));
  ASSERT_TRUE(font16.Ok());
  EXPECT_EQ(item.PointSize, 12);
  EXPECT_EQ(item.Colour, kRed);
  EXPECT_EQ(item.Text, "Ridge top");
  EXPECT_TRUE(SameBounds(item.Bounds, {80, 60, static_cast<std::int16_t>(80 + font16.Value()->TextExtent("Ridge top").Width), 76}));

  // A reference of no size gives the position 0 instead of dividing by it.
  TEnhString unplaced(canvas, Font(10), kBlue, "Ridge", 20, 30, {0, 0});
  EXPECT_EQ(unplaced.PosX.Value(), 0);
  EXPECT_EQ(unplaced.PosY.Value(), 0);
}

}  // namespace
}  // namespace moravane
