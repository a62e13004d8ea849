// The fractal sky: the random source, the rectangles, the fractal's levels, the colours at the
// named rows, the perspective stretch, progress, seeds, clipping and the very small rectangles.
#include "render/fractal_sky.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "gfx/canvas.h"
#include "model/worker_pool.h"
#include "support/scripted_status.h"
#include "platform/display.h"
#include "support/map_fixture.h"
#include "util/numeric.h"

namespace moravane {
namespace {

constexpr TColour kSentinel = Rgb(1, 2, 3);

struct TRgbTriple {
  int Red, Green, Blue;
  friend bool operator==(const TRgbTriple&, const TRgbTriple&) = default;
};
TRgbTriple RgbAt(const TBitmap& b, int x, int y) {
  const TColour c = b.GetPixel(x, y);
  return {RedOf(c), GreenOf(c), BlueOf(c)};
}
std::ostream& operator<<(std::ostream& os, const TRgbTriple& c) {
  return os << "(" << c.Red << ", " << c.Green << ", " << c.Blue << ")";
}

// A picture and the header and view transform that a render gives the sky.
struct TSkyScene {
  explicit TSkyScene(TPixelFormat format = TPixelFormat::TrueColour) : Picture(format) {}
  void DrawFractalSky(TStatus* status) {
    moravane::DrawFractalSky(Picture, Header, VirtualWidth, VirtualHeight, SkySeed, status);
  }
  TBitmap Picture;
  TMapHeader Header{};
  int VirtualWidth = 0, VirtualHeight = 0;
  std::optional<std::uint32_t> SkySeed;
};

// A picture of the size filled with the sentinel colour, the view transform as a render at this
// magnification would leave it.
void Prepare(TSkyScene& net, int width, int height, int magnification = 50, int density = 0, double panX = 0,
             double panY = 0) {
  ASSERT_TRUE(net.Picture.SetSize(width, height));
  net.Picture.Fill(kSentinel);
  net.Header.Magnification = static_cast<std::int16_t>(magnification);
  net.Header.CloudDensity = static_cast<std::int16_t>(density);
  net.Header.PanX = Real48::From(panX);
  net.Header.PanY = Real48::From(panY);
  net.VirtualWidth = std::clamp(width * magnification / 50, 0, 32767);
  net.VirtualHeight = std::clamp(height * magnification / 50, 0, 32767);
}

// The bounding box of the pixels that are no longer the sentinel, right and bottom inclusive;
// Left > Right when there is none.
TRect PaintedBox(const TBitmap& b) {
  TRect box{b.Width(), b.Height(), -1, -1};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.GetPixel(x, y) != kSentinel) box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x),
                                                std::max(box.Bottom, y)};
  return box;
}

// The gauge values set between the second line showing `stage` and the next second line.
std::vector<int> GaugeDuring(const TStatusLog& log, const std::string& stage) {
  std::vector<int> out;
  bool inside = false;
  for (const std::string& e : log.Events) {
    if (e.rfind("line2:", 0) == 0) inside = e == "line2:" + stage;
    else if (inside && e.rfind("gauge:", 0) == 0) out.push_back(std::stoi(e.substr(6)));
  }
  return out;
}
std::vector<int> ZeroTo100() {
  std::vector<int> v(101);
  for (int i = 0; i <= 100; ++i) v[i] = i;
  return v;
}

TEST(SkyRandomTest, DrawsAndSkipsFollowTheGenerator) {
  // Seed 0 steps to 1, 134775814, 3698175007, ...; a draw below 100 is (seed x 100) div 2^32.
  TSkyRandom r(0);
  const std::uint32_t draws[] = {0, 3, 86, 20, 27};
  for (std::uint32_t d : draws) EXPECT_EQ(r.Below(100), d);
  EXPECT_EQ(r.Seed(), 1172187917u);
  EXPECT_EQ(TSkyRandom(5).Below(0), 0u);

  for (std::uint64_t count : {0ull, 1ull, 2ull, 7ull, 1000003ull}) {
    TSkyRandom stepped(12345), skipped(12345);
    for (std::uint64_t i = 0; i < count; ++i) stepped.Below(1);
    skipped.Skip(count);
    EXPECT_EQ(skipped.Seed(), stepped.Seed()) << count;
  }
  // 2^32 steps bring every seed back: the generator has the full period.
  TSkyRandom full(777);
  full.Skip(std::uint64_t{1} << 32);
  EXPECT_EQ(full.Seed(), 777u);
}

