// The picture pipeline as a whole: stages, progress, cancelling, drawing orders, backgrounds,
// the grid pen, the overlay plan and the picture's format.
#include "render/view_net.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>
#include <fstream>

#include "gfx/canvas.h"
#include "gfx/font_engine.h"
#include "platform/picture_file.h"
#include "projection/camera_angles.h"
#include "model/codes.h"
#include "support/scripted_status.h"
#include "render/drawing_order.h"
#include "render/overlay_plan.h"
#include "render/palette.h"
#include "support/map_fixture.h"
#include "support/pixels.h"
#include "support/test_files.h"
#include "util/thread_start.h"

namespace moravane {
namespace {

using testing::CountColour;
using testing::FillNet;
using testing::SamePixels;
using testing::TMapRecipe;

// A view net over a small hill, seen from the south-east and above, on a white background.
void MakeScene(TViewNet& net, std::int16_t size = 9) {
  TMapRecipe recipe;
  recipe.Cols = size;
  recipe.Rows = size;
  recipe.ExtentX = 1000;
  recipe.ExtentY = 1000;
  recipe.NetScale = 1;
  recipe.Height = [size](int r, int c) {
    double dx = c - (size - 1) / 2.0, dy = r - (size - 1) / 2.0;
    return static_cast<std::int16_t>(std::max(0.0, 30 - 4 * (dx * dx + dy * dy) / size));
  };
  FillNet(net, recipe);
  TMapHeader& h = net.Header;
  h.ColourScheme = kSchemeWireframe;
  h.Background = kBackgroundWhite;
  h.GridColour = kGridBlack;
  h.CameraX = 120;
  h.CameraY = -100;
  h.CameraZ = 60;
  h.TargetX = 0;
  h.TargetY = 0;
  h.TargetZ = 0;
  h.DrawMapText = 0;
  h.DrawOverlays = 0;
  net.SetPictureSize(160, 120);
}

std::vector<std::string> Lines(const TStatusLog& log) {
  std::vector<std::string> out;
  for (const auto& e : log.Events)
    if (e.rfind("caption:", 0) == 0 || e.rfind("line", 0) == 0) out.push_back(e);
  return out;
}

TEST(DrawingOrder, FromTheAzimuth) {
  struct TCase {
    long double Azimuth;
    int Order;
  } cases[] = {{0, 0}, {45.9L, 0}, {46.0L, 1}, {135.99L, 1}, {136, 2}, {225.5L, 2}, {226, 3}, {315.99L, 3},
               {316.0L, 0}, {359.9L, 0}};
  for (auto c : cases) EXPECT_EQ(DrawingOrder(c.Azimuth), c.Order) << static_cast<double>(c.Azimuth);
}

TEST(DrawingOrder, EachCellsStepIsWhereTheOrderVisitsIt) {
  for (int order = 0; order < 4; ++order) {
    std::int64_t step = 0;
    VisitCells(order, 5, 4, 12, [&](std::int32_t index) {
      EXPECT_EQ(DrawingStep(order, 5, 4, 12, index), ++step) << "order " << order << ", cell " << index;
      return true;
    });
    EXPECT_EQ(step, 12);
  }
}

TEST(DrawingOrder, VisitsAThreeByThreeGridFarSideFirst) {
  const std::vector<std::int32_t> expected[4] = {{1, 3, 2, 4}, {4, 3, 2, 1}, {2, 4, 1, 3}, {1, 2, 3, 4}};
  for (int order = 0; order < 4; ++order) {
    std::vector<std::int32_t> seen;
    VisitCells(order, 3, 3, 4, [&](std::int32_t i) { return seen.push_back(i), true; });
    EXPECT_EQ(seen, expected[order]) << "order " << order;
  }
}

TEST(ViewNet, StagesOfARenderInOrder) {
  TViewNet net;
  MakeScene(net);
  net.Header.DrawMapText = 1;
  auto log = std::make_shared<TStatusLog>();
  net.StatusFactory = TScriptedStatus::Factory(log);
  ASSERT_TRUE(net.Render());
  EXPECT_EQ(Lines(*log), (std::vector<std::string>{"caption:Drawing Status", "line1:Calculating Projection",
                                                    "line2:Initialization", "line2:Calculating Transformation",
                                                    "line1:Drawing View", "line2:Initialization",
                                                    "line2:Drawing Surface", "line2:Adding Text"}));
  EXPECT_EQ(log->Created, 1);
  EXPECT_EQ(log->Destroyed, 1);
  EXPECT_EQ(net.GetViewDistance(), 500);

  log->Events.clear();
  net.Header.DrawMapText = 0;
  ASSERT_TRUE(net.Render());
  EXPECT_EQ(std::count(log->Events.begin(), log->Events.end(), "line2:Adding Text"), 0);
}

TEST(ViewNet, ProjectionGaugePassesEveryWholePercent) {
  TViewNet net;
  MakeScene(net, 101);  // 10 000 cells
  auto log = std::make_shared<TStatusLog>();
  net.StatusFactory = TScriptedStatus::Factory(log);
  ASSERT_TRUE(net.Render());
  std::vector<int> projection;
  bool inProjection = false;
  for (const auto& e : log->Events) {
    if (e.rfind("line", 0) == 0) inProjection = e == "line2:Calculating Transformation";
    if (inProjection && e.rfind("gauge:", 0) == 0) projection.push_back(std::stoi(e.substr(6)));
  }
  // The last value starts at 100, so the first cell's 0 shows, and then every percent to 100.
  std::vector<int> every(101);
  for (int i = 0; i <= 100; ++i) every[i] = i;
  EXPECT_EQ(projection, every);
}

TEST(ViewNet, NoViewSaysWhyAndLeavesThePicture) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct TCase {
    TVector3 Camera, Target;
    const char* Reason;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, "the camera (0, 0, 0) is at the target: there is nothing to see"},
      {{1e300, 0, 50}, {0, 0, 0}, "the camera (1e+300, 0, 50) lies beyond the reach of the view transform"},
      {{nan, 0, 50}, {0, 0, 0}, "the camera (nan, 0, 50) lies beyond the reach"},
      {{100, 0, 50}, {0, -inf, 0}, "the target (0, -inf, 0) lies beyond the reach"},
      {{100, 0, 50}, {0, 0, 2e30}, "the target (0, 0, 2e+30) lies beyond the reach"},
  };
  for (const TCase& c : cases) {
    TViewNet net;
    MakeScene(net);
    ASSERT_TRUE(net.Render());
    const TBitmap before = net.Picture;
    TMapHeader& h = net.Header;
    h.CameraX = c.Camera.X, h.CameraY = c.Camera.Y, h.CameraZ = c.Camera.Z;
    h.TargetX = c.Target.X, h.TargetY = c.Target.Y, h.TargetZ = c.Target.Z;
    const TResult<void> r = net.Render();
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.Error().IsCancelled());
    EXPECT_TRUE(r.Error().Reason.starts_with(c.Reason)) << r.Error().Reason;
    EXPECT_TRUE(SamePixels(net.Picture, before));
  }
}

