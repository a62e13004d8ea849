// The parameters editor without its window: the preview built from the map, the conversions of
// every control both ways, the reactions that run while the controls are filled, the lists, OK's
// messages, the height fields, positioning on the plan image, the swatches and the colour file
// buttons.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "params/parameters_model.h"
#include "support/scripted_dialogs.h"
#include "support/map_fixture.h"

namespace moravane {
namespace {

using moravane::testing::TMapRecipe;
using moravane::testing::TScriptedDialogs;

// A loaded map, the main window's working copy of its header, and an editor opened over them.
struct TEditor {
  // The order matters: the tweak changes the net's header before Work copies it, so both start
  // alike, and the counter is installed before Model.Open so that invalidations raised during
  // filling are counted too. The callback holds this, so the object must stay at its address for
  // as long as Model can call it.
  TEditor(const TMapRecipe& recipe, const TDisplay& display, const std::function<void(TMapHeader&)>& tweak)
      : Net(display), Model(display) {
    moravane::testing::FillNet(Net, recipe);
    if (tweak) tweak(Net.Header);
    Work = Net.Header;
    Model.PreviewInvalidated = [this] { ++Invalidations; };
    Model.Open(Work, Net);
  }
  // Stands for the OK button: Accept writes the controls into both Work and Net.Header and sends
  // its messages to Dialogs, where a test can read them.
  void Ok() { Model.Accept(Work, Net, Dialogs); }

