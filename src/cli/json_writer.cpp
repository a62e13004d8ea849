#include "cli/json_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace moravane::cli {

namespace {

// The length of the well-formed UTF-8 sequence at the start of s and its code point; 0 when the
// bytes there are not one (a stray continuation byte, an overlong form, a surrogate, a cut end).
std::size_t DecodeUtf8(std::string_view s, char32_t& codePoint) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) {
    codePoint = b0;
    return 1;
  }
  std::size_t length = b0 >= 0xF8 ? 0 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (length == 0 || length > s.size()) return 0;
  char32_t c = b0 & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  codePoint = c;
  return length;
}

}  // namespace

std::string TJsonWriter::Quote(std::string_view s) {
  std::string out = "\"";
  while (!s.empty()) {
    char32_t c = 0;
    const std::size_t length = DecodeUtf8(s, c);
    if (length == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8: the output stays valid JSON
      s.remove_prefix(1);
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
          // Control characters, DEL and the C1 controls too, so that the output is safe on a terminal.
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          out.append(s.data(), length);
        }
    }
    s.remove_prefix(length);
  }
  return out + "\"";
}

void TJsonWriter::Prefix(std::string_view key) {
  if (!First_.empty()) {
    if (!First_.back()) Out_ += ",";
    First_.back() = false;
    Out_ += "\n" + std::string(2 * First_.size(), ' ');
  }
  if (!key.empty()) Out_ += Quote(key) + ": ";
}

TJsonWriter& TJsonWriter::BeginObject(std::string_view key) {
  Prefix(key);
  Out_ += "{";
  First_.push_back(true);
  return *this;
}

TJsonWriter& TJsonWriter::EndObject() {
  bool empty = First_.back();
  First_.pop_back();
  if (!empty) Out_ += "\n" + std::string(2 * First_.size(), ' ');
  Out_ += "}";
  if (First_.empty()) Out_ += "\n";
  return *this;
}

TJsonWriter& TJsonWriter::BeginArray(std::string_view key) {
  Prefix(key);
  Out_ += "[";
  First_.push_back(true);
  return *this;
}

TJsonWriter& TJsonWriter::EndArray() {
  bool empty = First_.back();
  First_.pop_back();
  if (!empty) Out_ += "\n" + std::string(2 * First_.size(), ' ');
  Out_ += "]";
  return *this;
}

TJsonWriter& TJsonWriter::Field(std::string_view key, std::string_view value) {
  Prefix(key);
  Out_ += Quote(value);
  return *this;
}

TJsonWriter& TJsonWriter::Field(std::string_view key, long long value) {
  Prefix(key);
  Out_ += std::to_string(value);
  return *this;
}

TJsonWriter& TJsonWriter::Field(std::string_view key, double value) {
  Prefix(key);
  if (!std::isfinite(value)) {
    Out_ += "null";
  } else {
    char buf[32];
    // Shortest form that reads back the same.
    for (int prec = 1; prec <= 17; ++prec) {
      std::snprintf(buf, sizeof buf, "%.*g", prec, value);
      if (std::strtod(buf, nullptr) == value) break;
    }
    Out_ += buf;
  }
  return *this;
}

TJsonWriter& TJsonWriter::Field(std::string_view key, bool value) {
  Prefix(key);
  Out_ += value ? "true" : "false";
  return *this;
}

}  // namespace moravane::cli
