/*
 * Pins the rounding, truncating, dividing and wrapping helpers at their edges: ties, negative
 * values, a zero divisor, NaN and values beyond the integer range.
 */
#include "util/numeric.h"

#include <gtest/gtest.h>

namespace moravane {
namespace {

TEST(Numeric, RoundingWords) {
  // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, while truncation drops the
  // fraction toward zero: -2.7 gives -2.
  struct TCase {
    long double X;
    std::int64_t Nearest, Trunc;
  } cases[] = {
      {2.5L, 2, 2},    {3.5L, 4, 3},   {-2.5L, -2, -2}, {-3.5L, -4, -3}, {100.5L, 100, 100},
      {101.5L, 102, 101}, {2.7L, 3, 2}, {-2.7L, -3, -2}, {-0.25L, 0, 0},  {0.0L, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.X));
    EXPECT_EQ(RoundHalfEven(c.X), c.Nearest);
    EXPECT_EQ(RoundHalfEven(static_cast<double>(c.X)), c.Nearest);
    EXPECT_EQ(Trunc(c.X), c.Trunc);
  }
}

TEST(Numeric, FracKeepsTheSignAndDivTruncates) {
  EXPECT_EQ(Frac(2.25L), 0.25L);
  EXPECT_EQ(Frac(-1.25L), -0.25L);
  EXPECT_EQ(Div(7, 2), 3);
  EXPECT_EQ(Div(-7, 2), -3);
  // A zero divisor must give 0 instead of trapping.
  EXPECT_EQ(Div(5, 0), 0);
}

TEST(Numeric, HugeAndUndefinedValuesSaturate) {
  EXPECT_EQ(RoundHalfEven(1e30L), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Trunc(-1e30L), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(RoundHalfEven(static_cast<long double>(NAN)), 0);
  // Unlike the saturating conversions above, this wraps: 40000 becomes -25536.
  EXPECT_EQ(Wrap16(40000), static_cast<std::int16_t>(40000 - 65536));
}

}  // namespace
}  // namespace moravane
