#pragma once
// Small words on the program's own vocabulary of text (names, file extensions, table entries, a
// raster's unit): case and blanks as the C library's character classes have them.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace moravane {

// The text with its letters in lower case.
inline std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Whether a and b differ in nothing but the case of their letters.
inline bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Whether text ends with tail, letters in either case (".PNG" ends with ".png").
inline bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && SameIgnoringCase(text.substr(text.size() - tail.size()), tail);
}

// The next line of the text from pos, without its end; pos moves past the end. A line ends at
// CR LF, LF or CR alone (as Windows, Unix and older Macintosh editors end them): one rule for every
// reader of text files. At the end of the text, an empty line.
inline std::string_view NextLine(std::string_view text, std::size_t& pos) {
  const std::size_t start = std::min(pos, text.size());
  std::size_t end = text.find_first_of("\r\n", start);
  if (end == std::string_view::npos) end = text.size();
  pos = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
  return text.substr(start, end - start);
}

// The text without blanks at either end.
inline std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace moravane