TEST(ViewNet, CancelKeepsOrHalfDrawsThePicture) {
  {
    // While projecting: the picture keeps its previous content.
    TViewNet net;
    MakeScene(net);
    net.Header.Background = kBackgroundMarsPink;
    ASSERT_TRUE(net.Render());
    const TBitmap before = net.Picture;
    net.Header.Background = kBackgroundWhite;
    auto log = std::make_shared<TStatusLog>();
    net.StatusFactory = TScriptedStatus::Factory(log, 0, "Calculating Transformation");
    const TResult<void> r = net.Render();
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.Error().IsCancelled());
    EXPECT_TRUE(SamePixels(net.Picture, before));
    EXPECT_EQ(log->Destroyed, 1);
  }
  {
    // While drawing: the background and the first cells are there, the texts are not.
    TViewNet net;
    MakeScene(net);
    net.Header.DrawMapText = 1;
    net.Header.Background = kBackgroundMarsPink;
    ASSERT_TRUE(net.Render());
    net.Header.Background = kBackgroundWhite;
    auto log = std::make_shared<TStatusLog>();
    net.StatusFactory = TScriptedStatus::Factory(log, 3, "Drawing Surface");
    const TResult<void> r = net.Render();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.Error().Message(), "rendering was cancelled");
    EXPECT_TRUE(r.Error().IsCancelled());
    EXPECT_EQ(CountColour(net.Picture, Rgb(218, 187, 178)), 0);  // the white background was painted
    EXPECT_EQ(std::count(log->Events.begin(), log->Events.end(), "line2:Adding Text"), 0);

    TViewNet whole;
    MakeScene(whole);
    ASSERT_TRUE(whole.Render());
    EXPECT_GT(CountColour(net.Picture, Rgb(255, 255, 255)), CountColour(whole.Picture, Rgb(255, 255, 255)));
  }
}