TEST(SkyRectanglesTest, FollowMagnificationAndPan) {
  struct TCase {
    int Width, Height, Magnification;
    double PanX, PanY;
    int VirtualWidth, VirtualHeight;
    TRect Sky, Ground;
  };
  const TCase cases[] = {
      {640, 480, 50, 0, 0, 640, 480, {0, 0, 640, 240}, {0, 240, 640, 480}},
      {640, 480, 25, 0, 0, 320, 240, {0, 0, 320, 120}, {0, 120, 320, 240}},
      {800, 600, 50, 0.25, -0.1, 800, 600, {200, -60, 1000, 240}, {200, 240, 1000, 540}},
      {800, 600, 100, -0.125, 0, 1600, 1200, {-200, 0, 1400, 600}, {-200, 600, 1400, 1200}},
      // Pan offsets are limited as the projection limits them.
      {800, 600, 50, 1e30, -1e30, 800, 600, {1000000, -1000000, 1000800, -999700}, {1000000, -999700, 1000800, -999400}},
      // A negative magnification turns the rectangles over; nothing is painted in them.
      {640, 480, -50, 0, 0, 0, 0, {0, 0, -640, -240}, {0, -240, -640, -480}},
  };
  for (const TCase& c : cases) {
    TMapHeader h{};
    h.Magnification = static_cast<std::int16_t>(c.Magnification);
    h.PanX = Real48::From(c.PanX);
    h.PanY = Real48::From(c.PanY);
    const TSkyRectangles r = SkyRectangles(h, c.VirtualWidth, c.VirtualHeight, c.Width, c.Height);
    EXPECT_EQ(r.Sky, c.Sky) << c.Width << "x" << c.Height << " at " << c.Magnification;
    EXPECT_EQ(r.Ground, c.Ground) << c.Width << "x" << c.Height << " at " << c.Magnification;
  }
}

TEST(CloudLevelsTest, HalveTheBlocksUntilOnePixelWide) {
  // 640 wide: nearest(640 / 32) = 20, then 10, 5, 2 (2.5 goes to 2), 1: five levels on the gauge
  // and four run, 8, 4, 2 and 1 rows high (240 / 32 = 7.5 goes to 8).
  const TCloudLevels l = CloudLevels(640, 240, 32);
  EXPECT_EQ(l.Levels, 5);
  EXPECT_EQ(l.Blocks, (std::vector<TCloudBlock>{{20, 8}, {10, 4}, {5, 2}, {2, 1}}));

  struct TCase {
    int Width, Height, Levels;
    std::size_t Runs;
  };
  // 800: 25, 12 (12.5), 6, 3, 2 (1.5625), 1. 47 / 32 rounds to 1: no level runs; 48 / 32 = 1.5 to 2.
  const TCase cases[] = {{800, 300, 6, 5}, {47, 10, 1, 0}, {48, 10, 2, 1}, {0, 0, 1, 0}, {-640, -240, 1, 0}};
  for (const TCase& c : cases) {
    const TCloudLevels m = CloudLevels(c.Width, c.Height, 32);
    EXPECT_EQ(m.Levels, c.Levels) << c.Width;
    EXPECT_EQ(m.Blocks.size(), c.Runs) << c.Width;
    for (const TCloudBlock& b : m.Blocks) EXPECT_GE(b.Height, 1);
  }
  EXPECT_EQ(CloudLevels(640, 240, 0).Levels, CloudLevels(640, 240, 1).Levels);  // no division by zero
}

