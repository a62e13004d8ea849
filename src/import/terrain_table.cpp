#include "import/terrain_table.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "model/codes.h"
#include "platform/file_input.h"
#include "util/text.h"

namespace moravane {
namespace {

constexpr std::int64_t kMaxTableFile = 1 << 20;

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
  const bool lines = text.find('\n') != std::string_view::npos;
  long long lineNumber = 0;
  while (!text.empty() || lineNumber == 0) {
    ++lineNumber;
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    line = line.substr(0, line.find('#'));
    auto fail = [&](std::string reason) {
      TError e = TError::Failure(std::move(reason));
      if (lines) e.Line = lineNumber;
      return TResult<TTerrainTable>(std::move(e));
    };
    while (!line.empty()) {
      const std::size_t sep = line.find_first_of(",;");
      const std::string_view entry = Trimmed(line.substr(0, sep));
      line = sep == std::string_view::npos ? std::string_view() : line.substr(sep + 1);
      if (entry.empty()) continue;
      const std::size_t eq = entry.find('=');
      long long cls;
      if (eq == std::string_view::npos || !WholeNumber(Trimmed(entry.substr(0, eq)), cls))
        return fail("\"" + std::string(entry) + "\" is not an entry CLASS=CODE");
      const int code = TerrainCodeNamed(Trimmed(entry.substr(eq + 1)));
      if (code < 0)
        return fail("\"" + std::string(entry) + "\": the terrain code is not 0..23 or a terrain's name");
      if (!table.emplace(cls, code).second) return fail("class " + std::to_string(cls) + " is listed twice");
    }
  }
  if (table.empty()) return TResult<TTerrainTable>::Fail("the terrain table has no entries");
  return table;
}

TResult<TTerrainTable> LoadTerrainTable(const std::string& fileOrTable) {
  if (!IsReadableFile(fileOrTable)) {
    if (fileOrTable.find('=') == std::string::npos) {
      // Meant as a file name: say why it cannot be read.
      if (auto input = OpenInputFile(fileOrTable); !input) return input.TakeError();
    }
    return ParseTerrainTable(fileOrTable);
  }
  auto bytes = ReadInputFile(fileOrTable, kMaxTableFile);
  if (!bytes) return bytes.TakeError();
  auto table = ParseTerrainTable(std::string_view(reinterpret_cast<const char*>(bytes.Value().data()), bytes.Value().size()));
  if (!table) return table.TakeError().InFile(fileOrTable);
  return table;
}

}  // namespace moravane
