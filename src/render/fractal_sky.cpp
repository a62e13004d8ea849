// The "Fractal sky" background: a sky gradient with optional grey clouds put into perspective over
// the upper half of the terrain's area, a green ground with a haze band below it.
//
// The pixel work goes straight to the picture's rows (one stored value per pixel, computed once per
// colour), and every loop is clipped to the picture before it starts, so that a sky magnified or
// panned far beyond the picture costs no more than the part of it that shows.
#include "render/fractal_sky.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>
#include <type_traits>

#include "gfx/canvas.h"
#include "platform/clock.h"
#include "util/numeric.h"

namespace moravane {
namespace {

constexpr std::int64_t kLargestPan = 1000000;     // the projection limits pan offsets the same way
constexpr std::int64_t kLargestSide = 1 << 30;    // far beyond any picture times any magnification

int Nearest(long double x) { return static_cast<int>(Clamp<std::int64_t>(RoundHalfEven(x), -kLargestSide, kLargestSide)); }

// The per-pixel work (gradients, perspective) runs in doubles: its values stay far inside the range
// of int, and double rounding needs no switch of the floating-point unit's rounding mode.
int NearestInRange(double x) { return static_cast<int>(RoundHalfEven(x)); }

// Whether the work goes on: the status (if any) handles its messages and has not been cancelled.
bool KeepGoing(TStatus* status) {
  if (status == nullptr) return true;
  status->ProcessMessages();
  return status->Continue();
}

// The gauge of a step that walks rows 0..rows: row y shows y x 100 div rows (100 when there is only
// the one row 0), repainted only when the whole percentage changes. Row says whether to go on.
class TRowGauge {
 public:
  TRowGauge(TStatus* status, std::int64_t rows) : Status_(status), Rows_(rows) {
    if (status != nullptr) Gauge_.emplace(*status);
  }
  bool Row(std::int64_t y) {
    if (!Gauge_) return true;
    const bool changed = Rows_ > 0 ? Gauge_->Step(y, Rows_) : Gauge_->Step(1, 1);
    if (changed) Status_->Refresh();
    return KeepGoing(Status_);
  }