  TViewNet Net;
  TMapHeader Work{};
  TParametersModel Model;
  TScriptedDialogs Dialogs;
  int Invalidations = 0;
};

// The editor lives on the heap because its callback points back at it: passing on the unique_ptr
// leaves the object where it is. The constructor skips an empty tweak, so Open() alone gives the
// plain recipe in true colour.
std::unique_ptr<TEditor> Open(const std::function<void(TMapHeader&)>& tweak = {}, TMapRecipe recipe = {},
                              const TDisplay& display = TDisplay::TrueColour()) {
  return std::make_unique<TEditor>(recipe, display, tweak);
}

// Each test gets a folder named after it, emptied on every call, so files from an earlier run
// cannot decide a result. A second call within one test would delete the files written since the
// first.
std::string Folder() {
  const auto dir = std::filesystem::path(moravane::testing::TestOutputDir()) / "parameters_model" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

// Copies the header as raw bytes, so a comparison also covers reserved fields, characters beyond a
// string's length and any padding, which a field-by-field check would miss.
std::vector<std::uint8_t> BytesOf(const TMapHeader& h) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&h);
  return {p, p + sizeof h};
}

// K is the smallest step that leaves at most 21 whole steps along the longer side: 43 / 2 gives
// 21, so 2 is enough, while 44 / 2 gives 22 and needs 3. For 1025, a step of 46 still leaves 22
// and 47 leaves 21.
TEST(ParametersModel, PreviewReduction) {
  struct TCase {
    int Cols, Rows, K;
  };
  for (const TCase c : {TCase{64, 40, 3}, {21, 21, 1}, {2, 2, 1}, {22, 5, 2}, {5, 43, 2}, {44, 2, 3}, {1025, 1025, 47}})
    EXPECT_EQ(PreviewReduction(c.Cols, c.Rows), c.K) << c.Cols << " x " << c.Rows;
}

TEST(ParametersModel, ThePreviewTakesEveryKthPointOverTheMapsExtents) {
  TMapRecipe recipe;
  recipe.Cols = 64;
  recipe.Rows = 40;
  // Each height names its own point: columns stay below 100, so row x 100 + col is different
  // everywhere. Rows and columns count from 0 here, so the first preview point, map point (3, 3),
  // must have height 2 x 100 + 2 = 202.
  recipe.Height = [](int row, int col) { return static_cast<std::int16_t>(row * 100 + col); };
  auto e = Open({}, recipe);
  const TPreviewNet& preview = *e->Model.Preview();
  const TMapHeader& h = preview.Header;
  EXPECT_EQ(h.GridCols, 21);
  EXPECT_EQ(h.GridRows, 13);
  EXPECT_EQ(preview.PointCount(), 21 * 13);
  EXPECT_EQ(preview.CellCount(), 20 * 12);
  // The extents and scales stay those of the whole map, although the last point taken is column 63
  // of 64 and row 39 of 40.
  EXPECT_EQ(h.MapWidth, e->Work.MapWidth);
  EXPECT_EQ(h.HeightDivisor, e->Work.HeightDivisor);
  EXPECT_EQ(h.NetScale, e->Work.NetScale);
  EXPECT_EQ(h.MapUnits, e->Work.MapUnits);
  EXPECT_EQ(h.GridXMin, e->Work.GridXMin);
  EXPECT_EQ(h.GridYMax, e->Work.GridYMax);
  // Preview point (i, j) is map point (3i, 3j), both counted from 1.
  for (int j = 1; j <= 13; ++j)
    for (int i = 1; i <= 21; ++i)
      ASSERT_EQ(preview.GetPoint(i + (j - 1) * 21)->Z, (3 * j - 1) * 100 + (3 * i - 1)) << i << ", " << j;

  // A small map is copied point for point.
  recipe.Cols = 5;
  recipe.Rows = 4;
  auto small = Open({}, recipe);
  ASSERT_EQ(small->Model.Preview()->PointCount(), 20);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(small->Model.Preview()->GetPoint(i)->Z, small->Net.GetPoint(i)->Z);
}

// Settings to controls, what the preview then holds, and what OK stores untouched.
TEST(ParametersModel, SlidersAndScrollBarsConvertBothWaysAndReactWhileFilling) {
  // The sliders hold scale x 50 and perspective x 100; the scroll bars hold -PanX x 225 and -PanY
  // x 169, rounded to whole numbers. So scale 1.25 gives 62.5, goes to the even 62 and comes back
  // as 62 / 50 = 1.24. Values beyond a control's range stop at its end: scale 40 would be 2000 but
  // is held at 250, which is stored as 5.0.
  struct TCase {
    const char* Name;
    long double Scale, Perspective, PanX, PanY;
    int ScaleSlider, PerspectiveSlider, PanXScroll, PanYScroll;
    long double StoredScale, StoredPerspective, StoredPanX, StoredPanY;
  };
  const TCase cases[] = {
      // The controls' starting values: the reactions must run all the same, or the preview keeps
      // its own scale 50 and perspective 200.
      {"defaults", 1.0L, 1.0L, 0, 0, 50, 100, 0, 0, 1.0L, 1.0L, 0, 0},
      {"halves to even", 1.25L, 0.5L, -0.1L, 0.25L, 62, 50, 22, -42, 1.24L, 0.5L, -22 / 225.0L, 42 / 169.0L},
      {"upper ends", 5.0L, 5.0L, 0.5L, -0.5L, 250, 500, -112, 84, 5.0L, 5.0L, 112 / 225.0L, -84 / 169.0L},
      {"beyond the ranges", 40.0L, 0.01L, -9.0L, 1e30L, 250, 50, 400, -300, 5.0L, 0.5L, -400 / 225.0L, 300 / 169.0L},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto e = Open([&](TMapHeader& h) {
      h.VerticalScale = Real48::From(c.Scale);
      h.Perspective = Real48::From(c.Perspective);
      h.PanX = Real48::From(c.PanX);
      h.PanY = Real48::From(c.PanY);
      h.Magnification = 30;
    });
    const TParametersModel& m = e->Model;
    EXPECT_EQ(m.ScaleSlider(), c.ScaleSlider);
    EXPECT_EQ(m.PerspectiveSlider(), c.PerspectiveSlider);
    EXPECT_EQ(m.PanXScroll(), c.PanXScroll);
    EXPECT_EQ(m.PanYScroll(), c.PanYScroll);
    // No control is touched between opening and these checks, so the preview holds the converted
    // values because filling the controls ran their reactions.
    const TMapHeader& p = m.Preview()->Header;
    EXPECT_EQ(p.VerticalScale, Real48::From(c.StoredScale));
    EXPECT_EQ(p.Perspective, Real48::From(c.StoredPerspective));
    EXPECT_EQ(p.PanX, Real48::From(c.StoredPanX));
    EXPECT_EQ(p.PanY, Real48::From(c.StoredPanY));
    EXPECT_EQ(p.Magnification, 30);
    e->Ok();
    EXPECT_EQ(e->Work.VerticalScale, Real48::From(c.StoredScale));
    EXPECT_EQ(e->Work.Perspective, Real48::From(c.StoredPerspective));
    EXPECT_EQ(e->Work.PanX, Real48::From(c.StoredPanX));
    EXPECT_EQ(e->Work.PanY, Real48::From(c.StoredPanY));
  }
}

// An out-of-range density is already limited on opening, so OK replaces a stored 300 by 255 and -7
// by 0 even when the slider was not moved.
TEST(ParametersModel, TheCloudDensityIsPulledIntoItsRangeBothWays) {
  struct TCase {
    std::int16_t Stored;
    int Slider;
  } cases[] = {{77, 77}, {255, 255}, {300, 255}, {-7, 0}};
  for (const TCase& c : cases) {
    auto e = Open([&](TMapHeader& h) { h.CloudDensity = c.Stored; });
    EXPECT_EQ(e->Model.CloudDensitySlider(), c.Slider) << c.Stored;
    e->Ok();
    EXPECT_EQ(e->Work.CloudDensity, c.Slider) << c.Stored;
  }
  auto e = Open();
  e->Model.SetCloudDensitySlider(999);
  EXPECT_EQ(e->Model.CloudDensitySlider(), 255);
  e->Model.SetSnowLevel(-1);
  EXPECT_EQ(e->Model.SnowLevel(), 0);
}

TEST(ParametersModel, OkWithoutChangesStoresTheHeaderAsItWasButForSnowAndSampling) {
  auto e = Open([](TMapHeader& h) {
    // Everything at values the controls show exactly; bytes nothing reads are filled too.
    for (std::size_t i = 0; i < sizeof h.Reserved1173; ++i) h.Reserved1173[i] = static_cast<std::uint8_t>(i * 7);
    h.Reserved27[3] = 0xAB;
    // Both values survive the trip through their sliders: 2.0 x 50 = 100 and 1.5 x 100 = 150 are
    // whole. A scale such as 1.25 would come back changed and break the byte comparison.
    h.VerticalScale = Real48::From(2.0L);
    h.Perspective = Real48::From(1.5L);
    h.Magnification = 30;
    h.ColourScheme = 9;
    h.GridColour = 1;
    h.Background = 143;
    h.LightAltitude = 40;
    h.LightAzimuth = 300;
    h.CloudDensity = 77;
    h.DrawOverlays = 1;
    h.AreaSampling = 1;
    h.DrawMapText = 1;
    h.SnowCover = 55;
    h.OverlaySampleStep = 7;
    h.OverlayBitmap.Set("overlay.bmp");
    h.OverlayBitmap.Chars[60] = 'z';  // beyond the name's length
    // For t = 0 the cast wraps to 0xFFFFFFFB. Such a colour does not fit three sliders of 0..255,
    // so OK has to store the swatches themselves and not values rebuilt from the sliders.
    for (int t = 0; t < kTerrainCount; ++t) h.TerrainColours[t] = static_cast<std::uint32_t>(t * 0x010203 - 5);
    h.TerrainNames[9].Set("Heather");
    h.TerrainNames[9].Chars[25] = 'q';
    // Positions in x and y change by a click on the plan, not by OK, so fractions must survive.
    // Heights do pass through their fields and therefore have to be whole steps: 20 / 0.2 = 100
    // for the target.
    h.CameraX = 123.5;
    h.CameraY = -40.25;
    h.CameraZ = 100;  // 500 steps of 0.2
    h.TargetX = 7;
    h.TargetY = 8;
    h.TargetZ = 20;
  });
  // Taken before OK runs, since Accept overwrites Work. Two fields do not come back as stored: the
  // snow cover 55 becomes 0 and the sample step 7 becomes 3.
  TMapHeader expected = e->Work;
  expected.SnowCover = 0;
  expected.OverlaySampleStep = 3;
  // Cleared first so that true afterwards proves OK asked for a reload, even with the overlay's
  // name unchanged.
  e->Net.ReloadOverlay = false;
  e->Ok();
  EXPECT_EQ(BytesOf(e->Work), BytesOf(expected));
  EXPECT_EQ(BytesOf(e->Net.Header), BytesOf(expected));
  EXPECT_TRUE(e->Net.ReloadOverlay);
  EXPECT_TRUE(e->Dialogs.Messages.empty());
}

TEST(ParametersModel, EveryControlReachesItsField) {
  auto e = Open();
  TParametersModel& m = e->Model;
  m.SetScaleSlider(75);
  m.SetMagSlider(20);
  m.SetPerspectiveSlider(250);
  m.SetPanXScroll(-45);
  m.SetPanYScroll(13);
  m.SetLightAltText("33");
  m.SetLightAzText("$10");
  m.SetViewAlt(900);
  m.SetTargetAlt(10);
  m.SchemesBox.Select("Polar");
  m.GridBox.Select("White");
  m.BackgroundBox.Select("Mars pink");
  m.SetCloudDensitySlider(12);
  m.SetSnowLevel(80);
  m.PlotOverlayCheck = true;
  m.AreaSampleCheck = true;
  m.PlotText = true;
  m.OverlayFile = "x.bmp";
  m.SelectShape(4);
  m.SetBlueSlide(200);
  m.SetUserName(23, "Moss");
  m.LocPaintBoxMouseDown(TMouseButton::Left, 100, 100);
  m.LocPaintBoxMouseDown(TMouseButton::Right, 150, 60);
  e->Ok();
  const TMapHeader& h = e->Work;
  EXPECT_EQ(h.VerticalScale, Real48::From(1.5L));
  EXPECT_EQ(h.Magnification, 20);
  EXPECT_EQ(h.Perspective, Real48::From(2.5L));
  // The pan has the opposite sign of its scroll bar: -45 becomes 45 / 225 = 0.2.
  EXPECT_EQ(h.PanX, Real48::From(45 / 225.0L));
  EXPECT_EQ(h.PanY, Real48::From(-13 / 169.0L));
  EXPECT_EQ(h.LightAltitude, 33);
  EXPECT_EQ(h.LightAzimuth, 16);
  EXPECT_EQ(h.ColourScheme, kSchemePolar);
  EXPECT_EQ(h.GridColour, kGridWhite);
  EXPECT_EQ(h.Background, kBackgroundMarsPink);
  EXPECT_EQ(h.CloudDensity, 12);
  EXPECT_EQ(h.SnowCover, 0);  // the snow slider is not stored
  EXPECT_EQ(h.DrawOverlays, 1);
  EXPECT_EQ(h.AreaSampling, 1);
  EXPECT_EQ(h.DrawMapText, 1);
  EXPECT_EQ(h.OverlayBitmap.Str(), "x.bmp");
  EXPECT_EQ(h.TerrainColours[4], 0xC80000u);  // red and green of the default 0 with blue 200
  EXPECT_EQ(h.TerrainNames[23].Str(), "Moss");
  // The expected positions are read from the preview, which the two clicks and the height fields
  // have already updated, so this checks that OK stores what the preview shows.
  const TMapHeader& p = m.Preview()->Header;
  EXPECT_EQ(double(h.CameraX), double(p.CameraX));
  EXPECT_EQ(double(h.CameraY), double(p.CameraY));
  EXPECT_EQ(double(h.CameraZ), double(p.CameraZ));
  EXPECT_EQ(double(h.TargetX), double(p.TargetX));
  EXPECT_EQ(double(h.TargetY), double(p.TargetY));
  EXPECT_EQ(double(h.TargetZ), double(p.TargetZ));
  EXPECT_EQ(double(h.CameraZ), 90.0);  // 900 steps of 1.0 / 10
}

TEST(ParametersModel, TheListsOfferWhatTheyShouldAndSelectTheStoredCodes) {
  auto e = Open([](TMapHeader& h) {
    h.ColourScheme = kSchemeContourStepped;
    h.GridColour = kGridNone;
  });
  const std::vector<std::string> sorted = {"BMP Overlay", "Contour (gradual)", "Contour (stepped)", "Desert",
                                           "GIS Framework", "Mono", "Polar", "Summer", "Summer (16 Colours)",
                                           "Winter", "Winter (16 Colours)", "Wireframe"};
  EXPECT_EQ(e->Model.SchemesBox.Entries, sorted);
  EXPECT_EQ(*e->Model.SchemesBox.SelectedText(), "Contour (stepped)");
  EXPECT_EQ(e->Model.GridBox.Entries, (std::vector<std::string>{"Black", "Grey", "None", "White"}));
  EXPECT_EQ(*e->Model.GridBox.SelectedText(), "None");

  // Codes the lists do not offer show no selection; OK keeps them as they are.
  auto odd = Open([](TMapHeader& h) {
    // Opening must leave the selection empty here instead of falling back to an entry; a fallback
    // would make OK overwrite the stored code, as it does for backgrounds.
    h.ColourScheme = kSchemeVirtualSummer;
    h.GridColour = 9;
  });
  EXPECT_EQ(odd->Model.SchemesBox.SelectedText(), nullptr);
  EXPECT_EQ(odd->Model.GridBox.SelectedText(), nullptr);
  odd->Ok();
  EXPECT_EQ(odd->Work.ColourScheme, kSchemeVirtualSummer);
  EXPECT_EQ(odd->Work.GridColour, 9);
}

TEST(ParametersModel, BackgroundsOnTrueColourAndPaletteDisplays) {
  struct TCase {
    bool Palette;
    std::int16_t Stored;
    const char* Selected;
    std::int16_t StoredOnOk;
  };
  // Unlike schemes and grid colours, a background the list lacks is replaced: 150 and 0 turn into
  // White (141), and 142 on a palette display into Sky blue (143). OK then stores the replacement,
  // so merely confirming can change the header.
  const TCase cases[] = {
      {false, 142, "Fractal sky", 142}, {true, 142, "Sky blue", 143}, {false, 144, "Mars pink", 144},
      {false, 150, "White", 141},       {true, 0, "White", 141},      {true, 140, "Black", 140},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Stored) + (c.Palette ? " on 8 bits" : " in true colour"));
    auto e = Open([&](TMapHeader& h) { h.Background = c.Stored; }, {},
                  c.Palette ? TDisplay::Palette256() : TDisplay::TrueColour());
    const TChoiceList& list = e->Model.BackgroundBox;
    EXPECT_EQ(list.Entries.size(), c.Palette ? 4u : 5u);
    EXPECT_EQ(std::count(list.Entries.begin(), list.Entries.end(), "Fractal sky"), c.Palette ? 0 : 1);
    ASSERT_NE(list.SelectedText(), nullptr);
    EXPECT_EQ(*list.SelectedText(), c.Selected);
    EXPECT_EQ(e->Model.CloudDensityEnabled(), !c.Palette);
    e->Ok();
    EXPECT_EQ(e->Work.Background, c.StoredOnOk);
  }
}

