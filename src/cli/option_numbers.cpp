/*
 * Reads decimal numbers from option text and words the refusals. ReadNumber does the parsing,
 * NumberProblem adds the range and the whole-number rule, and WholeNumberOf and the two validators
 * rest on NumberProblem. These hand back a result or a reason, while Numbers and UsageCheck throw
 * a TUsageError.
 */
#include "cli/option_numbers.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace moravane::cli {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A bound as the message shows it: whole bounds in all their digits.
std::string BoundText(long double v, bool whole) {
  char buf[64];
  // %Lg would show a whole bound of 1000000 as 1e+06.
  std::snprintf(buf, sizeof buf, whole ? "%.0Lf" : "%Lg", v);
  return buf;
}

}  // namespace

TResult<double> ReadNumber(std::string_view text) {
  const TResult<double> none = TResult<double>::Fail(Quoted(text) + " is not a number");
  // from_chars reads decimal digits, a point and an exponent after a '-', and "inf" and "nan" as
  // words: no hex (without chars_format::hex), no spaces. A '+' is ours to take.
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    // Without this "+-5" would pass, as from_chars accepts the "-5" that is left.
    if (!digits.empty() && digits.front() == '-') return none;
  }
  double v = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  // from_chars stops at the first character it cannot use, so "12abc" is caught by end. "1e999" is
  // read to its end and falls to the next check.
  if (digits.empty() || end != digits.data() + digits.size() || error == std::errc::invalid_argument) return none;
  if (error == std::errc::result_out_of_range || !std::isfinite(v))
    return TResult<double>::Fail(std::string(text) + " is not a finite number");  // as the view settings say it
  return v;
}

std::string NumberProblem(std::string_view text, long double lo, long double hi, bool whole) {
  TResult<double> read = ReadNumber(text);
  if (!read) return read.Error().Reason;
  // Refuses "1e3" and "5.0", which ReadNumber takes; a misplaced sign as in "5-3" has failed there
  // already.
  if (whole && text.find_first_not_of("+-0123456789") != std::string_view::npos)
    return Quoted(text) + " is not a whole number";
  // Whole numbers beyond what a double holds exactly are compared in full.
  long double v = read.Value();
  if (whole) {
    std::string_view digits = text.front() == '+' || text.front() == '-' ? text.substr(1) : text;
    unsigned long long magnitude = 0;
    // As a double 9007199254740993 becomes 9007199254740992; the integer keeps the last digit.
    // Beyond 64 bits this fails and the double's value stands.
    if (std::from_chars(digits.data(), digits.data() + digits.size(), magnitude).ec == std::errc())
      v = text.front() == '-' ? -static_cast<long double>(magnitude) : static_cast<long double>(magnitude);
  }
  if (v < lo || v > hi) return std::string(text) + " is outside " + BoundText(lo, whole) + ".." + BoundText(hi, whole);
  return {};
}

std::optional<int> WholeNumberOf(std::string_view text, int lo, int hi) {
  if (!NumberProblem(text, lo, hi, true).empty()) return std::nullopt;
  // Cannot fail or overflow: NumberProblem has passed the text, and both bounds are ints.
  return static_cast<int>(ReadNumber(text).Value());
}

CLI::Validator NumberIn(long double lo, long double hi) {
  return CLI::Validator([lo, hi](std::string& text) { return NumberProblem(text, lo, hi, false); },
                        "NUMBER in " + BoundText(lo, false) + ".." + BoundText(hi, false));
}

CLI::Validator WholeNumberIn(long double lo, long double hi) {
  return CLI::Validator([lo, hi](std::string& text) { return NumberProblem(text, lo, hi, true); },
                        "INT in " + BoundText(lo, true) + ".." + BoundText(hi, true));
}

void TellUsageMistakesOurWay(CLI::App& app) {
  app.failure_message([](const CLI::App* failed, const CLI::Error& e) {
    return "moravane-cli: " + CLI::FailureMessage::simple(failed, e);
  });
}

std::vector<double> Numbers(const std::string& option, const std::string& text, std::size_t count) {
  std::vector<double> values;
  std::size_t start = 0;
  // With <= a trailing comma, as in "1,2,", still yields an empty last part, which ReadNumber
  // refuses.
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    TResult<double> v = ReadNumber(part);
    if (!v) throw TUsageError{option + ": " + v.Error().Reason};
    values.push_back(v.Value());
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Counted last, so a bad number is told before a wrong count.
  if (values.size() != count)
    throw TUsageError{option + ": expected " + std::to_string(count) + " numbers separated by commas, got \"" + text +
                      "\""};
  return values;
}

void UsageCheck(TResult<void> stored) {
  if (!stored) throw TUsageError{stored.Error().Reason};
}

}  // namespace moravane::cli
