#pragma once
// The integers that colour files and the dialog's number fields hold: leading blanks, an optional
// "+" or "-", then decimal digits or "$" and hexadecimal digits, and nothing after the number.

#include <cstdint>
#include <optional>
#include <string_view>

namespace moravane {

// The 32-bit signed integer the text holds, or none when it holds no such number. A decimal
// number must lie within the 32-bit range; a hexadecimal one may use all 32 bits ("$FFFFFFFF" is
// -1), and a "-" before it negates that bit pattern.
std::optional<std::int32_t> ParseInteger32(std::string_view text);

}  // namespace moravane
