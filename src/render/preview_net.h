#pragma once
// TPreviewNet: the coarse wireframe preview of the parameters editor. It is a net of its own (at
// most 21 x 21 points) that the editor fills with a reduced copy of the map and with the view
// settings being edited. Each paint projects the whole net with the same transform and
// projection as the main picture, but with a viewing distance of 200, and paints every cell as a
// white polygon with a black outline, back to front, so that hidden lines are removed. There is
// no background, no palette, no text and no overlay: only the canvas it is given.

#include <cstdint>
#include <span>

#include "gfx/canvas.h"
#include "model/net.h"
#include "projection/projector.h"

namespace moravane {

class TPreviewNet : public TNet {
 public:
  // The viewing distance of the preview, in pixels.
  static constexpr std::int16_t kViewDistance = 200;
  // Points per side of the grid the constructor builds.
  static constexpr std::int16_t kGridSide = 21;

  // A 21 x 21 grid laid out over -500..500 on both axes with every point at height -1, and the
  // header's starting values: Magnification 50, Perspective 200.0, VerticalScale 50.0, map
  // 1000 x 1000, HeightDivisor 10, NetScale 100, MapUnits 0, camera (500, 0, 30), target (0, 0, 0).
  // The editor replaces them all before the first paint.
  TPreviewNet();

  // Empties the net and builds a grid of rows x cols points over the ranges. The grid is a few
  // hundred records at most; should even those not be had, the preview shows fewer cells or none,
  // which is all a failure could change, so it is not reported.
  void RebuildGrid(std::int16_t rows, std::int16_t cols, long double xMin, long double xMax, long double yMin,
                   long double yMax);

  // Paints the wireframe onto the canvas, whose bitmap is the control: its size is the picture's.
  // Nothing is drawn when camera and target coincide. The canvas's pen, brush and mix mode are put
  // back afterwards.
  virtual void Paint(TCanvas& canvas);
  // Paints cell index's polygon with the canvas's pen and brush, all its vertices; an empty polygon,
  // a cell with a negative terrain code and a number outside the cells are skipped.
  virtual void DrawPreviewCell(TCanvas& canvas, std::int32_t index, std::span<const TPoint16> polygon);

 private:
  TProjector Projector_;  // the polygons of the last paint
};

}  // namespace moravane