TEST(ParametersModel, OkWithTheOverlaySchemeSaysWhatIsMissingAndStoresAllTheSame) {
  const std::string dir = Folder();
  // Two bytes are no usable bitmap, yet the file counts as found, so OK looks for its presence and
  // does not decode it.
  std::ofstream(dir + "/drape.bmp") << "BM";
  // An absolute name must fit the header's 80 characters: a short folder of its own.
  const std::string shortDir = (std::filesystem::temp_directory_path() / "moravane-overlay").string();
  std::filesystem::create_directories(shortDir);
  std::ofstream(shortDir + "/drape.bmp") << "BM";
  struct TCase {
    int Scheme;
    std::string Overlay;
    std::vector<TScriptedDialogs::TMessage> Messages;
  };
  const TCase cases[] = {
      {kSchemeBmpOverlay, "", {{TMessageKind::Warning, "No overlay file was selected"}}},
      {kSchemeBmpOverlay, dir + "/missing.bmp", {{TMessageKind::Error, "Overlay file not found"}}},
      {kSchemeBmpOverlay, shortDir + "/drape.bmp", {}},
      {kSchemeBmpOverlay, "drape.bmp", {}},  // found beside the map, as the renderer looks
      {kSchemeSummer, "", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Overlay);
    auto e = Open([&](TMapHeader& h) { h.ColourScheme = static_cast<std::uint8_t>(c.Scheme); });
    e->Net.MapDirectory = dir;
    e->Model.OverlayFile = c.Overlay;
    // A change that has nothing to do with the overlay: finding 20 in the header shows that a
    // warning or error does not stop the rest from being stored.
    e->Model.SetMagSlider(20);
    e->Ok();
    EXPECT_EQ(e->Dialogs.Messages, c.Messages);
    EXPECT_EQ(e->Work.Magnification, 20);
    EXPECT_EQ(BytesOf(e->Net.Header), BytesOf(e->Work));
  }
}

