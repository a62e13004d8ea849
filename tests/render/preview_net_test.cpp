// The wireframe preview: its starting grid and settings, the back-to-front orders, white cells
// with black outlines and nothing else, magnification and pan, and the cells it skips.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/bitmap.h"
#include "gfx/canvas.h"
#include "platform/picture_file.h"
#include "render/preview_net.h"
#include "support/map_fixture.h"
#include "support/pixels.h"

namespace moravane {
namespace {

using testing::CountColour;

constexpr TColour kGrey = Rgb(192, 192, 192);
constexpr TColour kWhite = Rgb(255, 255, 255);
constexpr TColour kBlack = Rgb(0, 0, 0);
constexpr int kWidth = 225;   // the control in the parameters dialog
constexpr int kHeight = 169;

// Remembers the cells in the order Paint visits them.
class TRecordingPreview : public TPreviewNet {
 public:
  void DrawPreviewCell(TCanvas& canvas, std::int32_t index, std::span<const TPoint16> polygon) override {
    Visited.push_back(index);
    TPreviewNet::DrawPreviewCell(canvas, index, polygon);
  }
  std::vector<std::int32_t> Visited;
};

// A preview as the editor leaves it: a round hill in the middle, ordinary settings.
template <typename TPreview = TPreviewNet>
void SetUpView(TPreview& net, double cameraX = 1200, double cameraY = 300, double cameraZ = 600) {
  for (std::int32_t i = 1; i <= net.PointCount(); ++i) {
    const TGridPoint p = *net.GetPoint(i);
    const double x = p.X, y = p.Y, r2 = x * x + y * y;
    net.SetHeight(i, static_cast<std::int16_t>(1500 * std::exp(-r2 / 60000.0)));
  }
  net.Header.Perspective = Real48::From(1.0L);
  net.Header.VerticalScale = Real48::From(1.0L);
  net.Header.CameraX = cameraX;
  net.Header.CameraY = cameraY;
  net.Header.CameraZ = cameraZ;
}

// The control's picture: grey, so that white cells show, then the preview painted on it.
TBitmap Painted(TPreviewNet& net, const std::string& name) {
  TBitmap control(kWidth, kHeight);
  TCanvas canvas(control);
  canvas.SetBrushColour(kGrey);
  canvas.FillRect(control.Bounds());
  net.Paint(canvas);
  if (::testing::Test::HasFailure() || std::getenv("MORAVANE_KEEP_PICTURES") != nullptr)
    (void)WritePngFile(control, moravane::testing::TestOutputDir() + "/" + name + ".png");
  return control;
}

// The box of every pixel that is no longer grey, right and bottom exclusive.
TRect InkBox(const TBitmap& b) {
  TRect r{b.Width(), b.Height(), 0, 0};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.GetPixel(x, y) != kGrey)
        r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1)};
  return r;
}

TEST(PreviewNet, StartsWithTheCoarseGridAndItsSettings) {
  TPreviewNet net;
  const TMapHeader& h = net.Header;
  EXPECT_EQ(h.Magnification, 50);
  EXPECT_EQ(h.Perspective.Value(), 200.0L);
  EXPECT_EQ(h.VerticalScale.Value(), 50.0L);
  EXPECT_EQ(h.GridCols, 21);
  EXPECT_EQ(h.GridRows, 21);
  EXPECT_EQ(h.MapWidth, 1000);
  EXPECT_EQ(h.MapHeight, 1000);
  EXPECT_EQ(h.HeightDivisor, 10);
  EXPECT_EQ(h.NetScale, 100);
  EXPECT_EQ(h.MapUnits, 0);
  EXPECT_EQ(double{h.CameraX}, 500.0);
  EXPECT_EQ(double{h.CameraY}, 0.0);
  EXPECT_EQ(double{h.CameraZ}, 30.0);
  EXPECT_EQ(double{h.TargetX}, 0.0);
  EXPECT_EQ(double{h.TargetY}, 0.0);
  EXPECT_EQ(double{h.TargetZ}, 0.0);

  ASSERT_EQ(net.PointCount(), 441);
  ASSERT_EQ(net.CellCount(), 400);
  // Row 1 is the top of the plan (largest Y). The layout steps by 1000 / 21, so the last column
  // and row fall one step short of 500. No heights are known yet.
  struct TCase {
    std::int32_t Index;
    std::int16_t X, Y;
  };
  for (const TCase& c : {TCase{1, -500, 500}, TCase{2, -452, 500}, TCase{21, 452, 500}, TCase{22, -500, 452},
                         TCase{221, -24, 24}, TCase{441, 452, -452}}) {
    const auto p = net.GetPoint(c.Index);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->X, c.X) << c.Index;
    EXPECT_EQ(p->Y, c.Y) << c.Index;
    EXPECT_EQ(p->Z, kNoHeight) << c.Index;
  }
  EXPECT_EQ(net.FirstPointOf(1), 1);
  EXPECT_EQ(net.FirstPointOf(21), 22);
}

