#pragma once
// Relief rasters: one pixel for every grid point of a net, the first grid row at the top and the
// first column at the left, for maps and GIS tools to lay beside the perspective pictures.

#include "gfx/bitmap.h"
#include "render/view_net.h"
#include "util/result.h"

namespace moravane {

enum class TReliefLayer {
  Colour,   // what the perspective picture gives the point seen from straight above: the
            // scheme's or the ramp's colour, shaded, with the shadows and sky view the settings
            // ask for (the mean of the cells around the point; the overlay image and objects are
            // not laid over it); true colour
  Shade,    // the shading alone: the cells' mean shade, 0..255, as grey
  Shadow,   // 255 where the point is in shadow, 0 where it is lit, whatever the settings say
  SkyView,  // the part of the sky the point sees, 0..255, whatever the settings say
};

// The layer of the net's grid: a true-colour bitmap for Colour, an indexed one whose colour table
// is the grey ramp (index v is red, green and blue v) for the others. Works out the relief light
// it needs as a render does, and the colour and shade of the points on the net's threads
// (ProjectionThreads); the status from the net's StatusFactory shows both and can cancel them, an
// error of kind Cancelled. Fails for a net without a grid.
TResult<TBitmap> MakeReliefLayer(TViewNet& net, TReliefLayer layer);

}  // namespace moravane
