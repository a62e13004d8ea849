/*
 * Goes through UTF-8 one way and searches the code page for each character the other way.
 */
#include "params/ui/cp1252_text.h"

#include <QList>

#include "gfx/code_page.h"

namespace moravane {

QString QStringOfCp1252(std::string_view bytes) { return QString::fromStdString(Cp1252ToUtf8(bytes)); }

std::string Cp1252OfQString(const QString& text) {
  std::string out;
  // Whole code points, not UTF-16 units, so a surrogate pair gives one "?".
  for (const char32_t c : text.toUcs4()) {
    char byte = '?';
    for (int b = 0; b < 256; ++b)
      if (UnicodeOfCp1252(static_cast<std::uint8_t>(b)) == c) {
        byte = static_cast<char>(b);
        break;
      }
    out.push_back(byte);
  }
  return out;
}

}  // namespace moravane