TEST(PreviewNet, VisitsTheCellsBackToFrontForTheCameraSide) {
  // Sequences over the 20 x 20 cells, cell = row x 20 + column.
  std::vector<std::int32_t> byColumns, byColumnsBackwards, down, up;
  for (int column = 1; column <= 20; ++column)
    for (int row = 0; row <= 19; ++row) byColumns.push_back(row * 20 + column);
  for (int column = 20; column >= 1; --column)
    for (int row = 0; row <= 19; ++row) byColumnsBackwards.push_back(row * 20 + column);
  for (int i = 400; i >= 1; --i) down.push_back(i);
  for (int i = 1; i <= 400; ++i) up.push_back(i);

  struct TCase {
    const char* Side;
    double X, Y;
    const std::vector<std::int32_t>* Expected;
  };
  const TCase cases[] = {
      {"east, azimuth 0", 1500, 0, &byColumns},
      {"north, azimuth 90", 0, 1500, &down},
      {"west, azimuth 180", -1500, 0, &byColumnsBackwards},
      {"south, azimuth 270", 0, -1500, &up},
      {"azimuth 45", 1000, 1000, &byColumns},
      {"azimuth 330", 1500, -866, &byColumns},
  };
  for (const TCase& c : cases) {
    TRecordingPreview net;
    SetUpView(net, c.X, c.Y, 800);
    TBitmap control(kWidth, kHeight);
    TCanvas canvas(control);
    net.Paint(canvas);
    EXPECT_EQ(net.Visited, *c.Expected) << c.Side;
  }
}

TEST(PreviewNet, PaintsWhiteCellsWithBlackOutlinesAndNothingElse) {
  TPreviewNet net;
  SetUpView(net);
  TBitmap control(kWidth, kHeight);
  TCanvas canvas(control);
  canvas.SetBrushColour(kGrey);
  canvas.FillRect(control.Bounds());
  // Whatever the canvas held is put back: a red clear pen, a hollow brush, inverting.
  canvas.SetPen({Rgb(255, 0, 0), 4, TPenStyle::Clear});
  canvas.SetBrush({Rgb(255, 0, 0), TBrushStyle::Hollow});
  canvas.SetMixMode(TMixMode::Invert);
  net.Paint(canvas);

  const int white = CountColour(control, kWhite), black = CountColour(control, kBlack), grey = CountColour(control, kGrey);
  EXPECT_GT(white, 2000);
  EXPECT_GT(black, 1000);
  EXPECT_GT(grey, 1000) << "nothing is drawn behind the cells";
  EXPECT_EQ(white + black + grey, kWidth * kHeight) << "only white fills, black outlines and the old picture";
  EXPECT_EQ(canvas.Pen().Style, TPenStyle::Clear);
  EXPECT_EQ(canvas.Pen().Width, 4);
  EXPECT_EQ(canvas.Brush().Style, TBrushStyle::Hollow);
  EXPECT_EQ(canvas.MixMode(), TMixMode::Invert);
  if (HasFailure()) (void)WritePngFile(control, moravane::testing::TestOutputDir() + "/preview_wireframe.png");
}

TEST(PreviewNet, DrawsNothingWhenCameraAndTargetCoincide) {
  TRecordingPreview net;
  SetUpView(net, 0, 0, 0);
  const TBitmap control = Painted(net, "preview_coincide");
  EXPECT_EQ(CountColour(control, kGrey), kWidth * kHeight);
  EXPECT_TRUE(net.Visited.empty());
}

TEST(PreviewNet, MagnificationTwentyFiveKeepsTheWireframeInTheUpperLeftQuarter) {
  // The camera close enough that the wireframe fills the whole control at Magnification 50.
  TPreviewNet full;
  SetUpView(full, 400, 50, 500);
  const TRect fullBox = InkBox(Painted(full, "preview_magnification_50"));
  EXPECT_EQ(fullBox, (TRect{0, 0, kWidth, kHeight}));

  TPreviewNet quarter;
  SetUpView(quarter, 400, 50, 500);
  quarter.Header.Magnification = 25;
  const TRect box = InkBox(Painted(quarter, "preview_magnification_25"));
  // The view is Trunc(225 x 0.5) = 112 by Trunc(169 x 0.5) = 84 pixels; the edges of the field of
  // view land on x = 112 and y = 84, and the wireframe fills it up to them.
  EXPECT_EQ(box, (TRect{0, 0, 113, 85}));
}