 private:
  TStatus* Status_;
  std::int64_t Rows_;
  std::optional<TGaugeTracker> Gauge_;
};

// Calls body(y, scratch) for the rows first..last, with the gauge showing each row as it is reached.
// With a runner the rows are shared out in batches, each batch with scratch of its own (made by
// makeScratch), and the gauge shows the rows done between batches. False when the status was
// cancelled (no row is begun after that).
template <typename TMakeScratch, typename TBody>
bool EachRow(const TRowRunner& runner, TRowGauge& gauge, std::int64_t first, std::int64_t last,
             TMakeScratch makeScratch, TBody body) {
  if (last < first) return true;
  if (!runner) {
    auto scratch = makeScratch();
    for (std::int64_t y = first; y <= last; ++y) {
      if (!gauge.Row(y)) return false;
      body(y, scratch);
    }
    return true;
  }
  constexpr std::int64_t kBatch = 16;
  const std::int64_t rows = last - first + 1;
  if (!gauge.Row(first)) return false;
  const bool done = runner(
      (rows + kBatch - 1) / kBatch,
      [&](std::int64_t from, std::int64_t to) {
        auto scratch = makeScratch();
        for (std::int64_t y = first + from * kBatch; y < first + std::min(rows, to * kBatch); ++y) body(y, scratch);
      },
      [&](std::int64_t done) { return gauge.Row(first + std::min(rows, done * kBatch) - 1); });
  return done && gauge.Row(last);
}

// The offsets 0..n (inclusive) of a rectangle side whose pixels origin + offset lie in [0, size).
struct TOffsets {
  std::int64_t First;
  std::int64_t Last;
  bool Empty() const { return First > Last; }
};
TOffsets VisibleOffsets(std::int64_t origin, std::int64_t n, std::int64_t size) {
  return {std::max<std::int64_t>(0, -origin), std::min<std::int64_t>(n, size - 1 - origin)};
}

template <typename TPixel>
TPixel* PixelRow(TBitmap& b, int y) {
  if constexpr (std::is_same_v<TPixel, std::uint8_t>) return b.Row8(y);
  else return b.Row32(y);
}
template <typename TPixel>
const TPixel* PixelRow(const TBitmap& b, int y) {
  if constexpr (std::is_same_v<TPixel, std::uint8_t>) return b.Row8(y);
  else return b.Row32(y);
}

// The block rows (or columns) 0..count - 1 of a side of length n in blocks of size, starting at
// origin, that reach into [0, limit): [First, End).
struct TBlockRange {
  std::int64_t First;
  std::int64_t End;
};
TBlockRange VisibleBlocks(std::int64_t origin, std::int64_t n, std::int64_t size, std::int64_t count,
                          std::int64_t limit) {
  if (origin + n <= 0 || origin >= limit) return {0, 0};
  const std::int64_t first = origin >= 0 ? 0 : -origin / size;
  const std::int64_t end = std::min(count, (limit - origin + size - 1) / size);
  return {first, std::max(first, end)};
}

// The sky's or the ground's colour at the distance d from the middle column, for one row; with
// the stored value it becomes and its brightness (red + green + blue).
struct TRowColour {
  std::uint32_t Value;
  int Brightness;
};

// The colours of one row for the distances from the middle that its visible columns have,
// computed once per distance and looked up by the pixels at that distance on either side. The
// gradients lighten toward the sides by k = d / tw x q; d / tw is the same in every row.
class TRowColours {
 public:
  // For the columns [xFirst, xLast] about the middle column hw, with tw a tenth of the width (none
  // when the rectangle is narrower than 10 pixels: no side lightening).
  TRowColours(std::int64_t xFirst, std::int64_t xLast, std::int64_t hw, std::int64_t tw) {
    const std::int64_t a = std::llabs(xFirst - hw), b = std::llabs(xLast - hw);
    First_ = (xFirst <= hw && hw <= xLast) ? 0 : std::min(a, b);
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(std::max(a, b) - First_ + 1, 0));
    Ratio_.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      Ratio_[i] = tw > 0 ? static_cast<double>(First_ + static_cast<std::int64_t>(i)) / static_cast<double>(tw) : 0.0;
    Colours_.resize(count);
  }
  // colourOf(k) is the colour at side lightening k; q the row's share of it.
  template <typename TColourOfLight>
  void Fill(const TBitmap& b, double q, TColourOfLight colourOf) {
    TColour last = kInvalidColour;
    TRowColour lastEntry{};
    for (std::size_t i = 0; i < Colours_.size(); ++i) {
      const TColour c = colourOf(Ratio_[i] * q);
      if (c != last) lastEntry = {b.ValueOf(c), RedOf(c) + GreenOf(c) + BlueOf(c)};
      last = c;
      Colours_[i] = lastEntry;
    }
  }
  const TRowColour& At(std::int64_t distance) const { return Colours_[static_cast<std::size_t>(distance - First_)]; }

