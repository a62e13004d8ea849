// Feeds arbitrary bytes to the map reader: it must refuse or load them without reading or writing
// out of bounds, and a loaded net must be whole: every point and cell of its grid, and the four
// corners of every cell among the points (what projecting and drawing rely on).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/net.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  moravane::TNet net;
  // Keeps each run small: grids of up to 8192 points still take the loader through several
  // chunks of records, and larger ones are refused, or refused early, the same way.
  net.MaxGridPoints = 1 << 13;
  moravane::TMemoryStream stream(data, size);
  moravane::TResult<void> loaded = net.LoadFromStream(stream);
  if (loaded) {
    const auto& h = net.Header;
    const std::int64_t cols = h.GridCols, points = cols * h.GridRows, cells = (cols - 1) * (h.GridRows - 1);
    if (net.PointCount() != points || net.PointCount() != points) std::abort();
    if (net.CellCount() != cells || net.CellCount() != cells) std::abort();
    moravane::T3DObject::TFirstPointWalk corners = net.FirstPointsFrom(0);
    for (std::int32_t i = 0; i < net.CellCount(); ++i) {
      const std::int64_t first = corners.Next();
      if (first < 1 || first + cols + 1 > points) std::abort();
    }
  } else if (loaded.Error().Reason.empty()) {
    std::abort();  // every refusal says why
  }
  return 0;
}
