/*
 * Checks the text helpers for case-blind comparison, tail matching and trimming, including empty
 * and too-short input.
 */
#include "util/text.h"

#include <gtest/gtest.h>

namespace moravane {
namespace {

TEST(Text, CaseAndBlanks) {
  EXPECT_EQ(LowerCase("Forest or WOOD 3"), "forest or wood 3");
  EXPECT_TRUE(SameIgnoringCase("Metres", "mETRES"));
  EXPECT_FALSE(SameIgnoringCase("metre", "metres"));
  EXPECT_TRUE(SameIgnoringCase("", ""));
  // A text shorter than the tail never matches, and an empty tail matches.
  struct TCase {
    const char* Text;
    const char* Tail;
    bool Ends;
  } ends[] = {{"relief.PNG", ".png", true}, {"relief.png.bmp", ".png", false}, {"png", ".png", false},
              {".png", ".png", true},       {"x", "", true}};
  for (const TCase& c : ends) EXPECT_EQ(EndsWithIgnoringCase(c.Text, c.Tail), c.Ends) << c.Text << " " << c.Tail;
  // Only the outer blanks go, a carriage return included; those around the equals sign stay.
  EXPECT_EQ(Trimmed(" \t 11 = water \r"), "11 = water");
  EXPECT_EQ(Trimmed("  "), "");
}

}  // namespace
}  // namespace moravane