TEST(CloudNoiseTest, IsTheMeanOfFourDraws) {
  TSkyRandom a(0), b(0);
  EXPECT_EQ(CloudNoise(a, 100), (0 + 3 + 86 + 20) / 4.0L);
  b.Skip(4);
  EXPECT_EQ(a.Seed(), b.Seed());
}

TEST(BlockAverageTest, MeanOfFourCornersPlusOffsetLimited) {
  TBitmap b(4, 4);
  b.SetPixel(0, 0, Rgb(10, 100, 0));
  b.SetPixel(0, 2, Rgb(11, 100, 0));
  b.SetPixel(2, 0, Rgb(12, 100, 0));
  b.SetPixel(2, 2, Rgb(14, 101, 0));
  struct TCase {
    TColourComponent Component;
    int X2, X0, Y2, Y0, Offset, Expected;
  };
  const TCase cases[] = {
      {TColourComponent::Red, 2, 0, 2, 0, 0, 11},       // 47 / 4 rounds down
      {TColourComponent::Green, 2, 0, 2, 0, -5, 95},    // 401 / 4 = 100, minus 5
      {TColourComponent::Blue, 2, 0, 2, 0, -1, 0},      // limited to 0
      {TColourComponent::Red, 2, 0, 2, 0, 300, 255},    // limited to 255
      {TColourComponent::Blue, 9, -1, 9, -1, 0, 255},   // outside the bitmap reads as 255
      {TColourComponent::Red, 4, 0, 2, 0, 0, (10 + 11 + 255 + 255) / 4},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(BlockAverage(b, c.Component, c.X2, c.X0, c.Y2, c.Y0, c.Offset), c.Expected) << c.X2 << "," << c.Offset;

  // An indexed picture's pixels read as the palette colours they show.
  TLogPalette palette;
  palette.Entries[100] = {77, 66, 55, 0};
  TBitmap indexed(4, 4, TPixelFormat::Indexed8);
  indexed.SetPalette(palette);
  indexed.Fill(PaletteRgb(77, 66, 55));
  EXPECT_EQ(BlockAverage(indexed, TColourComponent::Green, 2, 0, 2, 0, 1), 67);
}

TEST(PaintSkyTest, ColoursAtTheNamedRows) {
  // A 640 x 240 sky, with the column right of it and the row below it.
  TBitmap b(641, 241);
  PaintSky(b, {0, 0, 640, 240}, false, nullptr);
  struct TCase {
    int X, Y;
    TRgbTriple Colour;
  };
  const TCase cases[] = {
      {320, 240, {213, 211, 225}},  // the horizon row
      {0, 240, {213, 211, 225}},    // no side lightening at the horizon
      {0, 0, {138, 160, 209}},      // top corners
      {640, 0, {138, 160, 209}},
      {320, 0, {133, 156, 209}},    // top middle
  };
  for (const TCase& c : cases) EXPECT_EQ(RgbAt(b, c.X, c.Y), c.Colour) << c.X << "," << c.Y;
}

TEST(PaintGroundTest, GreenGradientAndHazeBand) {
  TBitmap b(641, 241);
  PaintGround(b, {0, 0, 640, 240}, nullptr);
  struct TCase {
    int X, Y;
    TRgbTriple Colour;
  };
  const TCase cases[] = {
      {320, 240, {62, 96, 61}},    // bottom middle (the row below the ground)
      {0, 240, {67, 101, 66}},     // lighter by 5 toward the sides
      {320, 21, {114, 129, 94}},   // where the green meets the haze band
      {320, 0, {213, 211, 225}},   // haze band rows 0, 10 and 20
      {17, 10, {171, 169, 158}},
      {640, 20, {129, 127, 91}},
  };
  for (const TCase& c : cases) EXPECT_EQ(RgbAt(b, c.X, c.Y), c.Colour) << c.X << "," << c.Y;
}

TEST(CloudPerspectiveTest, StretchesRowsTowardTheHorizon) {
  // Each pixel names its column; after the stretch it names the column it came from. With w = 640,
  // h = 240, F = 0.3: e = 96 and Dn = 336, so the top row has s = 240 / 336 (stretched by 1.4).
  TBitmap b(641, 241);
  for (int y = 0; y <= 240; ++y)
    for (int x = 0; x <= 640; ++x) b.SetPixel(x, y, Rgb(x & 0xFF, x >> 8, y));
  CloudPerspective(b, {0, 0, 640, 240}, 0.3, nullptr);
  auto columnAt = [&](int x, int y) {
    const TColour c = b.GetPixel(x, y);
    EXPECT_EQ(BlueOf(c), y) << "rows stay in place";
    return RedOf(c) + 256 * GreenOf(c);
  };
  struct TCase {
    int X, Y, Source;
  };
  const TCase cases[] = {
      {0, 0, 91},     {100, 0, 163},   {160, 0, 206},   {320, 0, 320},   {480, 0, 434},   {640, 0, 549},
      {0, 120, 206},  {100, 120, 241}, {480, 120, 377}, {640, 120, 434}, {0, 239, 319},   {640, 239, 321},
  };
  for (const TCase& c : cases) EXPECT_EQ(columnAt(c.X, c.Y), c.Source) << c.X << "," << c.Y;
  // The horizon row takes the colour of its middle pixel.
  for (int x = 0; x <= 640; ++x) EXPECT_EQ(columnAt(x, 240), 320) << x;
}

TEST(CloudPerspectiveTest, CopiesIndexedPixelsAsStored) {
  // A palette grey that no static colour matches stays that grey: pixels move by their slots.
  TLogPalette palette;
  palette.Entries[100] = {77, 77, 77, 0};
  TBitmap b(65, 31, TPixelFormat::Indexed8);
  b.SetPalette(palette);
  b.Fill(PaletteRgb(77, 77, 77));
  ASSERT_EQ(RgbAt(b, 5, 5), (TRgbTriple{77, 77, 77}));
  CloudPerspective(b, {0, 0, 64, 30}, 0.3, nullptr);
  for (int y = 0; y <= 30; ++y)
    for (int x = 0; x <= 64; ++x) ASSERT_EQ(RgbAt(b, x, y), (TRgbTriple{77, 77, 77})) << x << "," << y;
}

TEST(DrawFractalSkyTest, StagesAndGaugeWithAndWithoutClouds) {
  for (int density : {0, 128}) {
    TSkyScene net;
    Prepare(net, 640, 480, 50, density);
    net.SkySeed = 1;
    auto log = std::make_shared<TStatusLog>();
    TScriptedStatus status(log);
    net.DrawFractalSky(&status);

    std::vector<std::string> lines;
    for (const std::string& e : log->Events)
      if (e.rfind("line", 0) == 0) lines.push_back(e);
    if (density == 0) {
      EXPECT_EQ(lines, (std::vector<std::string>{"line1:Generating Background", "line2:Creating Sky", "line2:Creating Ground"}));
    } else {
      EXPECT_EQ(lines, (std::vector<std::string>{"line1:Generating Background", "line2:Generating Clouds",
                                                 "line2:Cloud Perspective Transform", "line2:Creating Sky",
                                                 "line2:Creating Ground"}));
      // Five levels on the gauge, four of them run.
      EXPECT_EQ(GaugeDuring(*log, "Generating Clouds"), (std::vector<int>{20, 40, 60, 80, 100}));
      EXPECT_EQ(GaugeDuring(*log, "Cloud Perspective Transform"), ZeroTo100());
    }
    // The sky's horizon row 240 is row 240 of the picture, painted over by the haze band; the
    // ground's bottom row (480) and the column right of both (640) lie outside the picture.
    EXPECT_EQ(GaugeDuring(*log, "Creating Sky"), ZeroTo100());
    EXPECT_EQ(GaugeDuring(*log, "Creating Ground"), ZeroTo100());
    EXPECT_EQ(PaintedBox(net.Picture), (TRect{0, 0, 639, 479}));
  }
}

TEST(DrawFractalSkyTest, DensityZeroPaintsOnlySkyAndDensity255KeepsOnlyBrightClouds) {
  TSkyScene clear, cloudy;
  Prepare(clear, 320, 240, 50, 0);
  Prepare(cloudy, 320, 240, 50, 255);
  cloudy.SkySeed = 99;
  clear.DrawFractalSky(nullptr);
  cloudy.DrawFractalSky(nullptr);

  // Without clouds the picture is the bare gradients: no grey, no fractal, no stretch.
  TBitmap bare(320, 240);
  bare.Fill(kSentinel);
  PaintSky(bare, {0, 0, 320, 120}, false, nullptr);
  PaintGround(bare, {0, 120, 320, 240}, nullptr);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(clear.Picture.GetPixel(x, y), bare.GetPixel(x, y)) << x << "," << y;

  // From white, what is not sky is a grey cloud at least as bright as the sky behind it.
  int clouds = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 320; ++x) {
      const TRgbTriple sky = RgbAt(clear.Picture, x, y), c = RgbAt(cloudy.Picture, x, y);
      if (c == sky) continue;
      ASSERT_TRUE(c.Red == c.Green && c.Green == c.Blue) << x << "," << y;
      ASSERT_GE(3 * c.Red, sky.Red + sky.Green + sky.Blue) << x << "," << y;
      ++clouds;
    }
  EXPECT_GT(clouds, 320 * 120 / 4);
  // The ground is the same under any sky.
  for (int y = 120; y < 240; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(clear.Picture.GetPixel(x, y), cloudy.Picture.GetPixel(x, y));
}

TEST(DrawFractalSkyTest, QuarterPictureLeavesTheRestUntouched) {
  // Magnification 25: sky (0, 0)-(320, 120) and ground (0, 120)-(320, 240), with the column
  // x = 320 and the row y = 240 that the inclusive loops reach.
  // On a palette display too: the sentinel becomes static black there, and a palette of light
  // colours keeps everything the sky paints away from black.
  TLogPalette light;
  for (int i = 0; i < 256; ++i)
    light.Entries[i] = {static_cast<std::uint8_t>(128 + (i & 7) * 16), static_cast<std::uint8_t>(128 + ((i >> 3) & 7) * 16),
                        static_cast<std::uint8_t>(128 + (i >> 6) * 32), 0};
  for (const TDisplay& display : {TDisplay::TrueColour(), TDisplay::Palette256()}) {
    for (int density : {0, 128}) {
      TSkyScene net(display.PictureFormat());
      net.Picture.SetPalette(light);
      Prepare(net, 640, 480, 25, density);
      const TColour before = net.Picture.GetPixel(0, 0);
      net.SkySeed = 3;
      net.DrawFractalSky(nullptr);
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
          ASSERT_EQ(net.Picture.GetPixel(x, y) != before, x <= 320 && y <= 240)
              << x << "," << y << " density " << density << (net.Picture.IsIndexed() ? " indexed" : "");
    }
  }
}

TEST(DrawFractalSkyTest, TallSkyShowsEveryPercentage) {
  // 401 rows of sky and 401 of ground (381 rows of green): y x 100 overflows 16 bits past row 327.
  TSkyScene net;
  Prepare(net, 24, 802, 50, 100);
  net.SkySeed = 5;
  auto log = std::make_shared<TStatusLog>();
  TScriptedStatus status(log);
  net.DrawFractalSky(&status);
  EXPECT_EQ(GaugeDuring(*log, "Cloud Perspective Transform"), ZeroTo100());
  EXPECT_EQ(GaugeDuring(*log, "Creating Sky"), ZeroTo100());
  EXPECT_EQ(GaugeDuring(*log, "Creating Ground"), ZeroTo100());
}

TEST(DrawFractalSkyTest, SameSeedSamePixelsOtherSeedOtherClouds) {
  auto draw = [](std::uint32_t seed) {
    TSkyScene net;
    Prepare(net, 320, 240, 50, 140);
    net.SkySeed = seed;
    net.DrawFractalSky(nullptr);
    return std::vector<std::uint8_t>(net.Picture.Data(), net.Picture.Data() + net.Picture.Stride() * 240);
  };
  const auto first = draw(42);
  EXPECT_EQ(draw(42), first);
  EXPECT_NE(draw(43), first);
}

// The fractal as written, block by block over the whole rectangle, for comparing with the clipped
// one: reads outside the picture give white either way, and writes there are lost either way.
void CloudFractalEveryBlock(TBitmap& picture, const TRect& r, int amplitude, int divisions, std::uint32_t seed) {
  const int w = r.Width(), h = r.Height();
  TSkyRandom random(seed);
  TCanvas canvas(picture);
  int k = 1;
  for (const TCloudBlock& block : CloudLevels(w, h, divisions).Blocks) {
    const int rnd = static_cast<int>(RoundHalfEven(amplitude / static_cast<long double>(k)));
    const int half = static_cast<int>(RoundHalfEven(amplitude / (2.0L * k)));
    for (int y = 0; y < h; y += block.Height)
      for (int x = 0; x < w; x += block.Width) {
        const int y2 = std::min(y + block.Height, h - 1) + r.Top, y0 = std::max(y - block.Height, 1) + r.Top;
        const int x2 = std::min(x + block.Width, w - 1) + r.Left, x0 = std::max(x - block.Width, 1) + r.Left;
        const int offset = static_cast<int>(Trunc(CloudNoise(random, rnd) - half));
        canvas.SetBrushColour(PaletteRgb(BlockAverage(picture, TColourComponent::Red, x2, x0, y2, y0, offset),
                                         BlockAverage(picture, TColourComponent::Green, x2, x0, y2, y0, offset),
                                         BlockAverage(picture, TColourComponent::Blue, x2, x0, y2, y0, offset)));
        canvas.FillRect({r.Left + x, r.Top + y, r.Left + std::min(x + block.Width, w), r.Top + std::min(y + block.Height, h)});
      }
    ++k;
  }
}

TEST(CloudFractalTest, ClippedBlocksGiveTheSamePixels) {
  // Rectangles reaching out of the picture on every side, and one wholly outside it.
  const TRect rects[] = {{-150, -37, 170, 83}, {30, 20, 290, 260}, {-1000, -900, 800, 700}, {400, 10, 900, 90}};
  for (const TRect& r : rects) {
    TBitmap fast(200, 100), slow(200, 100);
    fast.Fill(Rgb(90, 90, 90));
    slow.Fill(Rgb(90, 90, 90));
    CloudFractal(fast, r, 200, 32, 2024u, nullptr);
    CloudFractalEveryBlock(slow, r, 200, 32, 2024u);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x)
        ASSERT_EQ(fast.GetPixel(x, y), slow.GetPixel(x, y)) << x << "," << y << " of " << r.Left << "," << r.Top;
  }
}

