#pragma once
// Numbers in the values of command-line options ("--light 45,135", "--sky-view 0.6", "--jobs 8"),
// read by one rule for every option of every command: decimal numbers (digits, a point, an
// exponent, a sign), finite, no hex ("0x10"), no spaces; whole numbers are digits and a sign
// alone. A mistake is a usage mistake that names the option: "--jobs: \"0x10\" is not a number".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace CLI {
class App;
class Validator;
}

namespace moravane::cli {

// A usage mistake in an option's value: reported with the option's name, exit status 2.
struct TUsageError {
  std::string Message;
};

// The number text holds, or why it holds none, in words that follow the option's name:
// "\"0x10\" is not a number", "nan is not a finite number" (the reason, no file).
TResult<double> ReadNumber(std::string_view text);

// Why text is no number (a whole one when whole) in lo..hi, in the same words ("60 is outside
// 10..50"); empty when it is one.
std::string NumberProblem(std::string_view text, long double lo, long double hi, bool whole);

// The whole number in lo..hi that text holds, or none when it holds none (NumberProblem says why).
std::optional<int> WholeNumberOf(std::string_view text, int lo, int hi);

// The check of a CLI11 option that takes a number in lo..hi, run on its text before CLI11
// converts it.
CLI::Validator NumberIn(long double lo, long double hi);
CLI::Validator WholeNumberIn(long double lo, long double hi);

// Usage mistakes that the command-line parser finds are told as the commands' own are
// ("moravane-cli: --jobs: \"0x10\" is not a number"), with the hint about --help. Set on the
// application before its subcommands are added.
void TellUsageMistakesOurWay(CLI::App& app);

// The count numbers of text, separated by commas, or a TUsageError thrown that says what is wrong.
std::vector<double> Numbers(const std::string& option, const std::string& text, std::size_t count);

// A setting stored by a setter that names the option in its reasons (params/view_settings.h), or
// its refusal thrown as a TUsageError.
void UsageCheck(TResult<void> stored);

}  // namespace moravane::cli
