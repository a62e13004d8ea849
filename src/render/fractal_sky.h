#pragma once
// The "Fractal sky" background and its steps.
//
// The sky fills a rectangle over the upper half of the area the terrain occupies, the ground the
// rectangle below it. Every step walks its rows and columns from 0 to the height and width
// inclusive, so it also paints the column just right of its rectangle and the row just below it;
// everything is clipped to the picture, and the rest of the picture keeps what it had.
//
// Colours are palette-relative (exact on a true-colour picture, the nearest palette entry on an
// indexed one); a pixel outside the picture reads as white.
//
// Rectangles that the formulas cannot paint as they stand:
// - narrower than 10 pixels (no tenth of the width to lighten the sides by): no side lightening;
// - a sky of height 0: its one row has no side lightening (the ground's haze band paints over it);
// - a ground of 20 rows or fewer: no green gradient, and the haze band is cut at the row just
//   below the rectangle;
// - a negative width or height (a negative Magnification): nothing is painted.
// A step with only the one row 0 to walk (height 0, or a ground of 20 rows or fewer) shows 100 %.
// Rows outside the picture are not walked, so a step's gauge shows the percentages of those that are.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/geometry.h"
#include "model/map_header.h"
#include "platform/status.h"
#include "render/sky_random.h"

namespace moravane {

// Runs work(from, to) over the items [0, count) (rows, or batches of rows) one or a few at a time,
// possibly on several threads at once, telling progress(done) on the calling thread how many are
// done between them; once progress says false, no further item is begun, and the runner returns
// false (true when every item was done). Items are handed out in rising order, and a thread works
// the items it took at once (the rows of the clouds wait for the row above them). The pixels do
// not depend on how the items are shared out. None: one after the other on the calling thread.
using TRowRunner = std::function<bool(std::int64_t count, const std::function<void(std::int64_t, std::int64_t)>& rowWork,
                                      const std::function<bool(std::int64_t done)>& progress)>;

// Every step below asks the status, when there is one, whether to go on (ProcessMessages, then
// Continue) between its rows, and returns false once it was cancelled: the picture is then partly
// painted. A step that is not cancelled paints the same pixels whatever the status does.

// Paints the background on picture: a sky over the upper half of the area the terrain occupies
// (from the header's pan and Magnification and the view transform's virtualWidth x
// virtualHeight), with clouds when CloudDensity is above 0 (grey, grown by CloudFractal from seed
// or, without one, from the time of day, then put into perspective), and the ground below it. The
// status, when there is one, shows the stages ("Generating Background"; "Generating Clouds",
// "Cloud Perspective Transform", "Creating Sky", "Creating Ground") and their progress.
bool DrawFractalSky(TBitmap& picture, const TMapHeader& header, int virtualWidth, int virtualHeight,
                    std::optional<std::uint32_t> seed, TStatus* status, const TRowRunner& rows = {});

struct TSkyRectangles {
  TRect Sky;
  TRect Ground;
};

// Sky: Left = Trunc(PanX x virtualWidth), Top = Trunc(PanY x virtualHeight), width
// Trunc(pictureWidth x Magnification / 50), height Trunc(pictureHeight x Magnification / 100).
// Ground: the same left and size, its top the sky's bottom. Pan offsets are limited to
// +-1 000 000 pixels, as the projection limits them.
TSkyRectangles SkyRectangles(const TMapHeader& header, int virtualWidth, int virtualHeight, int pictureWidth,
                             int pictureHeight);

// The levels of a cloud fractal over a rectangle of width x height: the gauge's level count
// (Levels) and the block size of every level run (Blocks, Levels - 1 of them). Divisions below 1
// count as 1.
struct TCloudBlock {
  int Width;
  int Height;
  friend constexpr bool operator==(TCloudBlock, TCloudBlock) = default;
};
struct TCloudLevels {
  int Levels = 1;
  std::vector<TCloudBlock> Blocks;
};
TCloudLevels CloudLevels(int width, int height, int divisions);

enum class TColourComponent : std::uint8_t { Red, Green, Blue };

// (0.0 + four successive draws below n) / 4.0.
long double CloudNoise(TSkyRandom& random, std::uint32_t n);

// The mean (rounded down) of the component of pixels (x0, y0), (x0, y2), (x2, y0), (x2, y2), plus
// offset, limited to 0..255. A pixel outside the bitmap reads as 255.
int BlockAverage(const TBitmap& picture, TColourComponent component, int x2, int x0, int y2, int y0, int offset);

// The block-refining plasma fractal over r, from what r holds (a uniform grey): each level halves
// the blocks, and each block takes the mean of the four pixels one block before and after it plus
// a random offset that falls as amplitude / level. The seed is fixedSeed, or the time of day when
// there is none. The gauge shows the level reached. With a runner the rows of a level are painted
// at once as a wave, each behind the one above it (its threads must run at the same time, as a
// worker pool's do); the pixels are the same as one row after the other.
bool CloudFractal(TBitmap& picture, const TRect& r, int amplitude, int divisions, std::optional<std::uint32_t> fixedSeed,
                  TStatus* status, const TRowRunner& rows = {});

// Stretches each row of r about its middle, more and more toward the bottom (the horizon), in
// place: row y takes its pixels from the columns hw - (hw - x) s (left half) and
// hw2 + (x - hw2) s (right half), s = 1 - (y + e) / (h + e), e = nearest(w x factor / 2).
// Pixels are copied as they are stored.
bool CloudPerspective(TBitmap& picture, const TRect& r, double factor, TStatus* status, const TRowRunner& rows = {});

// The sky gradient over r: bluer at the top, paler toward the horizon and toward the sides. With
// clouds, a pixel keeps its colour where it is at least as bright (red + green + blue) as the sky.
bool PaintSky(TBitmap& picture, const TRect& r, bool withClouds, TStatus* status, const TRowRunner& rows = {});

// The ground over r: dark green at the bottom edge to a lighter green near the top, then a haze
// band of 21 rows from the sky's horizon colour down into the green.
bool PaintGround(TBitmap& picture, const TRect& r, TStatus* status, const TRowRunner& rows = {});

}  // namespace moravane
