/*
 * Reads the number in one pass from left to right, gathering its size unsigned and applying the
 * sign only at the end.
 */
#include "params/integer_text.h"

namespace moravane {

std::optional<std::int32_t> ParseInteger32(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  // A sign or "$" with no digit after it is no number, and neither is blank text.
  if (i == text.size()) return std::nullopt;

  // Digits accumulate in 64 bits and stop at the first one that takes the value past its limit.
  const std::uint64_t limit = hex ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (value > limit) return std::nullopt;
  }
  // Unsigned negation reaches -2147483648, whose size does not fit a positive int32; "-$FFFFFFFF"
  // gives 1.
  const auto bits = static_cast<std::uint32_t>(value);
  return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

}  // namespace moravane
