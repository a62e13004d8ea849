#pragma once
// The view settings an imported map starts with: true proportions (vertical scale 1), the
// "Summer" scheme ("BMP Overlay" with an aerial image), light from the north-west, a white
// background, and a camera south-east of the map, above its highest point, looking at its centre
// from just far enough to see all of it in a picture of 800 x 600.

#include "model/net.h"

namespace moravane {

// Sets every view setting of a net whose geometry, heights and height range are filled in.
void SetImportView(TNet& net, bool overlay);

}  // namespace moravane
