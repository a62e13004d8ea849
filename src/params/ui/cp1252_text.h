#pragma once
// Texts of map headers (terrain names) are cp1252 bytes; Qt's are Unicode.

#include <string>
#include <string_view>

#include <QString>

namespace moravane {

QString QStringOfCp1252(std::string_view bytes);
// The cp1252 bytes of a text; a character cp1252 does not have becomes "?".
std::string Cp1252OfQString(const QString& text);

}  // namespace moravane
