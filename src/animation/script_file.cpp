/*
 * Converts between path frames and the text of a script, in both directions. On the way out, each
 * frame's numbers are formatted at a fixed width and joined into one string, which a writer then
 * hands to the output routine. On the way in, a file is read into memory up to a limit, cut back
 * to whole lines if it was longer, and parsed line by line into the caller's buffer. Where reading
 * stopped travels back in a TScriptEnd, which is finally turned into a sentence for the user.
 */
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
#include "util/text.h"

namespace moravane {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlankLine(std::string_view line) { return std::all_of(line.begin(), line.end(), IsBlank); }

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
  // Turns away a lone sign or point, while "5." and ".5" both pass with one digit counted.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  // The whole field must be used up, so "12abc" and "1.5.2" are not numbers.
  return i == s.size();
}

// The value of a field, or none when it is not a finite real number. Read without the locale,
// which may want a decimal comma.
std::optional<double> FieldValue(std::string_view s) {
  if (!IsRealNotation(s)) return std::nullopt;
  // from_chars takes a leading minus but not a plus. The notation check has already ruled out a
  // second sign, so "+-5" cannot slip through here as -5.
  if (s.front() == '+') s.remove_prefix(1);
  double v = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
  // A field can have the right notation and still not fit a double: "1E+400" comes back as out of
  // range and counts as no number.
  if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

std::string FormatScriptNumber(double value) {
  // to_chars gives "d.dddddddddddddde+XX", correctly rounded and independent of the locale.
  char digits[40];
  // The sign is left out here because it gets a column of its own below. Negative zero is not
  // below 0, so it is written with a blank.
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::scientific, 14);
  if (error != std::errc()) return std::string(23, ' ');
  std::string_view text(digits, static_cast<std::size_t>(end - digits));
  const std::size_t e = text.find('e');
  // to_chars writes at least two exponent digits and the format wants four, so the exponent is
  // read back as an integer: 1250 gives "1.25000000000000e+03", split into the 16 characters
  // before the "e" and the exponent 3.
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  char out[32];
  std::snprintf(out, sizeof out, "%c%.*sE%c%04d", value < 0 ? '-' : ' ', static_cast<int>(e), text.data(),
                exponent < 0 ? '-' : '+', std::abs(exponent));
  return out;
}

std::string ScriptText(const TPathFrame* frames, int count, const double* cameraZ) {
  std::string text;
  // A line of five numbers takes 5 * 23 characters, 4 blanks and 2 for the line end, 121 in all. A
  // sixth number adds 24 more, for which the string grows as needed.
  text.reserve(static_cast<std::size_t>(count > 0 ? count : 0) * 121);
  for (int i = 0; i < count; ++i) {
    const TPathFrame& f = frames[i];
    const double values[5] = {f.CameraX, f.CameraY, cameraZ ? cameraZ[i] : f.CameraZ, f.TargetX, f.TargetY};
    for (int k = 0; k < 5; ++k) {
      if (k > 0) text += ' ';
      text += FormatScriptNumber(values[k]);
    }
    if (f.TargetZ) text += ' ' + FormatScriptNumber(*f.TargetZ);
    text += "\r\n";
  }
  return text;
}

TOutputWriter ScriptWriter(const TPathFrame* frames, int count, const double* cameraZ) {
  // The text is made now and kept inside the writer, so the frames and heights need not outlive
  // this call.
  return [text = ScriptText(frames, count, cameraZ)](TStream& out) -> TResult<void> {
    if (!out.Write(text.data(), text.size())) return TError::Failure("the write failed");
    return {};
  };
}

TResult<void> WriteScriptFile(const std::string& path, const TPathFrame* frames, int count, const double* cameraZ,
                              const TOutputOptions& options) {
  return WriteOutputFile(path, ScriptWriter(frames, count, cameraZ), options);
}

