#pragma once
// Real48: the 6-byte real number of map files. Byte 0 is the exponent e (0 means the value 0),
// bytes 1..5 a 39-bit fraction f, least significant byte first, and bit 7 of byte 5 the sign s:
// value = (-1)^s * 2^(e - 129) * (1 + f / 2^39).
//
// Converting a value to Real48 rounds its significand to 40 bits (the hidden bit and 39 fraction
// bits), a tie going away from zero; a value whose exponent would fall below 1 becomes 0, and one
// too large for an 8-bit exponent is an overflow error (std::overflow_error). Arithmetic is done in
// long double and the result rounded back where a value is "held as a Real48".

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace moravane {

namespace real48_detail {
[[noreturn]] inline void Overflow() { throw std::overflow_error("numeric overflow: value too large for a 6-byte real"); }

// Splits a finite non-zero value into sign, the exponent byte it would have, and the 40-bit
// rounded significand (1 << 39 .. (1 << 40) - 1). Returns false when the value underflows.
inline bool Decompose(long double x, bool& negative, int& exponentByte, std::uint64_t& significand) {
  negative = std::signbit(x);
  if (!std::isfinite(x)) Overflow();
  int e = 0;
  long double m = std::frexp(std::fabs(x), &e);  // x = m * 2^e, 0.5 <= m < 1
  long double scaled = std::ldexp(m, 40);        // 2^39 <= scaled < 2^40, exact in 64 bits
  long double r = std::floor(scaled + 0.5L);     // ties away from zero on the magnitude
  if (r >= 1099511627776.0L) {                   // rounded up to 2^40
    r = 549755813888.0L;
    ++e;
  }
  exponentByte = e + 128;
  if (exponentByte < 1) return false;
  if (exponentByte > 255) Overflow();
  significand = static_cast<std::uint64_t>(r);
  return true;
}
}  // namespace real48_detail

// Rounds a value to what a Real48 can hold (see above), without packing it.
inline long double RoundReal48(long double x) {
  if (x == 0.0L) return 0.0L;
#if defined(__x86_64__) || defined(__i386__)
  // Fast path on the x87 80-bit format: an explicit 64-bit significand and a 15-bit exponent.
  static_assert(std::numeric_limits<long double>::digits == 64);
  std::uint64_t mant;
  std::uint16_t signExp;
  std::memcpy(&mant, &x, 8);
  std::memcpy(&signExp, reinterpret_cast<const char*>(&x) + 8, 2);
  int exp = signExp & 0x7FFF;
  if (exp == 0x7FFF) real48_detail::Overflow();      // infinity or NaN
  if (exp == 0 || !(mant >> 63)) return 0.0L;         // denormal: far below the range
  std::uint64_t rounded = mant + (std::uint64_t{1} << 23);
  if (rounded < mant) {                               // carried out of the top bit
    rounded = std::uint64_t{1} << 63;
    ++exp;
  }
  rounded &= ~((std::uint64_t{1} << 24) - 1);
  int exponentByte = exp - 16383 + 129;
  if (exponentByte < 1) return 0.0L;
  if (exponentByte > 255) real48_detail::Overflow();
  long double out;
  std::uint16_t outSignExp = static_cast<std::uint16_t>((signExp & 0x8000) | exp);
  std::memset(&out, 0, sizeof out);
  std::memcpy(&out, &rounded, 8);
  std::memcpy(reinterpret_cast<char*>(&out) + 8, &outSignExp, 2);
  return out;
#else
  bool negative;
  int exponentByte;
  std::uint64_t significand;
  if (!real48_detail::Decompose(x, negative, exponentByte, significand)) return 0.0L;
  long double v = std::ldexp(static_cast<long double>(significand), exponentByte - 129 - 39);
  return negative ? -v : v;
#endif
}

#pragma pack(push, 1)
struct Real48 {
  std::array<std::uint8_t, 6> Bytes{};

  // Packs a value, rounding it as RoundReal48 does. Throws std::overflow_error when too large.
  static Real48 From(long double x) {
    Real48 r;
    if (x == 0.0L) return r;
    bool negative;
    int exponentByte;
    std::uint64_t significand;
    if (!real48_detail::Decompose(x, negative, exponentByte, significand)) return r;
    std::uint64_t f = significand & ((std::uint64_t{1} << 39) - 1);
    r.Bytes[0] = static_cast<std::uint8_t>(exponentByte);
    for (int i = 0; i < 5; ++i) r.Bytes[1 + i] = static_cast<std::uint8_t>(f >> (8 * i));
    if (negative) r.Bytes[5] |= 0x80;
    return r;
  }

  static Real48 FromBytes(const std::uint8_t* p) {
    Real48 r;
    std::memcpy(r.Bytes.data(), p, 6);
    return r;
  }

  // The exact value; 0 whenever the exponent byte is 0, whatever the other bytes hold.
  long double Value() const {
    if (Bytes[0] == 0) return 0.0L;
    std::uint64_t f = 0;
    for (int i = 0; i < 5; ++i) f |= std::uint64_t{Bytes[1 + i]} << (8 * i);
    f &= (std::uint64_t{1} << 39) - 1;
    long double v = std::ldexp(static_cast<long double>((std::uint64_t{1} << 39) | f), Bytes[0] - 129 - 39);
    return (Bytes[5] & 0x80) ? -v : v;
  }
  double ToDouble() const { return static_cast<double>(Value()); }

  friend bool operator==(const Real48&, const Real48&) = default;
};
#pragma pack(pop)

static_assert(sizeof(Real48) == 6, "a Real48 is 6 bytes");

}  // namespace moravane
