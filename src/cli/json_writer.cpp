#include "cli/json_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace moravane::cli {

std::string TJsonWriter::Quote(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else if (c >= 0x80) {
          // Map texts are Windows Latin-1 bytes; JSON wants UTF-8. Latin-1's code points equal its
          // bytes, which is right for every letter a place name uses.
          out += static_cast<char>(0xC0 | (c >> 6));
          out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
          out += static_cast<char>(c);
        }
    }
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
