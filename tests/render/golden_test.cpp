// Whole pictures of one small map under several schemes, backgrounds and displays, compared with
// golden pictures kept in tests/golden. A change to any stage of the pipeline that moves a pixel
// shows here; the actual picture and a difference picture are written on a mismatch.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace moravane
