#pragma once
// The tables the import reads (a land cover's classes as terrain codes, the vectors' styles):
// entries separated by commas, semicolons or line breaks, each line's comment cut off, given as a
// file or written out in the option itself.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_input.h"
#include "util/result.h"

namespace moravane {

// Calls take with every entry of the text (trimmed; blank ones passed over), each line first
// without its comment. The first failure ends the reading; it gets the line number when the text
// has several lines.
TResult<void> ForEachEntry(std::string_view text, const std::function<std::string_view(std::string_view line)>& withoutComment,
                           const std::function<TResult<void>(std::string_view entry)>& take);

// The table in the file that fileOrTable names when it names one (a regular file of at most
// maxBytes, read through the input check), its faults naming the file; else fileOrTable itself as
// a table when it holds the mark that every entry has ('=', ':'), and why the file cannot be read
// when it does not.
template <class TParse>
auto LoadEntryTable(const std::string& fileOrTable, char mark, std::int64_t maxBytes, TParse parse)
    -> decltype(parse(std::string_view())) {
  if (!IsReadableFile(fileOrTable)) {
    if (fileOrTable.find(mark) == std::string::npos) {
      if (auto input = OpenInputFile(fileOrTable); !input) return input.TakeError();
    }
    return parse(fileOrTable);
  }
  auto bytes = ReadInputFile(fileOrTable, maxBytes);
  if (!bytes) return bytes.TakeError();
  auto table = parse(std::string_view(reinterpret_cast<const char*>(bytes.Value().data()), bytes.Value().size()));
  if (!table) return table.TakeError().InFile(fileOrTable);
  return table;
}

}  // namespace moravane
