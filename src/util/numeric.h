#pragma once
// The rounding words every computation of the program uses. They are kept in one place because
// pictures depend on them to the pixel: rounding to nearest takes halves to the even neighbour,
// Trunc drops the fraction toward zero, Frac keeps the sign, Div truncates toward zero.

#include <cmath>
#include <cstdint>
#include <limits>

namespace moravane {

// Nearest integer, a tie going to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// Values beyond the range of int64 saturate; NaN gives 0.
inline std::int64_t RoundHalfEven(long double x) {
#if defined(__x86_64__) || defined(__i386__)
  // With a 64-bit significand, adding and removing 1.5 x 2^63 leaves the value rounded to an
  // integer under the default (half-even) rounding mode, without a library call.
  if (x > -4.0e18L && x < 4.0e18L) {
    constexpr long double kMagic = 13835058055282163712.0L;  // 1.5 * 2^63
    return static_cast<std::int64_t>((x + kMagic) - kMagic);
  }
#endif
  if (std::isnan(x)) return 0;
  if (x >= 9.2e18L) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9.2e18L) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::nearbyint(x));  // the default rounding mode is half-even
}

// The same for a double, without a library call: adding and removing 1.5 x 2^52 leaves the
// value rounded to an integer under the default (half-even) rounding mode.
inline std::int64_t RoundHalfEven(double x) {
  constexpr double kMagic = 6755399441055744.0;  // 1.5 * 2^52
  if (x > -2.0e15 && x < 2.0e15) return static_cast<std::int64_t>((x + kMagic) - kMagic);
  return RoundHalfEven(static_cast<long double>(x));
}

// The fraction dropped toward zero (2.7 -> 2, -2.7 -> -2), with the same saturation as RoundHalfEven.
inline std::int64_t Trunc(long double x) {
  if (std::isnan(x)) return 0;
  if (x >= 9.2e18L) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9.2e18L) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

// x - Trunc(x): keeps the sign of x (Frac(-1.25) = -0.25).
inline long double Frac(long double x) { return x - std::trunc(x); }

// Integer division truncating toward zero; a zero divisor gives 0 instead of a trap.
inline std::int64_t Div(std::int64_t a, std::int64_t b) { return b == 0 ? 0 : a / b; }

// Clamps v into [lo, hi].
template <typename T>
constexpr T Clamp(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Narrows to int16 the way 16-bit integer arithmetic would (wrapping), for fields the file keeps
// in 16 bits.
inline std::int16_t Wrap16(std::int64_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

}  // namespace moravane