TEST(ViewNet, ACancelStopsTheFractalSkyInEveryStage) {
  // The sky of a large picture takes a while: it is asked between its rows, on one thread and on
  // several, and the render stops in the stage where the cancel came.
  const std::vector<std::string> stages = {"Generating Clouds", "Cloud Perspective Transform", "Creating Sky",
                                           "Creating Ground"};
  for (const int threads : {1, 4}) {
    for (std::size_t stage = 0; stage < stages.size(); ++stage) {
      SCOPED_TRACE(stages[stage] + ", " + std::to_string(threads) + " threads");
      TViewNet net;
      MakeScene(net);
      net.SetPictureSize(1600, 1200);
      net.ProjectionThreads = threads;
      net.Header.Background = kBackgroundFractalSky;
      net.Header.CloudDensity = 128;
      net.SkySeed = 3;
      auto log = std::make_shared<TStatusLog>();
      net.StatusFactory = TScriptedStatus::Factory(log, 1, stages[stage]);
      const TResult<void> r = net.Render();
      ASSERT_FALSE(r);
      EXPECT_TRUE(r.Error().IsCancelled());
      const auto shown = [&](const std::string& event) {
        return std::find(log->Events.begin(), log->Events.end(), event) != log->Events.end();
      };
      EXPECT_TRUE(shown("line2:" + stages[stage]));
      if (stage + 1 < stages.size()) {
        EXPECT_FALSE(shown("line2:" + stages[stage + 1]));
      }
      EXPECT_FALSE(shown("line1:Drawing View"));
    }
  }
}

