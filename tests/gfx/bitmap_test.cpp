// Bitmaps: white when new or resized, the invalid colour outside, the BGRX layout, size limits and
// stretching.

#include <climits>
#include <cstring>

#include <gtest/gtest.h>

#include "gfx/bitmap.h"
#include "picture_fixture.h"

namespace moravane {
namespace {

constexpr TColour kWhite = Rgb(255, 255, 255);

TEST(Bitmap, NewAndExposedAreasAreWhite) {
  for (TPixelFormat format : {TPixelFormat::TrueColour, TPixelFormat::Indexed8}) {
    TBitmap b(5, 4, format);
    EXPECT_EQ(test::CountColour(b, kWhite), 20);
    b.SetPixel(1, 1, Rgb(0, 0, 0));
    b.SetPixel(4, 3, Rgb(0, 0, 0));
    // The picture size is set width first, then height.
    ASSERT_TRUE(b.SetWidth(8));
    ASSERT_TRUE(b.SetHeight(6));
    EXPECT_EQ(b.GetPixel(1, 1), Rgb(0, 0, 0));
    EXPECT_EQ(b.GetPixel(4, 3), Rgb(0, 0, 0));
    EXPECT_EQ(test::CountColour(b, kWhite), 8 * 6 - 2);
    ASSERT_TRUE(b.SetSize(3, 2));  // shrinking drops (4, 3)
    ASSERT_TRUE(b.SetSize(6, 6));
    EXPECT_EQ(test::CountColour(b, kWhite), 35);
  }
}

TEST(Bitmap, OutsideReadsInvalidAndWritesNothing) {
  TBitmap b(4, 3);
  for (TPoint p : {TPoint{-1, 0}, TPoint{0, -1}, TPoint{4, 0}, TPoint{0, 3}, TPoint{INT_MIN, INT_MAX}}) {
    EXPECT_EQ(b.GetPixel(p.X, p.Y), kInvalidColour);
    b.SetPixel(p.X, p.Y, Rgb(1, 2, 3));
  }
  EXPECT_EQ(test::CountColour(b, kWhite), 12);
  EXPECT_EQ(TBitmap().GetPixel(0, 0), kInvalidColour);
}

TEST(Bitmap, SizeLimitsAreRefusedWithoutChange) {
  TBitmap b(10, 10);
  EXPECT_FALSE(b.SetSize(TBitmap::kMaxSide + 1, 1));
  EXPECT_FALSE(b.SetSize(20000, 20000));  // beyond kMaxPixels
  EXPECT_EQ(b.Width(), 10);
  EXPECT_EQ(b.Height(), 10);
  EXPECT_TRUE(b.SetSize(-5, 3));  // a negative side counts as 0
  EXPECT_TRUE(b.IsEmpty());
}

TEST(Bitmap, TrueColourKeepsExactBgrxPixels) {
  // Both kinds of colour are stored exactly; memory holds blue, green, red, 0xFF per pixel and
  // each row is 4 x width bytes.
  TBitmap b(3, 2);
  b.SetPixel(0, 0, Rgb(10, 20, 30));
  b.SetPixel(2, 1, PaletteRgb(178, 187, 218));
  EXPECT_EQ(b.GetPixel(0, 0), Rgb(10, 20, 30));
  EXPECT_EQ(b.GetPixel(2, 1), Rgb(178, 187, 218));
  EXPECT_EQ(b.Stride(), 12);
  const std::uint8_t* p = b.Data();
  EXPECT_EQ(std::memcmp(p, "\x1e\x14\x0a\xff", 4), 0);
  EXPECT_EQ(std::memcmp(p + b.Stride() + 8, "\xda\xbb\xb2\xff", 4), 0);
  TBitmap indexed(5, 1, TPixelFormat::Indexed8);
  EXPECT_EQ(indexed.Stride(), 8);  // rows of an indexed bitmap are padded to 4 bytes as well
}

TEST(Bitmap, PaletteTravelsWithTheBitmapAndSettingItAgainChangesNothing) {
  TBitmap b(2, 2, TPixelFormat::Indexed8);
  TLogPalette palette;
  palette.Entries[100] = {10, 200, 30, 0};
  b.SetPalette(palette);
  b.SetPixel(0, 0, PaletteRgb(12, 198, 33));
  EXPECT_EQ(b.Row8(0)[0], 100);
  b.SetPalette(palette);
  EXPECT_EQ(b.Palette(), palette);
  EXPECT_EQ(b.GetPixel(0, 0), Rgb(10, 200, 30));
  // A new palette keeps the slots, so the pixel takes the slot's new colour.
  palette.Entries[100] = {1, 2, 3, 0};
  b.SetPalette(palette);
  EXPECT_EQ(b.GetPixel(0, 0), Rgb(1, 2, 3));
}

TEST(Bitmap, StretchTakesThePixelUnderEachCentre) {
  TBitmap src(2, 2);
  src.SetPixel(0, 0, Rgb(255, 0, 0));
  src.SetPixel(1, 0, Rgb(0, 255, 0));
  src.SetPixel(0, 1, Rgb(0, 0, 255));
  src.SetPixel(1, 1, Rgb(0, 0, 0));
  TBitmap big(6, 6);
  StretchDraw(big, {1, 1, 5, 5}, src);  // each source pixel becomes a 2 x 2 block
  EXPECT_EQ(test::Mask(big, big.Bounds(), kWhite), "......\n"
                                                   ".####.\n"
                                                   ".####.\n"
                                                   ".####.\n"
                                                   ".####.\n"
                                                   "......\n");
  EXPECT_EQ(big.GetPixel(2, 2), Rgb(255, 0, 0));
  EXPECT_EQ(big.GetPixel(3, 2), Rgb(0, 255, 0));
  EXPECT_EQ(big.GetPixel(2, 3), Rgb(0, 0, 255));
  EXPECT_EQ(big.GetPixel(4, 4), Rgb(0, 0, 0));

  // Shrinking 4 -> 2 samples source pixels 1 and 3; parts outside the target are clipped.
  TBitmap wide(4, 1);
  for (int x = 0; x < 4; ++x) wide.SetPixel(x, 0, Rgb(x * 10, 0, 0));
  TBitmap small(2, 1);
  StretchDraw(small, {0, 0, 2, 1}, wide);
  EXPECT_EQ(small.GetPixel(0, 0), Rgb(10, 0, 0));
  EXPECT_EQ(small.GetPixel(1, 0), Rgb(30, 0, 0));
  StretchDraw(small, {-2, 0, 2, 1}, wide);
  EXPECT_EQ(small.GetPixel(0, 0), Rgb(20, 0, 0));
  EXPECT_EQ(small.GetPixel(1, 0), Rgb(30, 0, 0));
}

TEST(Bitmap, StretchBetweenFormats) {
  // Indexed onto true colour gives the slots' exact colours; true colour onto indexed the
  // nearest slot of the target's whole table.
  TBitmap indexed(2, 1, TPixelFormat::Indexed8);
  TLogPalette palette;
  palette.Entries[50] = {10, 100, 200, 0};
  indexed.SetPalette(palette);
  indexed.SetPixel(0, 0, PaletteRgb(10, 100, 200));
  TBitmap rgb(2, 1);
  StretchDraw(rgb, {0, 0, 2, 1}, indexed);
  EXPECT_EQ(rgb.GetPixel(0, 0), Rgb(10, 100, 200));
  EXPECT_EQ(rgb.GetPixel(1, 0), kWhite);

  rgb.SetPixel(1, 0, Rgb(12, 98, 205));
  TBitmap back(2, 1, TPixelFormat::Indexed8);
  back.SetPalette(palette);
  StretchDraw(back, {0, 0, 2, 1}, rgb);
  EXPECT_EQ(back.Row8(0)[0], 50);
  EXPECT_EQ(back.Row8(0)[1], 50);
}

}  // namespace
}  // namespace moravane
