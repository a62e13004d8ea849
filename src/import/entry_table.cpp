/*
 * Splits a table's text into trimmed entries, line by line, and hands them one at a time to the
 * caller's parser until one fails.
 */
#include "import/entry_table.h"

#include "util/text.h"

namespace moravane {

TResult<void> ForEachEntry(std::string_view text, const std::function<std::string_view(std::string_view line)>& withoutComment,
                           const std::function<TResult<void>(std::string_view entry)>& take) {
  const bool lines = text.find_first_of("\r\n") != std::string_view::npos;
  long long lineNumber = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    ++lineNumber;
    std::string_view line = withoutComment(NextLine(text, pos));
    while (!line.empty()) {
      const std::size_t sep = line.find_first_of(",;");
      const std::string_view entry = Trimmed(line.substr(0, sep));
      // Without a separator the rest becomes empty and ends the inner loop: "1=2;;3=4" gives 1=2,
      // a blank passed over, then 3=4.
      line = sep == std::string_view::npos ? std::string_view() : line.substr(sep + 1);
      if (entry.empty()) continue;
      if (TResult<void> taken = take(entry); !taken) {
        TError e = taken.TakeError();
        if (lines) e.Line = lineNumber;
        return e;
      }
    }
  }
  return {};
}

}  // namespace moravane
