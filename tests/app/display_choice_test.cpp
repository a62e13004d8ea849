/*
 * Checks that a display setting is read from its name and then weighed against the screen's own
 * depth to give the depth drawn in.
 */
#include "app/display_choice.h"

#include <gtest/gtest.h>

namespace moravane {
namespace {

TEST(DisplayChoice, NamesAsTheCommandLineToolSpellsThem) {
  EXPECT_EQ(DisplayChoiceFromName("screen"), TDisplayChoice::Screen);
  EXPECT_EQ(DisplayChoiceFromName("8bit"), TDisplayChoice::Palette256);
  EXPECT_EQ(DisplayChoiceFromName("true-colour"), TDisplayChoice::TrueColour);
  // The match is exact: an empty, shortened, upper-case or unhyphenated name gives no value, not a
  // default.
  for (const char* bad : {"", "8", "8BIT", "truecolour"}) EXPECT_EQ(DisplayChoiceFromName(bad), std::nullopt) << bad;
}

TEST(DisplayChoice, ScreenDepthDecidesUnlessForced) {
  struct TCase {
    int Depth;
    TDisplayChoice Choice;
    int Bits;
  } cases[] = {
      {1, TDisplayChoice::Screen, 8},       {4, TDisplayChoice::Screen, 8},
      {8, TDisplayChoice::Screen, 8},       {16, TDisplayChoice::Screen, 32},
      {24, TDisplayChoice::Screen, 32},     {32, TDisplayChoice::Screen, 32},
      {32, TDisplayChoice::Palette256, 8},  {8, TDisplayChoice::TrueColour, 32},
  };
  // The screen's size and resolution pass through whatever is chosen; only the depth changes, so a
  // 32-bit screen with Palette256 gives 8 bits.
  for (const TCase& c : cases) {
    const TDisplay d = DisplayFor({c.Depth, 1920, 1080, 120}, c.Choice);
    EXPECT_EQ(d.BitsPerPixel(), c.Bits) << "depth " << c.Depth;
    EXPECT_EQ(d.DesktopRect().Right, 1920);
    EXPECT_EQ(d.DesktopRect().Bottom, 1080);
    EXPECT_EQ(d.PixelsPerInch(), 120);
    EXPECT_EQ(d.ReservedColours(), 20);
  }
}

}  // namespace
}  // namespace moravane
