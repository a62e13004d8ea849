#pragma once
// Which display the desktop program makes its pictures for. By default the screen's own facts
// decide (a screen of 8 bits per pixel or fewer gets indexed pictures); a setting can force a
// 256-colour or a true-colour display, so that indexed pictures can be tried on any screen.

#include <optional>
#include <string_view>

#include "platform/display.h"

namespace moravane {

// What the window system says about the screen.
struct TScreenFacts {
  int Depth = 32;        // bits per pixel
  int Width = 800;       // the desktop's size in pixels
  int Height = 600;
  int LogicalDpi = 96;   // pixels per logical inch
};

enum class TDisplayChoice { Screen, Palette256, TrueColour };

// "screen", "8bit" or "true-colour" (as the command-line tool spells them); none for other text.
std::optional<TDisplayChoice> DisplayChoiceFromName(std::string_view name);

// The display for the screen: 8 bits per pixel when the choice says so or the screen has 8 or
// fewer, true colour otherwise; the desktop size and pixels per inch are the screen's.
TDisplay DisplayFor(const TScreenFacts& screen, TDisplayChoice choice);

}  // namespace moravane
