#pragma once
// TDisplay: the facts of the screen that pictures are made for: bits per pixel, the reserved
// (static) colours and the system palette, pixels per logical inch and the desktop size. It also
// holds the font engine that canvases for this display draw text with.
//
// TrueColour() is the default: 32 bits per pixel, 20 reserved colours (the standard static
// colours, StandardSystemColours), 96 pixels per inch, a desktop of 800 x 600. Palette256() is
// the same with 8 bits per pixel: pictures made for it are indexed, and plain colours on them
// come out as the nearest static colour. The desktop program sets the real desktop size and
// pixels per inch; tests and the command line keep the defaults.
//
// Copies share the font engine. Reading a display from several threads is safe.

#include <memory>

#include "gfx/bitmap.h"
#include "gfx/canvas.h"
#include "gfx/font_engine.h"
#include "gfx/geometry.h"
#include "gfx/log_palette.h"
#include "gfx/system_colours.h"

namespace moravane {

class TDisplay {
 public:
  // A true-colour display with the defaults above.
  TDisplay();
  static TDisplay TrueColour();
  // An emulated 256-colour display: 8 bits per pixel, otherwise the defaults.
  static TDisplay Palette256();

  // 8 on a palette display, 32 in true colour.
  int BitsPerPixel() const { return BitsPerPixel_; }
  // Whether the display has a hardware palette (8 bits per pixel or fewer).
  bool HasPalette() const { return BitsPerPixel_ <= 8; }
  // The number of reserved system colours (20 unless set); any value may be set, since what a
  // driver reports is not to be trusted: users keep it in range themselves.
  int ReservedColours() const { return System_.ReservedCount; }
  void SetReservedColours(int count) { System_.ReservedCount = count; }
  // The system palette; its first and last ReservedColours() / 2 entries are the static colours.
  const TLogPalette& SystemPalette() const { return System_.Palette; }
  // The reserved count and system palette together, as indexed bitmaps take them.
  const TSystemColours& SystemColours() const { return System_; }

  // Pixels per logical inch, vertical and horizontal alike (96 unless set; values below 1 give 96).
  int PixelsPerInch() const { return PixelsPerInch_; }
  void SetPixelsPerInch(int ppi) { PixelsPerInch_ = ppi > 0 ? ppi : 96; }
  // The desktop window's rectangle, (0, 0) to (width, height); 800 x 600 unless set (negative
  // sides count as 0).
  TRect DesktopRect() const { return {0, 0, DesktopWidth_, DesktopHeight_}; }
  void SetDesktopSize(int width, int height);

  // The format pictures for this display have: indexed on a palette display, else true colour.
  TPixelFormat PictureFormat() const { return HasPalette() ? TPixelFormat::Indexed8 : TPixelFormat::TrueColour; }
  // A white picture of the size in that format, matching plain colours to this display's static
  // colours (empty when the size is refused, see TBitmap::SetSize).
  TBitmap MakeBitmap(int width, int height) const { return TBitmap(width, height, PictureFormat(), System_); }
  // A canvas on bitmap with this display's fonts and pixels per inch.
  TCanvas MakeCanvas(TBitmap& bitmap) const { return TCanvas(bitmap, Fonts_.get(), PixelsPerInch_); }
  // The font engine shared by this display and its copies.
  TFontEngine& Fonts() const { return *Fonts_; }

 private:
  int BitsPerPixel_ = 32;
  TSystemColours System_;
  int PixelsPerInch_ = 96;
  int DesktopWidth_ = 800;
  int DesktopHeight_ = 600;
  std::shared_ptr<TFontEngine> Fonts_;
};

}  // namespace moravane
