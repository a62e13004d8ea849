/*
 * Projects one cell on its own: the four corners are normalised, given outcodes and, where inside
 * the view, pixels, and BuildCellPolygon makes from these the outline that the pan then shifts.
 */
#include "projection/project_cell.h"

#include "projection/cell_polygon.h"
#include "projection/projection_frame.h"

namespace moravane {

int ProjectCell(const TNet& net, const TViewTransform& view, double distance, long double zScale, std::int32_t index,
                TPoint16* out) {
  if (index < 1 || index > net.CellCount()) return 0;
  const std::int32_t firstPoint = net.FirstPointOf(index);
  const TProjectionFrame frame(net, view, distance, zScale);
  if (!frame.Usable()) return 0;

  TViewPoint corners[4];
  std::uint8_t codes[4];
  TCornerPixel pixels[4];
  for (int k = 0; k < 4; ++k) {
    const auto point = net.GetPoint(TNet::CornerIndex(k + 1, frame.GridCols(), firstPoint));
    if (!point) return 0;
    corners[k] = frame.NormalisedFromMap(*point);
    codes[k] = OutCode3D(corners[k]);
    // Code 0 alone does not mean a pixel: ScreenFromNormalised still refuses a corner at the
    // camera.
    if (codes[k] == 0) pixels[k].Placed = frame.ScreenFromNormalised(corners[k], pixels[k].Pixel);
  }

  const int count = BuildCellPolygon(frame, corners, codes, pixels, out);
  ShiftByPan(out, count, frame);
  return count;
}

}  // namespace moravane
