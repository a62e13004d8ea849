#include "import/entry_table.h"

#include "util/text.h"

namespace moravane {

TResult<void> ForEachEntry(std::string_view text, const std::function<std::string_view(std::string_view line)>& withoutComment,
                           const std::function<TResult<void>(std::string_view entry)>& take) {
  const bool lines = text.find('\n') != std::string_view::npos;
  long long lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t eol = text.find('\n');
    std::string_view line = withoutComment(text.substr(0, eol));
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    while (!line.empty()) {
      const std::size_t sep = line.find_first_of(",;");
      const std::string_view entry = Trimmed(line.substr(0, sep));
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
