#include "import/overlay_image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "gfx/colour.h"

namespace moravane {

TResult<TBitmap> ReadOverlayImage(const TGdalRaster& image, const TGdalRaster& dem, int cols, int rows,
                                  TReadProgress& progress, bool* assumed) {
  const int bands = image.BandCount() >= 3 ? 3 : 1;
  for (int b = 1; b <= bands; ++b)
    if (!image.IsByteBand(b))
      return TError::Failure("has samples of more than 8 bits; an overlay image needs 8-bit colours", image.Path());
  const std::vector<std::uint32_t> palette = bands == 1 ? image.ColourTable(1) : std::vector<std::uint32_t>{};

  // As many pixels as the image has over the map, at most kMaxOverlaySide on a side.
  const TSourceWindow whole = image.MapWindow(dem, 0, 0, 1, 1, assumed);
  const double width = std::fabs(whole.X1 - whole.X0), height = std::fabs(whole.Y1 - whole.Y0);
  const double shrink = std::max({1.0, width / kMaxOverlaySide, height / kMaxOverlaySide});
  const int bw = std::max(1, static_cast<int>(std::lround(width / shrink)));
  const int bh = std::max(1, static_cast<int>(std::lround(height / shrink)));
  // The draping shows bitmap pixel i at i / (bw / cols) grid steps from the first point, the
  // centre of the map's first cell of 1 / cols: pixel 0 starts half a pixel before that centre.
  const double u0 = 0.5 / cols - 0.5 / bw, v0 = 0.5 / rows - 0.5 / bh;
  const TSourceWindow window = image.MapWindow(dem, u0, v0, u0 + 1, v0 + 1, nullptr);

  // Colour indices are looked up, never averaged.
  const TResampling resampling = palette.empty() ? TResampling::Average : TResampling::Nearest;
  std::array<std::vector<float>, 3> channels;
  for (int b = 0; b < bands; ++b) {
    TReadProgress share = progress.Share(b, bands);
    auto read = image.Read(b + 1, window, bw, bh, resampling, share);
    if (!read) return read.TakeError();
    channels[b] = std::move(read.Value());
  }

  TBitmap bitmap(bw, bh);
  if (bitmap.IsEmpty()) return TError::Failure("is too large for an overlay bitmap", image.Path());
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x) {
      const std::size_t k = static_cast<std::size_t>(y) * bw + x;
      auto channel = [&](int b) { return static_cast<unsigned>(std::clamp(std::lround(channels[b][k]), 0L, 255L)); };
      if (std::isnan(channels[0][k]) || (bands == 3 && (std::isnan(channels[1][k]) || std::isnan(channels[2][k]))))
        continue;  // no data: the bitmap stays white there, which the draping leaves out
      TColour c;
      if (!palette.empty()) {
        const unsigned index = channel(0);
        if (index >= palette.size()) continue;
        c = palette[index];
      } else {
        c = bands == 3 ? Rgb(channel(0), channel(1), channel(2)) : Rgb(channel(0), channel(0), channel(0));
      }
      // Pure white is transparent in the draping; the image's own white is shown as near white.
      if (PlainOf(c) == Rgb(255, 255, 255)) c = Rgb(254, 254, 254);
      bitmap.SetPixel(x, y, c);
    }
  return bitmap;
}

}  // namespace moravane