 private:
  std::int64_t First_ = 0;
  std::vector<double> Ratio_;
  std::vector<TRowColour> Colours_;
};

template <typename TPixel>
bool PaintSkyRows(TBitmap& picture, const TRect& r, bool withClouds, TStatus* status, const TRowRunner& runner) {
  const std::int64_t w = r.Width(), h = r.Height();
  const std::int64_t hw = w / 2, tw = w / 10;
  const TOffsets rows = VisibleOffsets(r.Top, h, picture.Height());
  const TOffsets columns = VisibleOffsets(r.Left, w, picture.Width());
  if (rows.Empty() || columns.Empty()) return true;

  // The brightness of what each stored value shows, for the cloud test.
  int slotBrightness[256] = {};
  if constexpr (std::is_same_v<TPixel, std::uint8_t>) {
    for (int i = 0; i < 256; ++i) {
      const TColour c = picture.ColourOfValue(static_cast<std::uint32_t>(i));
      slotBrightness[i] = RedOf(c) + GreenOf(c) + BlueOf(c);
    }
  }
  auto brightnessOf = [&](TPixel v) {
    if constexpr (std::is_same_v<TPixel, std::uint8_t>) return slotBrightness[v];
    else return static_cast<int>((v & 0xFFu) + ((v >> 8) & 0xFFu) + ((v >> 16) & 0xFFu));
  };

  TRowGauge gauge(status, h);
  auto rowColours = [&] { return TRowColours(columns.First, columns.Last, hw, tw); };
  return EachRow(runner, gauge, rows.First, rows.Last, rowColours, [&](std::int64_t y, TRowColours& colours) {
    const double g = static_cast<double>(y) / static_cast<double>(h + 1) * 16.0 + 1.0;
    // A sky of height 0 is one row without side lightening.
    const double q = h > 0 ? static_cast<double>(h - y) / static_cast<double>(h) : 0.0;
    const double g5 = g * 5.0, g35 = g * 3.5;
    const int blue = Clamp(Nearest(g) + 208, 0, 255);
    colours.Fill(picture, q, [&](double k) {
      return PaletteRgb(Clamp(NearestInRange(g5 + k) + 128, 0, 255), Clamp(NearestInRange(g35 + k) + 152, 0, 255), blue);
    });
    TPixel* row = PixelRow<TPixel>(picture, static_cast<int>(r.Top + y)) + r.Left;
    for (std::int64_t x = columns.First; x <= columns.Last; ++x) {
      const TRowColour& sky = colours.At(std::llabs(x - hw));
      // A cloud pixel stays where it is at least as bright as the sky behind it.
      if (withClouds && brightnessOf(row[x]) >= sky.Brightness) continue;
      row[x] = static_cast<TPixel>(sky.Value);
    }
  });
}

template <typename TPixel>
bool PaintGroundRows(TBitmap& picture, const TRect& r, TStatus* status, const TRowRunner& runner) {
  const std::int64_t w = r.Width(), h = r.Height();
  const std::int64_t g2 = h - 20, hw = w / 2, tw = w / 10;
  const TOffsets columns = VisibleOffsets(r.Left, w, picture.Width());

  // The green gradient, row y counted upward from the bottom edge. A ground of 20 rows or fewer
  // has none: the haze band covers it.
  TRowGauge gauge(status, g2 > 0 ? g2 : 0);
  if (g2 > 0) {
    // Row r.Bottom - y is inside the picture for y in [Bottom - (Height - 1), Bottom].
    const std::int64_t yFirst = std::max<std::int64_t>(0, std::int64_t{r.Bottom} - (picture.Height() - 1));
    std::int64_t yLast = std::min<std::int64_t>(g2, r.Bottom);
    auto rowColours = [&] { return TRowColours(columns.First, columns.Last, hw, tw); };
    if (columns.Empty()) yLast = yFirst - 1;
    const bool painted = EachRow(runner, gauge, yFirst, yLast, rowColours, [&](std::int64_t y, TRowColours& colours) {
      const double s = static_cast<double>(y) / static_cast<double>(g2 + 1) * 33.0 + 1.0;
      const double q = static_cast<double>(g2 - y) / static_cast<double>(g2);
      const double s16 = 1.6 * s;
      colours.Fill(picture, q, [&](double k) {
        const int green = NearestInRange(s + k);
        return PaletteRgb(Clamp(NearestInRange(s16 + k) + 60, 0, 255), Clamp(green + 95, 0, 255), Clamp(green + 60, 0, 255));
      });
      TPixel* row = PixelRow<TPixel>(picture, static_cast<int>(r.Bottom - y)) + r.Left;
      for (std::int64_t x = columns.First; x <= columns.Last; ++x)
        row[x] = static_cast<TPixel>(colours.At(std::llabs(x - hw)).Value);
    });
    if (!painted) return false;
  } else if (!gauge.Row(0)) {
    return false;
  }

  // The haze band from the horizon colour down into the green, 21 rows from the top edge, cut at
  // the row just below a ground that is not that tall.
  if (columns.Empty()) return true;
  const std::int64_t bandLast = std::min<std::int64_t>(20, h);
  for (std::int64_t y = 0; y <= bandLast; ++y) {
    const std::int64_t py = r.Top + y;
    if (py < 0 || py >= picture.Height()) continue;
    const double s = static_cast<double>(y) / 20.0 * 84.0;
    const TColour haze = PaletteRgb(Clamp(213 - Nearest(s), 0, 255), Clamp(211 - Nearest(s), 0, 255),
                                    Clamp(225 - Nearest(1.60000103 * s), 0, 255));
    TPixel* row = PixelRow<TPixel>(picture, static_cast<int>(py)) + r.Left;
    std::fill(row + columns.First, row + columns.Last + 1, static_cast<TPixel>(picture.ValueOf(haze)));
  }
  return true;
}

template <typename TPixel>
bool PerspectiveRows(TBitmap& picture, const TRect& r, double factor, TStatus* status, const TRowRunner& runner) {
  const std::int64_t w = r.Width(), h = r.Height();
  const std::int64_t hw = w / 2, hw2 = w - hw;
  const int e = Nearest(w * static_cast<long double>(factor) / 2.0L);
  const double dn = static_cast<double>(h + e);
  const TOffsets rows = VisibleOffsets(r.Top, h, picture.Height());
  // The destination columns of each half that lie in the picture.
  const TOffsets left = VisibleOffsets(r.Left, hw, picture.Width());
  TOffsets right = VisibleOffsets(r.Left, w, picture.Width());
  right.First = std::max(right.First, hw2);
  if (rows.Empty()) return true;

  // x / hw and (x - hw2) / hw2 do not change from row to row.
  std::vector<double> leftRatio, rightRatio;
  for (std::int64_t x = left.First; x <= left.Last; ++x)
    leftRatio.push_back(hw > 0 ? static_cast<double>(x) / static_cast<double>(hw) : 0.0);
  for (std::int64_t x = right.First; x <= right.Last; ++x)
    rightRatio.push_back(hw2 > 0 ? static_cast<double>(x - hw2) / static_cast<double>(hw2) : 0.0);

  const auto white = static_cast<TPixel>(picture.ValueOf(Rgb(255, 255, 255)));
  const std::int64_t width = picture.Width();
  TRowGauge gauge(status, h);
  return EachRow(runner, gauge, rows.First, rows.Last, [] { return 0; }, [&](std::int64_t y, int) {
    // s falls from h / (h + e) in the top row to 0 in the row y = h; with h + e = 0 the one row is
    // that last row.
    const double s = dn != 0 ? Clamp(1.0 - static_cast<double>(y + e) / dn, 0.0, 1.0) : 0.0;
    const double t = 1.0 - s;
    const double a = static_cast<double>(hw) * s, b = static_cast<double>(hw2) * s, c = static_cast<double>(hw) * t;
    TPixel* row = PixelRow<TPixel>(picture, static_cast<int>(r.Top + y));
    auto source = [&](std::int64_t sx) {
      const std::int64_t px = r.Left + sx;
      return px >= 0 && px < width ? row[px] : white;
    };
    // Each half is walked from its outer edge inward, and its source column lies between the
    // destination and the middle, so no pixel is read after it was moved.
    for (std::int64_t x = left.First; x <= left.Last; ++x) {
      const int sx = NearestInRange(leftRatio[static_cast<std::size_t>(x - left.First)] * a + c);
      row[r.Left + x] = source(sx);
    }
    for (std::int64_t x = right.Last; x >= right.First; --x) {
      const int sx = NearestInRange(rightRatio[static_cast<std::size_t>(x - right.First)] * b + hw2);
      row[r.Left + x] = source(sx);
    }
  });
}

// A hint to the processor that the thread is waiting in a loop.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

bool NegativeSize(const TRect& r) { return r.Width() < 0 || r.Height() < 0; }

// The red, green and blue sums of pixels (x0, y0), (x0, y2), (x2, y0), (x2, y2), straight from the
// picture's rows; a pixel outside the picture counts 255 in each.
struct TCornerSums {
  int Red = 0, Green = 0, Blue = 0;
};
template <typename TPixel>
class TCornerReader {
 public:
  explicit TCornerReader(const TBitmap& picture) : Picture_(picture) {
    // The colour each stored value shows (an indexed picture's table does not change meanwhile).
    if constexpr (std::is_same_v<TPixel, std::uint8_t>)
      for (int i = 0; i < 256; ++i) SlotColour_[i] = picture.ColourOfValue(static_cast<std::uint32_t>(i));
  }
  TCornerSums Sums(int x2, int x0, int y2, int y0) const {
    TCornerSums s;
    Add(s, x0, y0);
    Add(s, x0, y2);
    Add(s, x2, y0);
    Add(s, x2, y2);
    return s;
  }

