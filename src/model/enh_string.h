#pragma once
// TEnhString: a map text item (a place name) with its own font and colour, placed at fractions of
// the picture's width and height and written over the finished picture.

#include <cstdint>
#include <string>

#include "gfx/log_font.h"
#include "model/real48.h"

namespace moravane {

struct TTextBounds {
  std::int16_t Left;
  std::int16_t Top;
  std::int16_t Right;
  std::int16_t Bottom;
};

class TEnhString {
 public:
  TEnhString() = default;
  virtual ~TEnhString() = default;

  TLogFont LogFont{};       // the height field holds the point size between drawings
  std::uint32_t Colour = 0; // 0x00BBGGRR
  TTextBounds Bounds{};     // pixels covered when last measured or drawn
  Real48 PosX;              // left edge as a fraction of the reference width
  Real48 PosY;              // top edge as a fraction of the reference height
  std::int16_t PointSize = 0;
  std::string Text;         // bytes in the Windows Latin-1 code page; empty: no text
};

// The longest text a map file entry may hold.
inline constexpr int kMaxTextLength = 81;

}  // namespace moravane
