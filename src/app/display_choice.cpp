/*
 * Turns a setting's name into a choice, and that choice with the screen's facts into a display.
 */
#include "app/display_choice.h"

namespace moravane {

std::optional<TDisplayChoice> DisplayChoiceFromName(std::string_view name) {
  if (name == "screen") return TDisplayChoice::Screen;
  if (name == "8bit") return TDisplayChoice::Palette256;
  if (name == "true-colour") return TDisplayChoice::TrueColour;
  return std::nullopt;
}

TDisplay DisplayFor(const TScreenFacts& screen, TDisplayChoice choice) {
  // A forced choice overrides the depth: on an 8-bit screen TrueColour still gives true colour,
  // while Screen gives the palette.
  const bool palette = choice == TDisplayChoice::Palette256 || (choice == TDisplayChoice::Screen && screen.Depth <= 8);
  TDisplay display = palette ? TDisplay::Palette256() : TDisplay::TrueColour();
  display.SetDesktopSize(screen.Width, screen.Height);
  display.SetPixelsPerInch(screen.LogicalDpi);
  return display;
}

}  // namespace moravane
