/*
 * Parses CLASS=CODE text into a map from raster class to terrain code. LoadTerrainTable gets the
 * text through the shared entry loader and has ParseTerrainTable read it; each entry is cut at its
 * first equals sign, the left side read by WholeNumber and the right by TerrainCodeNamed. The
 * first bad entry ends the parse with an error.
 */
#include "import/terrain_table.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "import/entry_table.h"
#include "model/codes.h"
#include "platform/file_input.h"
#include "util/text.h"

namespace moravane {
namespace {

constexpr std::int64_t kMaxTableFile = 1 << 20;

// The whole text must be a number, so "11a" fails, while "-5" passes. strtoll reports overflow
// only through errno, which is why errno is cleared first.
bool WholeNumber(std::string_view s, long long& value) {
  const std::string text(s);
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

}  // namespace

// "Forest or Wood" is forest.
int TerrainCodeNamed(std::string_view s) {
  long long n;
  // A number out of range is refused at once and not tried as a name.
  if (WholeNumber(s, n)) return n >= 0 && n < kTerrainCount ? static_cast<int>(n) : -1;
  for (int code = 0; code < kFirstUserTerrain; ++code) {
    std::string_view name = TerrainName(code);
    std::size_t end = 0;
    while (end < name.size() && std::isalpha(static_cast<unsigned char>(name[end]))) ++end;
    if (SameIgnoringCase(s, name.substr(0, end))) return code;
  }
  return -1;
}

TResult<TTerrainTable> ParseTerrainTable(std::string_view text) {
  TTerrainTable table;
  const auto withoutComment = [](std::string_view line) { return line.substr(0, line.find('#')); };
  TResult<void> read = ForEachEntry(text, withoutComment, [&](std::string_view entry) -> TResult<void> {
    const std::size_t eq = entry.find('=');
    long long cls;
    if (eq == std::string_view::npos || !WholeNumber(Trimmed(entry.substr(0, eq)), cls))
      return TError::Failure("\"" + std::string(entry) + "\" is not an entry CLASS=CODE");
    const int code = TerrainCodeNamed(Trimmed(entry.substr(eq + 1)));
    if (code < 0) return TError::Failure("\"" + std::string(entry) + "\": the terrain code is not 0..23 or a terrain's name");
    // emplace keeps the entry already there and reports it, so a repeated class is an error even
    // with the same code.
    if (!table.emplace(cls, code).second) return TError::Failure("class " + std::to_string(cls) + " is listed twice");
    return {};
  });
  if (!read) return read.TakeError();
  if (table.empty()) return TResult<TTerrainTable>::Fail("the terrain table has no entries");
  return table;
}

TResult<TTerrainTable> LoadTerrainTable(const std::string& fileOrTable) {
  return LoadEntryTable(fileOrTable, '=', kMaxTableFile, ParseTerrainTable);
}

}  // namespace moravane
