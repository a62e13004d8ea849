#pragma once
// TFlatImage: the map seen from straight above, one pixel per grid point coloured by height,
// stretched over a box whose longer side is BoxSize pixels and whose proportions are the grid's.
// The parameters editor places camera and target on it; the path editor draws flight paths on it.
//
// It knows nothing of the net. Its user fills it in this order:
//   BoxSize = ...; SizeToGrid({cols, rows}); MaxZ = ...; MinZ = ...;
//   PlotHeight({col - 1, row - 1}, z) for every grid point; ShowPlan();
// and then shows Picture at (Left, Top) in its window.
//
// Colours: on a true-colour display a ramp from blue (lowest) through light green to red
// (highest); on a display of 8 bits per pixel or fewer 15 bands of the 16 contour colours, from
// black (lowest) to grey (highest). Heights outside MinZ..MaxZ (a point without a height is -1)
// still get a colour: the true-colour components keep their low 8 bits, and the bands stay inside
// the table (below the lowest band black or white, above the highest grey).

#include <cstdint>

#include "gfx/bitmap.h"
#include "gfx/geometry.h"
#include "platform/display.h"

namespace moravane {

class TFlatImage {
 public:
  // An image for the display's colour depth, 200 x 200 pixels at (0, 0) until sized.
  explicit TFlatImage(const TDisplay& display = TDisplay::TrueColour());
  virtual ~TFlatImage() = default;

  TBitmap Plan;            // one pixel per grid point (X = column - 1, Y = row - 1)
  std::int16_t MinZ = 0;   // height shown with the lowest colour
  std::int16_t MaxZ = 1000;  // height shown with the highest colour
  std::int16_t BoxSize = 200;  // pixels of the longer side of the displayed image

  // The control's place and size in its window, in pixels; SizeToGrid keeps its centre.
  int Left = 0;
  int Top = 0;
  int Width = 200;
  int Height = 200;
  // What the control shows: Plan stretched to Width x Height by ShowPlan.
  TBitmap Picture;

  // Plan becomes grid.X x grid.Y pixels; the control's longer side becomes BoxSize and the other
  // side keeps the grid's proportions (rounded, halves to even), about the same centre.
  virtual void SizeToGrid(TPoint grid);
  // Sets pixel (X, Y) of Plan to the colour of height z. Does not allocate.
  virtual void PlotHeight(TPoint pixel, std::int16_t z);
  // Picture becomes Plan stretched over the control's Width x Height.
  virtual void ShowPlan();

  // The colour of height z under the current MinZ and MaxZ (what PlotHeight sets).
  TColour HeightColour(std::int16_t z) const;

 private:
  TDisplay Display_;
};

}  // namespace moravane