TEST(CloudFractalTest, RowsPaintedAsAWaveOnSeveralThreadsGiveThePixelsOfOneRowAfterTheOther) {
  // Blocks of 2 x 1 and larger ones, rectangles cut by the picture, a tall and a wide one, both
  // pixel formats, several seeds and thread counts.
  struct TCase {
    TRect Sky;
    TPixelFormat Format;
    std::uint32_t Seed;
  } cases[] = {{{0, 0, 800, 300}, TPixelFormat::TrueColour, 1u},
               {{-150, -37, 500, 183}, TPixelFormat::TrueColour, 2024u},
               {{3, 0, 40, 290}, TPixelFormat::TrueColour, 0xDEADBEEFu},
               {{0, 5, 797, 41}, TPixelFormat::Indexed8, 77u},
               {{0, 0, 640, 240}, TPixelFormat::Indexed8, 5u}};
  for (int threads : {2, 3, 16}) {
    TWorkerPool pool(threads);
    const TRowRunner wave = [&](std::int64_t count, const auto& work, const auto& progress) {
      return pool.ForChunks(count, 1, work, progress);
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::to_string(threads) + " threads, seed " + std::to_string(c.Seed));
      TBitmap one(820, 310, c.Format), many(820, 310, c.Format);
      TLogPalette greys;
      for (int i = 10; i < 246; ++i) greys.Entries[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0};
      one.SetPalette(greys);
      many.SetPalette(greys);
      one.Fill(Rgb(160, 160, 160));
      many.Fill(Rgb(160, 160, 160));
      CloudFractal(one, c.Sky, 200, 32, c.Seed, nullptr);
      CloudFractal(many, c.Sky, 200, 32, c.Seed, nullptr, wave);
      ASSERT_TRUE(std::equal(one.Data(), one.Data() + one.Stride() * one.Height(), many.Data()));
    }
  }
}