TEST(ViewNet, BackgroundsAndTheGridPen) {
  struct TCase {
    const char* Name;
    int Scheme, Grid, Background;
    TColour Corner;       // a pixel the terrain does not cover
    bool BlackOutlines;   // whether black pixels appear
  } cases[] = {
      {"black background", kSchemeWireframe, kGridBlack, kBackgroundBlack, Rgb(0, 0, 0), true},
      {"white background", kSchemeWireframe, kGridBlack, kBackgroundWhite, Rgb(255, 255, 255), true},
      {"sky blue", kSchemeWireframe, kGridBlack, kBackgroundSkyBlue, Rgb(178, 187, 218), true},
      {"mars pink", kSchemeWireframe, kGridBlack, kBackgroundMarsPink, Rgb(218, 187, 178), true},
      {"wireframe ignores a white grid", kSchemeWireframe, kGridWhite, kBackgroundSkyBlue, Rgb(178, 187, 218), true},
      {"no grid on a white map", kSchemeBmpOverlay, kGridNone, kBackgroundSkyBlue, Rgb(178, 187, 218), false},
      {"white grid on a white map", kSchemeBmpOverlay, kGridWhite, kBackgroundSkyBlue, Rgb(178, 187, 218), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TViewNet net;
    MakeScene(net);
    net.Header.ColourScheme = static_cast<std::uint8_t>(c.Scheme);
    net.Header.GridColour = static_cast<std::int16_t>(c.Grid);
    net.Header.Background = static_cast<std::int16_t>(c.Background);
    ASSERT_TRUE(net.Render());
    EXPECT_EQ(net.Picture.GetPixel(0, 0), c.Corner);
    if (c.Background != kBackgroundBlack) {
      EXPECT_EQ(CountColour(net.Picture, Rgb(0, 0, 0)) > 0, c.BlackOutlines);
    }
    EXPECT_GT(CountColour(net.Picture, Rgb(255, 255, 255)), 100);  // white cells
  }
  {
    // An unknown background fills with the brush as the last render left it (grey after drawing).
    TViewNet net;
    MakeScene(net);
    ASSERT_TRUE(net.Render());
    net.Header.Background = 150;
    ASSERT_TRUE(net.Render());
    EXPECT_EQ(net.Picture.GetPixel(0, 0), Rgb(128, 128, 128));
  }
}

TEST(ViewNet, CellsShrunkToAPointOrALineDrawWhatTheirPolygonsDraw) {
  // A large grid far away: most cells cover less than a pixel, and many keep only one or two
  // distinct vertices. The picture is what drawing every cell's polygon in the drawing order gives,
  // with and without the grid's lines, from each side (each drawing order), on one thread and on
  // four. The grid has more cells and columns than one thread takes at a time, and not a whole
  // number of such groups.
  const struct {
    std::int16_t CameraX, CameraY, Grid;
  } cases[] = {{900, -700, kGridBlack}, {700, 900, kGridNone}, {-900, 700, kGridBlack}, {-700, -900, kGridNone}};
  std::set<int> orders;
  for (const auto& c : cases) {
    const std::int16_t grid = c.Grid;
    for (const int threads : {1, 4}) {
      SCOPED_TRACE(::testing::Message() << "camera " << c.CameraX << ", " << c.CameraY << ", grid " << grid << ", "
                                        << threads << " threads");
      TViewNet net;
      MakeScene(net, 260);
      net.Header.ColourScheme = kSchemeBmpOverlay;  // white cells
      net.Header.GridColour = grid;
      net.Header.Background = kBackgroundSkyBlue;
      net.Header.CameraX = c.CameraX;
      net.Header.CameraY = c.CameraY;
      net.Header.CameraZ = 150;
      net.ProjectionThreads = threads;
      ASSERT_TRUE(net.Render());

      int shrunk = 0;
      TBitmap expected = net.Picture;
      TCanvas canvas(expected);
      canvas.SetBrushColour(PaletteRgb(178, 187, 218));
      canvas.FillRect(expected.Bounds());
      canvas.SetBrushColour(Rgb(255, 255, 255));
      if (grid == kGridBlack) canvas.SetPen({Rgb(0, 0, 0), 1, TPenStyle::Solid});
      else canvas.SetPenStyle(TPenStyle::Clear);
      const TCameraAngles angles = ViewAngles(CameraOf(net.Header), TargetOf(net.Header)).Value();
      orders.insert(DrawingOrder(angles.Azimuth));
      VisitCells(DrawingOrder(angles.Azimuth), net.Header.GridCols, net.Header.GridRows, net.CellCount(),
                 [&](std::int32_t index) {
                   TPoint16 buffer[kMaxCellVertices];
                   const std::span<const TPoint16> polygon = net.Polygons().Of(index, buffer);
                   shrunk += polygon.size() == 1 || polygon.size() == 2;
                   canvas.Polygon(polygon.data(), static_cast<int>(polygon.size()));
                   return true;
                 });
      EXPECT_GT(shrunk, 1000);
      EXPECT_TRUE(SamePixels(net.Picture, expected));
    }
  }
  EXPECT_EQ(orders.size(), 4u);
}

TEST(ViewNet, AGapCellIsOutlinedInBlackAlone) {
  // White cells with white outlines; one missing height marks its four cells in black, and the
  // cells drawn after them keep the white grid.
  TViewNet net;
  MakeScene(net, 17);
  net.Header.ColourScheme = kSchemeBmpOverlay;
  net.Header.GridColour = kGridWhite;
  net.Header.Background = kBackgroundSkyBlue;
  ASSERT_TRUE(net.Render());
  EXPECT_EQ(CountColour(net.Picture, Rgb(0, 0, 0)), 0);
  net.SetHeight(17 * 2 + 3, kNoHeight);  // row 2, column 3: in the far part of the picture
  net.RecomputeCells();
  ASSERT_TRUE(net.Render());
  const int black = CountColour(net.Picture, Rgb(0, 0, 0));
  EXPECT_GT(black, 0);
  EXPECT_LT(black, 200);  // the outlines of four small cells, not of the hundreds drawn after them
}

TEST(ViewNet, DrapesLeaveTheFillAndTheGridOfLaterCellsAlone) {
  // A red line across the plan, draped under "Wireframe": the cells drawn after it are still
  // white with black outlines.
  TViewNet net;
  MakeScene(net, 17);
  net.Header.DrawOverlays = 1;
  auto pen = std::make_unique<TGraphPen>();
  pen->Record.Colour = Rgb(255, 0, 0);
  pen->Record.PenWidth = 3;
  pen->Points = {{Real48::From(0), Real48::From(8)}, {Real48::From(16), Real48::From(8)}};
  net.Overlays.push_back(std::move(pen));
  ASSERT_TRUE(net.Render());
  const int red = CountColour(net.Picture, Rgb(255, 0, 0));
  EXPECT_GT(red, 0);
  EXPECT_GT(CountColour(net.Picture, Rgb(255, 255, 255)), 10 * red);
  // The near corner of the grid (drawn last, after the line) keeps its outlines.
  int black = 0;
  for (int y = net.Picture.Height() / 2; y < net.Picture.Height(); ++y)
    for (int x = 0; x < net.Picture.Width(); ++x) black += net.Picture.GetPixel(x, y) == Rgb(0, 0, 0);
  EXPECT_GT(black, 100);
}

TEST(ViewNet, TheOverlayImageIsDrapedOverTheFilledAndOutlinedCells) {
  // "BMP Overlay" with black outlines: a white image drapes nothing and every cell keeps its
  // outline; a red one covers the cells and their outlines with red.
  auto render = [](const TBitmap& overlay) {
    TViewNet net;
    MakeScene(net);
    net.Header.ColourScheme = kSchemeBmpOverlay;
    net.Header.OverlayBitmap.Set("in memory");
    net.ReloadOverlay = false;  // keep the image given here
    net.OverlayImage = overlay;
    EXPECT_TRUE(net.Render());
    return net.Picture;
  };
  TBitmap red(90, 90);
  red.Fill(Rgb(255, 0, 0));
  const TBitmap outlined = render(TBitmap(90, 90)), draped = render(red);
  EXPECT_GT(CountColour(outlined, Rgb(0, 0, 0)), 500);
  EXPECT_LT(CountColour(draped, Rgb(0, 0, 0)), CountColour(outlined, Rgb(0, 0, 0)) / 20);
  EXPECT_GT(CountColour(draped, Rgb(255, 0, 0)), 1000);
}

TEST(ViewNet, ADrapedImageBringsItsPaletteToATrueColourPictureOnly) {
  // "Virtual Summer" draws with the scheme's palette and drapes an image with its own. A
  // true-colour picture then carries the image's palette; an indexed one keeps the palette it was
  // drawn with, since another would recolour what is already painted.
  TLogPalette own;
  own.Entries[1] = EntryOf(Rgb(255, 0, 0));
  TBitmap image(90, 90, TPixelFormat::Indexed8);
  image.SetColourTable(own);
  image.Fill(Rgb(255, 0, 0));
  for (const TDisplay& display : {TDisplay::TrueColour(), TDisplay::Palette256()}) {
    TViewNet net(display);
    MakeScene(net);
    net.Header.ColourScheme = kSchemeVirtualSummer;
    net.OverlayImage = image;
    ASSERT_TRUE(net.Render());
    const bool indexed = net.Picture.IsIndexed();
    EXPECT_EQ(net.Picture.Palette() == own, !indexed) << (indexed ? "indexed" : "true colour");
    EXPECT_EQ(net.Picture.Palette() == BuildPalette(net.Header, net.Display), indexed);
    // Red in true colour, the palette's nearest, a dark red, on the indexed picture.
    EXPECT_GT(CountColour(net.Picture, indexed ? Rgb(128, 0, 0) : Rgb(255, 0, 0)), 1000);
  }
}

TEST(ViewNet, TheLightFactorOfTheDrawingIsTheNets) {
  TViewNet net;
  MakeScene(net);
  net.Header.LightAltitude = 60;
  ASSERT_TRUE(net.Render());
  EXPECT_EQ(net.LightFactor(), 50);
}

TEST(OverlayPlan, CoversTheGridAtItsScale) {
  struct TCase {
    std::int16_t Cols, Rows;
    int Scale, Width, Height;
  } cases[] = {{101, 101, 9, 900, 900}, {41, 21, 27, 1080, 540}};
  std::vector<std::unique_ptr<TGraphObject>> objects;
  auto pen = std::make_unique<TGraphPen>();
  pen->Points = {{Real48::From(1), Real48::From(1)}, {Real48::From(3), Real48::From(1)}};
  objects.push_back(std::move(pen));
  for (auto c : cases) {
    EXPECT_EQ(OverlayPlanScale(c.Cols, c.Rows), c.Scale);
    TBitmap plan;
    DrawOverlayPlan(plan, objects, c.Cols, c.Rows);
    EXPECT_EQ(plan.Width(), c.Width);
    EXPECT_EQ(plan.Height(), c.Height);
    EXPECT_EQ(plan.GetPixel(2 * c.Scale, c.Scale), Rgb(0, 0, 0));  // the pen's line
  }
  // No objects: the plan is neither sized nor drawn.
  TBitmap plan;
  DrawOverlayPlan(plan, {}, 101, 101);
  EXPECT_TRUE(plan.IsEmpty());
}

// Pens of the colours, one a row of the plan, and the plan as a true-colour canvas draws them.
std::vector<std::unique_ptr<TGraphObject>> PensOf(const std::vector<TColour>& colours) {
  std::vector<std::unique_ptr<TGraphObject>> pens;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    auto pen = std::make_unique<TGraphPen>();
    const double y = 1 + 0.3 * static_cast<double>(i);
    pen->Points = {{Real48::From(1), Real48::From(y)}, {Real48::From(30), Real48::From(y + 5)}};
    pen->Record.Colour = colours[i];
    pen->Record.PenWidth = static_cast<std::int16_t>(1 + i % 3);
    pens.push_back(std::move(pen));
  }
  return pens;
}