 private:
  void Add(TCornerSums& s, int x, int y) const {
    TColour c = Rgb(255, 255, 255);
    if (Picture_.Inside(x, y)) {
      const TPixel v = PixelRow<TPixel>(Picture_, y)[x];
      if constexpr (std::is_same_v<TPixel, std::uint8_t>) c = SlotColour_[v];
      else c = ColourOfBgrx(v);
    }
    s.Red += RedOf(c);
    s.Green += GreenOf(c);
    s.Blue += BlueOf(c);
  }

  const TBitmap& Picture_;
  TColour SlotColour_[256] = {};
};

// The mean of a sum of four, rounded down, plus offset, limited to 0..255.
int MeanPlus(int sum, int offset) { return Clamp(sum / 4 + offset, 0, 255); }

// Trunc(CloudNoise(n) - half) in whole numbers: the four draws' sum s makes (s - 4 half) / 4 exactly,
// and integer division truncates toward zero as Trunc does.
int NoiseOffset(TSkyRandom& random, std::uint32_t n, int half) {
  std::int64_t sum = 0;
  for (int i = 0; i < 4; ++i) sum += random.Below(n);
  return static_cast<int>((sum - 4 * std::int64_t{half}) / 4);
}

// One level of the fractal over r: blocks in rows from the top, each row from the left; every block
// takes the mean of the four pixels one block before and after it plus its random offset.
//
// A block's samples lie in the block rows just above and below it and in the block columns just
// left and right of it (its own row or column where a sample is kept inside the rectangle): what
// the row above painted at this level, what the row below still holds from the level before. So
// the rows may be painted at the same time as a wave, each row a little behind the one above it:
// block c of a row begins once the row above has finished its blocks up to c + 1, and then every
// sample reads what it reads when the rows are painted one after the other. Each row takes its
// offsets from its own stretch of the generator's draws, four per block, as it would in turn. A
// thread paints a stretch of rows as such a wave by itself, so that threads wait on each other
// only at the ends of their stretches.
// Rows of blocks that one thread paints together in a level (fewer threads waiting on each other).
constexpr int kBandRows = 8;

// The painting of one level's rows of blocks (see CloudLevel): what every row shares, and the
// rows that one thread paints together.
template <typename TPixel>
class TLevelPainter {
 public:
  // Rows and columns: the visible blocks; levelStart: the generator at the level's first block;
  // threaded: rows are painted on several threads, each waiting for the row above it.
  TLevelPainter(TBitmap& picture, const TRect& r, TCloudBlock block, std::uint32_t rnd, int half,
                const TSkyRandom& levelStart, TBlockRange rows, TBlockRange columns, std::int64_t blockColumns,
                bool threaded)
      : Picture_(picture), Corners_(picture), R_(r), Bw_(block.Width), Bh_(block.Height), Rnd_(rnd), Half_(half),
        LevelStart_(levelStart), Rows_(rows), Columns_(columns), BlockColumns_(blockColumns),
        // A row that catches up with the one above it waits until that is a little ahead again (or
        // done), so that it looks at the other row's progress now and then rather than at every
        // block; a little, so that many rows can be on their way at once.
        Lead_(std::min<std::int64_t>(blockColumns / 32, 16)),
        Finished_(threaded ? static_cast<std::size_t>(rows.End - rows.First) : 0) {
    for (TProgress& f : Finished_) f.Finished.store(columns.First, std::memory_order_relaxed);
  }