TEST(ParametersModel, HeightFieldsInHeightSteps) {
  // Not positioned yet: 50 and 10 steps above the highest point (830); factor 1.0 / 10.
  auto fresh = Open([](TMapHeader& h) {
    h.CameraZ = -1;
    h.TargetZ = -1;
    h.MaxTerrainHeight = 830;
  });
  EXPECT_EQ(fresh->Model.ViewAlt().Text(), "880");
  EXPECT_EQ(fresh->Model.TargetAlt().Text(), "840");
  EXPECT_DOUBLE_EQ(fresh->Model.HeightFactor(), 0.1);
  EXPECT_EQ(double(fresh->Model.Preview()->Header.CameraZ), 88.0);
  EXPECT_EQ(double(fresh->Model.Preview()->Header.TargetZ), 84.0);

  // Factor 0.2: a stored 99 opens at 495, and 500 steps are 100 map units.
  auto e = Open([](TMapHeader& h) {
    h.VerticalScale = Real48::From(2.0L);
    h.CameraZ = 99;
    h.TargetZ = 1e9;  // beyond the field: shown at its maximum
  });
  TParametersModel& m = e->Model;
  EXPECT_EQ(m.ViewAlt().Text(), "495");
  EXPECT_EQ(m.TargetAlt().Text(), "10000");
  // The preview follows the limited field, 10000 x 0.2 = 2000, and not the stored 1e9.
  EXPECT_EQ(double(m.Preview()->Header.TargetZ), 2000.0);

  struct TCase {
    const char* Typed;
    const char* Shown;
    double CameraZ;
  };
  // A number out of range is rewritten to the nearest end, but text that is no number stays as
  // typed and counts as 0. A dollar sign marks hexadecimal: $64 is 100, and 100 x 0.2 = 20.
  const TCase cases[] = {{"500", "500", 100}, {"12000", "10000", 2000}, {"-5", "0", 0},
                         {"", "", 0},         {"abc", "abc", 0},        {"$64", "$64", 20}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    const int before = e->Invalidations;
    m.SetViewAltText(c.Typed);
    EXPECT_EQ(m.ViewAlt().Text(), c.Shown);
    EXPECT_EQ(double(m.Preview()->Header.CameraZ), c.CameraZ);
    // One invalidation per edit, even where the height stays 0, as from "-5" to the empty text and
    // on to "abc".
    EXPECT_EQ(e->Invalidations, before + 1);
  }
  m.SetTargetAlt(7);
  EXPECT_EQ(double(m.Preview()->Header.TargetZ), 1.0);  // Trunc(1.4)

  // The light fields keep to their ranges and leave the preview alone.
  const int before = e->Invalidations;
  m.SetLightAltText("95");
  m.SetLightAzText("-1");
  EXPECT_EQ(m.LightAlt().Text(), "90");
  EXPECT_EQ(m.LightAz().Text(), "0");
  m.SetLightAzText("north");
  EXPECT_EQ(m.LightAz().Value(), 0);
  EXPECT_EQ(e->Invalidations, before);
}

