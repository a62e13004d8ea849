#pragma once
// Makes a believable landscape of our own: fractal heights shaped into a massif with a loch in a
// valley, terrain codes from height and slope (water, sand, forest, rock, snow, a town, a road),
// overlay objects (the road, the loch shore, a line, the summit spot), place names, and view
// settings that frame the whole map. The same size and seed always give the same map.

#include <cstdint>

#include "model/net.h"
#include "platform/status.h"
#include "util/result.h"

namespace moravane {

struct TLandscapeOptions {
  int Size = 129;           // grid points per side, 3..8192
  std::uint64_t Seed = 1;
  // Shows the progress and is polled once per grid row (Cancel, Ctrl+C); none: no progress.
  TStatus* Status = nullptr;
};

// Fills an empty net (header, grid, heights, cell values, overlays, texts). Fails, leaving the
// net empty, for a size outside 3..8192; a cancel leaves the net partly made.
TResult<void> GenerateLandscape(TNet& net, const TLandscapeOptions& options);

}  // namespace moravane
