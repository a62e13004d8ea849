// Feeds arbitrary text to the import's terrain table reader: it must refuse it with a reason or
// give a table of terrain codes 0..23, and a table it gives, written as entries CLASS=CODE, reads
// back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "import/terrain_table.h"
#include "model/codes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace moravane;
  auto table = ParseTerrainTable(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!table) {
    if (table.Error().Reason.empty()) std::abort();  // every refusal says why
    return 0;
  }
  if (table.Value().empty()) std::abort();
  std::string text;
  for (const auto& [cls, code] : table.Value()) {
    if (code < 0 || code >= kTerrainCount) std::abort();
    text += std::to_string(cls) + "=" + std::to_string(code) + (text.size() % 3 ? ",\n" : "; ");
  }
  auto back = ParseTerrainTable(text);
  if (!back || back.Value() != table.Value()) std::abort();
  return 0;
}
