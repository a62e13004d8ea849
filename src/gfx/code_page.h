#pragma once
// Text bytes of map files are in the Windows Latin-1 code page (cp1252): Latin-1 with printable
// characters (the euro sign, typographic quotes, dashes, S and Z with caron, ...) in 0x80..0x9F.

#include <cstdint>
#include <string>
#include <string_view>

namespace moravane {

// The Unicode character of a cp1252 byte; the five unassigned bytes (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the control characters of the same value.
char32_t UnicodeOfCp1252(std::uint8_t byte);

// The text in UTF-8.
std::string Cp1252ToUtf8(std::string_view text);
// UTF-8 text in cp1252: a character the code page has no byte for, or a byte that is not UTF-8,
// becomes '?', and *lost (when given) says whether any did.
std::string Utf8ToCp1252(std::string_view text, bool* lost = nullptr);

}  // namespace moravane
