#pragma once
// The logical palette a picture carries for its colour scheme. It matters on a display with a
// hardware palette, where palette-relative colours are matched against it; in true colour it is
// only carried along.

#include "gfx/log_palette.h"
#include "model/map_header.h"
#include "platform/display.h"
#include "render/colour_ramp.h"

namespace moravane {

// The 256 entries for the header's ColourScheme: the display's first reserved colours at both
// ends, BaseGreens, the scheme's ramps, the water colour and the "Sky blue" and "Mars pink"
// backgrounds (layout in palette.cpp). Flags are 0 except in the copied system colours.
// With a colour ramp, the scheme's part (h .. 251-h) holds the ramp instead: some 29 of its colours,
// picked at even steps along the ramp's run of colours, each at 8 brightnesses from dark to light.
TLogPalette BuildPalette(const TMapHeader& header, const TDisplay& display, const TRampTable* ramp = nullptr);

}  // namespace moravane
