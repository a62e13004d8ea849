/*
 * Builds the standard displays and clamps desktop sizes; the palette display differs from the
 * default only in its bit depth.
 */
#include "platform/display.h"

#include <algorithm>

namespace moravane {

TDisplay::TDisplay() : System_(StandardSystemColours()), Fonts_(std::make_shared<TFontEngine>()) {}

TDisplay TDisplay::TrueColour() { return TDisplay(); }

TDisplay TDisplay::Palette256() {
  TDisplay d;
  d.BitsPerPixel_ = 8;
  return d;
}

void TDisplay::SetDesktopSize(int width, int height) {
  DesktopWidth_ = std::max(width, 0);
  DesktopHeight_ = std::max(height, 0);
}

}  // namespace moravane