TEST(SkyClippingTest, PartlyShownRectanglesPaintWhatTheyWouldShow) {
  // The same rectangle painted wholly inside a large picture and reaching out of a small one on
  // every side (its middle column beyond the small one's right edge): the small one shows the
  // matching part, pixel for pixel.
  const TRect whole{200, 90, 1000, 330};
  const int ox = 300, oy = 130;  // the small picture's origin in the large one
  const TRect part{whole.Left - ox, whole.Top - oy, whole.Right - ox, whole.Bottom - oy};
  struct TStep {
    const char* Name;
    void (*Paint)(TBitmap&, const TRect&);
  };
  const TStep steps[] = {
      {"sky", [](TBitmap& b, const TRect& r) { PaintSky(b, r, false, nullptr); }},
      {"ground", [](TBitmap& b, const TRect& r) { PaintGround(b, r, nullptr); }},
  };
  for (const TStep& step : steps) {
    TBitmap large(1200, 500), small(300, 120);
    step.Paint(large, whole);
    step.Paint(small, part);
    for (int y = 0; y < small.Height(); ++y)
      for (int x = 0; x < small.Width(); ++x)
        ASSERT_EQ(small.GetPixel(x, y), large.GetPixel(x + ox, y + oy)) << step.Name << " " << x << "," << y;
  }

  // The perspective reads white where its source lies outside the picture: the small picture set
  // into a white large one, stretched there as a whole, gives the same pixels.
  TBitmap small(300, 120), large(1200, 500);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 300; ++x) {
      small.SetPixel(x, y, Rgb(x & 0xFF, y, x >> 8));
      large.SetPixel(x + ox, y + oy, Rgb(x & 0xFF, y, x >> 8));
    }
  CloudPerspective(small, part, 0.3, nullptr);
  CloudPerspective(large, whole, 0.3, nullptr);
  for (int y = 0; y < small.Height(); ++y)
    for (int x = 0; x < small.Width(); ++x)
      ASSERT_EQ(small.GetPixel(x, y), large.GetPixel(x + ox, y + oy)) << "perspective " << x << "," << y;
}