TBitmap TrueColourPlan(const std::vector<std::unique_ptr<TGraphObject>>& objects, std::int16_t cols,
                       std::int16_t rows) {
  const std::int16_t scale = OverlayPlanScale(cols, rows);
  TBitmap plan((cols - 1) * scale, (rows - 1) * scale);
  TCanvas canvas(plan);
  for (const auto& object : objects) object->Draw(canvas, scale);
  return plan;
}

std::int64_t PixelsThatDiffer(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  std::int64_t differ = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) differ += a.GetPixel(x, y) != b.GetPixel(x, y);
  return differ;
}

TEST(OverlayPlan, HoldsTheColoursATrueColourPlanHoldsInAQuarterOfTheBytes) {
  std::vector<TColour> many;
  for (int i = 0; i < 300; ++i) many.push_back(Rgb(i % 256, i / 256 * 90, 7));
  struct TCase {
    const char* Name;
    std::vector<TColour> Colours;
    bool Indexed;
  } cases[] = {
      {"black and red", {Rgb(0, 0, 0), Rgb(255, 0, 0), Rgb(0, 0, 0)}, true},
      {"palette-relative and white pens", {PaletteRgb(10, 200, 30), Rgb(255, 255, 255), Rgb(1, 2, 3)}, true},
      {"more colours than a table holds", many, false},
  };
  for (const TCase& c : cases) {
    const auto pens = PensOf(c.Colours);
    TBitmap plan;
    ASSERT_TRUE(DrawOverlayPlan(plan, pens, 41, 61));
    EXPECT_EQ(plan.IsIndexed(), c.Indexed) << c.Name;
    EXPECT_EQ(OverlayPlanPixelBytes(pens), c.Indexed ? 1 : 4) << c.Name;  // what a film's jobs count on
    EXPECT_EQ(PixelsThatDiffer(plan, TrueColourPlan(pens, 41, 61)), 0) << c.Name;
  }
  // A plan is drawn over what the last render left (the objects may have changed meanwhile): a
  // colour its table lacks makes it true colour, keeping every pixel.
  const auto first = PensOf({Rgb(0, 0, 255)});
  TBitmap plan;
  ASSERT_TRUE(DrawOverlayPlan(plan, first, 41, 61));
  ASSERT_TRUE(plan.IsIndexed());
  std::vector<std::unique_ptr<TGraphObject>> both = PensOf({Rgb(0, 0, 255), Rgb(0, 128, 0)});
  ASSERT_TRUE(DrawOverlayPlan(plan, both, 41, 61));
  EXPECT_FALSE(plan.IsIndexed());
  EXPECT_EQ(PixelsThatDiffer(plan, TrueColourPlan(both, 41, 61)), 0);
}

