// The shortcuts for the cells of a dense grid (polygons within an 8 x 8 box, lines within 7 x 7)
// give exactly the pixels of the general scan-row fill and line path.

#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/canvas.h"
#include "gfx/line_path.h"
#include "gfx/polygon_rasteriser.h"
#include "picture_fixture.h"

namespace moravane {
namespace {

using TSpans = std::vector<std::pair<int, std::pair<int, int>>>;

TEST(TinyShortcuts, LinePathTableMatchesTheTracedPath) {
  for (int dx = -7; dx <= 7; ++dx) {
    for (int dy = -7; dy <= 7; ++dy) {
      const TPoint a{dx < 0 ? -dx : 0, dy < 0 ? -dy : 0}, b{a.X + dx, a.Y + dy};
      std::uint64_t traced = 0;
      TraceLine(a, b, {0, 0, 8, 8}, [&](int x, int y) { traced |= std::uint64_t{1} << (8 * y + x); });
      EXPECT_EQ(TinyLinePath(dx, dy), traced) << dx << "," << dy;
    }
  }
}

// Random polygons of 3 to 16 vertices within a box of up to 8 x 8 pixels: convex cells,
// slivers, bow ties and walks that cross themselves.
std::vector<std::vector<TPoint16>> TinyPolygons(int n, int side, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> count(3, 16), offset(0, side);
  std::vector<std::vector<TPoint16>> polygons;
  for (int i = 0; i < n; ++i) {
    const int x0 = 20 + static_cast<int>(random() % 7), y0 = 30 + static_cast<int>(random() % 5);
    std::vector<TPoint16> p(static_cast<std::size_t>(i % 3 == 0 ? 4 : count(random)));
    for (auto& q : p) q = {static_cast<std::int16_t>(x0 + offset(random)), static_cast<std::int16_t>(y0 + offset(random))};
    polygons.push_back(p);
  }
  return polygons;
}

TEST(TinyShortcuts, FillMatchesTheScanRows) {
  TPolygonRasteriser r;
  const TRect clip{0, 0, 100, 100};
  for (int side : {1, 2, 3, 8}) {
    for (const auto& p : TinyPolygons(3000, side, 17u + static_cast<unsigned>(side))) {
      TSpans fast, slow;
      r.Fill(p.data(), static_cast<int>(p.size()), clip, [&](int y, int l, int rt) { fast.push_back({y, {l, rt}}); });
      r.FillScanlines(p.data(), static_cast<int>(p.size()), clip, [&](int y, int l, int rt) { slow.push_back({y, {l, rt}}); });
      ASSERT_EQ(fast, slow) << "side " << side << ", " << p.size() << " vertices from " << p[0].X << "," << p[0].Y;
    }
  }
}

TEST(TinyShortcuts, CellsMatchFillThenOutline) {
  // The canvas draws tiny cells in one pass; the result must be the scan-row fill with the
  // traced outline over it, on both kinds of bitmap and with either part switched off.
  TPolygonRasteriser r;
  for (TPixelFormat format : {TPixelFormat::TrueColour, TPixelFormat::Indexed8}) {
    for (int part = 0; part < 3; ++part) {  // fill and outline, fill only, outline only
      const bool fill = part != 2, outline = part != 1;
      for (const auto& p : TinyPolygons(500, 7, 23u + static_cast<unsigned>(part))) {
        TBitmap drawn(60, 60, format), expected(60, 60, format);
        TCanvas canvas(drawn);
        canvas.SetBrush({Rgb(0, 128, 0), fill ? TBrushStyle::Solid : TBrushStyle::Hollow});
        canvas.SetPen({Rgb(0, 0, 255), 1, outline ? TPenStyle::Solid : TPenStyle::Clear});
        canvas.Polygon(p.data(), static_cast<int>(p.size()));
        if (fill) {
          r.FillScanlines(p.data(), static_cast<int>(p.size()), expected.Bounds(), [&](int y, int l, int rt) {
            for (int x = l; x < rt; ++x) expected.SetPixel(x, y, Rgb(0, 128, 0));
          });
        }
        if (outline) {
          for (std::size_t i = 0; i < p.size(); ++i) {
            const TPoint16 a = p[i], b = p[(i + 1) % p.size()];
            TraceLine({a.X, a.Y}, {b.X, b.Y}, expected.Bounds(), [&](int x, int y) { expected.SetPixel(x, y, Rgb(0, 0, 255)); });
          }
        }
        ASSERT_EQ(test::CountDifferences(drawn, expected), 0) << "part " << part << ", " << p.size() << " vertices";
      }
    }
  }
}

}  // namespace
}  // namespace moravane
