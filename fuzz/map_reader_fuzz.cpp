// Feeds arbitrary bytes to the map reader: it must refuse or load them without reading or writing
// out of bounds, and a loaded net must be whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/net.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  moravane::TNet net;
  net.MaxGridPoints = 1 << 16;  // keeps each run small; larger grids are refused the same way
  moravane::TMemoryStream stream(data, size);
  moravane::TResult<void> loaded = net.LoadFromStream(stream);
  if (loaded) {
    const auto& h = net.Header;
    const long long points = static_cast<long long>(h.GridCols) * h.GridRows;
    if (net.PointCount != points || net.GetPoint(static_cast<std::int32_t>(points)) == nullptr) std::abort();
    net.RecomputeCells();
  } else if (loaded.Error().Reason.empty()) {
    std::abort();  // every refusal says why
  }
  return 0;
}
