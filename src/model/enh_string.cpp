// Map text items: measuring and drawing. Between drawings the font record's height field holds
// the point size; the pixel height is set into a copy only for making the font, so the record
// comes out of every call as it went in.
#include "model/enh_string.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "util/numeric.h"

namespace moravane {
namespace {

// LOGPIXELSY x PointSize div 72, formed in 16 bits as the font record's height field is. A
// product beyond the 16-bit range (more than 341 points at 96 pixels per inch) gives none: the
// text is skipped rather than drawn at a wrapped-around size.
std::optional<std::int16_t> PixelHeight(int pixelsPerInch, std::int16_t pointSize) {
  const std::int64_t product = std::int64_t{pixelsPerInch} * pointSize;
  if (product < std::numeric_limits<std::int16_t>::min() || product > std::numeric_limits<std::int16_t>::max())
    return std::nullopt;
  return static_cast<std::int16_t>(product / 72);
}

// The font of the item at its pixel height, or none when it cannot be made.
std::shared_ptr<const TFont> MakeFont(const TCanvas& canvas, const TLogFont& logFont, std::int16_t pointSize) {
  const std::optional<std::int16_t> height = PixelHeight(canvas.PixelsPerInch(), pointSize);
  if (!height) return nullptr;
  TLogFont sized = logFont;
  sized.Height = *height;
  TResult<std::shared_ptr<const TFont>> font = canvas.CreateFont(sized);
  if (!font) return nullptr;
  return std::move(font).Value();
}

// A pixel coordinate held in a 16-bit bounds field; beyond the field's range it stays at the limit.
std::int16_t Hold16(std::int64_t v) {
  return static_cast<std::int16_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// x / size as a fraction of the reference size; a reference without size gives 0.
Real48 Fraction(int x, int size) {
  return size == 0 ? Real48{} : Real48::From(static_cast<long double>(x) / size);
}

}  // namespace

TEnhString::TEnhString(TCanvas& canvas, const TLogFont& font, std::uint32_t colour, std::string text, int x, int y,
                       TSize reference)
    : LogFont(font),
      Colour(colour),
      Bounds{Hold16(x), Hold16(y), Hold16(x), Hold16(y)},
      PosX(Fraction(x, reference.Width)),
      PosY(Fraction(y, reference.Height)),
      PointSize(font.Height),
      Text(std::move(text)) {
  Measure(canvas);
}

void TEnhString::Measure(TCanvas& canvas) {
  const std::shared_ptr<const TFont> font = MakeFont(canvas, LogFont, PointSize);
  if (!font) return;
  // An empty text measures 0 wide and one line high.
  const TSize extent = font->TextExtent(Text);
  Bounds.Right = Hold16(std::int64_t{Bounds.Left} + extent.Width);
  Bounds.Bottom = Hold16(std::int64_t{Bounds.Top} + extent.Height);
}

void TEnhString::Draw(TCanvas& canvas, int width, int height) {
  if (Text.empty()) return;
  std::shared_ptr<const TFont> font = MakeFont(canvas, LogFont, PointSize);
  if (!font) return;

  // The glyphs alone, in the item's colour; the canvas's font, colour and mode are put back.
  const std::shared_ptr<const TFont> savedFont = canvas.Font();
  const TColour savedColour = canvas.TextColour();
  const TBackgroundMode savedMode = canvas.BackgroundMode();
  canvas.SetFont(font);
  canvas.SetTextColour(Colour);
  canvas.SetBackgroundMode(TBackgroundMode::Transparent);

  const TSize extent = canvas.TextExtent(Text);
  const std::int64_t left = RoundHalfEven(PosX.Value() * width);
  const std::int64_t top = RoundHalfEven(PosY.Value() * height);
  Bounds.Left = Hold16(left);
  Bounds.Top = Hold16(top);
  Bounds.Right = Hold16(std::int64_t{Bounds.Left} + extent.Width);
  Bounds.Bottom = Hold16(std::int64_t{Bounds.Top} + extent.Height);
  // The canvas holds coordinates far off the picture at its own limit.
  constexpr std::int64_t kFar = std::int64_t{1} << 30;
  (void)canvas.TextOut(static_cast<int>(std::clamp(left, -kFar, kFar)), static_cast<int>(std::clamp(top, -kFar, kFar)),
                       Text);

  canvas.SetFont(savedFont);
  canvas.SetTextColour(savedColour);
  canvas.SetBackgroundMode(savedMode);
}

void TEnhString::Modify(TCanvas& canvas, const TLogFont* font, std::uint32_t colour, const std::string* text,
                        const TPoint* position, TSize reference) {
  if (text != nullptr) Text = *text;
  if (font != nullptr) {
    LogFont = *font;
    PointSize = font->Height;
  }
  if (colour != kInvalidColour) Colour = colour;
  if (position != nullptr) {
    PosX = Fraction(position->X, reference.Width);
    PosY = Fraction(position->Y, reference.Height);
    Bounds.Left = Hold16(position->X);
    Bounds.Top = Hold16(position->Y);
  }
  Measure(canvas);
}

}  // namespace moravane