TScriptEnd ParseScript(std::string_view text, TFrameBuffer& frames) {
  TScriptEnd end;
  int count = 0;
  int line = 0;
  std::size_t pos = 0;
  while (pos < text.size() && count < MaxFrames) {
    const std::string_view rest = NextLine(text, pos);
    ++line;

    // The fields of the line, up to six.
    std::string_view fields[6];
    int found = 0;
    // Blanks at the end of a line leave start at the line's end, and the empty piece is not
    // counted as a field.
    for (std::size_t i = 0; i < rest.size() && found < 6;) {
      while (i < rest.size() && IsBlank(rest[i])) ++i;
      const std::size_t start = i;
      while (i < rest.size() && !IsBlank(rest[i])) ++i;
      if (i > start) fields[found++] = rest.substr(start, i - start);
    }
    if (found == 0) continue;  // a line of blanks

    double values[5] = {0, 0, 0, 0, 0};
    // A short line is bad from the start, yet its fields are still converted: "1 2 3" gives 1, 2,
    // 3, 0, 0, and "1 2 x 4 5" gives 1, 2, 0, 0, 0.
    bool bad = found < 5;
    for (int k = 0; k < std::min(found, 5); ++k) {
      const std::optional<double> v = FieldValue(fields[k]);
      if (!v) {
        bad = true;
        break;
      }
      values[k] = *v;
    }
    std::optional<double> targetZ;
    if (!bad && found == 6) targetZ = FieldValue(fields[5]);
    // Stored before the bad line ends the loop, because that line counts as a frame too.
    frames.Frames[static_cast<std::size_t>(count++)] = {values[0], values[1], values[2], values[3], values[4], targetZ};
    if (bad) {
      end.BadLine = line;
      break;
    }
  }
  frames.LastFrame = static_cast<std::int16_t>(count - 1);
  // A full buffer leaves the rest unread: say where it starts, if anything but blanks follows.
  if (end.BadLine == 0 && count == MaxFrames)
    while (pos < text.size()) {
      // Counting goes on from the lines already parsed, so the number reported is the line's place
      // in the whole text.
      ++line;
      if (!IsBlankLine(NextLine(text, pos))) {
        end.UnreadLine = line;
        break;
      }
    }
  return end;
}

TResult<TScriptEnd> LoadScriptFile(const std::string& path, TFrameBuffer& frames) {
  // Set before anything can fail, so that each error return below leaves an empty script rather
  // than the frames of an earlier one.
  frames.LastFrame = -1;
  TResult<std::unique_ptr<TFileStream>> opened = OpenInputFile(path);
  if (!opened) return opened.TakeError();
  TFileStream& in = *opened.Value();
  std::string text;
  char buffer[65536];
  while (text.size() < kMaxScriptBytes) {
    // The last read is cut to what the limit still allows, so the text cannot grow past it.
    const std::size_t n = in.Read(buffer, std::min(sizeof buffer, kMaxScriptBytes - text.size()));
    if (n == 0) break;
    text.append(buffer, n);
  }
  // A read of 0 bytes ends the loop at the end of the file and on an error alike; the error number
  // tells them apart.
  if (in.LastErrno() != 0) return TError::Failure("cannot be read: " + SystemErrorText(in.LastErrno()), path);
  const bool truncated = in.Position() < in.Size();
  if (truncated) {
    // Cut short by the limit: the line it fell into is not read.
    const std::size_t lastEnd = text.find_last_of("\r\n");
    // Half a number could pass for a whole one, so only text up to the last line end is kept.
    // Without any line end nothing is kept, and the script loads empty.
    text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
  }
  TScriptEnd end = ParseScript(text, frames);
  // Set after parsing, since ParseScript returns a fresh result that knows only the text it was
  // given.
  end.Truncated = truncated;
  return end;
}

std::string ScriptEndWarning(const std::string& path, const TScriptEnd& end, const TFrameBuffer& frames) {
  const std::string frameCount = std::to_string(frames.Count()) + (frames.Count() == 1 ? " frame" : " frames");
  // Only one reason is told, the one that stopped the parser first: a truncated file with a bad
  // line is reported for the bad line alone.
  if (end.BadLine > 0)
    return path + ": line " + std::to_string(end.BadLine) + " is not five numbers: the script ends there, after " +
           frameCount;
  if (end.UnreadLine > 0)
    return path + ": line " + std::to_string(end.UnreadLine) +
           " and those after it are not read: a script holds at most " + std::to_string(MaxFrames) + " frames";
  if (end.Truncated)
    return path + ": the file is longer than " + std::to_string(kMaxScriptBytes >> 20) +
           " MiB: what follows is not read, and the script ends after " + frameCount;
  return {};
}

}  // namespace moravane
