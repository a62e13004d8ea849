#pragma once
// Camera and target on the plan image of the parameters editor's "Positioning" box: the plan
// image (one pixel per grid point, stretched) sits centred in a box of W x H pixels; x grows to
// the east (right), y to the north (up), and (0, 0), the map's centre, is the box's centre.
// A click gives a position in whole map units, a stored position gives the pixel of its cross.

#include <cstdint>

#include "gfx/canvas.h"
#include "gfx/geometry.h"

namespace moravane {

// A position on the map's plane, in map units.
struct TPlanPosition {
  double X;
  double Y;
  friend constexpr bool operator==(TPlanPosition, TPlanPosition) = default;
};

class TPlanScale {
 public:
  // A box of boxWidth x boxHeight pixels holding a plan image of planWidth x planHeight pixels
  // for a map of mapWidth x mapHeight units. A plan side of 0 pixels counts as 1.
  TPlanScale(int boxWidth, int boxHeight, int mapWidth, int mapHeight, int planWidth, int planHeight);

  // The pixel of the box that shows a position, rounded to nearest (halves to even) and held in
  // 16 bits. A map side of 0 units puts every position on the centre line.
  TPoint16 MarkOf(TPlanPosition position) const;
  // The position a pixel of the box shows, rounded to whole map units (halves to even). A pixel
  // outside the plan image gives a position outside the map.
  TPlanPosition PositionOf(TPoint16 pixel) const;

 private:
  int BoxWidth_;
  int BoxHeight_;
  long double Sx_;
  long double Sy_;
};

// The crosses on the plan: the target's white, the camera's black, each a vertical and a
// horizontal stroke of 9 pixels centred on the mark (the far ends left out), pen width 2. The
// canvas's pen is put back afterwards.
void DrawTargetMark(TCanvas& canvas, TPoint16 mark);
void DrawCameraMark(TCanvas& canvas, TPoint16 mark);

}  // namespace moravane
