/*
 * Overwrites a header's view fields without testing ViewValid, so callers holding valid settings
 * must not call it.
 */
#include "model/map_header.h"

#include <cstring>

namespace moravane {

void ApplyViewDefaults(TMapHeader& header) {
  // 50 / 50 gives a view factor of 1, the top of the range.
  header.Magnification = 50;
  header.CloudDensity = 0;
  header.PanX = Real48{};
  header.PanY = Real48{};
  header.Background = 141;
  header.CameraX = 10.0;
  header.CameraY = 10.0;
  header.CameraZ = -1.0;
  header.TargetX = 100.0;
  header.TargetY = 100.0;
  header.TargetZ = -1.0;
}

}  // namespace moravane
