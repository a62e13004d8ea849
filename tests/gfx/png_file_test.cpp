// PNG files: true-colour pictures as RGB, indexed ones as palette images, read back by libpng.

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include <png.h>

#include <gtest/gtest.h>

#include "gfx/bmp_file.h"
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

// Width and Height are set only after both libpng steps succeed, so a failed decode returns 0 x 0
// and the callers' size assertions catch it before they index Rgb.
TDecoded Decode(const std::vector<std::uint8_t>& bytes) {
  TDecoded d;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return d;
  // Read the colour map flag before the next line replaces the format: asking for RGB makes libpng
  // expand palette images too.
  d.Palette = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  image.format = PNG_FORMAT_RGB;
  // The size follows from the format just set. A 31 x 17 picture takes 31 * 3 * 17 = 1581 bytes,
  // with no padding between rows, which the stride of 0 below also means.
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
    // Row 0 hits palette entries exactly: x = 3 gives (31, 100, 224), which is entry 31. Lower
    // rows shift blue by y, so an indexed bitmap has to settle on an entry. The check below
    // therefore compares with GetPixel, not with the colour asked for.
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
    // Counting mismatches gives one failure with a total instead of one per pixel.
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
    // The trailing space belongs to what %r prints for a picture without alpha.
    EXPECT_EQ(*seen, std::string("PNG 9 5 ") + (format == TPixelFormat::Indexed8 ? "PseudoClass" : "DirectClass") + " sRGB ");
  }
}

// Shares the chunks among four threads as a render's worker pool does: each takes the next chunk,
// the calling thread hears of the chunks done between its own.
bool FourThreads(std::int64_t count, std::int64_t chunk, const std::function<void(std::int64_t, std::int64_t)>& work,
                 const std::function<bool(std::int64_t)>& between) {
  // next hands out chunk starts and done counts finished items. With count 10 and chunk 4 the
  // threads get 0..4, 4..8 and 8..10, then starts of 12 and up end their loops.
  std::atomic<std::int64_t> next{0}, done{0};
  std::atomic<bool> stop{false};
  auto take = [&](bool caller) {
    for (std::int64_t from; !stop && (from = next.fetch_add(chunk)) < count;) {
      const std::int64_t to = std::min(count, from + chunk);
      work(from, to);
      // The atomic += returns the new total, so the figure includes this chunk and those other
      // threads have finished so far.
      const std::int64_t finished = done += to - from;
      // Only the calling thread runs between, so the callback needs no locking. A refusal stops
      // further chunks from being taken, but those already under way are completed.
      if (caller && !between(finished)) stop = true;
    }
  };
  std::vector<std::thread> helpers;
  for (int i = 0; i < 3; ++i) helpers.emplace_back(take, false);
  take(true);
  // Join before returning: the helpers use the atomics and callbacks by reference.
  for (std::thread& t : helpers) t.join();
  return !stop;
}

TEST(PngWrite, SegmentsCompressedOnSeveralThreadsMakeTheSameFileOfTheSamePixels) {
  // Sizes of one segment, of many small ones, of rows longer than a segment, of a part segment.
  const TSize sizes[] = {{1, 1}, {800, 600}, {3, 4000}, {30000, 3}, {257, 333}};
  for (TPixelFormat format : {TPixelFormat::TrueColour, TPixelFormat::Indexed8}) {
    for (const TSize size : sizes) {
      SCOPED_TRACE(std::to_string(size.Width) + " x " + std::to_string(size.Height) +
                   (format == TPixelFormat::Indexed8 ? " indexed" : " true colour"));
      // A gradient with noise in it: long matches and short ones.
      TBitmap b(size.Width, size.Height, format);
      TLogPalette palette;
      for (int i = 10; i < 246; ++i) palette.Entries[i] = {static_cast<std::uint8_t>(i), 90, static_cast<std::uint8_t>(i / 2), 0};
      b.SetPalette(palette);
      // A fixed seed and wrapping unsigned arithmetic give the same noise on every run. The jitter
      // is 0 to 8, taken from the higher bits.
      std::uint32_t noise = 12345;
      for (int y = 0; y < size.Height; ++y)
        for (int x = 0; x < size.Width; ++x) {
          noise = noise * 1103515245u + 12345u;
          const int jitter = (noise >> 16) % 9;
          b.SetPixel(x, y, PaletteRgb((x / 7 + jitter) % 256, 90, (y / 5 + jitter) % 128));
        }

      // One encoding runs without a thread runner, the other through FourThreads. Equal bytes show
      // that neither the number of threads nor the order in which segments finish affects the
      // file.
      auto alone = EncodePng(b);
      auto shared = EncodePng(b, {}, FourThreads);
      ASSERT_TRUE(alone.Ok() && shared.Ok());
      EXPECT_TRUE(alone.Value() == shared.Value());

      const TDecoded d = Decode(shared.Value());
      ASSERT_EQ(d.Width, size.Width);
      ASSERT_EQ(d.Height, size.Height);
      int wrong = 0;
      for (int y = 0; y < size.Height; ++y)
        for (int x = 0; x < size.Width; ++x) {
          const std::uint8_t* p = d.Rgb.data() + 3 * (static_cast<std::size_t>(y) * size.Width + x);
          wrong += Rgb(p[0], p[1], p[2]) != b.GetPixel(x, y);
        }
      EXPECT_EQ(wrong, 0);

      // ImageMagick reads the same pixels from the PNG file as from a Windows bitmap of them.
      if (!test::HaveIdentify()) continue;
      // Without identify only this last comparison is skipped; the libpng check has already run.
      // Each size overwrites the same two files.
      const std::string png = test::OutputPath("segments.png"), bmp = test::OutputPath("segments.bmp");
      ASSERT_TRUE(test::WriteTestFile(png, shared.Value()));
      ASSERT_TRUE(test::WriteTestFile(bmp, EncodeBmp(b).Value()));
      // %# is a hash of the decoded pixels, not of the file's bytes, so it can match across two
      // file formats.
      const auto pngPixels = test::Identify(png, "%# %w %h"), bmpPixels = test::Identify(bmp, "%# %w %h");
      ASSERT_TRUE(pngPixels.has_value() && bmpPixels.has_value());
      EXPECT_EQ(*pngPixels, *bmpPixels);
    }
  }
}

TEST(PngWrite, ACancelStopsTheSegments) {
  TBitmap b(400, 900);
  int asked = 0;
  // The callback agrees twice and refuses on its third call. The final count of 3 shows that the
  // encoder does not ask again after a refusal, and the picture must be large enough for three
  // calls.
  auto bytes = EncodePng(b, [&](int, int) { return ++asked < 3; });
  ASSERT_FALSE(bytes.Ok());
  EXPECT_TRUE(bytes.Error().IsCancelled());
  EXPECT_EQ(asked, 3);
}

TEST(PngWrite, AnEmptyPictureIsRefused) { EXPECT_FALSE(EncodePng(TBitmap()).Ok()); }

}  // namespace
}  // namespace moravane
