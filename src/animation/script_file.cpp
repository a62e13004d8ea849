#include "animation/script_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/file_input.h"

namespace moravane {
namespace {

// Scripts are small (721 lines of 119 characters are 87 KB); reading stops after this many bytes
// so that a huge file that is not a script costs no memory.
constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the field is a real number: a sign, digits with an optional point (or a point and
// digits), an optional exponent. Names such as "inf" or "nan" and hexadecimal forms are not.
bool IsRealNotation(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == s.size();
}

// The value of a field, or none when it is not a finite real number. Read without the locale,
// which may want a decimal comma.
std::optional<double> FieldValue(std::string_view s) {
  if (!IsRealNotation(s)) return std::nullopt;
  if (s.front() == '+') s.remove_prefix(1);
  double v = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::string FormatScriptNumber(double value) {
  // to_chars gives "d.dddddddddddddde+XX", correctly rounded and independent of the locale.
  char digits[40];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::scientific, 14);
  if (error != std::errc()) return std::string(23, ' ');
  std::string_view text(digits, static_cast<std::size_t>(end - digits));
  const std::size_t e = text.find('e');
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  char out[32];
  std::snprintf(out, sizeof out, "%c%.*sE%c%04d", value < 0 ? '-' : ' ', static_cast<int>(e), text.data(),
                exponent < 0 ? '-' : '+', std::abs(exponent));
  return out;
}

std::string ScriptText(const TPathFrame* frames, int count, const double* cameraZ) {
  std::string text;
  text.reserve(static_cast<std::size_t>(count > 0 ? count : 0) * 121);
  for (int i = 0; i < count; ++i) {
    const TPathFrame& f = frames[i];
    const double values[5] = {f.CameraX, f.CameraY, cameraZ ? cameraZ[i] : f.CameraZ, f.TargetX, f.TargetY};
    for (int k = 0; k < 5; ++k) {
      if (k > 0) text += ' ';
      text += FormatScriptNumber(values[k]);
    }
    text += "\r\n";
  }
  return text;
}

TResult<void> WriteScriptFile(const std::string& path, const TPathFrame* frames, int count, const double* cameraZ,
                              const TOutputOptions& options) {
  const std::string text = ScriptText(frames, count, cameraZ);
  return WriteOutputFile(path, std::vector<std::uint8_t>(text.begin(), text.end()), options);
}

int ParseScript(std::string_view text, TFrameBuffer& frames) {
  int count = 0;
  int line = 0;
  int stoppedAt = 0;
  std::size_t pos = 0;
  while (pos < text.size() && count < MaxFrames) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    const std::string_view rest = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++line;

    // The fields of the line, up to five.
    std::string_view fields[5];
    int found = 0;
    for (std::size_t i = 0; i < rest.size() && found < 5;) {
      while (i < rest.size() && IsBlank(rest[i])) ++i;
      const std::size_t start = i;
      while (i < rest.size() && !IsBlank(rest[i])) ++i;
      if (i > start) fields[found++] = rest.substr(start, i - start);
    }
    if (found == 0) continue;  // a line of blanks

    double values[5] = {0, 0, 0, 0, 0};
    bool bad = found < 5;
    for (int k = 0; k < found; ++k) {
      const std::optional<double> v = FieldValue(fields[k]);
      if (!v) {
        bad = true;
        break;
      }
      values[k] = *v;
    }
    frames.Frames[static_cast<std::size_t>(count++)] = {values[0], values[1], values[2], values[3], values[4]};
    if (bad) {
      stoppedAt = line;
      break;
    }
  }
  frames.LastFrame = static_cast<std::int16_t>(count - 1);
  return stoppedAt;
}

TResult<int> LoadScriptFile(const std::string& path, TFrameBuffer& frames) {
  frames.LastFrame = -1;
  TResult<std::unique_ptr<TFileStream>> opened = OpenInputFile(path);
  if (!opened) return opened.TakeError();
  TFileStream& in = *opened.Value();
  std::string text;
  char buffer[65536];
  while (text.size() < kMaxScriptBytes) {
    const std::size_t n = in.Read(buffer, std::min(sizeof buffer, kMaxScriptBytes - text.size()));
    if (n == 0) break;
    text.append(buffer, n);
  }
  if (in.LastErrno() != 0) return TError::Failure("cannot be read: " + SystemErrorText(in.LastErrno()), path);
  if (in.Position() < in.Size()) {
    // Cut short by the limit: the line it fell into is not read.
    const std::size_t lastEnd = text.rfind('\n');
    text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
  }
  return ParseScript(text, frames);
}

}  // namespace moravane
