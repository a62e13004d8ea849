#include "projection/project_cell.h"

#include "projection/cell_polygon.h"
#include "projection/projection_frame.h"

namespace moravane {

bool ProjectCell(TNet& net, const TViewTransform& view, double distance, long double zScale, std::int32_t index) {
  if (index < 1 || index > net.CellCount()) return true;
  TGridCell& cell = *net.GetCell(index);
  const TProjectionFrame frame(net, view, distance, zScale);
  if (!frame.Usable()) {
    ClearCellPolygon(cell);
    return true;
  }

  TViewPoint corners[4];
  std::uint8_t codes[4];
  TCornerPixel pixels[4];
  for (int k = 0; k < 4; ++k) {
    const TGridPoint* point = net.GetPoint(TNet::CornerIndex(k + 1, frame.GridCols(), cell));
    if (point == nullptr) {
      ClearCellPolygon(cell);
      return true;
    }
    corners[k] = frame.NormalisedFromMap(*point);
    codes[k] = OutCode3D(corners[k]);
    if (codes[k] == 0) pixels[k].Placed = frame.ScreenFromNormalised(corners[k], pixels[k].Pixel);
  }

  TPoint16 polygon[kMaxCellVertices];
  const int count = BuildCellPolygon(frame, corners, codes, pixels, polygon);
  return StoreCellPolygon(cell, polygon, count, frame, net.PolygonLane(0), /*reuseOld=*/true);
}

}  // namespace moravane
