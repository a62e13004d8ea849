/*
 * Builds a small net with starting view values and paints it as a wireframe. Each paint derives
 * the camera angles and view transform afresh from the header and the control's size, projects the
 * whole net into Projector_, and passes the resulting polygons to DrawPreviewCell in drawing
 * order. Changed header values therefore show at the next paint.
 */
#include "render/preview_net.h"

#include <algorithm>

#include "projection/camera_angles.h"
#include "projection/view_transform.h"
#include "render/drawing_order.h"

namespace moravane {

TPreviewNet::TPreviewNet() {
  Header.Magnification = 50;
  Header.Perspective = Real48::From(200.0L);
  Header.VerticalScale = Real48::From(50.0L);
  Header.GridCols = kGridSide;
  Header.GridRows = kGridSide;
  Header.MapWidth = 1000;
  Header.MapHeight = 1000;
  Header.HeightDivisor = 10;
  Header.NetScale = 100;
  Header.MapUnits = 0;
  Header.CameraX = 500.0;
  Header.CameraY = 0.0;
  Header.CameraZ = 30.0;
  Header.TargetX = 0.0;
  Header.TargetY = 0.0;
  Header.TargetZ = 0.0;
  RebuildGrid(kGridSide, kGridSide, -500.0L, 500.0L, -500.0L, 500.0L);
}

void TPreviewNet::RebuildGrid(std::int16_t rows, std::int16_t cols, long double xMin, long double xMax,
                              long double yMin, long double yMax) {
  ClearNet();
  if (BuildGrid(rows, cols)) (void)LayoutGrid(rows, cols, xMin, xMax, yMin, yMax);
}

void TPreviewNet::Paint(TCanvas& canvas) {
  const TCameraAngles angles = CameraAngles(CameraOf(Header), TargetOf(Header));
  if (angles.Distance == 0) return;

  // The control is the picture; a side beyond the 16-bit range is held at it.
  const TBitmap& control = canvas.Bitmap();
  const auto side = [](int v) { return static_cast<std::int16_t>(std::clamp(v, 0, 32767)); };
  const TViewTransform view = SetupView(side(control.Width()), side(control.Height()), kViewDistance, angles.Azimuth,
                                        angles.Polar, MagFactorOf(Header));
  // The height factor includes the unit factor (100 for MapUnits 2).
  (void)Projector_.Project(*this, view, static_cast<double>(angles.Distance), ZScaleOf(Header));

  const int order = DrawingOrder(angles.Azimuth);
  TCanvasGuard guard(canvas);
  canvas.SetBrushColour(Rgb(255, 255, 255));
  canvas.SetPen({Rgb(0, 0, 0), 1, TPenStyle::Solid});
  // The pen must simply replace what is there; a mix mode left set by the caller could alter the
  // outlines.
  canvas.SetMixMode(TMixMode::CopyPen);
  // The buffer lives for one call only, so a polygon must be drawn before the visitor returns and
  // must not be kept.
  VisitCells(order, Header.GridCols, Header.GridRows, CellCount(), [&](std::int32_t index) {
    TPoint16 buffer[kMaxCellVertices];
    DrawPreviewCell(canvas, index, Projector_.Polygons().Of(index, buffer));
    return true;
  });
}

void TPreviewNet::DrawPreviewCell(TCanvas& canvas, std::int32_t index, std::span<const TPoint16> polygon) {
  const TGridCell* cell = GetCell(index);
  // The null test comes first because the terrain code is read through the same pointer.
  if (cell == nullptr || polygon.empty() || cell->Terrain < 0) return;
  canvas.Polygon(polygon.data(), static_cast<int>(polygon.size()));
}

}  // namespace moravane