  // Rows rows.First + from .. rows.First + to - 1 (at most kBandRows) on one thread. One row is
  // painted block by block from the left; several rows together as a slanted front, each row two
  // blocks behind the one above it, so that every block is painted after the blocks of the row
  // above that it reads and before the blocks of the row below read it, as one row after the other
  // would have it. Only the first row waits for the row above it (another thread's), and only the
  // last one tells the row below how far it has come.
  void PaintRows(std::int64_t from, std::int64_t to) {
    TRowState state[kBandRows];
    const int n = static_cast<int>(to - from);
    for (int k = 0; k < n; ++k) state[k] = StartRow(Rows_.First + from + k);
    const std::int64_t first = Rows_.First + from;
    const bool threaded = !Finished_.empty();
    std::atomic<std::int64_t>* above =
        threaded && first > Rows_.First ? &Finished_[static_cast<std::size_t>(first - Rows_.First - 1)].Finished : nullptr;
    std::atomic<std::int64_t>* mine =
        threaded ? &Finished_[static_cast<std::size_t>(first + n - 1 - Rows_.First)].Finished : nullptr;
    std::int64_t aboveSeen = Columns_.First;  // what the row above had finished when last looked at
    const std::int64_t steps = (Columns_.End - Columns_.First) + 2 * (n - 1);
    for (std::int64_t step = 0; step < steps; ++step) {
      for (int k = 0; k < n; ++k) {
        const std::int64_t i = Columns_.First + step - 2 * k;
        if (i < Columns_.First || i >= Columns_.End) continue;
        if (k == 0 && above != nullptr && aboveSeen < std::min(i + 2, Columns_.End)) {
          aboveSeen = above->load(std::memory_order_acquire);
          if (aboveSeen < std::min(i + 2, Columns_.End)) {
            AwaitAbove(*above, std::min(i + 2 + Lead_, Columns_.End));
            aboveSeen = above->load(std::memory_order_acquire);
          }
        }
        PaintBlock(state[k], i);
        if (k == n - 1 && mine != nullptr) mine->store(i + 1, std::memory_order_release);
      }
    }
  }