TEST(ParametersModel, ClicksOnThePlanPlaceTargetAndCamera) {
  // 12000 units across a plan 120 pixels wide: 100 units per pixel; the box is 229 wide, so its
  // centre is at 114.5.
  TMapRecipe recipe;
  recipe.Cols = 101;
  recipe.Rows = 51;
  auto e = Open([](TMapHeader& h) {
    h.MapWidth = 12000;
    h.MapHeight = 6100;
    h.TargetX = 2950;
    h.TargetY = 0;
    h.CameraX = -11450;  // the box's left edge
    h.CameraY = 1000;
  }, recipe);
  TParametersModel& m = e->Model;
  EXPECT_EQ(m.FlatImage().Width, 120);
  EXPECT_EQ(m.FlatImage().Height, 61);
  // x is 114.5 + 2950 / 100 = 144. Map y grows upward and box y downward, so the camera's 1000
  // units put it 10 pixels above the middle row 112, at 102.
  EXPECT_EQ(m.TargetMark(), (TPoint16{144, 112}));
  EXPECT_EQ(m.CameraMark(), (TPoint16{0, 102}));

  const TMapHeader& p = m.Preview()->Header;
  const double cameraZ = p.CameraZ, targetZ = p.TargetZ;
  const int before = e->Invalidations;
  m.LocPaintBoxMouseDown(TMouseButton::Right, 144, 100);
  EXPECT_EQ(m.CameraMark(), (TPoint16{144, 100}));
  EXPECT_EQ(double(p.CameraX), 2950.0);
  EXPECT_EQ(double(p.CameraY), 1200.0);  // (112 - 100) x 100
  // The middle button moves the camera like the right one; y becomes (112 - 223) x 100 = -11100.
  m.LocPaintBoxMouseDown(TMouseButton::Middle, 0, 223);
  EXPECT_EQ(double(p.CameraX), -11450.0);
  EXPECT_EQ(double(p.CameraY), -11100.0);  // outside the map: accepted all the same
  m.LocPaintBoxMouseDown(TMouseButton::Left, 115, 112);
  EXPECT_EQ(m.TargetMark(), (TPoint16{115, 112}));
  // (115 - 114.5) x 100 = 50: the centre lies between two pixel columns, so no click here gives
  // exactly x = 0.
  EXPECT_EQ(double(p.TargetX), 50.0);
  EXPECT_EQ(double(p.TargetY), 0.0);
  EXPECT_EQ(double(p.CameraZ), cameraZ);  // heights are the fields' business
  EXPECT_EQ(double(p.TargetZ), targetZ);
  EXPECT_EQ(e->Invalidations, before + 3);
}

