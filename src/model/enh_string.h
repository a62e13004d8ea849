#pragma once
// TEnhString: a map text item (a place name) with its own font and colour, placed at fractions of
// the picture's width and height and written over the finished picture.

#include <cstddef>
#include <cstdint>
#include <string>

#include "gfx/canvas.h"
#include "gfx/log_font.h"
#include "model/real48.h"
#include "util/packed_field.h"

namespace moravane {

struct TTextBounds {
  std::int16_t Left;
  std::int16_t Top;
  std::int16_t Right;
  std::int16_t Bottom;
};

class TEnhString {
 public:
  // An empty item (the map reader fills its fields itself).
  TEnhString() = default;
  // An item with the text, colour and font at pixel (x, y) of a reference size: PosX = x / width,
  // PosY = y / height (0 for a side of 0), PointSize from the font's height field, Bounds
  // (x, y, x, y), then measured.
  TEnhString(TCanvas& canvas, const TLogFont& font, std::uint32_t colour, std::string text, int x, int y,
             TSize reference);
  virtual ~TEnhString() = default;

  // Writes the text on the canvas with its top left corner at (nearest(PosX x width),
  // nearest(PosY x height)), in its font and colour on a transparent background, and updates
  // Bounds; the canvas's font, text colour and background mode are put back. The font is made at
  // canvas.PixelsPerInch() x PointSize div 72 pixels. Nothing is drawn, and Bounds stays, without a
  // text, when the font cannot be made, or when that product leaves the 16-bit range.
  virtual void Draw(TCanvas& canvas, int width, int height);
  // Changes what is given (a font, a colour other than kInvalidColour, a text, a position in
  // pixels of the reference size), then measures the text.
  virtual void Modify(TCanvas& canvas, const TLogFont* font, std::uint32_t colour, const std::string* text,
                      const TPoint* position, TSize reference);
  // Sets Bounds.Right and Bounds.Bottom from the text's extent (an empty text: 0 wide, one line
  // high); Bounds stays as it is when the font cannot be made at its pixel height (see Draw).
  void Measure(TCanvas& canvas);

  TLogFont LogFont{};       // the height field holds the point size between drawings
  std::uint32_t Colour = 0; // 0x00BBGGRR
  TTextBounds Bounds{};     // pixels covered when last measured or drawn, held within 16 bits
  Real48 PosX;              // left edge as a fraction of the reference width
  Real48 PosY;              // top edge as a fraction of the reference height
  std::int16_t PointSize = 0;
  std::string Text;         // bytes in the Windows Latin-1 code page; empty: no text
};

// The longest text a map file entry may hold.
inline constexpr int kMaxTextLength = 81;

#pragma pack(push, 1)
// The fixed part of a text item's map-file entry, read and written as one block. The Length
// characters and one zero byte follow it in the file.
struct TTextRecord {
  TLogFont LogFont;
  TPacked<std::uint32_t> Colour;
  TPacked<std::int16_t> Bounds[4];  // left, top, right, bottom
  Real48 PosX;
  Real48 PosY;
  TPacked<std::int16_t> PointSize;
  TPacked<std::int16_t> Length;     // characters of the text, 0..kMaxTextLength
};
#pragma pack(pop)

static_assert(sizeof(TTextRecord) == 78, "a text entry's fixed part is 78 bytes");
static_assert(offsetof(TTextRecord, Colour) == 50);
static_assert(offsetof(TTextRecord, Bounds) == 54);
static_assert(offsetof(TTextRecord, PosX) == 62);
static_assert(offsetof(TTextRecord, PosY) == 68);
static_assert(offsetof(TTextRecord, PointSize) == 74);
static_assert(offsetof(TTextRecord, Length) == 76);

}  // namespace moravane