 private:
  struct TRowState {
    TSkyRandom Draws{0};
    int SampleBelow = 0, SampleAbove = 0;  // the sample rows one block below and above, in the picture
    int Top = 0, Bottom = 0;               // the block's rows inside the picture
  };
  // With several threads, the columns each visible row has finished (from columns.First on), for
  // the row below it to wait for; each on a cache line of its own, since its row moves it at every
  // block.
  struct alignas(64) TProgress {
    std::atomic<std::int64_t> Finished;
  };

  // Block row j: its stretch of the generator's draws and its rows.
  TRowState StartRow(std::int64_t j) const {
    TRowState row;
    row.Draws = LevelStart_;
    row.Draws.Skip(4 * (static_cast<std::uint64_t>(j) * static_cast<std::uint64_t>(BlockColumns_) +
                        static_cast<std::uint64_t>(Columns_.First)));
    const std::int64_t h = R_.Height(), y = j * Bh_;
    // Sample rows one block above and below, kept inside the rectangle (the upper one from row 1).
    std::int64_t y2 = y + Bh_, y0 = y - Bh_;
    if (y2 >= h) y2 = h - 1;
    if (y0 < 1) y0 = 1;
    row.SampleBelow = static_cast<int>(R_.Top + y2);
    row.SampleAbove = static_cast<int>(R_.Top + y0);
    row.Top = static_cast<int>(std::max<std::int64_t>(R_.Top + y, 0));
    row.Bottom = static_cast<int>(std::min<std::int64_t>(R_.Top + std::min(y + Bh_, h), Picture_.Height()));
    return row;
  }

  // Block i of the row: the mean of its four samples plus its offset.
  void PaintBlock(TRowState& row, std::int64_t i) {
    const std::int64_t w = R_.Width(), x = i * Bw_;
    std::int64_t x2 = x + Bw_, x0 = x - Bw_;
    if (x2 >= w) x2 = w - 1;
    if (x0 < 1) x0 = 1;
    const auto sx2 = static_cast<int>(R_.Left + x2), sx0 = static_cast<int>(R_.Left + x0);
    const int offset = NoiseOffset(row.Draws, Rnd_, Half_);
    // BlockAverage of red, green and blue, from one reading of the four pixels.
    const TCornerSums sums = Corners_.Sums(sx2, sx0, row.SampleBelow, row.SampleAbove);
    const auto value = static_cast<TPixel>(Picture_.ValueOf(
        PaletteRgb(MeanPlus(sums.Red, offset), MeanPlus(sums.Green, offset), MeanPlus(sums.Blue, offset))));
    const auto left = static_cast<int>(std::max<std::int64_t>(R_.Left + x, 0));
    const auto right = static_cast<int>(std::min<std::int64_t>(R_.Left + std::min(x + Bw_, w), Picture_.Width()));
    for (int py = row.Top; py < row.Bottom; ++py) {
      TPixel* line = PixelRow<TPixel>(Picture_, py);
      std::fill(line + left, line + right, value);
    }
  }

  // The waits are a few microseconds long: spun, and only on a processor shared with other threads
  // (a long wait) given up to them.
  static void AwaitAbove(const std::atomic<std::int64_t>& above, std::int64_t needed) {
    for (int spins = 0; above.load(std::memory_order_acquire) < needed; ++spins) {
      if (spins < 4096) CpuRelax();
      else std::this_thread::yield();
    }
  }