TEST(ViewNet, PictureFormatFollowsTheDisplay) {
  TViewNet trueColour;
  EXPECT_FALSE(trueColour.Picture.IsIndexed());
  EXPECT_EQ(trueColour.Picture.Width(), 800);  // the desktop's size
  EXPECT_EQ(trueColour.Picture.Height(), 600);
  TViewNet indexed(TDisplay::Palette256());
  EXPECT_TRUE(indexed.Picture.IsIndexed());
  MakeScene(indexed);
  ASSERT_TRUE(indexed.Render());
  const std::string path = testing::TestOutputDir() + "/indexed_picture.bmp";
  ASSERT_TRUE(indexed.SavePicture(path));
  auto read = ReadBmpFile(path);
  ASSERT_TRUE(read) << read.Error().Message();
  EXPECT_TRUE(read.Value().IsIndexed());
  EXPECT_EQ(read.Value().Width(), 160);
  EXPECT_FALSE(indexed.SetPictureSize(40000, 10));
}

TEST(ViewNet, MissingOverlayBitmapIsLookedForOnceAndBesideTheMap) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TestOutputDir()) / "overlay_lookup";
  fs::create_directories(dir);
  TBitmap image(8, 8, TPixelFormat::TrueColour);
  image.Fill(Rgb(200, 0, 0));
  ASSERT_TRUE(WriteBmpFile(image, (dir / "red.bmp").string()));

  TViewNet net;
  MakeScene(net);
  net.Header.ColourScheme = kSchemeBmpOverlay;
  net.Header.OverlayBitmap.Set("red.bmp");
  ASSERT_TRUE(net.Render());
  EXPECT_FALSE(net.ReloadOverlay);  // cleared although the file was not found
  EXPECT_TRUE(net.OverlayImage.IsEmpty());
  EXPECT_EQ(net.Warnings(), std::vector<std::string>{"red.bmp: the overlay bitmap is not found"});

  net.MapDirectory = dir.string();
  ASSERT_TRUE(net.Render());
  EXPECT_TRUE(net.OverlayImage.IsEmpty());  // not looked for again until asked
  EXPECT_TRUE(net.Warnings().empty());      // nor warned about again
  net.ReloadOverlay = true;
  ASSERT_TRUE(net.Render());
  EXPECT_EQ(net.OverlayImage.Width(), 8);
  EXPECT_TRUE(net.Warnings().empty());
}

