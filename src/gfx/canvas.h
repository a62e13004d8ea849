#pragma once
// TCanvas: drawing on a TBitmap with a pen, a brush, a mix mode and a font.
//
// Pixel rules (pixel (x, y) covers [x, x+1) x [y, y+1)):
// - Lines: the Bresenham path from the start towards the end, the end point left out (line_path.h).
//   A pen of width w > 1 stamps a round nib along that path: the pixels of a w x w block whose
//   centres lie within w / 2 of the block's centre (2 and 3 are full squares, 4 drops the corners).
// - Polygons: the pixels whose centres are inside by the even-odd rule, edges on the top-left
//   convention (polygon_rasteriser.h), then the pen draws the closed outline edge by edge.
// - Rectangle and Ellipse keep every pixel inside [left, right) x [top, bottom): the pen draws a
//   frame w pixels deep just inside the figure's edge and the brush fills what the frame encloses.
//   The ellipse is the set of pixels whose centres lie inside the inscribed ellipse.
// - Mix modes apply to pen and brush alike: copy-pen sets the colour; invert turns each painted
//   pixel into its inverse (the red, green and blue bits in true colour, the slot bits on an
//   indexed bitmap). Each part of a figure (a fill, a line, a frame) inverts its pixels once,
//   so drawing the same figure twice restores the picture; where two parts overlap (a polygon's
//   fill under its outline, the edges of a wide outline at a corner) the overlap inverts twice.
//   FillRect, SetPixel, StretchDraw and text always copy.
// - Everything is clipped to the bitmap; coordinates are limited to +-2^28.
// Colours are matched by the bitmap (exact in true colour, TColourTable rules when indexed).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/colour.h"
#include "gfx/font.h"
#include "gfx/geometry.h"
#include "gfx/log_font.h"
#include "gfx/polygon_rasteriser.h"
#include "util/result.h"

namespace moravane {

class TFontEngine;

enum class TPenStyle : std::uint8_t { Solid, Clear };
enum class TBrushStyle : std::uint8_t { Solid, Hollow };
enum class TMixMode : std::uint8_t { CopyPen, Invert };
enum class TBackgroundMode : std::uint8_t { Opaque, Transparent };

struct TPen {
  TColour Colour = Rgb(0, 0, 0);
  int Width = 1;  // pixels; values below 1 draw 1 wide, above kMaxPenWidth kMaxPenWidth wide
  TPenStyle Style = TPenStyle::Solid;
};

struct TBrush {
  TColour Colour = Rgb(255, 255, 255);
  TBrushStyle Style = TBrushStyle::Solid;
};

// Everything Save() keeps and Restore() puts back.
struct TCanvasState {
  TPen Pen;
  TBrush Brush;
  std::shared_ptr<const TFont> Font;
  TMixMode MixMode = TMixMode::CopyPen;
  TColour TextColour = Rgb(0, 0, 0);
  TBackgroundMode BackgroundMode = TBackgroundMode::Opaque;
  TColour BackgroundColour = Rgb(255, 255, 255);
  TPoint PenPos{0, 0};
};

class TCanvas {
 public:
  static constexpr int kMaxPenWidth = 255;

  // A canvas on bitmap (which must outlive it). Fonts come from fonts (none: CreateFont fails);
  // pixelsPerInch is the device's pixels per logical inch. Starts with a black 1-pixel pen, a
  // white solid brush, copy-pen, black text on an opaque white background, no font, pen at (0, 0).
  explicit TCanvas(TBitmap& bitmap, const TFontEngine* fonts = nullptr, int pixelsPerInch = 96);
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // The bitmap drawn on.
  TBitmap& Bitmap() { return Bitmap_; }
  const TBitmap& Bitmap() const { return Bitmap_; }
  // Pixels per logical inch of the device (96 unless told otherwise).
  int PixelsPerInch() const { return PixelsPerInch_; }
  // The engine CreateFont asks; none when the canvas was made without one.
  const TFontEngine* Fonts() const { return Fonts_; }
  // A font for the record from the canvas's font engine; fails with a reason without one. A font
  // drawn in another face than asked (TFont::Fallback) and a font that cannot be made are told to
  // the font notes, when there are any.
  TResult<std::shared_ptr<const TFont>> CreateFont(const TLogFont& logFont) const;
  // Who hears about fonts CreateFont could not make as asked: note says what happened, drawn
  // whether the font was made all the same (in another face). None: nobody.
  using TFontNotes = std::function<void(const std::string& note, bool drawn)>;
  void SetFontNotes(TFontNotes notes) { FontNotes_ = std::move(notes); }

