// The relief light and colour ramps in the pictures: the colourer's rules for shadows, sky view
// and ramp colours, whole pictures on any number of threads and on 256 colours, and the relief
// rasters.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/codes.h"
#include "model/landscape_generator.h"
#include "render/cell_colourer.h"
#include "render/palette.h"
#include "render/relief_layers.h"
#include "render/view_net.h"
#include "support/map_fixture.h"
#include "support/scripted_status.h"

namespace moravane {
namespace {

std::string Show(TColour c) {
  return "(" + std::to_string(RedOf(c)) + ", " + std::to_string(GreenOf(c)) + ", " + std::to_string(BlueOf(c)) + ")";
}

// A level 3 x 3 net under a light at 45 degrees from azimuth 0: its cells' shade is 179, and a
// level cell facing away from the light would have 59 (29 + 100 - 70).
struct TLevelNet {
  TLevelNet() {
    testing::TMapRecipe recipe;
    recipe.Height = [](int, int) { return std::int16_t{100}; };
    testing::FillNet(Net, recipe);
    Net.Header.LightAltitude = 45;
    Net.Header.LightAzimuth = 0;
    Net.Header.TerrainColours[kTerrainWater] = Rgb(20, 60, 180);
  }
  TReliefShading Shading(int shadowed, std::uint8_t sky, double strength) {
    Shadow.assign(9, 0);
    const std::size_t corners[4] = {0, 1, 3, 4};  // of cell 1
    for (int k = 0; k < shadowed; ++k) Shadow[corners[k]] = 1;
    Sky.assign(9, sky);
    TReliefShading s;
    s.Shadow = Shadow.data();
    s.SkyView = Sky.data();
    s.Points = 9;
    s.Cols = 3;
    s.SkyViewStrength = strength;
    return s;
  }
  TNet Net;
  std::vector<std::uint8_t> Shadow, Sky;
};

TEST(ReliefColourer, ShadowsAndSkyViewMoveTheShadeOfShadedSchemes) {
  struct TCase {
    int Shadowed;  // corners of the cell in shadow
    std::uint8_t Sky;
    double Strength;
    int Shade;     // expected
  } cases[] = {
      {0, 255, 0.6, 179},  // lit, the whole sky: as without relief
      {4, 255, 0.0, 59},   // all in shadow: the shade of a level cell facing away from the light
      {2, 255, 0.0, 119},  // half: (179 + 59) / 2
      {1, 255, 0.0, 149},
      {0, 0, 0.5, 90},     // no sky, half strength: halved
      {0, 51, 1.0, 36},    // a fifth of the sky at full strength: a fifth
      {4, 0, 1.0, 1},      // never below 1, which would brighten
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Shadowed << " shadowed, sky " << int{c.Sky} << ", strength " << c.Strength);
    TLevelNet level;
    const TGridCell& cell = *level.Net.GetCell(1);
    level.Net.Header.ColourScheme = kSchemeSummer;
    const TCellColourer plain(level.Net.Header), relief(level.Net.Header, level.Shading(c.Shadowed, c.Sky, c.Strength));
    ASSERT_EQ(plain.CellShade(cell), 179);
    EXPECT_EQ(relief.ReliefShade(cell, 1, plain.CellShade(cell)), c.Shade);
    // Every scheme that shades colours the cell as its shade gives; the others as without relief.
    for (int scheme = 0; scheme < kSchemeCount; ++scheme) {
      level.Net.Header.ColourScheme = static_cast<std::uint8_t>(scheme);
      const TCellColourer p(level.Net.Header), r(level.Net.Header, level.Shading(c.Shadowed, c.Sky, c.Strength));
      const bool shades = (scheme >= kSchemeSummer16 && scheme <= kSchemePolar) || scheme == kSchemeMono;
      EXPECT_EQ(Show(r.CellColourAt(cell, 1)), Show(p.CellColour(cell, shades ? static_cast<std::int16_t>(c.Shade) : p.CellShade(cell))))
          << "scheme " << scheme;
    }
  }
}

TEST(ReliefColourer, RampColoursBaseTerrainByHeight) {
  TLevelNet level;
  TReliefShading s = level.Shading(0, 255, 0);
  // Grey over heights 0..200 (56 at 0, 232 at 200): a level cell at 100 takes the middle grey
  // unshaded, the shading fading out on level ground.
  s.Ramp = std::make_shared<const TRampTable>(TColourRamp::Bundled("grey")->ForHeights(0, 200, 0));
  TGridCell cell = *level.Net.GetCell(1);
  const TCellColourer ramp(level.Net.Header, s);
  EXPECT_EQ(Show(ramp.CellColourAt(cell, 1)), "(144, 144, 144)");
  EXPECT_TRUE(IsPaletteRelative(ramp.CellColourAt(cell, 1)));
  // In shadow it darkens by what the shade loses.
  TLevelNet dark;
  TReliefShading d = dark.Shading(4, 255, 0);
  d.Ramp = s.Ramp;
  const TCellColourer shadowed(dark.Net.Header, d);
  EXPECT_LT(RedOf(shadowed.CellColourAt(cell, 1)), 144);
  // Water keeps its colour, another terrain its colour lit alike, and a gap takes the ramp's
  // colour for no height.
  cell.Terrain = kTerrainWater;
  EXPECT_EQ(Show(ramp.CellColourAt(cell, 1)), "(20, 60, 180)");
  cell.Terrain = kTerrainSnow;
  level.Net.Header.TerrainColours[kTerrainSnow] = Rgb(240, 244, 250);
  EXPECT_EQ(Show(TCellColourer(level.Net.Header, s).CellColourAt(cell, 1)), "(240, 244, 250)");
  cell.Terrain = kTerrainBase;
  cell.HasGap = 1;
  EXPECT_EQ(Show(ramp.CellColourAt(cell, 1)), "(128, 128, 128)");
  // Below the coast of a ramp with a sea part, water is the sea's colour.
  cell.HasGap = 0;
  cell.Terrain = kTerrainWater;
  cell.MeanHeight = -50;
  s.Ramp = std::make_shared<const TRampTable>(TColourRamp::Bundled("land-sea")->ForHeights(-100, 200, 0));
  const TCellColourer sea(level.Net.Header, s);
  EXPECT_EQ(Show(sea.CellColourAt(cell, 1)), Show(Rgb(s.Ramp->At(-50).R, s.Ramp->At(-50).G, s.Ramp->At(-50).B)));
}

// A generated landscape under a low sun, as pictures and layers are made of it.
class ReliefPicture : public ::testing::Test {
 protected:
  static void Make(TViewNet& net) {
    ASSERT_TRUE(GenerateLandscape(net, {65, 5}));
    net.Header.LightAltitude = 12;
    net.Header.LightAzimuth = 60;
    net.Header.Perspective = Real48::From(2.5L);
    net.Header.DrawMapText = 0;
    net.Header.Background = kBackgroundWhite;
    net.SkySeed = 3;
    ASSERT_TRUE(net.SetPictureSize(160, 120));
  }
  static std::vector<std::uint8_t> Bytes(const TBitmap& p) { return {p.Data(), p.Data() + p.Stride() * p.Height()}; }
};

TEST_F(ReliefPicture, IsTheSameOnAnyNumberOfThreadsAndChangesOnlyWhatIsAskedFor) {
  for (bool indexed : {false, true})
    for (int scheme : {kSchemeSummer, kSchemeMono, kSchemeGisFramework}) {
      TViewNet net(indexed ? TDisplay::Palette256() : TDisplay::TrueColour());
      Make(net);
      net.Header.ColourScheme = static_cast<std::uint8_t>(scheme);
      ASSERT_TRUE(net.Render());
      const std::vector<std::uint8_t> plain = Bytes(net.Picture);
      const struct {
        bool Shadows;
        double Sky;
        const char* Ramp;
      } settings[] = {{true, 0, ""}, {false, 0.8, ""}, {true, 0.6, "land"}};
      for (const auto& s : settings) {
        SCOPED_TRACE(::testing::Message() << (indexed ? "indexed" : "true colour") << ", scheme " << scheme << ", shadows "
                                          << s.Shadows << ", sky " << s.Sky << ", ramp " << s.Ramp);
        ASSERT_TRUE(net.SetRelief({s.Shadows, s.Sky, s.Ramp}));
        std::vector<std::uint8_t> first;
        for (int threads : {1, 4}) {
          net.ProjectionThreads = threads;
          ASSERT_TRUE(net.Render());
          if (first.empty()) first = Bytes(net.Picture);
          else EXPECT_TRUE(Bytes(net.Picture) == first);
        }
        // "GIS Framework" does not shade: only a ramp changes it.
        EXPECT_EQ(first != plain, scheme != kSchemeGisFramework || *s.Ramp != '\0');
      }
      ASSERT_TRUE(net.SetRelief({}));
      ASSERT_TRUE(net.Render());
      EXPECT_TRUE(Bytes(net.Picture) == plain);
    }
}

TEST_F(ReliefPicture, OnAPaletteDisplayTheRampFillsThePalette) {
  TViewNet net(TDisplay::Palette256());
  Make(net);
  // Base terrain only (the ramp's) and no overlays: the road's red is a system colour.
  net.Header.DrawOverlays = 0;
  for (TGridCell& cell : net.CellRecords()) cell.Terrain = kTerrainBase;
  ASSERT_TRUE(net.SetRelief({false, 0, "land-sea"}));
  ASSERT_TRUE(net.Render());
  const TRampTable table = TColourRamp::Bundled("land-sea")->ForHeights(net.Header.MinTerrainHeight,
                                                                        net.Header.MaxTerrainHeight, 0);
  // The first and last colours of the ramp at the neutral brightness, and the fixed entries kept.
  const TLogPalette& p = net.Picture.Palette();
  const TRgb low = table.Colours.front(), high = table.Colours.back();
  auto at = [&](int i) { return TRgb{p.Entries[i].Red, p.Entries[i].Green, p.Entries[i].Blue}; };
  EXPECT_EQ(at(10 + 4), low);
  EXPECT_EQ(at(10 + 28 * 8 + 4), high);
  EXPECT_EQ(at(243), (TRgb{178, 187, 218}));
  // Every pixel is the white background or one of the scheme's part of the palette (the ramp, the
  // two backgrounds and the water), none a system colour.
  for (int y = 0; y < net.Picture.Height(); ++y)
    for (int x = 0; x < net.Picture.Width(); ++x) {
      const int i = net.Picture.Row8(y)[x];
      ASSERT_TRUE((i >= 10 && i <= 244) || i == 255) << x << ", " << y << ": " << i;
    }
}

TEST_F(ReliefPicture, ACancelWhileTheLightIsWorkedOutLeavesThePicture) {
  TViewNet net;
  Make(net);
  ASSERT_TRUE(net.Render());
  const std::vector<std::uint8_t> before = Bytes(net.Picture);
  auto log = std::make_shared<TStatusLog>();
  net.StatusFactory = TScriptedStatus::Factory(log, 0, "Shadows and Sky View");
  ASSERT_TRUE(net.SetRelief({true, 0.5, ""}));
  TResult<void> drawn = net.Render();
  ASSERT_FALSE(drawn);
  EXPECT_TRUE(drawn.Error().IsCancelled());
  EXPECT_TRUE(Bytes(net.Picture) == before);
}

TEST_F(ReliefPicture, LayersHaveAPixelAPointTheFirstRowAtTheTop) {
  TViewNet net;
  Make(net);
  const int cols = net.Header.GridCols, rows = net.Header.GridRows;
  TResult<TBitmap> shadow = MakeReliefLayer(net, TReliefLayer::Shadow);
  ASSERT_TRUE(shadow);
  ASSERT_EQ(shadow.Value().Width(), cols);
  ASSERT_EQ(shadow.Value().Height(), rows);
  const std::vector<std::uint8_t>& points = net.ReliefLayers()->Shadow;
  int dark = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const std::uint8_t v = shadow.Value().Row8(r)[c];
      ASSERT_EQ(v, points[static_cast<std::size_t>(r) * cols + c] ? 255 : 0);
      dark += v == 255;
    }
  EXPECT_GT(dark, 0);
  EXPECT_EQ(shadow.Value().GetPixel(0, 0), Rgb(0, 0, 0) | (shadow.Value().GetPixel(0, 0) & 0xFF000000u));  // a grey table
  TResult<TBitmap> sky = MakeReliefLayer(net, TReliefLayer::SkyView);
  ASSERT_TRUE(sky);
  EXPECT_EQ(sky.Value().Row8(rows - 1)[cols - 1], net.ReliefLayers()->SkyView.back());