  TBitmap& Picture_;
  const TCornerReader<TPixel> Corners_;
  const TRect R_;
  const std::int64_t Bw_, Bh_;
  const std::uint32_t Rnd_;
  const int Half_;
  const TSkyRandom LevelStart_;
  const TBlockRange Rows_, Columns_;
  const std::int64_t BlockColumns_;
  const std::int64_t Lead_;
  std::vector<TProgress> Finished_;
};

// False when the status was cancelled, which it is asked between rows of blocks.
template <typename TPixel>
bool CloudLevel(TBitmap& picture, const TRect& r, TCloudBlock block, std::uint32_t rnd, int half, TSkyRandom& random,
                TStatus* status, const TRowRunner& runner) {
  const std::int64_t w = r.Width(), h = r.Height();
  const std::int64_t bw = block.Width, bh = block.Height;
  const std::int64_t blockRows = h > 0 ? (h + bh - 1) / bh : 0;
  const std::int64_t blockColumns = w > 0 ? (w + bw - 1) / bw : 0;
  const TSkyRandom levelStart = random;
  random.Skip(4 * static_cast<std::uint64_t>(blockRows) * static_cast<std::uint64_t>(blockColumns));
  // Blocks wholly outside the picture paint nothing and their samples change nothing, so they are
  // passed over; the generator is stepped past their draws all the same, so that the blocks that
  // show get the offsets they would get in a picture that shows them all.
  const TBlockRange rows = VisibleBlocks(r.Top, h, bh, blockRows, picture.Height());
  const TBlockRange columns = VisibleBlocks(r.Left, w, bw, blockColumns, picture.Width());
  if (rows.First == rows.End || columns.First == columns.End) return true;

  TLevelPainter<TPixel> painter(picture, r, block, rnd, half, levelStart, rows, columns, blockColumns,
                                static_cast<bool>(runner));
  if (!runner) {
    for (std::int64_t j = 0; j < rows.End - rows.First; ++j) {
      if (!KeepGoing(status)) return false;
      painter.PaintRows(j, j + 1);
    }
    return true;
  }
  // The rows are handed out from the top, kBandRows at a time, each stretch to a thread that paints
  // it at once, so the row a thread waits for is always being painted (also once a cancel has
  // stopped the handing out).
  const std::int64_t count = rows.End - rows.First, bands = (count + kBandRows - 1) / kBandRows;
  return runner(
      bands,
      [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t b = from; b < to; ++b) painter.PaintRows(b * kBandRows, std::min(count, (b + 1) * kBandRows));
      },
      [status](std::int64_t) { return KeepGoing(status); });
}

}  // namespace

TSkyRectangles SkyRectangles(const TMapHeader& header, int virtualWidth, int virtualHeight, int pictureWidth,
                             int pictureHeight) {
  auto pan = [](long double fraction, int size) {
    return static_cast<int>(Clamp<std::int64_t>(Trunc(fraction * size), -kLargestPan, kLargestPan));
  };
  const std::int16_t magnification = header.Magnification;
  auto scaled = [magnification](int size, double divisor) {
    return static_cast<int>(Clamp<std::int64_t>(Trunc(size * (magnification / divisor)), -kLargestSide, kLargestSide));
  };
  const int left = pan(header.PanX.Value(), virtualWidth);
  const int top = pan(header.PanY.Value(), virtualHeight);
  const int width = scaled(pictureWidth, 50.0), height = scaled(pictureHeight, 100.0);
  const TRect sky{left, top, left + width, top + height};
  return {sky, {left, sky.Bottom, left + width, sky.Bottom + height}};
}

TCloudLevels CloudLevels(int width, int height, int divisions) {
  divisions = std::max(divisions, 1);
  TCloudLevels levels;
  // The gauge's level count, from the width alone.
  long double d = divisions;
  int n = std::max(1, Nearest(width / d));
  while (n > 1) {
    d *= 2.0L;
    n = Nearest(width / d);
    ++levels.Levels;
  }
  // The block size of every level, halved from level to level until the blocks are 1 wide.
  auto side = [](int size, std::int64_t parts) { return std::max(1, Nearest(size / static_cast<long double>(parts))); };
  for (std::int64_t parts = divisions; side(width, parts) > 1; parts *= 2)
    levels.Blocks.push_back({side(width, parts), side(height, parts)});
  return levels;
}

long double CloudNoise(TSkyRandom& random, std::uint32_t n) {
  long double sum = 0.0L;
  for (int i = 0; i < 4; ++i) sum += random.Below(n);
  return sum / 4.0L;
}

