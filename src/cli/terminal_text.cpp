/*
 * Rewrites control characters as visible escapes in one pass over the bytes, so map text and names
 * cannot steer a terminal.
 */
#include "cli/terminal_text.h"

#include <cstdint>
#include <cstdio>

#include "gfx/code_page.h"

namespace moravane::cli {
namespace {

void AppendEscape(std::string& out, unsigned codePoint) {
  char buf[12];
  std::snprintf(buf, sizeof buf, "\\x%02x", codePoint);
  out += buf;
}

}  // namespace

std::string EscapeControls(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Without the cast, a signed char above 0x7F would be negative and count as below 0x20.
    const auto byte = static_cast<std::uint8_t>(utf8[i]);
    if (byte < 0x20 || byte == 0x7F) {
      AppendEscape(out, byte);
    } else if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<std::uint8_t>(utf8[i + 1]) < 0xA0 &&
               static_cast<std::uint8_t>(utf8[i + 1]) >= 0x80) {
      // U+0080..U+009F: the C1 controls, which a UTF-8 terminal may obey like the 7-bit ones.
      AppendEscape(out, static_cast<std::uint8_t>(utf8[++i]));
    } else {
      out += utf8[i];
    }
  }
  return out;
}

// Conversion comes first because the C1 controls are recognised by their two-byte UTF-8 form.
std::string TerminalMapText(std::string_view cp1252) { return EscapeControls(Cp1252ToUtf8(cp1252)); }

}  // namespace moravane::cli
