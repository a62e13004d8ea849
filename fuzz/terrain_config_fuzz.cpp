// Feeds arbitrary bytes to the terrain colour file reader: it must stop or finish without reading
// out of bounds, and whatever a complete read gives must be written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "params/terrain_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  moravane::TTerrainSwatches swatches = moravane::DefaultTerrainSwatches();
  moravane::TMemoryStream in(data, size);
  if (!moravane::ReadTerrainConfig(in, swatches).Ok()) return 0;
  for (const std::string& name : swatches.UserNames)
    if (name.size() > 29) std::abort();
  const std::string text = moravane::TerrainConfigText(swatches);
  moravane::TTerrainSwatches back;
  moravane::TMemoryStream again(text.data(), text.size());
  if (!moravane::ReadTerrainConfig(again, back).Ok() || !(back == swatches)) std::abort();
  return 0;
}
