#include "gfx/canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gfx/font_engine.h"
#include "gfx/line_path.h"

namespace moravane {
namespace {

constexpr int kLimit = 1 << 28;
int Limit(int c) { return std::clamp(c, -kLimit, kLimit); }

// Units of work (pixels) between two questions to the keep-going check: about a millisecond.
constexpr std::int64_t kPollUnits = std::int64_t{1} << 20;

}  // namespace

TCanvas::TCanvas(TBitmap& bitmap, const TFontEngine* fonts, int pixelsPerInch)
    : Bitmap_(bitmap), Fonts_(fonts), PixelsPerInch_(pixelsPerInch > 0 ? pixelsPerInch : 96) {}

TResult<std::shared_ptr<const TFont>> TCanvas::CreateFont(const TLogFont& logFont) const {
  TResult<std::shared_ptr<const TFont>> font =
      Fonts_ != nullptr ? Fonts_->Create(logFont)
                        : TResult<std::shared_ptr<const TFont>>::Fail("this canvas has no font engine");
  if (FontNotes_) {
    if (!font) FontNotes_(font.Error().Message(), false);
    else if (!font.Value()->Fallback().empty()) FontNotes_(font.Value()->Fallback(), true);
  }
  return font;
}

int TCanvas::PenWidth() const { return std::clamp(State_.Pen.Width, 1, kMaxPenWidth); }

void TCanvas::PaintSpan(int y, int left, int right, std::uint32_t value, bool invert) {
  if (Bitmap_.IsIndexed()) {
    std::uint8_t* row = Bitmap_.Row8(y);
    if (invert) {
      for (int x = left; x < right; ++x) row[x] ^= 0xFFu;
    } else {
      std::memset(row + left, static_cast<int>(value), static_cast<std::size_t>(right - left));
    }
  } else {
    std::uint32_t* row = Bitmap_.Row32(y);
    if (invert) {
      for (int x = left; x < right; ++x) row[x] ^= 0x00FFFFFFu;
    } else {
      std::fill(row + left, row + right, value);
    }
  }
}

void TCanvas::BuildNib(int w) {
  // Offsets [o, o + w) on both axes; the block's centre is at o + w / 2. A pixel belongs to the
  // nib when its centre lies within w / 2 of that centre; compared in doubled units: integers.
  NibWidth_ = w;
  NibLeft_.assign(static_cast<std::size_t>(w), 0);
  NibRight_.assign(static_cast<std::size_t>(w), 0);
  const int o = -(w / 2), c2 = 2 * o + w;
  for (int j = 0; j < w; ++j) {
    int dy = 2 * (o + j) + 1 - c2;
    int left = INT_MAX, right = INT_MIN;
    for (int i = 0; i < w; ++i) {
      int dx = 2 * (o + i) + 1 - c2;
      if (dx * dx + dy * dy <= w * w) {
        left = std::min(left, o + i);
        right = std::max(right, o + i + 1);
      }
    }
    NibLeft_[j] = left;
    NibRight_[j] = right;
  }
}

void TCanvas::DrawLine(TPoint a, TPoint b) {
  StrokeLine(a, b, Bitmap_.ValueOf(State_.Pen.Colour), PenWidth(), State_.MixMode == TMixMode::Invert);
}

namespace {

// A thin line whose ends both lie inside the bitmap: the path of line_path.h stepped with a
// pointer. op(pixel) paints one pixel.
template <typename TPixel, typename TOp>
void ThinLineInside(TPixel* base, std::ptrdiff_t stride, TPoint a, TPoint b, TOp op) {
  const int dx = b.X - a.X, dy = b.Y - a.Y;
  const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const int n = xMajor ? adx : ady, step = 2 * (xMajor ? ady : adx), d = 2 * n;
  const std::ptrdiff_t major = xMajor ? (dx < 0 ? -1 : 1) : (dy < 0 ? -stride : stride);
  const bool rising = (xMajor ? dy : dx) >= 0;
  const std::ptrdiff_t minor = xMajor ? (rising ? stride : -stride) : (rising ? 1 : -1);
  int r = rising ? n : n - 1;  // ties go to the smaller coordinate
  TPixel* p = base + a.Y * stride + a.X;
  for (int i = 0; i < n; ++i) {
    op(*p);
    p += major;
    r -= step;
    if (r < 0) {
      p += minor;
      r += d;
    }
  }
}

}  // namespace

void TCanvas::StrokeLine(TPoint a, TPoint b, std::uint32_t value, int w, bool invert) {
  const TRect area = Area();
  if (w == 1 && area.Contains(a.X, a.Y) && area.Contains(b.X, b.Y)) {
    if (Bitmap_.IsIndexed()) {
      const auto v = static_cast<std::uint8_t>(value);
      if (invert) ThinLineInside(Bitmap_.Data(), Bitmap_.Stride(), a, b, [](std::uint8_t& p) { p ^= 0xFFu; });
      else ThinLineInside(Bitmap_.Data(), Bitmap_.Stride(), a, b, [v](std::uint8_t& p) { p = v; });
    } else {
      if (invert) ThinLineInside(Bitmap_.Row32(0), Bitmap_.Stride() / 4, a, b, [](std::uint32_t& p) { p ^= 0x00FFFFFFu; });
      else ThinLineInside(Bitmap_.Row32(0), Bitmap_.Stride() / 4, a, b, [value](std::uint32_t& p) { p = value; });
    }
    return;
  }
  if (w == 1) {
    // The path visits no pixel twice, so inverting pixel by pixel is exact.
    if (Bitmap_.IsIndexed()) {
      std::uint8_t* base = Bitmap_.Data();
      const std::ptrdiff_t stride = Bitmap_.Stride();
      TraceLine(a, b, area, [&](int x, int y) {
        std::uint8_t& p = base[y * stride + x];
        p = invert ? static_cast<std::uint8_t>(p ^ 0xFFu) : static_cast<std::uint8_t>(value);
      });
    } else {
      std::uint32_t* base = Bitmap_.Row32(0);
      const std::ptrdiff_t stride = Bitmap_.Stride() / 4;
      TraceLine(a, b, area, [&](int x, int y) {
        std::uint32_t& p = base[y * stride + x];
        p = invert ? p ^ 0x00FFFFFFu : value;
      });
    }
    return;
  }

  // A wide line: gather the union of the nib stamps row by row (for a round nib moving one
  // pixel at a time it is one run per row), then paint each row once.
  if (NibWidth_ != w) BuildNib(w);
  const int o = -(w / 2);
  const int yLo = std::max(area.Top, std::min(Limit(a.Y), Limit(b.Y)) - w);
  const int yHi = std::min(area.Bottom, std::max(Limit(a.Y), Limit(b.Y)) + w + 1);
  if (yLo >= yHi || area.IsEmpty()) return;
  if (static_cast<int>(RowLeft_.size()) < area.Bottom) {
    RowLeft_.resize(static_cast<std::size_t>(area.Bottom));
    RowRight_.resize(static_cast<std::size_t>(area.Bottom));
  }
  std::fill(RowLeft_.begin() + yLo, RowLeft_.begin() + yHi, INT_MAX);
  std::fill(RowRight_.begin() + yLo, RowRight_.begin() + yHi, INT_MIN);
  const TRect reach{area.Left - w, area.Top - w, area.Right + w, area.Bottom + w};
  TraceLine(a, b, reach, [&](int x, int y) {
    for (int j = 0; j < w; ++j) {
      int row = y + o + j;
      if (row < yLo || row >= yHi) continue;
      RowLeft_[row] = std::min(RowLeft_[row], x + NibLeft_[j]);
      RowRight_[row] = std::max(RowRight_[row], x + NibRight_[j]);
    }
  });
  for (int y = yLo; y < yHi; ++y) {
    int l = std::max(RowLeft_[y], area.Left), r = std::min(RowRight_[y], area.Right);
    if (l < r) PaintSpan(y, l, r, value, invert);
  }
}

bool TCanvas::Poll(std::int64_t units) {
  if (Stopped_) return true;
  if (!KeepGoing_) return false;
  Work_ += units;
  if (Work_ < kPollUnits) return false;
  Work_ = 0;
  Stopped_ = !KeepGoing_();
  return Stopped_;
}

void TCanvas::LineTo(int x, int y) {
  const TPoint from = State_.PenPos;
  State_.PenPos = {x, y};
  if (State_.Pen.Style != TPenStyle::Solid) return;
  const std::int64_t length = std::max(std::llabs(std::int64_t{x} - from.X), std::llabs(std::int64_t{y} - from.Y));
  if (Poll(1 + std::min<std::int64_t>(length, kLimit) * PenWidth())) return;
  DrawLine(from, {x, y});
}

void TCanvas::PolylineTo(const TPoint* points, int count) {
  if (points == nullptr || count <= 0) return;
  const bool wideCopy = State_.Pen.Style == TPenStyle::Solid && State_.MixMode == TMixMode::CopyPen && PenWidth() > 1;
  if (!wideCopy || Stopped_) {
    // Inverting lines must each invert their own pixels once; thin lines cost their length anyway.
    for (int i = 0; i < count; ++i) LineTo(points[i].X, points[i].Y);
    return;
  }
  WidePolyline(points, count, Bitmap_.ValueOf(State_.Pen.Colour), PenWidth());
  State_.PenPos = points[count - 1];
}

void TCanvas::WidePolyline(const TPoint* points, int count, std::uint32_t value, int w) {
  // Copying one colour, the lines' stamps may be painted in any order, and the union of the
  // stamps of all lines is the union of their paths stamped with the nib. Each line's stamps
  // cover one run per row (round nibs of neighbouring path pixels overlap or touch), so that union
  // is what StrokeLine paints line by line.
  const TRect area = Area();
  if (area.IsEmpty()) return;
  if (NibWidth_ != w) BuildNib(w);
  const int o = -(w / 2);

  // The path pixels that a stamp reaching into the area can have: w more on every side, one bit
  // each.
  const TRect reach{area.Left - w, area.Top - w, area.Right + w, area.Bottom + w};
  const int maskWidth = reach.Width(), maskHeight = reach.Height();
  const std::size_t words = static_cast<std::size_t>(maskWidth + 63) / 64;
  PathMask_.assign(words * static_cast<std::size_t>(maskHeight), 0);
  TPoint from = State_.PenPos;
  for (int i = 0; i < count; ++i) {
    std::int64_t traced = 0;
    TraceLine(from, points[i], reach, [&](int x, int y) {
      const std::size_t mx = static_cast<std::size_t>(x - reach.Left);
      PathMask_[static_cast<std::size_t>(y - reach.Top) * words + mx / 64] |= std::uint64_t{1} << (mx % 64);
      ++traced;
    });
    from = points[i];
    if (Poll(1 + traced)) return;
  }

  // The runs of path pixels in each mask row, in bitmap columns.
  PathRuns_.resize(static_cast<std::size_t>(maskHeight));
  for (int my = 0; my < maskHeight; ++my) {
    std::vector<std::pair<int, int>>& runs = PathRuns_[static_cast<std::size_t>(my)];
    runs.clear();
    const std::uint64_t* row = PathMask_.data() + static_cast<std::size_t>(my) * words;
    int start = -1;
    for (std::size_t k = 0; k < words; ++k) {
      std::uint64_t bits = row[k];
      if (start < 0 && bits == 0) continue;
      if (start >= 0 && bits == ~std::uint64_t{0}) continue;
      for (int b = 0; b < 64; ++b) {
        const bool set = (bits >> b) & 1;
        const int x = static_cast<int>(k * 64) + b;
        if (set && start < 0) start = x;
        else if (!set && start >= 0) {
          runs.emplace_back(start + reach.Left, x - 1 + reach.Left);
          start = -1;
        }
      }
    }
    if (start >= 0) runs.emplace_back(start + reach.Left, maskWidth - 1 + reach.Left);
  }

  // Row by row, the stamps of the nib rows that reach it: from path row py, nib row j covers
  // [x + NibLeft_[j], x + NibRight_[j]) for every path pixel x, so a run [a, b] covers
  // [a + NibLeft_[j], b + NibRight_[j]).
  const int width = area.Width();
  Coverage_.assign(static_cast<std::size_t>(width) + 1, 0);
  for (int y = area.Top; y < area.Bottom; ++y) {
    std::int64_t stamps = 0;
    for (int j = 0; j < w; ++j) {
      const int my = y - o - j - reach.Top;
      if (my < 0 || my >= maskHeight) continue;
      for (const auto& [a, b] : PathRuns_[static_cast<std::size_t>(my)]) {
        const int l = std::max(a + NibLeft_[j], area.Left) - area.Left;
        const int r = std::min(b + NibRight_[j], area.Right) - area.Left;
        if (l >= r) continue;
        ++Coverage_[static_cast<std::size_t>(l)];
        --Coverage_[static_cast<std::size_t>(r)];
        ++stamps;
      }
    }
    if (stamps > 0) {
      int depth = 0, runStart = -1;
      for (int x = 0; x <= width; ++x) {
        depth += Coverage_[static_cast<std::size_t>(x)];
        Coverage_[static_cast<std::size_t>(x)] = 0;
        if (depth > 0 && runStart < 0) runStart = x;
        else if (depth <= 0 && runStart >= 0) {
          PaintSpan(y, area.Left + runStart, area.Left + x, value, false);
          runStart = -1;
        }
      }
    }
    if (Poll(1 + stamps + width)) return;
  }
}

namespace {

// A cell of a dense grid: vertices within a 7 x 7 box inside the bitmap, a solid or clear thin
// pen, copy mode. The fill and the outline become two masks over the box (TinyCoverage and
// TinyLinePath give the same pixels as the general paths) and every pixel is written once.
// Returns false, drawing nothing, for anything else.
template <typename TPixel, typename TVertex>
bool DrawTinyCell(TPixel* base, std::ptrdiff_t stride, const TRect& bounds, const TRect& area, const TVertex* v,
                  int count, bool fill, TPixel brush, bool outline, TPixel pen) {
  const auto [minX, minY, maxX, maxY] = BoundsOf(v, count);
  if (maxX - minX > 7 || maxY - minY > 7 || minX < bounds.Left || minY < bounds.Top || maxX >= bounds.Right ||
      maxY >= bounds.Bottom)
    return false;
  // The box's pixels inside the clip rectangle (a cell on the edge of a part of the picture).
  std::uint64_t clip = ~std::uint64_t{0};
  if (minX < area.Left || minY < area.Top || maxX >= area.Right || maxY >= area.Bottom) {
    clip = 0;
    const int x0 = std::max(area.Left - minX, 0), x1 = std::min(area.Right - minX, 8);
    const int y0 = std::max(area.Top - minY, 0), y1 = std::min(area.Bottom - minY, 8);
    if (x0 < x1)
      for (int r = y0; r < y1; ++r) clip |= ((std::uint64_t{1} << (x1 - x0)) - 1) << (8 * r + x0);
  }
  // One pass over the edges, each vertex read once, gives both masks (the outline's only when
  // there is one: most pictures have no grid).
  std::uint64_t inside = 0, edges = 0;
  int px = v[count - 1].X - minX, py = v[count - 1].Y - minY;
  if (outline) {
    for (int i = 0; i < count; ++i) {
      const int qx = v[i].X - minX, qy = v[i].Y - minY;
      inside ^= TPolygonRasteriser::TinyEdgeCoverage(px, py, qx, qy);
      edges |= TinyLinePath(qx - px, qy - py) << (8 * (py < qy ? py : qy) + (px < qx ? px : qx));
      px = qx;
      py = qy;
    }
  } else {
    for (int i = 0; i < count; ++i) {
      const int qx = v[i].X - minX, qy = v[i].Y - minY;
      inside ^= TPolygonRasteriser::TinyEdgeCoverage(px, py, qx, qy);
      px = qx;
      py = qy;
    }
  }
  if (!fill || count < 3) inside = 0;
  inside &= clip;
  edges &= clip;
  TPixel* row = base + minY * stride + minX;
  for (std::uint64_t all = inside | edges; all != 0; all >>= 8, edges >>= 8, row += stride) {
    for (unsigned bits = static_cast<unsigned>(all & 0xFF), pens = static_cast<unsigned>(edges & 0xFF); bits != 0; bits &= bits - 1) {
      const int x = __builtin_ctz(bits);
      row[x] = (pens >> x) & 1 ? pen : brush;
    }
  }
  return true;
}

}  // namespace

template <typename TVertex>
void TCanvas::DrawPolygon(const TVertex* v, int count) {
  if (v == nullptr || count < 2 || Stopped_) return;
  const bool invert = State_.MixMode == TMixMode::Invert;
  const bool fill = State_.Brush.Style == TBrushStyle::Solid;
  const bool outline = State_.Pen.Style == TPenStyle::Solid;
  const TRect area = Area();
  if (!invert && count <= 16 && (!outline || PenWidth() == 1)) {
    const std::uint32_t brush = fill ? Bitmap_.ValueOf(State_.Brush.Colour) : 0;
    const std::uint32_t pen = outline ? Bitmap_.ValueOf(State_.Pen.Colour) : 0;
    const bool drawn = Bitmap_.IsIndexed()
                           ? DrawTinyCell(Bitmap_.Data(), Bitmap_.Stride(), Bitmap_.Bounds(), area, v, count, fill,
                                          static_cast<std::uint8_t>(brush), outline, static_cast<std::uint8_t>(pen))
                           : DrawTinyCell(Bitmap_.Row32(0), Bitmap_.Stride() / 4, Bitmap_.Bounds(), area, v, count,
                                          fill, brush, outline, pen);
    if (drawn) return;
  }
  if (State_.Brush.Style == TBrushStyle::Solid && count >= 3) {
    const std::uint32_t value = Bitmap_.ValueOf(State_.Brush.Colour);
    if (!invert && !Bitmap_.IsIndexed() && !Bitmap_.IsEmpty()) {
      // The common case, written straight into the rows.
      std::uint32_t* base = Bitmap_.Row32(0);
      const std::ptrdiff_t stride = Bitmap_.Stride() / 4;
      Rasteriser_.Fill(v, count, area, [&](int y, int l, int r) {
        std::uint32_t* row = base + y * stride;
        for (int x = l; x < r; ++x) row[x] = value;
      });
    } else {
      Rasteriser_.Fill(v, count, area, [&](int y, int l, int r) { PaintSpan(y, l, r, value, invert); });
    }
  }
  if (State_.Pen.Style == TPenStyle::Solid) {
    const std::uint32_t value = Bitmap_.ValueOf(State_.Pen.Colour);
    const int w = PenWidth();
    bool inside = w == 1;
    for (int i = 0; i < count && inside; ++i) inside = area.Contains(v[i].X, v[i].Y);
    if (inside && !invert && !Bitmap_.IsIndexed()) {
      // The common case: a thin outline wholly inside a true-colour picture.
      std::uint32_t* base = Bitmap_.Row32(0);
      const std::ptrdiff_t stride = Bitmap_.Stride() / 4;
      for (int i = 0; i < count; ++i) {
        const TVertex& p = v[i];
        const TVertex& q = v[i + 1 == count ? 0 : i + 1];
        ThinLineInside(base, stride, {p.X, p.Y}, {q.X, q.Y}, [value](std::uint32_t& pixel) { pixel = value; });
      }
      return;
    }
    for (int i = 0; i < count; ++i) {
      const TVertex& p = v[i];
      const TVertex& q = v[i + 1 == count ? 0 : i + 1];
      StrokeLine({p.X, p.Y}, {q.X, q.Y}, value, w, invert);
    }
  }
}

void TCanvas::Polygon(const TPoint16* vertices, int count) { DrawPolygon(vertices, count); }
void TCanvas::Polygon(const TPoint* vertices, int count) { DrawPolygon(vertices, count); }

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  left = Limit(left), top = Limit(top), right = Limit(right), bottom = Limit(bottom);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (left == right || top == bottom) return;
  const bool pen = State_.Pen.Style == TPenStyle::Solid;
  const bool brush = State_.Brush.Style == TBrushStyle::Solid;
  if (!pen && !brush) return;
  const bool invert = State_.MixMode == TMixMode::Invert;
  const std::uint32_t penValue = Bitmap_.ValueOf(State_.Pen.Colour);
  const std::uint32_t brushValue = Bitmap_.ValueOf(State_.Brush.Colour);
  const int w = pen ? PenWidth() : 0;
  const TRect area = Area();
  auto span = [&](int y, int l, int r, std::uint32_t value) {
    l = std::max(l, area.Left);
    r = std::min(r, area.Right);
    if (l < r) PaintSpan(y, l, r, value, invert);
  };
  const int y0 = std::max(top, area.Top), y1 = std::min(bottom, area.Bottom);
  for (int y = y0; y < y1; ++y) {
    if (!pen) {
      span(y, left, right, brushValue);
    } else if (y < top + w || y >= bottom - w || right - left <= 2 * w) {
      span(y, left, right, penValue);
    } else {
      span(y, left, left + w, penValue);
      if (brush) span(y, left + w, right - w, brushValue);
      span(y, right - w, right, penValue);
    }
  }
}

