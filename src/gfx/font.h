#pragma once
// TFont: a font made from a logical font record (TFontEngine::Create), at a fixed pixel size.
//
// Metrics follow the logical font's conventions: the cell is Ascent() rows above the baseline
// and Descent() rows below it; Height() = Ascent() + Descent() is the cell height. A text's extent
// is the sum of its characters' whole-pixel advances by the cell height, the same advances that
// drawing uses. Characters are bytes in the Windows Latin-1 code page (cp1252).
//
// A font is immutable once made, apart from its glyph cache, which is guarded, so one font may be
// used by several threads at once.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/log_font.h"

namespace moravane {

struct TSize {
  int Width;
  int Height;
  friend constexpr bool operator==(TSize, TSize) = default;
};

// One rendered character.
struct TGlyphImage {
  int Left = 0;     // columns from the pen position to the image's first column
  int Top = 0;      // rows from the image's first row up to the baseline
  int Width = 0;
  int Height = 0;
  int Advance = 0;  // whole pixels the pen moves along the baseline
  std::vector<std::uint8_t> Coverage;  // Width x Height, rows top-down, 0 (none) .. 255 (full)
};

class TFontEngine;

class TFont {
 public:
  ~TFont();
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  // The record the font was made from.
  const TLogFont& LogFont() const { return LogFont_; }
  // Cell height, rows above and rows below the baseline, in pixels.
  int Height() const { return Ascent_ + Descent_; }
  int Ascent() const { return Ascent_; }
  int Descent() const { return Descent_; }
  // Angle of the baseline, counter-clockwise, in radians (the record's tenths of a degree).
  double Escapement() const { return Escapement_; }
  // The family fontconfig chose ("Liberation Sans" for "Arial") and its file.
  const std::string& Family() const { return Family_; }
  const std::string& File() const { return File_; }
  // When the face asked for is not installed and no metric-compatible one stands in for it, what
  // was drawn instead: "the font "Foo" is not installed: its texts are drawn in "DejaVu Sans"".
  // Empty otherwise.
  const std::string& Fallback() const { return Fallback_; }
  // Underline and strike-out bars: rows below the baseline of the bar's top (negative: above)
  // and its thickness in rows (at least 1).
  int UnderlineOffset() const { return UnderlineOffset_; }
  int StrikeOutOffset() const { return StrikeOutOffset_; }
  int BarThickness() const { return BarThickness_; }

  // Width: the sum of the advances of the characters; height: the cell height. Empty text: width 0.
  TSize TextExtent(std::string_view text) const;
  // The character rendered anti-aliased (coverage 0..255) or monochrome (coverage 0 or 255),
  // rotated by the escapement. Made on first use and kept.
  const TGlyphImage& Glyph(std::uint8_t ch, bool monochrome) const;

  // FreeType state and glyph caches (font_library.h); opaque outside src/gfx.
  struct TImpl;

 private:
  friend class TFontEngine;
  TFont();

  TLogFont LogFont_{};
  int Ascent_ = 0;
  int Descent_ = 0;
  double Escapement_ = 0;
  std::string Family_;
  std::string File_;
  std::string Fallback_;
  int UnderlineOffset_ = 0;
  int StrikeOutOffset_ = 0;
  int BarThickness_ = 1;
  std::unique_ptr<TImpl> Impl_;
};

}  // namespace moravane