TEST(PreviewNet, PanPositionShiftsTheWireframeTheOtherWay) {
  TPreviewNet still;
  SetUpView(still, 2500, 600, 1500);
  const TBitmap before = Painted(still, "preview_unpanned");
  const TRect box = InkBox(before);
  ASSERT_GT(box.Left, 30);
  ASSERT_GT(box.Top, 20);
  ASSERT_LT(box.Right, kWidth - 30);
  ASSERT_LT(box.Bottom, kHeight - 20);

  struct TCase {
    int PositionX, PositionY;
  };
  for (const TCase& c : {TCase{20, 0}, TCase{-25, 0}, TCase{0, 15}, TCase{10, -12}}) {
    TPreviewNet panned;
    SetUpView(panned, 2500, 600, 1500);
    // The editor's pan: minus the scroll position over the control's size.
    panned.Header.PanX = Real48::From(-static_cast<long double>(c.PositionX) / kWidth);
    panned.Header.PanY = Real48::From(-static_cast<long double>(c.PositionY) / kHeight);
    const TBitmap after = Painted(panned, "preview_panned");
    const TRect moved = InkBox(after);
    const int dx = moved.Left - box.Left, dy = moved.Top - box.Top;
    SCOPED_TRACE(::testing::Message() << "position " << c.PositionX << ", " << c.PositionY);
    EXPECT_LE(std::abs(dx + c.PositionX), 1);
    EXPECT_LE(std::abs(dy + c.PositionY), 1);
    // The whole wireframe moves, unchanged.
    EXPECT_EQ(moved.Width(), box.Width());
    EXPECT_EQ(moved.Height(), box.Height());
    int differences = 0;
    for (int y = box.Top; y < box.Bottom; ++y)
      for (int x = box.Left; x < box.Right; ++x) differences += before.GetPixel(x, y) != after.GetPixel(x + dx, y + dy);
    EXPECT_EQ(differences, 0);
  }
}

TEST(PreviewNet, HeightFactorCountsTheMicroMetricUnits) {
  // VerticalScale 0.01 in units of 100 is the same height factor as VerticalScale 1.
  TPreviewNet metres, micro;
  SetUpView(metres);
  SetUpView(micro);
  micro.Header.MapUnits = 2;
  micro.Header.VerticalScale = Real48::From(0.01L);
  const TBitmap a = Painted(metres, "preview_units_0"), b = Painted(micro, "preview_units_2");
  int differences = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) differences += a.GetPixel(x, y) != b.GetPixel(x, y);
  EXPECT_LE(differences, kWidth * kHeight / 200) << "rounding of the factor may move an edge or two";
  TPreviewNet flat;
  SetUpView(flat);
  flat.Header.MapUnits = 2;  // VerticalScale 1 x 100: a hill a hundred times as high
  const TBitmap c = Painted(flat, "preview_units_2_high");
  int changed = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) changed += a.GetPixel(x, y) != c.GetPixel(x, y);
  EXPECT_GT(changed, kWidth * kHeight / 20);
}

TEST(PreviewNet, SkipsCellsWithoutPolygonOrWithNegativeTerrainAndDrawsEveryVertex) {
  TPreviewNet net;
  SetUpView(net);
  for (std::int32_t i = 1; i <= net.CellCount(); ++i) net.GetCell(i)->Terrain = -1;
  EXPECT_EQ(CountColour(Painted(net, "preview_no_terrain"), kGrey), kWidth * kHeight);

  // A hand-made polygon of 16 vertices, a star, filled grey: every vertex shapes it.
  TPoint16 star[16];
  for (int k = 0; k < 16; ++k) {
    const double a = k * 3.14159265358979 / 8, r = k % 2 ? 20 : 60;
    star[k] = {static_cast<std::int16_t>(100 + std::lround(r * std::cos(a))),
               static_cast<std::int16_t>(80 + std::lround(r * std::sin(a)))};
  }
  TGridCell* cell = net.GetCell(7);
  cell->Terrain = 3;
  TBitmap drawn(kWidth, kHeight), expected(kWidth, kHeight);
  TCanvas canvas(drawn), direct(expected);
  canvas.SetBrushColour(kGrey);
  direct.SetBrushColour(kGrey);
  net.DrawPreviewCell(canvas, 7, star);
  direct.Polygon(star, 16);
  int differences = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) differences += drawn.GetPixel(x, y) != expected.GetPixel(x, y);
  EXPECT_EQ(differences, 0);
  EXPECT_GT(CountColour(drawn, kGrey), 3000) << "the whole star is filled";

  TBitmap none(kWidth, kHeight);
  TCanvas noneCanvas(none);
  net.DrawPreviewCell(noneCanvas, 7, {});
  net.DrawPreviewCell(noneCanvas, 0, star);
  net.DrawPreviewCell(noneCanvas, 401, star);
  cell->Terrain = -1;
  net.DrawPreviewCell(noneCanvas, 7, star);
  EXPECT_EQ(CountColour(none, kWhite), kWidth * kHeight);
}

}  // namespace
}  // namespace moravane