TEST(ParametersModel, PlanScalesThatCannotScaleStayQuiet) {
  // A zero map width or plan height leaves nothing to divide by: the mark falls back to the
  // centre, 114.5 becoming 114, and the click to position (0, 0).
  const TPlanScale flat(229, 224, 0, 1000, 120, 0);  // no map width, a plan without rows
  EXPECT_EQ(flat.MarkOf({5000, 0}), (TPoint16{114, 112}));
  EXPECT_EQ(flat.PositionOf({200, 112}), (TPlanPosition{0, 0}));
  // One pixel stands for 30000 units, so 1e12 lies over 33 million pixels away, far outside 16
  // bits. Both coordinates stop at 32767; the negative y lands on the positive side because the
  // box counts downward.
  const TPlanScale wide(229, 224, 30000, 30000, 1, 1);
  EXPECT_EQ(wide.MarkOf({1e12, -1e12}), (TPoint16{32767, 32767}));
}

TEST(ParametersModel, TheCameraCrossLiesOnTheTargetCross) {
  auto e = Open([](TMapHeader& h) {
    h.MaxTerrainHeight = 0;  // a flat map: the whole plan is blue
  });
  TParametersModel& m = e->Model;
  const TColour grey = Rgb(192, 192, 192), white = Rgb(255, 255, 255), black = Rgb(0, 0, 0), blue = Rgb(0, 0, 255);
  // Each call starts from a fresh grey box, so a cross from an earlier position cannot remain, and
  // grey afterwards means that nothing was painted there.
  auto paint = [&] {
    TBitmap box(kLocationBoxWidth, kLocationBoxHeight);
    box.Fill(grey);
    TCanvas canvas(box);
    m.PaintLocationBox(canvas);
    return box;
  };
  m.LocPaintBoxMouseDown(TMouseButton::Left, 100, 100);
  m.LocPaintBoxMouseDown(TMouseButton::Right, 20, 20);
  TBitmap box = paint();
  EXPECT_EQ(box.GetPixel(100, 100), white);
  EXPECT_EQ(box.GetPixel(100, 96), white);  // the strokes reach 4 pixels out
  EXPECT_EQ(box.GetPixel(97, 100), white);
  EXPECT_EQ(box.GetPixel(100, 106), blue);  // and no further
  EXPECT_EQ(box.GetPixel(20, 20), black);   // outside the plan image
  EXPECT_EQ(box.GetPixel(26, 20), grey);
  EXPECT_EQ(box.GetPixel(114, 112), blue);  // the plan image at the centre

  // With both marks on one point black must win, so the camera's cross has to be drawn last.
  m.LocPaintBoxMouseDown(TMouseButton::Right, 100, 100);
  box = paint();
  EXPECT_EQ(box.GetPixel(100, 100), black);
  EXPECT_EQ(box.GetPixel(100, 97), black);
  EXPECT_EQ(box.GetPixel(20, 20), grey);
}