  // The pen draws lines, outlines and frames; a clear pen draws none of them.
  const TPen& Pen() const { return State_.Pen; }
  void SetPen(const TPen& pen) { State_.Pen = pen; }
  void SetPenColour(TColour c) { State_.Pen.Colour = c; }
  void SetPenWidth(int w) { State_.Pen.Width = w; }
  void SetPenStyle(TPenStyle s) { State_.Pen.Style = s; }
  // The brush fills polygons, rectangles and ellipses (a hollow one leaves them open) and is
  // the colour of FillRect.
  const TBrush& Brush() const { return State_.Brush; }
  void SetBrush(const TBrush& brush) { State_.Brush = brush; }
  // Sets the brush colour and makes the brush solid (a colour is given to be painted with).
  void SetBrushColour(TColour c) { State_.Brush = {c, TBrushStyle::Solid}; }
  void SetBrushStyle(TBrushStyle s) { State_.Brush.Style = s; }
  // Copy-pen or invert, for lines, polygons, rectangles and ellipses (rules above).
  TMixMode MixMode() const { return State_.MixMode; }
  void SetMixMode(TMixMode m) { State_.MixMode = m; }
  // The font of TextOut and TextExtent; none at first.
  const std::shared_ptr<const TFont>& Font() const { return State_.Font; }
  void SetFont(std::shared_ptr<const TFont> font) { State_.Font = std::move(font); }
  // The colour of the glyphs, matched like any other colour.
  TColour TextColour() const { return State_.TextColour; }
  void SetTextColour(TColour c) { State_.TextColour = c; }
  // Opaque text first fills its extent with the background colour; transparent text draws the
  // glyphs alone.
  TBackgroundMode BackgroundMode() const { return State_.BackgroundMode; }
  void SetBackgroundMode(TBackgroundMode m) { State_.BackgroundMode = m; }
  TColour BackgroundColour() const { return State_.BackgroundColour; }
  void SetBackgroundColour(TColour c) { State_.BackgroundColour = c; }

  // Pen, brush, font, modes, colours and pen position, to put back with Restore.
  TCanvasState Save() const { return State_; }
  void Restore(const TCanvasState& state) { State_ = state; }

  // Where the next LineTo starts.
  TPoint PenPos() const { return State_.PenPos; }
  // Moves the pen without drawing.
  void MoveTo(int x, int y) { State_.PenPos = {x, y}; }
  // Draws from the pen position to (x, y), leaving (x, y) out, and moves the pen there.
  void LineTo(int x, int y);
  // LineTo each of the points in turn, to the same pixels. A wide pen in copy mode paints the
  // union of all the lines' stamps once, rather than every line's stamps over the last one's: a
  // polyline of many long wide lines costs about its area, not its area times its length.
  void PolylineTo(const TPoint* points, int count);

  // Asked now and then during long drawing (every few hundred thousand pixels); once it says no,
  // the canvas stops: the figure being drawn stays unfinished and later figures draw nothing, until
  // a new one is set. None: drawing always goes on.
  void SetKeepGoing(std::function<bool()> keepGoing) {
    KeepGoing_ = std::move(keepGoing);
    Stopped_ = false;
    Work_ = 0;
  }
  // Whether the keep-going check said no.
  bool Stopped() const { return Stopped_; }

  // Drawing changes only the pixels inside this rectangle (and the bitmap): lines, polygons,
  // rectangles, ellipses, fills and text. Parts of one picture drawn by separate canvases on
  // separate threads, each with its own rectangle, give the picture that one canvas gives.
  // The whole bitmap unless set.
  void SetClipRect(const TRect& r) {
    Clip_ = r;
    HasClip_ = true;
  }
  // Where drawing reaches: the clip rectangle within the bitmap.
  TRect Area() const {
    const TRect b = Bitmap_.Bounds();
    if (!HasClip_) return b;
    return {std::max(b.Left, Clip_.Left), std::max(b.Top, Clip_.Top), std::min(b.Right, Clip_.Right),
            std::min(b.Bottom, Clip_.Bottom)};
  }

