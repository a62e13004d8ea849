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

namespace real48_detail {

constexpr std::uint64_t kDropped = 0x1FFF;  // the 13 bits of a double below a Real48's 40
constexpr std::uint64_t kHalf = 0x1000;

inline std::uint64_t Bits(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

inline double FromBits(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// A double rounded to 40 bits with ties away from zero: half a unit of the 40th bit added to the
// magnitude, the 13 bits below it dropped. Below the smallest Real48, 2^-128 (its exponent byte
// would fall below 1), the result is 0.
inline double RoundAway(std::uint64_t bits) {
  bits = (bits + kHalf) & ~kDropped;
  constexpr std::uint64_t kSmallestExponent = std::uint64_t{1023 - 128} << 52;
  if ((bits & 0x7FF0000000000000ULL) < kSmallestExponent) bits = 0;
  return FromBits(bits);
}

inline bool OnTie(std::uint64_t bits) { return (bits & kDropped) == kHalf; }

}  // namespace real48_detail

inline double HoldReal48(long double x) {
  // First to the nearest double (53 bits), then to 40 bits. Rounding twice is exact except where
  // the double lands exactly on a tie of the 40-bit rounding: the tie point is a double, so x lies
  // on the same side of it as the double does, unless the double is the tie itself; then what
  // the double left out decides.
  using namespace real48_detail;
  const double d = static_cast<double>(x);
  const std::uint64_t bits = Bits(d);
  if (OnTie(bits)) [[unlikely]] {
    const long double rest = x - d;
    if (rest != 0 && (rest < 0) != (d < 0)) return FromBits(bits & ~kDropped);  // below the tie: toward zero
  }
  return RoundAway(bits);
}

// HoldReal48(a / b) with the quotient formed in extended precision, mostly by a double division:
// the double quotient rounds to the same Real48 unless it lies exactly on a tie of the 40-bit
// rounding, and only then is the extended quotient needed.
inline double HoldReal48Quotient(double a, double b) {
  const std::uint64_t bits = real48_detail::Bits(a / b);
  if (real48_detail::OnTie(bits)) [[unlikely]]
    return HoldReal48(static_cast<long double>(a) / b);
  return real48_detail::RoundAway(bits);
}

// An extended value as the sum of two doubles, exactly: the nearest double and what it leaves out
// (a 64-bit significand leaves at most 11 bits for the second).
struct TSplit {
  double Hi;
  double Lo;
};

inline TSplit Split(long double x) {
  const double hi = static_cast<double>(x);
  return {hi, static_cast<double>(x - hi)};
}

// HoldReal48(a + b) with the sum formed in extended precision, for a double a and an extended b
// given as its split, in double arithmetic: the exact sum is carried as a double and a remainder,
// and rounds to the same Real48 as the extended sum unless the double lies exactly on a tie of
// the 40-bit rounding (the same argument as for the quotient); only then is the extended sum
// formed.
inline double HoldReal48Sum(double a, TSplit b) {
  // a + b.Hi = s + e exactly (two-sum), then the rest gathered into t.
  const double s = a + b.Hi;
  const double bv = s - a;
  const double e = (a - (s - bv)) + (b.Hi - bv);
  const double t = e + b.Lo;
  const std::uint64_t bits = real48_detail::Bits(s + t);
  if (real48_detail::OnTie(bits)) [[unlikely]]
    return HoldReal48(static_cast<long double>(a) + (static_cast<long double>(b.Hi) + b.Lo));
  return real48_detail::RoundAway(bits);
}

}  // namespace moravane
