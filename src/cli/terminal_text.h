#pragma once
// Text from a map, or a name from the command line, made safe to print on a terminal: a control
// character in a place name (an escape sequence can move the cursor, retitle the window or worse)
// is shown as \xNN instead of being sent as it is.

#include <string>
#include <string_view>

namespace moravane::cli {

// UTF-8 text with every control character (U+0000..U+001F, U+007F and U+0080..U+009F) written as
// \xNN of its code point; other bytes pass unchanged.
std::string EscapeControls(std::string_view utf8);

// Map text bytes (cp1252) in UTF-8 for a terminal, control characters escaped.
std::string TerminalMapText(std::string_view cp1252);

}  // namespace moravane::cli
