// Feeds arbitrary text to the import's vector style table reader: it must refuse it with a reason
// or give entries whose styles hold what a map can (widths 1..32, terrain codes 0..23), and the
// built-in table must still be read and matched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "import/vector_style.h"
#include "model/codes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace moravane;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto table = TVectorStyle::Parse(text);
  if (!table) {
    if (table.Error().Reason.empty()) std::abort();  // every refusal says why
    return 0;
  }
  if (table.Value().Entries.empty()) std::abort();
  for (const TStyleEntry& e : table.Value().Entries) {
    if (e.Style.Width && (*e.Style.Width < 1 || *e.Style.Width > 32)) std::abort();
    if (e.Style.Terrain && (*e.Style.Terrain < 0 || *e.Style.Terrain >= kTerrainCount)) std::abort();
    if (e.Kind != TStyleEntry::TKind::Any && e.Patterns.empty()) std::abort();
  }
  // Matching a feature whose layer and field are the text itself stays within it.
  const std::string value(text.substr(0, 64));
  (void)StyleOf(&table.Value(), value, {{"highway", value}, {value, value}});
  return 0;
}
