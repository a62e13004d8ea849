#pragma once
// Numbers in the values of command-line options ("--light 45,135", "--sky-view 0.6"), read by one
// rule for every option: decimal numbers, finite, separated by commas, as many as the option takes.
// A mistake is a usage mistake that names the option.

#include <cstddef>
#include <string>
#include <vector>

namespace moravane::cli {

// A usage mistake in an option's value: reported with the option's name, exit status 2.
struct TUsageError {
  std::string Message;
};

// The count numbers of text, or a TUsageError thrown that says what is wrong.
std::vector<double> Numbers(const std::string& option, const std::string& text, std::size_t count);

}  // namespace moravane::cli
