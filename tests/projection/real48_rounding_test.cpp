#include "projection/real48_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "model/real48.h"

namespace moravane {
namespace {

// Values with a random 64-bit significand, and values built to lie on or next to a tie of the
// 40-bit rounding, where rounding twice (to a double first) could go wrong.
long double Sample(std::mt19937_64& rng, int kind) {
  std::uint64_t m = rng() | (std::uint64_t{1} << 63);
  if (kind == 1) m &= ~((std::uint64_t{1} << 23) - 1);  // at most 41 bits: ties and exact values
  if (kind == 2) {                                      // the tie bit set, little below it
    m = (m & ~((std::uint64_t{1} << 24) - 1)) | (std::uint64_t{1} << 23);
    if (rng() & 1) m += rng() & 0x7FF;                  // just above the tie, below a double's reach
    if (rng() & 1) m -= 1 + (rng() & 0x7FF);            // just below it
  }
  const int exponent = static_cast<int>(rng() % 240) - 120;
  long double x = std::ldexp(static_cast<long double>(m), exponent - 63);
  return (rng() & 1) ? -x : x;
}

TEST(HoldReal48, AgreesWithRoundReal48) {
  std::mt19937_64 rng(48);
  for (int i = 0; i < 300000; ++i) {
    const long double x = Sample(rng, i % 3);
    ASSERT_EQ(static_cast<long double>(HoldReal48(x)), RoundReal48(x)) << std::hexfloat << x;
  }
  // Zero, the edges of the range, and values that round up into the next binade.
  for (long double x : {0.0L, -0.0L, 0x1p-128L, 0x1p-129L, -0x1p-130L, 0x1.ffffffffffp-129L, 0x1.ffffffffffffp0L,
                        0x1.fffffffffep126L, 1.5L, -2.5L}) {
    EXPECT_EQ(static_cast<long double>(HoldReal48(x)), RoundReal48(x)) << std::hexfloat << x;
  }
  EXPECT_FALSE(std::signbit(HoldReal48(-0x1p-140L)));  // an underflow is a plain 0, as in a Real48
}

TEST(HoldReal48, QuotientAgreesWithTheExtendedQuotient) {
  std::mt19937_64 rng(6);
  std::uniform_real_distribution<double> any(-1e6, 1e6);
  for (int i = 0; i < 300000; ++i) {
    double a = any(rng), b = any(rng);
    if (i % 2) {
      // Quotients that land exactly on a tie of the 40-bit rounding: a = q * b with q a 41-bit
      // value, b a short one so that the product stays exact.
      const double q = std::ldexp(static_cast<double>((rng() >> 23) | 1 | (std::uint64_t{1} << 40)), -40);
      b = static_cast<double>(static_cast<std::int32_t>(rng() % 4096) + 1);
      a = q * b;
    }
    if (b == 0) continue;
    ASSERT_EQ(HoldReal48Quotient(a, b), HoldReal48(static_cast<long double>(a) / b)) << std::hexfloat << a << " / " << b;
  }
}

TEST(HoldReal48, SumAgreesWithTheExtendedSum) {
  // A Real48 value plus an extended one, as the view matrix's sums add them: at random, with the
  // second near the first's negative (cancellation), and built so that the sum lies on or just
  // beside a tie of the 40-bit rounding.
  std::mt19937_64 rng(40);
  for (int i = 0; i < 300000; ++i) {
    const double a = HoldReal48(Sample(rng, 0));
    long double b = Sample(rng, i % 3);
    if (i % 5 == 1) b = -static_cast<long double>(a) * (1 + std::ldexp(static_cast<long double>(rng() % 1000), -50));
    if (i % 5 == 2) b = std::ldexp(b, -static_cast<int>(rng() % 70));  // far smaller than a
    if (i % 5 == 3) {
      // The sum is a 41-bit value plus a little: a and the tie point share the top bits.
      const long double tie = RoundReal48(static_cast<long double>(a)) + std::ldexp(std::fabs(a), -40);
      b = (tie - a) + std::ldexp(std::fabs(a), -64) * static_cast<int>(rng() % 5 - 2);
    }
    ASSERT_EQ(HoldReal48Sum(a, Split(b)), HoldReal48(static_cast<long double>(a) + b))
        << std::hexfloat << a << " + " << b;
  }
}

}  // namespace
}  // namespace moravane
