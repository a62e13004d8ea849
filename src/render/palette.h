#pragma once
// The logical palette a picture carries for its colour scheme. It matters on a display with a
// hardware palette, where palette-relative colours are matched against it; in true colour it is
// only carried along.

#include "gfx/log_palette.h"
#include "model/map_header.h"
#include "platform/display.h"

namespace moravane {

// The 256 entries for the header's ColourScheme: the display's first reserved colours at both
// ends, BaseGreens, the scheme's ramps, the water colour and the "Sky blue" and "Mars pink"
// backgrounds (layout in palette.cpp). Flags are 0 except in the copied system colours.
TLogPalette BuildPalette(const TMapHeader& header, const TDisplay& display);

}  // namespace moravane