TEST(DrawFractalSkyTest, VerySmallAndOddRectanglesStayInside) {
  struct TCase {
    const char* Name;
    int Width, Height, Magnification;
    double PanX;
    TRect Box;  // painted pixels, right and bottom inclusive; Left > Right for none
  };
  const TCase cases[] = {
      {"narrow: no tenth of the width", 9, 60, 50, 0, {0, 0, 8, 59}},
      {"sky and ground of height 0", 40, 1, 50, 0, {0, 0, 39, 0}},
      {"ground of 20 rows", 40, 40, 50, 0, {0, 0, 39, 39}},
      {"ground of 15 rows: haze cut at its bottom", 60, 30, 50, 0, {0, 0, 59, 29}},
      {"magnification 0: one pixel", 60, 40, 0, 0, {0, 0, 0, 0}},
      {"negative magnification: nothing", 60, 40, -50, 0, {60, 40, -1, -1}},
      {"far beyond the picture", 60, 40, 32767, 0, {0, 0, 59, 39}},
      {"panned beyond the picture", 60, 40, 50, 1e30, {60, 40, -1, -1}},
      {"empty picture", 0, 0, 50, 0, {0, 0, -1, -1}},
  };
  for (const TCase& c : cases) {
    for (int density : {0, 200}) {
      TSkyScene net;
      Prepare(net, c.Width, c.Height, c.Magnification, density, c.PanX);
      net.SkySeed = 11;
      auto log = std::make_shared<TStatusLog>();
      TScriptedStatus status(log);
      net.DrawFractalSky(&status);
      const TRect box = PaintedBox(net.Picture);
      if (c.Box.Left > c.Box.Right) {
        EXPECT_GT(box.Left, box.Right) << c.Name;
      } else {
        EXPECT_EQ(box, c.Box) << c.Name << " density " << density;
      }
      for (int g : log->Gauge) EXPECT_TRUE(g >= 0 && g <= 100) << c.Name << ": " << g;
    }
  }

  // Narrow: no side lightening, so each row is one colour. A ground of 15 rows is only the top of
  // the haze band, rows 0..15 from the horizon colour down.
  TSkyScene narrow;
  Prepare(narrow, 9, 60, 50);
  narrow.DrawFractalSky(nullptr);
  for (int y = 0; y < 60; ++y)
    for (int x = 1; x < 9; ++x) ASSERT_EQ(narrow.Picture.GetPixel(x, y), narrow.Picture.GetPixel(0, y)) << x << "," << y;
  TSkyScene shallow;
  Prepare(shallow, 60, 30, 50);
  shallow.DrawFractalSky(nullptr);
  EXPECT_EQ(RgbAt(shallow.Picture, 30, 15), (TRgbTriple{213, 211, 225}));
  EXPECT_EQ(RgbAt(shallow.Picture, 30, 25), (TRgbTriple{171, 169, 158}));
}