  // Fills (solid brush) and outlines (solid pen) a polygon of count vertices, closing it from
  // the last vertex to the first. Fewer than 3 vertices fill nothing; fewer than 2 draw nothing.
  void Polygon(const TPoint16* vertices, int count);
  void Polygon(const TPoint* vertices, int count);
  // Frame and fill of [left, right) x [top, bottom) (swapped sides are put in order); with a
  // clear pen the brush covers the whole rectangle.
  void Rectangle(int left, int top, int right, int bottom);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  // Paints [left, right) x [top, bottom) with the brush colour, copying, whatever the brush style
  // and mix mode. An empty or inverted rectangle paints nothing.
  void FillRect(const TRect& r);
  // The ellipse inscribed in [left, right) x [top, bottom): frame with the pen, inside with the
  // brush. Swapped sides are put in order; an empty rectangle draws nothing.
  void Ellipse(int left, int top, int right, int bottom);

  // The plain colour of a pixel, kInvalidColour outside the bitmap.
  TColour Pixel(int x, int y) const { return Bitmap_.GetPixel(x, y); }
  // Sets one pixel (copying; nothing outside the bitmap).
  void SetPixel(int x, int y, TColour c) { Bitmap_.SetPixel(x, y, c); }
  // Copies src stretched onto r (StretchDraw in bitmap.h).
  void StretchDraw(const TRect& r, const TBitmap& src) { moravane::StretchDraw(Bitmap_, r, src); }

  // The extent of text in the selected font; {0, 0} without a font.
  TSize TextExtent(std::string_view text) const;
  // Writes text (cp1252 bytes) with the top-left corner of its cell at (x, y), rotated about that
  // corner by the font's escapement, in the text colour: anti-aliased on a true-colour bitmap,
  // monochrome on an indexed one. An opaque background first fills the text's extent (unrotated
  // text only). Glyphs of unrotated text are kept inside the cell's rows. Returns false, drawing
  // nothing, when no font is selected.
  bool TextOut(int x, int y, std::string_view text);

 private:
  void DrawLine(TPoint a, TPoint b);
  // Counts units of work (pixels traced or painted) and asks KeepGoing_ after every batch; true
  // when the canvas has stopped.
  bool Poll(std::int64_t units);
  void WidePolyline(const TPoint* points, int count, std::uint32_t value, int width);
  void StrokeLine(TPoint a, TPoint b, std::uint32_t value, int width, bool invert);
  template <typename TVertex>
  void DrawPolygon(const TVertex* v, int count);
  void PaintSpan(int y, int left, int right, std::uint32_t value, bool invert);
  void PaintBar(double x, double y, double length, int offset, int thickness, double c, double s, std::uint32_t value);
  int PenWidth() const;
  void BuildNib(int width);

  TBitmap& Bitmap_;
  const TFontEngine* Fonts_;
  TFontNotes FontNotes_;
  std::function<bool()> KeepGoing_;
  TRect Clip_{};
  bool HasClip_ = false;
  bool Stopped_ = false;
  std::int64_t Work_ = 0;  // units since KeepGoing_ was last asked
  int PixelsPerInch_;
  TCanvasState State_;

  // Scratch space, kept between calls so that drawing does not allocate once warmed up.
  TPolygonRasteriser Rasteriser_;
  int NibWidth_ = 0;
  std::vector<int> NibLeft_, NibRight_;  // per nib row, offsets [left, right) from the path pixel
  std::vector<int> RowLeft_, RowRight_;  // per bitmap row, the union of a wide line's stamps
  std::vector<std::uint64_t> PathMask_;  // a wide polyline's path pixels, one bit each
  std::vector<std::vector<std::pair<int, int>>> PathRuns_;  // their runs [first, last] per mask row
  std::vector<int> Coverage_;            // a row's stamp edges: +1 where one starts, -1 after it ends
  std::vector<int> SpanLeft_, SpanRight_, InnerLeft_, InnerRight_, ErodeLeft_, ErodeRight_;  // ellipse rows
};

// Saves a canvas's state and restores it when leaving the scope.
class TCanvasGuard {
 public:
  explicit TCanvasGuard(TCanvas& canvas) : Canvas_(canvas), Saved_(canvas.Save()) {}
  ~TCanvasGuard() { Canvas_.Restore(Saved_); }
  TCanvasGuard(const TCanvasGuard&) = delete;
  TCanvasGuard& operator=(const TCanvasGuard&) = delete;

 private:
  TCanvas& Canvas_;
  TCanvasState Saved_;
};

}  // namespace moravane