int BlockAverage(const TBitmap& picture, TColourComponent component, int x2, int x0, int y2, int y0, int offset) {
  const TCornerSums sums = picture.IsIndexed() ? TCornerReader<std::uint8_t>(picture).Sums(x2, x0, y2, y0)
                                               : TCornerReader<std::uint32_t>(picture).Sums(x2, x0, y2, y0);
  const int sum = component == TColourComponent::Red ? sums.Red : component == TColourComponent::Green ? sums.Green : sums.Blue;
  return MeanPlus(sum, offset);
}

bool CloudFractal(TBitmap& picture, const TRect& r, int amplitude, int divisions, std::optional<std::uint32_t> fixedSeed,
                  TStatus* status, const TRowRunner& rows) {
  const TCloudLevels levels = CloudLevels(r.Width(), r.Height(), divisions);
  auto showLevel = [&](int k) {
    if (status == nullptr) return;
    status->SetGauge(Nearest(static_cast<long double>(k) / levels.Levels * 100.0L));
    status->Refresh();
  };

  TSkyRandom random(fixedSeed ? *fixedSeed : SeedFromTime(CurrentTimeOfDay()));
  int k = 1;
  for (const TCloudBlock& block : levels.Blocks) {
    const auto rnd = static_cast<std::uint32_t>(std::max(0, Nearest(amplitude / static_cast<long double>(k))));
    const int half = Nearest(amplitude / (2.0L * k));
    showLevel(k);
    const bool painted = picture.IsIndexed() ? CloudLevel<std::uint8_t>(picture, r, block, rnd, half, random, status, rows)
                                             : CloudLevel<std::uint32_t>(picture, r, block, rnd, half, random, status, rows);
    if (!painted) return false;
    ++k;
  }
  showLevel(k);
  return true;
}

bool CloudPerspective(TBitmap& picture, const TRect& r, double factor, TStatus* status, const TRowRunner& rows) {
  if (NegativeSize(r)) return true;
  return picture.IsIndexed() ? PerspectiveRows<std::uint8_t>(picture, r, factor, status, rows)
                             : PerspectiveRows<std::uint32_t>(picture, r, factor, status, rows);
}

bool PaintSky(TBitmap& picture, const TRect& r, bool withClouds, TStatus* status, const TRowRunner& rows) {
  if (NegativeSize(r)) return true;
  return picture.IsIndexed() ? PaintSkyRows<std::uint8_t>(picture, r, withClouds, status, rows)
                             : PaintSkyRows<std::uint32_t>(picture, r, withClouds, status, rows);
}

bool PaintGround(TBitmap& picture, const TRect& r, TStatus* status, const TRowRunner& rows) {
  if (NegativeSize(r)) return true;
  return picture.IsIndexed() ? PaintGroundRows<std::uint8_t>(picture, r, status, rows)
                             : PaintGroundRows<std::uint32_t>(picture, r, status, rows);
}

bool DrawFractalSky(TBitmap& picture, const TMapHeader& header, int virtualWidth, int virtualHeight,
                    std::optional<std::uint32_t> seed, TStatus* status, const TRowRunner& rows) {
  auto stage = [status](const char* text) {
    if (status == nullptr) return;
    status->SetLine2(text);
    status->Refresh();
  };
  if (status != nullptr) status->SetLine1("Generating Background");

  const TSkyRectangles area = SkyRectangles(header, virtualWidth, virtualHeight, picture.Width(), picture.Height());
  const TRect& sky = area.Sky;
  // Densities beyond the slider's 255 are as dense as 255.
  const int density = std::min<int>(header.CloudDensity, 255);
  if (density > 0) {
    stage("Generating Clouds");
    // The fractal grows out of a plain grey as light as the density.
    if (!NegativeSize(sky)) {
      const TColour grey = Rgb(density, density, density);
      TCanvas canvas(picture);
      canvas.SetPen({grey, 1, TPenStyle::Solid});
      canvas.SetBrushColour(grey);
      canvas.Rectangle(sky);
    }
    if (!CloudFractal(picture, sky, 200, 32, seed, status, rows)) return false;
    stage("Cloud Perspective Transform");
    if (!CloudPerspective(picture, sky, 0.3, status, rows)) return false;
    stage("Creating Sky");
    if (!PaintSky(picture, sky, true, status, rows)) return false;
  } else {
    stage("Creating Sky");
    if (!PaintSky(picture, sky, false, status, rows)) return false;
  }
  stage("Creating Ground");
  return PaintGround(picture, area.Ground, status, rows);
}

}  // namespace moravane