void TCanvas::FillRect(const TRect& r) {
  if (r.IsEmpty()) return;
  const std::uint32_t value = Bitmap_.ValueOf(State_.Brush.Colour);
  const TRect area = Area();
  const int l = std::max(r.Left, area.Left), rt = std::min(r.Right, area.Right);
  const int t = std::max(r.Top, area.Top), b = std::min(r.Bottom, area.Bottom);
  if (l >= rt) return;
  for (int y = t; y < b; ++y) PaintSpan(y, l, rt, value, false);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  left = Limit(left), top = Limit(top), right = Limit(right), bottom = Limit(bottom);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (left == right || top == bottom) return;
  const bool pen = State_.Pen.Style == TPenStyle::Solid;
  const bool brush = State_.Brush.Style == TBrushStyle::Solid;
  if (!pen && !brush) return;
  const bool invert = State_.MixMode == TMixMode::Invert;
  const int w = pen ? PenWidth() : 0;
  const TRect area = Area();
  const int y0 = std::max(top, area.Top), y1 = std::min(bottom, area.Bottom);
  if (y0 >= y1 || area.IsEmpty()) return;
  if (Poll(1 + std::int64_t{y1 - y0 + 2 * w} * (w + 1))) return;

  // Rows whose runs the frame of the visible rows depends on: w rows beyond them each way.
  const int r0 = std::max(top, y0 - w), r1 = std::min(bottom, y1 + w);
  const std::size_t n = static_cast<std::size_t>(r1 - r0);
  SpanLeft_.assign(n, 0);
  SpanRight_.assign(n, 0);
  const double cx = (static_cast<double>(left) + right) / 2, cy = (static_cast<double>(top) + bottom) / 2;
  const double a = (static_cast<double>(right) - left) / 2, b = (static_cast<double>(bottom) - top) / 2;
  for (int y = r0; y < r1; ++y) {
    double dy = y + 0.5 - cy, k = 1.0 - (dy * dy) / (b * b);
    if (k < 0) continue;
    // Pixels whose centres satisfy |x + 0.5 - cx| <= half; the left end mirrors the right.
    double half = a * std::sqrt(k);
    std::int64_t r = static_cast<std::int64_t>(std::floor(cx + half - 0.5)) + 1;
    r = std::min<std::int64_t>(r, right);
    std::int64_t l = std::int64_t{left} + right - r;
    if (l < r) {
      SpanLeft_[y - r0] = static_cast<int>(l);
      SpanRight_[y - r0] = static_cast<int>(r);
    }
  }
  // What the frame encloses: the runs eroded w times, each time keeping a pixel only when its
  // four neighbours are in. Rows beyond the window count as empty; where the window is cut short
  // of the ellipse that error travels one row per step and so stops short of the visible rows.
  InnerLeft_ = SpanLeft_;
  InnerRight_ = SpanRight_;
  for (int step = 0; step < w; ++step) {
    ErodeLeft_ = InnerLeft_;
    ErodeRight_ = InnerRight_;
    for (std::size_t i = 0; i < n; ++i) {
      int nl = ErodeLeft_[i] + 1, nr = ErodeRight_[i] - 1;
      if (i == 0 || i + 1 == n) {
        nr = nl;
      } else {
        nl = std::max({nl, ErodeLeft_[i - 1], ErodeLeft_[i + 1]});
        nr = std::min({nr, ErodeRight_[i - 1], ErodeRight_[i + 1]});
      }
      InnerLeft_[i] = nl;
      InnerRight_[i] = std::max(nl, nr);
    }
  }

  const std::uint32_t penValue = Bitmap_.ValueOf(State_.Pen.Colour);
  const std::uint32_t brushValue = Bitmap_.ValueOf(State_.Brush.Colour);
  auto span = [&](int y, int l, int r, std::uint32_t value) {
    l = std::max(l, area.Left);
    r = std::min(r, area.Right);
    if (l < r) PaintSpan(y, l, r, value, invert);
  };
  for (int y = y0; y < y1; ++y) {
    std::size_t i = static_cast<std::size_t>(y - r0);
    int fl = SpanLeft_[i], fr = SpanRight_[i];
    if (fl >= fr) continue;
    if (!pen) {
      span(y, fl, fr, brushValue);
      continue;
    }
    int il = InnerLeft_[i], ir = InnerRight_[i];
    if (il >= ir) {
      span(y, fl, fr, penValue);
    } else {
      span(y, fl, il, penValue);
      if (brush) span(y, il, ir, brushValue);
      span(y, ir, fr, penValue);
    }
  }
}

