#pragma once
// HoldReal48: what RoundReal48 gives, for the projection's inner loops. RoundReal48 takes an
// extended value apart through memory, which costs more than the rest of a point's transform; this
// rounds through a double instead. The two agree bit for bit on every value a Real48 can hold (a
// unit test compares them, ties included). The result is returned as the double it fits in
// exactly. Beyond the Real48 range HoldReal48 does not trap: values below it become 0, larger ones
// are rounded to 40 bits without the overflow error, so callers keep their inputs inside the range.

#include <cstdint>
#include <cstring>

namespace moravane {

inline double HoldReal48(long double x) {
  // First to the nearest double (53 bits), then to 40 bits with ties away from zero by adding
  // half a unit of the 40th bit to the magnitude and dropping the 13 bits below it. The double
  // rounding is exact except where the double lands exactly on a tie: the tie point is a double,
  // so x lies on the same side of it as the double does, unless the double is the tie itself;
  // then what the double left out decides.
  double d = static_cast<double>(x);
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  constexpr std::uint64_t kDropped = 0x1FFF, kHalf = 0x1000;
  if ((bits & kDropped) == kHalf) [[unlikely]] {
    const long double rest = x - d;
    if (rest != 0 && (rest < 0) != (d < 0)) {
      bits &= ~kDropped;  // below the tie: toward zero
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
  }
  bits = (bits + kHalf) & ~kDropped;
  // Below the smallest Real48, 2^-128 (its exponent byte would fall below 1): 0.
  constexpr std::uint64_t kSmallestExponent = std::uint64_t{1023 - 128} << 52;
  if ((bits & 0x7FF0000000000000ULL) < kSmallestExponent) bits = 0;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// HoldReal48(a / b) with the quotient formed in extended precision, mostly by a double division:
// the double quotient rounds to the same Real48 unless it lies exactly on a tie of the 40-bit
// rounding, and only then is the extended quotient needed.
inline double HoldReal48Quotient(double a, double b) {
  double q = a / b;
  std::uint64_t bits;
  std::memcpy(&bits, &q, sizeof bits);
  if ((bits & 0x1FFF) == 0x1000) [[unlikely]]
    return HoldReal48(static_cast<long double>(a) / b);
  return HoldReal48(q);
}

}  // namespace moravane
