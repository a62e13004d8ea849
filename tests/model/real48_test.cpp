/*
 * Checks a six-byte real format from both sides: byte patterns for known numbers, then rounding,
 * range limits and round trips. Real48::From packs a long double, Value unpacks it, and
 * RoundReal48 has to return the same number as those two in succession. The tests share no state,
 * so each can run alone.
 */
#include "model/real48.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace moravane {
namespace {

struct TByteCase {
  long double Value;
  std::array<std::uint8_t, 6> Bytes;
};

// The first byte is the binary exponent plus 129, and the top bit of the last byte is the sign. 50
// is 1.5625 x 2^5, so its first byte is 5 + 129 = 134 (0x86).
TEST(Real48, PacksTheKnownValues) {
  const TByteCase cases[] = {
      {1.0L, {0x81, 0, 0, 0, 0, 0x00}},   {-1.0L, {0x81, 0, 0, 0, 0, 0x80}},
      {10.0L, {0x84, 0, 0, 0, 0, 0x20}},  {50.0L, {0x86, 0, 0, 0, 0, 0x48}},
      {100.0L, {0x87, 0, 0, 0, 0, 0x48}}, {0.0L, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.Value));
    EXPECT_EQ(Real48::From(c.Value).Bytes, c.Bytes);
    EXPECT_EQ(Real48{c.Bytes}.Value(), c.Value);
  }
}

TEST(Real48, ZeroExponentIsZeroWhateverTheFraction) {
  Real48 r{{0x00, 0xFF, 0x12, 0x34, 0x56, 0xFF}};
  EXPECT_EQ(r.Value(), 0.0L);
}

TEST(Real48, RoundsTheSignificandToFortyBitsWithTiesAwayFromZero) {
  const long double ulp = std::ldexp(1.0L, -39);  // one unit of the fraction at 1.0
  struct TCase {
    long double In, Out;
  } cases[] = {
      {1.0L + ulp / 2, 1.0L + ulp},            // a tie goes away from zero
      {-(1.0L + ulp / 2), -(1.0L + ulp)},      // for negative values too
      {1.0L + ulp / 4, 1.0L},                  // below half drops
      {1.0L + ulp * 3 / 4, 1.0L + ulp},        // above half rises
      {2.0L - ulp / 2, 2.0L},                  // rounding up carries into the exponent
      {1.0L / 3.0L, 0.0L},                     // filled in below
  };
  // Packing itself supplies this expected value, so for this case the loop really tests
  // RoundReal48; the check after the loop ties the result to 1/3.
  cases[5].Out = Real48::From(1.0L / 3.0L).Value();
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.In));
    EXPECT_EQ(Real48::From(c.In).Value(), c.Out);
    EXPECT_EQ(RoundReal48(c.In), c.Out);  // the fast path agrees with packing
  }
  EXPECT_NEAR(static_cast<double>(cases[5].Out), 1.0 / 3.0, 1e-12);
}

TEST(Real48, UnderflowsToZeroAndOverflowsWithAnError) {
  // -128 + 129 = 1. One power of two lower would need exponent byte 0, which means zero.
  EXPECT_EQ(Real48::From(std::ldexp(1.0L, -128)).Bytes[0], 1);  // the smallest exponent
  EXPECT_EQ(Real48::From(std::ldexp(1.0L, -129)).Value(), 0.0L);
  EXPECT_EQ(RoundReal48(std::ldexp(1.0L, -129)), 0.0L);
  EXPECT_EQ(RoundReal48(-std::ldexp(1.0L, -200)), 0.0L);

  const long double largest = std::ldexp(2.0L - std::ldexp(1.0L, -39), 126);
  EXPECT_EQ(Real48::From(largest).Bytes[0], 255);
  EXPECT_EQ(Real48::From(largest).Value(), largest);
  EXPECT_THROW(Real48::From(std::ldexp(1.0L, 127)), std::overflow_error);
  EXPECT_THROW(RoundReal48(std::ldexp(1.0L, 127)), std::overflow_error);
  // Rounding up past the largest value overflows as well.
  EXPECT_THROW(RoundReal48(std::ldexp(2.0L - std::ldexp(1.0L, -41), 126)), std::overflow_error);
  EXPECT_THROW(RoundReal48(INFINITY), std::overflow_error);
}

TEST(Real48, RoundTripsPackedValues) {
  for (long double v : {0.2L, 5.0L, -500.0L, 0.017453L, 123456.789L, -1e-30L, 3e30L}) {
    SCOPED_TRACE(static_cast<double>(v));
    Real48 r = Real48::From(v);
    // A packed value is already rounded, so packing it again must give the same bytes.
    EXPECT_EQ(Real48::From(r.Value()), r);
    EXPECT_EQ(RoundReal48(v), r.Value());
    EXPECT_NEAR(static_cast<double>(r.Value() / v), 1.0, 1e-11);
  }
}

}  // namespace
}  // namespace moravane