TEST(ParametersModel, SwatchesAndTheColourSliders) {
  auto e = Open([](TMapHeader& h) {
    h.TerrainColours[0] = 0x111111;
    h.TerrainColours[5] = 0x336699;
    h.TerrainColours[6] = 0x80000005;  // a system colour code
  });
  TParametersModel& m = e->Model;
  m.SetRedSlide(10);  // nothing selected: no swatch changes
  EXPECT_EQ(m.Swatches().Colours[5], 0x336699);
  m.SelectShape(0);   // the standard terrain cannot be selected
  EXPECT_FALSE(m.SelectedShape());

  m.SelectShape(5);
  EXPECT_EQ(m.SelectedShape(), 5);
  EXPECT_EQ(m.OutlineWidth(5), 2);
  // Red is the lowest byte and blue the third, so 0x336699 splits into red 0x99, green 0x66 and
  // blue 0x33.
  EXPECT_EQ(m.RedSlide(), 0x99);
  EXPECT_EQ(m.GreenSlide(), 0x66);
  EXPECT_EQ(m.BlueSlide(), 0x33);
  m.SetGreenSlide(0xFF);
  EXPECT_EQ(m.Swatches().Colours[5], 0x33FF99);

  m.SelectShape(6);  // selecting alone keeps the colour, even one the sliders cannot show
  EXPECT_EQ(m.OutlineWidth(5), 1);
  EXPECT_EQ(m.OutlineWidth(6), 2);
  EXPECT_EQ(static_cast<std::uint32_t>(m.Swatches().Colours[6]), 0x80000005u);
  EXPECT_EQ(m.RedSlide(), 5);
  // Moving one slider rebuilds the colour from all three, which drops the system code's top byte:
  // red 5, green 0 and blue 255 give 0xFF0005.
  m.SetBlueSlide(300);  // pulled into 0..255
  EXPECT_EQ(m.BlueSlide(), 255);
  EXPECT_EQ(m.Swatches().Colours[6], 0xFF0005);
  EXPECT_EQ(m.Swatches().Colours[0], 0x111111);
}

