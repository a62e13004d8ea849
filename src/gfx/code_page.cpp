/*
 * Converts text between cp1252 bytes and UTF-8, one character at a time, keeping nothing between
 * calls. Both directions share the table for bytes 0x80..0x9F; other bytes equal their code
 * points, so encoding back searches those 32 values instead of keeping an inverse table.
 */
#include "gfx/code_page.h"

namespace moravane {

char32_t UnicodeOfCp1252(std::uint8_t byte) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
  };
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return byte;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    char32_t u = UnicodeOfCp1252(static_cast<std::uint8_t>(ch));
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      // Three bytes are enough because the table holds 16-bit values: byte 0x80 gives 0x20AC,
      // written as E2 82 AC.
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text, bool* lost) {
  std::string out;
  out.reserve(text.size());
  bool missing = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    // The length of the sequence from its first byte, and the bits it starts with.
    const int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t u = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    bool valid = length > 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto c = static_cast<std::uint8_t>(text[i + k]);
      valid = (c & 0xC0) == 0x80;
      u = u << 6 | (c & 0x3F);
    }
    // A malformed sequence gives up only its first byte, so decoding resumes at the very next one
    // and a valid character there survives.
    i += valid ? length : 1;
    char byte = '?';
    // Code points 0x80..0x9F are left to the search: U+0081 is found there, but U+0085 is not,
    // since byte 0x85 means U+2026.
    if (valid && (u < 0x80 || (u >= 0xA0 && u <= 0xFF))) {
      byte = static_cast<char>(u);
    } else if (valid) {
      for (int k = 0x80; k < 0xA0; ++k)
        if (UnicodeOfCp1252(static_cast<std::uint8_t>(k)) == u) byte = static_cast<char>(k);
    }
    // A question mark really present in the text is no loss.
    if (byte == '?' && !(valid && u == '?')) missing = true;
    out += byte;
  }
  if (lost != nullptr) *lost = missing;
  return out;
}

}  // namespace moravane