  // The colour of a point is its cells' mean: with the grey ramp on a net whose first row is
  // raised, the top row is the lightest.
  testing::TMapRecipe recipe;
  recipe.Cols = 4;
  recipe.Rows = 4;
  recipe.Height = [](int row, int) { return static_cast<std::int16_t>(row == 0 ? 300 : 0); };
  TViewNet ridge;
  testing::FillNet(ridge, recipe);
  ASSERT_TRUE(ridge.SetRelief({false, 0, "grey"}));
  TResult<TBitmap> colour = MakeReliefLayer(ridge, TReliefLayer::Colour);
  ASSERT_TRUE(colour);
  EXPECT_FALSE(colour.Value().IsIndexed());
  EXPECT_GT(RedOf(colour.Value().GetPixel(1, 0)), RedOf(colour.Value().GetPixel(1, 3)));
  TResult<TBitmap> shade = MakeReliefLayer(ridge, TReliefLayer::Shade);
  ASSERT_TRUE(shade);
  EXPECT_EQ(shade.Value().Row8(3)[1], TCellColourer(ridge.Header).CellShade(*ridge.GetCell(8)));
}

TEST_F(ReliefPicture, ColourAndShadeLayersAreTheSameOnAnyNumberOfThreadsAndCanBeCancelled) {
  for (const TReliefLayer layer : {TReliefLayer::Colour, TReliefLayer::Shade}) {
    TViewNet net;
    Make(net);
    ASSERT_TRUE(net.SetRelief({true, 0.6, "land"}));
    TResult<TBitmap> one = MakeReliefLayer(net, layer);
    ASSERT_TRUE(one);
    net.ProjectionThreads = 7;
    TResult<TBitmap> many = MakeReliefLayer(net, layer);
    ASSERT_TRUE(many);
    EXPECT_TRUE(Bytes(many.Value()) == Bytes(one.Value()));

    // On one thread the status is asked between every two rows (helpers could finish them all first).
    net.ProjectionThreads = 1;
    auto log = std::make_shared<TStatusLog>();
    net.StatusFactory = TScriptedStatus::Factory(log, 0, layer == TReliefLayer::Colour ? "Colour" : "Shade");
    TResult<TBitmap> stopped = MakeReliefLayer(net, layer);
    ASSERT_FALSE(stopped);
    EXPECT_TRUE(stopped.Error().IsCancelled());
  }
}

}  // namespace
}  // namespace moravane