TEST(ViewNet, TextsInFontsThatAreNotThereAreWarningsOfTheirRender) {
  TViewNet net;
  MakeScene(net);
  net.Header.DrawMapText = 1;
  auto text = [&](const char* face, int points, const char* words) {
    auto t = std::make_unique<TEnhString>();
    t->LogFont.SetFace(face);
    t->PointSize = static_cast<std::int16_t>(points);
    t->Text = words;
    t->PosX = Real48::From(0.1L);
    t->PosY = Real48::From(0.1L);
    net.Texts.push_back(std::move(t));
  };
  text("Arial", 10, "Glen");               // drawn in a metric-compatible face: nothing to say
  text("No Such Face \xc9", 10, "Loch");
  text("No Such Face \xc9", 12, "Ben");    // the same face again: said once
  ASSERT_TRUE(net.Render());
  ASSERT_EQ(net.Warnings().size(), 1u);
  EXPECT_TRUE(net.Warnings()[0].starts_with("the font \"No Such Face \u00c9\" is not installed: its texts are drawn in \""))
      << net.Warnings()[0];

  net.Texts.resize(1);
  ASSERT_TRUE(net.Render());
  EXPECT_TRUE(net.Warnings().empty());
}

// A status that notes whether the net's font library had started when the projection first
// looked at it.
struct TFontsSeen {
  bool Seen = false, Started = false;
};
class TFontsAtProjection final : public TStatus {
 public:
  TFontsAtProjection(const TFontEngine& fonts, TFontsSeen& seen) : Fonts_(fonts), Seen_(seen) {}
  void SetCaption(std::string_view) override {}
  void SetLine1(std::string_view) override {}
  void SetLine2(std::string_view text) override { Line2_ = text; }
  void SetGauge(int) override {}
  void ProcessMessages() override {
    if (!Seen_.Seen && Line2_ == "Calculating Transformation") Seen_ = {true, Fonts_.Started()};
  }

 private:
  const TFontEngine& Fonts_;
  TFontsSeen& Seen_;
  std::string Line2_;
};

TEST(ViewNet, UnderALimitOnMemoryTheFontsAreMadeBeforeAnyOtherWork) {
  // Fontconfig does not survive an allocation that fails, and under a limit on address space or
  // data (ulimit -v, -d) the room it was given can be taken by the projection's threads: the fonts
  // are then made before the projection. Without a thread for them (as here) and without a limit,
  // they are made only when the texts are drawn.
  for (const int resource : {int{RLIMIT_AS}, int{RLIMIT_DATA}, -1}) {
    SCOPED_TRACE(resource == RLIMIT_AS ? "address space" : resource == RLIMIT_DATA ? "data" : "no limit");
    rlimit before{};
    if (resource >= 0) {
      ASSERT_EQ(getrlimit(resource, &before), 0);
      if (before.rlim_max != RLIM_INFINITY) GTEST_SKIP() << "the limits are set from outside";
      rlimit limit = before;
      limit.rlim_cur = rlim_t{1} << 62;  // far beyond what any process takes, the sanitizers' too
      ASSERT_EQ(setrlimit(resource, &limit), 0);
    }
    TViewNet net;
    MakeScene(net);
    net.Header.DrawMapText = 1;
    auto text = std::make_unique<TEnhString>();
    text->LogFont.SetFace("Arial");
    text->PointSize = 10;
    text->Text = "Glen";
    net.Texts.push_back(std::move(text));
    net.ProjectionThreads = 1;
    TFontsSeen seen;
    net.StatusFactory = [&] { return std::make_unique<TFontsAtProjection>(net.Display.Fonts(), seen); };
    LimitThreadStarts(0);
    const TResult<void> drawn = net.Render();
    LimitThreadStarts(-1);
    if (resource >= 0) {
      ASSERT_EQ(setrlimit(resource, &before), 0);
    }
    ASSERT_TRUE(drawn) << drawn.Error().Message();
    ASSERT_TRUE(seen.Seen);
    EXPECT_EQ(seen.Started, resource >= 0);
    EXPECT_TRUE(net.Warnings().empty());
  }
}

TEST(ViewNet, CancelWorksWithinTheOverlayObjects) {
  // Four pens of 32 767 points across the plan, 200 pixels wide: the cancel that comes at the first
  // look during the overlay objects stops the render there, before the background is painted; on
  // one thread, and on four, where the objects are drawn beside the projection.
  for (int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    TViewNet net;
    net.ProjectionThreads = threads;
    MakeScene(net, 33);
    net.Header.DrawOverlays = 1;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> anywhere(0, 32);
    for (int k = 0; k < 4; ++k) {
      auto pen = std::make_unique<TGraphPen>();
      pen->Record.PenWidth = 200;
      for (int i = 0; i < 32767; ++i) pen->Points.push_back({Real48::From(anywhere(random)), Real48::From(anywhere(random))});
      net.Overlays.push_back(std::move(pen));
    }
    // How often the projection looks (once for every percentage it shows): the overlay objects
    // look after that, while the second line still shows the projection's stage.
    auto count = std::make_shared<TStatusLog>();
    net.StatusFactory = TScriptedStatus::Factory(count);
    net.Header.DrawOverlays = 0;
    ASSERT_TRUE(net.Render());
    const TBitmap before = net.Picture;
    long long projection = 0;
    bool projecting = false;
    for (const std::string& e : count->Events) {
      if (e.rfind("line", 0) == 0) projecting = e == "line2:Calculating Transformation";
      projection += projecting && e.rfind("gauge:", 0) == 0;
    }
    net.Header.DrawOverlays = 1;
    net.Header.Background = kBackgroundBlack;
    auto log = std::make_shared<TStatusLog>();
    net.StatusFactory = TScriptedStatus::Factory(log, projection, "Calculating Transformation");
    const TResult<void> r = net.Render();
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.Error().IsCancelled());
    EXPECT_TRUE(SamePixels(net.Picture, before));
  }
}

