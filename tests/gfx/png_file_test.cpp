// PNG files: true-colour pictures as RGB, indexed ones as palette images, read back by libpng.

#include <filesystem>
#include <vector>

#include <png.h>

#include <gtest/gtest.h>

#include "gfx/canvas.h"
#include "gfx/png_file.h"
#include "picture_fixture.h"

namespace moravane {
namespace {

struct TDecoded {
  int Width = 0, Height = 0;
  bool Palette = false;
  std::vector<std::uint8_t> Rgb;  // 3 bytes per pixel, rows top-down
};

TDecoded Decode(const std::vector<std::uint8_t>& bytes) {
  TDecoded d;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return d;
  d.Palette = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  image.format = PNG_FORMAT_RGB;
  d.Rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, d.Rgb.data(), 0, nullptr)) return d;
  d.Width = static_cast<int>(image.width);
  d.Height = static_cast<int>(image.height);
  return d;
}

TEST(PngWrite, TrueColourAndIndexedPicturesDecodeToTheirPixels) {
  for (TPixelFormat format : {TPixelFormat::TrueColour, TPixelFormat::Indexed8}) {
    SCOPED_TRACE(format == TPixelFormat::Indexed8 ? "indexed" : "true colour");
    TBitmap b(31, 17, format);
    TLogPalette palette;
    for (int i = 10; i < 246; ++i) palette.Entries[i] = {static_cast<std::uint8_t>(i), 100, static_cast<std::uint8_t>(255 - i), 0};
    b.SetPalette(palette);
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 31; ++x) b.SetPixel(x, y, PaletteRgb(10 + x * 7, 100, 245 - x * 7 + y));
    TCanvas canvas(b);
    canvas.SetBrushColour(Rgb(255, 255, 0));
    canvas.FillRect({3, 3, 12, 8});

    auto bytes = EncodePng(b);
    ASSERT_TRUE(bytes.Ok()) << bytes.Error().Message();
    TDecoded d = Decode(bytes.Value());
    ASSERT_EQ(d.Width, 31);
    ASSERT_EQ(d.Height, 17);
    EXPECT_EQ(d.Palette, b.IsIndexed());
    int wrong = 0;
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 31; ++x) {
        const std::uint8_t* p = d.Rgb.data() + 3 * (y * 31 + x);
        wrong += Rgb(p[0], p[1], p[2]) != b.GetPixel(x, y);
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(PngWrite, AnIndependentReaderSeesTheKind) {
  if (!test::HaveIdentify()) GTEST_SKIP() << "ImageMagick's identify is not installed";
  for (TPixelFormat format : {TPixelFormat::TrueColour, TPixelFormat::Indexed8}) {
    TBitmap b(9, 5, format);
    b.SetPixel(2, 1, Rgb(255, 0, 0));
    const std::string path = test::OutputPath(format == TPixelFormat::Indexed8 ? "indexed.png" : "true_colour.png");
    ASSERT_TRUE(test::WriteTestFile(path, EncodePng(b).Value()));
    auto seen = test::Identify(path, "%m %w %h %r");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(*seen, std::string("PNG 9 5 ") + (format == TPixelFormat::Indexed8 ? "PseudoClass" : "DirectClass") + " sRGB ");
  }
}

TEST(PngWrite, AnEmptyPictureIsRefused) { EXPECT_FALSE(EncodePng(TBitmap()).Ok()); }

}  // namespace
}  // namespace moravane