TSize TCanvas::TextExtent(std::string_view text) const {
  return State_.Font ? State_.Font->TextExtent(text) : TSize{0, 0};
}

void TCanvas::PaintBar(double x, double y, double length, int offset, int thickness, double c, double s,
                       std::uint32_t value) {
  // The bar's corners along the baseline (direction (c, -s)) and below it (direction (s, c)).
  auto corner = [&](double along, double below) {
    return TPoint{static_cast<int>(std::floor(x + along * c + below * s + 0.5)),
                  static_cast<int>(std::floor(y - along * s + below * c + 0.5))};
  };
  TPoint bar[4] = {corner(0, offset), corner(length, offset), corner(length, offset + thickness),
                   corner(0, offset + thickness)};
  Rasteriser_.Fill(bar, 4, Area(), [&](int row, int l, int r) { PaintSpan(row, l, r, value, false); });
}

bool TCanvas::TextOut(int x, int y, std::string_view text) {
  if (!State_.Font) return false;
  const TFont& font = *State_.Font;
  x = Limit(x), y = Limit(y);
  const bool mono = Bitmap_.IsIndexed();
  const std::uint32_t textValue = Bitmap_.ValueOf(State_.TextColour);
  const double angle = font.Escapement();
  const bool rotated = angle != 0;
  const double c = rotated ? std::cos(angle) : 1.0, s = rotated ? std::sin(angle) : 0.0;
  const TSize extent = font.TextExtent(text);

  if (!rotated && State_.BackgroundMode == TBackgroundMode::Opaque && extent.Width > 0) {
    TCanvasState kept = State_;
    State_.Brush = {State_.BackgroundColour, TBrushStyle::Solid};
    FillRect({x, y, x + extent.Width, y + extent.Height});
    State_ = kept;
  }

  const TRect area = Area();
  const int rowTop = rotated ? area.Top : std::max(y, area.Top);
  const int rowBottom = rotated ? area.Bottom : std::min<std::int64_t>(std::int64_t{y} + font.Height(), area.Bottom);
  const double originX = x + font.Ascent() * s, originY = y + font.Ascent() * c;
  const TColour textColour = PlainOf(Bitmap_.ColourOfValue(textValue));
  std::int64_t pen = 0;
  for (char ch : text) {
    const TGlyphImage& g = font.Glyph(static_cast<std::uint8_t>(ch), mono);
    const double px = originX + static_cast<double>(pen) * c, py = originY - static_cast<double>(pen) * s;
    const int gx = static_cast<int>(std::floor(px + 0.5)) + g.Left;
    const int gy = static_cast<int>(std::floor(py + 0.5)) - g.Top;
    pen += g.Advance;
    for (int j = 0; j < g.Height; ++j) {
      const int row = gy + j;
      if (row < rowTop || row >= rowBottom) continue;
      const std::uint8_t* cov = g.Coverage.data() + static_cast<std::size_t>(j) * g.Width;
      for (int i = 0; i < g.Width; ++i) {
        const int col = gx + i;
        const unsigned a = cov[i];
        if (a == 0 || col < area.Left || col >= area.Right) continue;
        if (mono) {
          if (a >= 128) Bitmap_.Row8(row)[col] = static_cast<std::uint8_t>(textValue);
          continue;
        }
        std::uint32_t& p = Bitmap_.Row32(row)[col];
        if (a == 255) {
          p = textValue;
          continue;
        }
        // Blend each of blue, green and red towards the text colour by the coverage.
        const std::uint32_t src = BgrxOf(textColour);
        std::uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
          unsigned d = (p >> shift) & 0xFFu, t = (src >> shift) & 0xFFu;
          out |= ((t * a + d * (255 - a) + 127) / 255) << shift;
        }
        p = out;
      }
    }
  }
  const TLogFont& lf = font.LogFont();
  if (lf.Underline) PaintBar(originX, originY, static_cast<double>(pen), font.UnderlineOffset(), font.BarThickness(), c, s, textValue);
  if (lf.StrikeOut) PaintBar(originX, originY, static_cast<double>(pen), font.StrikeOutOffset(), font.BarThickness(), c, s, textValue);
  return true;
}

}  // namespace moravane