TEST(ParametersModel, ColourFileButtons) {
  const std::string dir = Folder();
  auto e = Open();
  TParametersModel& m = e->Model;
  TScriptedDialogs& d = e->Dialogs;

  m.DefaultsClick();
  EXPECT_EQ(m.Swatches(), DefaultTerrainSwatches());
  m.SetUserName(8, "Heather");
  d.SaveAnswers = {dir + "/mine.cfg"};
  m.SaveClick(d, {});
  ASSERT_EQ(d.SaveAsked.size(), 1u);
  EXPECT_EQ(d.SaveAsked[0].Filter, "Config|*.cfg");
  EXPECT_EQ(d.SaveAsked[0].DefaultExtension, "");

  // Back to the defaults, so that Heather can return only through the loaded file; the cancelled
  // dialog must leave the default name in place.
  m.DefaultsClick();
  d.OpenAnswers = {std::nullopt};  // cancelled: nothing happens
  m.LoadClick(d);
  EXPECT_EQ(m.Swatches().UserName(8), "_User01");
  d.OpenAnswers = {dir + "/mine.cfg"};
  m.LoadClick(d);
  EXPECT_EQ(m.Swatches().UserName(8), "Heather");
  EXPECT_EQ(d.OpenAsked.back().Filter, "Config|*.cfg");
  EXPECT_TRUE(d.OpenAsked.back().MustExist);

  // Saving over the map is refused in silence; the map stays as it was.
  const std::string map = dir + "/map.lem";
  std::ofstream(map) << "map bytes";
  d.SaveAnswers = {map};
  // The second argument lists files that must not be overwritten. The chosen name is one of them,
  // so SaveClick has to refuse before it opens the file for writing, since that could already
  // empty it.
  m.SaveClick(d, {IdentifyInputs({map})});
  std::ifstream in(map);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "map bytes");
  EXPECT_TRUE(d.Messages.empty());
}

TEST(ParametersModel, TheOverlayButtonKeepsTheChosenName) {
  auto e = Open([](TMapHeader& h) { h.OverlayBitmap.Set("old.bmp"); });
  TParametersModel& m = e->Model;
  EXPECT_EQ(m.OverlayFile, "old.bmp");
  m.GetOverlayClick(e->Dialogs, "/maps");
  EXPECT_EQ(m.OverlayFile, "old.bmp");  // cancelled
  EXPECT_EQ(e->Dialogs.OpenAsked[0].Filter, "Bitmap|*.BMP");
  EXPECT_TRUE(e->Dialogs.OpenAsked[0].MustExist);
  EXPECT_EQ(e->Dialogs.OpenAsked[0].InitialPath, "/maps/old.bmp");  // where the last one was

  e->Dialogs.OpenAnswers = {"/Maps/Island/Drape.BMP"};
  m.GetOverlayClick(e->Dialogs, "/maps");
  EXPECT_EQ(m.OverlayFile, "/Maps/Island/Drape.BMP");  // file names are case-sensitive here
  m.OverlayFile.clear();
  m.GetOverlayClick(e->Dialogs, "/maps");
  EXPECT_EQ(e->Dialogs.OpenAsked.back().InitialPath, "/maps");  // none yet: beside the map

  // Too long for the header, but short beside the map.
  const std::string folder = "/maps/" + std::string(90, 'f');
  // The folder has 96 characters, so the full name comes to 113, over the header's 80; relative to
  // the map's folder it is 16. The shorter name still leads to the file because a relative name is
  // looked up beside the map.
  e->Dialogs.OpenAnswers = {folder + "/images/drape.bmp"};
  m.GetOverlayClick(e->Dialogs, folder);
  EXPECT_EQ(m.OverlayFile, "images/drape.bmp");
}

TEST(ParametersModel, ProjectionDefaultsAndTheirReactions) {
  auto e = Open([](TMapHeader& h) {
    h.VerticalScale = Real48::From(3.0L);
    h.Magnification = 12;
    h.Perspective = Real48::From(4.0L);
  });
  // Read after opening, so the difference counts the button alone: three controls set, one
  // invalidation each.
  const int before = e->Invalidations;
  e->Model.SetProjDefaultsClick();
  EXPECT_EQ(e->Model.ScaleSlider(), 50);
  EXPECT_EQ(e->Model.MagSlider(), 50);
  EXPECT_EQ(e->Model.PerspectiveSlider(), 100);
  const TMapHeader& p = e->Model.Preview()->Header;
  EXPECT_EQ(p.VerticalScale, Real48::From(1.0L));
  EXPECT_EQ(p.Magnification, 50);
  EXPECT_EQ(p.Perspective, Real48::From(1.0L));
  EXPECT_EQ(e->Invalidations, before + 3);
}

}  // namespace
}  // namespace moravane
