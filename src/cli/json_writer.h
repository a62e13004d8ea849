#pragma once
// A small writer of indented JSON for the command-line tool's machine-readable output.

#include <string>
#include <string_view>
#include <vector>

namespace moravane::cli {

class TJsonWriter {
 public:
  TJsonWriter& BeginObject(std::string_view key = {});
  TJsonWriter& EndObject();
  TJsonWriter& BeginArray(std::string_view key = {});
  TJsonWriter& EndArray();
  TJsonWriter& Field(std::string_view key, std::string_view value);
  TJsonWriter& Field(std::string_view key, const char* value) { return Field(key, std::string_view(value)); }
  TJsonWriter& Field(std::string_view key, long long value);
  TJsonWriter& Field(std::string_view key, int value) { return Field(key, static_cast<long long>(value)); }
  TJsonWriter& Field(std::string_view key, double value);
  TJsonWriter& Field(std::string_view key, bool value);
  // An array element (key empty inside arrays).
  TJsonWriter& Number(double value) { return Field({}, value); }

  const std::string& Text() const { return Out_; }
  // A JSON string of UTF-8 text (string values and keys are UTF-8; convert map text first). Bytes
  // that are not UTF-8 become U+FFFD; control characters, DEL and the C1 controls are escaped.
  static std::string Quote(std::string_view s);

 private:
  void Prefix(std::string_view key);
  std::string Out_;
  std::vector<bool> First_;  // per open level: nothing written yet
};

}  // namespace moravane::cli
