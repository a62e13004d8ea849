// Whole pictures of one small map under several schemes, backgrounds and displays, compared with
// golden pictures kept in tests/golden. A change to any stage of the pipeline that moves a pixel
// shows here; the actual picture and a difference picture are written on a mismatch.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/picture_file.h"
#include "model/codes.h"
#include "model/landscape_generator.h"
#include "render/view_net.h"
#include "support/golden.h"
#include "support/map_fixture.h"

namespace moravane {
namespace {

struct TGoldenCase {
  const char* Name;
  int Scheme;
  int Background;
  int Grid;
  bool Indexed;
  int Clouds;
  int Snow;
};

class GoldenPicture : public ::testing::TestWithParam<TGoldenCase> {};

TEST_P(GoldenPicture, MatchesItsGolden) {
  const TGoldenCase& c = GetParam();
  TViewNet net(c.Indexed ? TDisplay::Palette256() : TDisplay::TrueColour());
  ASSERT_TRUE(GenerateLandscape(net, {33, 11}));
  TMapHeader& h = net.Header;
  h.ColourScheme = static_cast<std::uint8_t>(c.Scheme);
  h.Background = static_cast<std::int16_t>(c.Background);
  h.GridColour = static_cast<std::int16_t>(c.Grid);
  h.CloudDensity = static_cast<std::int16_t>(c.Clouds);
  h.SnowCover = static_cast<std::int16_t>(c.Snow);
  h.DrawMapText = 0;  // glyph shapes depend on the installed font files
  // The focal length is 500 pixels whatever the picture's size; a wider perspective shows the
  // whole map in a small picture.
  h.Perspective = Real48::From(2.5L);
  net.SkySeed = 20261222;
  ASSERT_TRUE(net.SetPictureSize(200, 150));
  if (c.Scheme == kSchemeBmpOverlay) {
    // A checkerboard of red and blue with white (transparent) squares, draped over the map.
    TBitmap image(64, 64, TPixelFormat::TrueColour);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const int square = (x / 8 + y / 8) % 3;
        image.SetPixel(x, y, square == 0 ? Rgb(220, 40, 40) : square == 1 ? Rgb(40, 60, 200) : Rgb(255, 255, 255));
      }
    ASSERT_TRUE(WriteBmpFile(image, testing::TestOutputDir() + "/golden_checker.bmp"));
    h.OverlayBitmap.Set("golden_checker.bmp");  // found beside the "map"
    net.MapDirectory = testing::TestOutputDir();
  }
  ASSERT_TRUE(net.Render());
  const std::string problem = testing::CompareWithGolden(net.Picture, c.Name);
  EXPECT_TRUE(problem.empty()) << problem;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, GoldenPicture,
    ::testing::Values(TGoldenCase{"wireframe_white", kSchemeWireframe, kBackgroundWhite, kGridBlack, false, 0, 0},
                      TGoldenCase{"summer_sky_blue", kSchemeSummer, kBackgroundSkyBlue, kGridNone, false, 0, 0},
                      TGoldenCase{"summer_fractal_sky", kSchemeSummer, kBackgroundFractalSky, kGridNone, false, 180, 0},
                      TGoldenCase{"winter_snow_black", kSchemeWinter, kBackgroundBlack, kGridGrey, false, 0, 40},
                      TGoldenCase{"contour_gradual_white", kSchemeContourGradual, kBackgroundWhite, kGridNone, false, 0, 0},
                      TGoldenCase{"mono_mars_pink", kSchemeMono, kBackgroundMarsPink, kGridNone, false, 0, 0},
                      TGoldenCase{"gis_8bit", kSchemeGisFramework, kBackgroundWhite, kGridBlack, true, 0, 0},
                      TGoldenCase{"desert_8bit_sky_blue", kSchemeDesert, kBackgroundSkyBlue, kGridNone, true, 0, 0},
                      TGoldenCase{"bmp_overlay_white", kSchemeBmpOverlay, kBackgroundWhite, kGridNone, false, 0, 0}),
    [](const ::testing::TestParamInfo<TGoldenCase>& info) { return std::string(info.param.Name); });

// Every scheme under every background on both kinds of display, with the grid pen, overlays,
// texts and the overlay image draped: the same picture, byte for byte, on 1, 2, 3 and 16 threads,
// and when each picture lets its working storage go (as a process making one picture does).
TEST(ThreadedPicture, IsTheOneThreadPictureWhateverTheThreads) {
  const std::string imageName = testing::TestOutputDir() + "/threads_checker.bmp";
  TBitmap image(64, 64, TPixelFormat::Indexed8);
  TLogPalette palette;
  palette.Entries[1] = EntryOf(Rgb(220, 40, 40));
  palette.Entries[2] = EntryOf(Rgb(40, 60, 200));
  palette.Entries[3] = EntryOf(Rgb(255, 255, 255));
  image.SetColourTable(palette);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) image.Row8(y)[x] = static_cast<std::uint8_t>(1 + (x / 8 + y / 8) % 3);
  ASSERT_TRUE(WriteBmpFile(image, imageName));

