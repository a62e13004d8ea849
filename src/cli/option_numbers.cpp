#include "cli/option_numbers.h"

#include <cmath>
#include <cstdlib>

namespace moravane::cli {

std::vector<double> Numbers(const std::string& option, const std::string& text, std::size_t count) {
  std::vector<double> values;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    double v = std::strtod(part.c_str(), &end);
    if (part.empty() || end == part.c_str() || *end != '\0')
      throw TUsageError{option + ": \"" + part + "\" is not a number"};
    if (!std::isfinite(v)) throw TUsageError{option + ": \"" + part + "\" is not a finite number"};
    values.push_back(v);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (values.size() != count)
    throw TUsageError{option + ": expected " + std::to_string(count) + " numbers separated by commas, got \"" + text +
                      "\""};
  return values;
}

}  // namespace moravane::cli