TEST(ViewNet, ACancelledSaveLeavesNothing) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TestOutputDir()) / "cancelled_save";
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* name : {"picture.bmp", "picture.png"}) {
    TViewNet net;
    MakeScene(net);
    ASSERT_TRUE(net.Render());
    ASSERT_TRUE(net.SetPictureSize(800, 600));  // rows for several batches
    auto log = std::make_shared<TStatusLog>();
    net.StatusFactory = TScriptedStatus::Factory(log, 3);
    const TResult<void> saved = net.SavePicture((dir / name).string());
    ASSERT_FALSE(saved) << name;
    EXPECT_TRUE(saved.Error().IsCancelled()) << saved.Error().Message();
    EXPECT_TRUE(fs::is_empty(dir)) << name << ": neither the picture nor a temporary file";
    // Not cancelled, the status shows the rows written.
    auto shown = std::make_shared<TStatusLog>();
    net.StatusFactory = TScriptedStatus::Factory(shown);
    ASSERT_TRUE(net.SavePicture((dir / name).string()));
    EXPECT_EQ(std::count(shown->Events.begin(), shown->Events.end(), "line1:Saving Picture"), 1);
    EXPECT_GT(shown->Gauge.size(), 3u);
    fs::remove(dir / name);
  }
}

// What a render reads besides the map (its companion, the ramp file the relief names, as given and
// beside the map) is never replaced by a picture, as the map itself is not.
TEST(ViewNet, APictureNeverReplacesWhatTheRenderReads) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TestOutputDir()) / "picture_over_inputs";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string map = (dir / "hill.lem").string();
  const std::vector<std::uint8_t> bytes = testing::MakeMapBytes(testing::FlatMapRecipe());
  std::ofstream(map, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::ofstream(CompanionPathFor(map)) << R"({"format": "moravane-companion", "version": 1})";
  std::ofstream(dir / "ramp.txt") << "0 0 90 0\n1000 250 250 250\n";
  TViewNet net;
  ASSERT_TRUE(LoadMapFile(net, map));
  net.MapDirectory = dir.string();
  TReliefSettings relief;
  relief.ColourRamp = "ramp.txt";  // named from the map's folder, as a companion names it
  ASSERT_TRUE(net.SetRelief(relief));
  ASSERT_TRUE(net.SetPictureSize(40, 30));
  for (const fs::path& input : {fs::path(map), fs::path(CompanionPathFor(map)), dir / "ramp.txt"}) {
    const std::string before = testing::FileText(input.string());
    const TResult<void> saved = net.SavePicture(input.string());
    ASSERT_FALSE(saved) << input;
    EXPECT_NE(saved.Error().Message().find("is a file this run reads from"), std::string::npos) << saved.Error().Message();
    EXPECT_EQ(testing::FileText(input.string()), before) << input;
  }
  EXPECT_TRUE(net.SavePicture((dir / "picture.bmp").string()));
}

TEST(ViewNet, AnOverlayBitmapThatIsNoFileIsAWarningNamingItOnce) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(testing::TestOutputDir()) / "odd_overlay_bitmaps";
  fs::remove_all(dir);
  fs::create_directories(dir / "folder.bmp");
  ASSERT_EQ(mkfifo((dir / "fifo.bmp").c_str(), 0600), 0);  // without a writer: opening it must not block
  struct TCase {
    const char* Name;
    const char* Reason;
  } cases[] = {{"folder.bmp", ": is a folder, not a file"}, {"fifo.bmp", ": is a FIFO, not a regular file"}};
  for (const TCase& c : cases) {
    TViewNet net;
    MakeScene(net);
    net.Header.ColourScheme = kSchemeBmpOverlay;
    net.Header.OverlayBitmap.Set(c.Name);
    net.MapDirectory = dir.string();
    ASSERT_TRUE(net.Render());
    EXPECT_EQ(net.Warnings(), std::vector<std::string>{(dir / c.Name).string() + c.Reason});
  }
}

}  // namespace
}  // namespace moravane