  // 9: an unknown grid colour keeps the pen the canvas has, here a wide one.
  const int grids[] = {kGridBlack, kGridGrey, kGridNone, kGridWhite, 9};
  for (bool indexed : {false, true}) {
    TViewNet net(indexed ? TDisplay::Palette256() : TDisplay::TrueColour());
    ASSERT_TRUE(GenerateLandscape(net, {65, 3}));  // 4096 cells: the projection shares them too
    ASSERT_TRUE(net.SetPictureSize(160, 120));
    net.SkySeed = 77;
    net.MapDirectory = testing::TestOutputDir();
    TMapHeader& h = net.Header;
    h.Perspective = Real48::From(2.5L);
    h.DrawOverlays = 1;
    h.DrawMapText = 1;
    h.CloudDensity = 150;
    h.OverlayBitmap.Set("threads_checker.bmp");
    for (int scheme = 0; scheme < kSchemeCount; ++scheme) {
      for (int background = kFirstBackground; background < kFirstBackground + kBackgroundCount; ++background) {
        h.ColourScheme = static_cast<std::uint8_t>(scheme);
        h.Background = static_cast<std::int16_t>(background);
        h.GridColour = static_cast<std::int16_t>(grids[(scheme + background) % 5]);
        // The camera on each side of the map in turn, so that all four drawing orders are drawn.
        const double azimuth = (scheme * kBackgroundCount + background) * 90.0 + 10.0;
        h.CameraX = h.TargetX + 900 * std::cos(azimuth * std::numbers::pi / 180);
        h.CameraY = h.TargetY + 900 * std::sin(azimuth * std::numbers::pi / 180);
        h.CameraZ = h.TargetZ + 500;
        std::vector<std::uint8_t> first;
        const struct {
          int Threads;
          bool Keep;
        } runs[] = {{1, true}, {2, true}, {3, true}, {16, true}, {16, false}, {1, false}};
        for (const auto [threads, keep] : runs) {
          SCOPED_TRACE(::testing::Message() << (indexed ? "indexed" : "true colour") << ", scheme " << scheme
                                          << ", background " << background << ", " << threads << " threads"
                                          << (keep ? "" : ", storage let go"));
          net.ProjectionThreads = threads;
          net.KeepWorkingStorage = keep;
          net.ReloadOverlay = true;
          TCanvasState state;
          state.Pen = {Rgb(90, 20, 120), 5, TPenStyle::Solid};
          net.Canvas.Restore(state);
          ASSERT_TRUE(net.Render());
          ASSERT_TRUE(net.Warnings().empty()) << net.Warnings()[0];
          const TBitmap& p = net.Picture;
          std::vector<std::uint8_t> bytes(p.Data(), p.Data() + p.Stride() * p.Height());
          if (first.empty()) first = bytes;
          else ASSERT_TRUE(bytes == first);
        }
      }
    }
  }
}

}  // namespace
}  // namespace moravane