TEST(DrawFractalSkyTest, LooksLikeASky) {
  // Blue above with patches of grey cloud that fade into the haze, paler toward the horizon, green
  // ground below.
  TSkyScene net;
  Prepare(net, 640, 480, 50, 200);
  net.SkySeed = 20240601;
  net.DrawFractalSky(nullptr);
  const TBitmap& b = net.Picture;
  auto isCloud = [&](int x, int y) {
    const TRgbTriple c = RgbAt(b, x, y);
    return c.Red == c.Green && c.Green == c.Blue;
  };
  int clouds = 0, upperClouds = 0, sameAsRight = 0;
  double blueness[2] = {}, count[2] = {};
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 640; ++x) {
      const TRgbTriple c = RgbAt(b, x, y);
      if (isCloud(x, y)) {
        ++clouds;
        upperClouds += y < 120;
      } else {
        ASSERT_TRUE(c.Blue > c.Green && c.Blue > c.Red) << x << "," << y << " " << c;
        // The clear sky in the top and the bottom tenth of the sky.
        const int band = y < 24 ? 0 : y >= 216 ? 1 : -1;
        if (band >= 0) {
          blueness[band] += c.Blue - c.Red;
          ++count[band];
        }
      }
      if (x + 1 < 640) sameAsRight += isCloud(x, y) == isCloud(x + 1, y);
    }
  }
  EXPECT_GT(clouds, 640 * 240 / 10);
  EXPECT_LT(clouds, 640 * 240 * 9 / 10);
  EXPECT_GT(sameAsRight, 639 * 240 * 9 / 10);  // patches, not noise
  EXPECT_GT(upperClouds, 2 * (clouds - upperClouds));  // lost in the bright haze toward the horizon
  ASSERT_GT(count[0], 0);
  ASSERT_GT(count[1], 0);
  EXPECT_GT(blueness[0] / count[0], blueness[1] / count[1] + 20);
  // Below the haze band, the ground is green to its bottom row.
  for (int y = 262; y < 480; ++y)
    for (int x = 0; x < 640; x += 7) {
      const TRgbTriple c = RgbAt(b, x, y);
      ASSERT_TRUE(c.Green > c.Red && c.Green > c.Blue) << x << "," << y << " " << c;
    }
}

}  // namespace
}  // namespace moravane
