#pragma once
// TSystemColours: what a display with a hardware palette keeps for itself: the number of reserved
// (static) colours and its 256-entry system palette. The display hands one out; indexed bitmaps
// keep a copy, because plain colours on an indexed picture are matched to these static colours.

#include "gfx/log_palette.h"

namespace moravane {

struct TSystemColours {
  // Reserved colours: the first ReservedCount / 2 and the last ReservedCount / 2 palette slots.
  int ReservedCount = 20;
  // The system palette; its reserved slots hold the static colours.
  TLogPalette Palette;

  // Static slots at each end of the palette: ReservedCount / 2, kept in 0..128.
  int ReservedHalf() const {
    int h = ReservedCount / 2;
    return h < 0 ? 0 : (h > 128 ? 128 : h);
  }
  // Whether palette slot i is one of the static colours.
  bool IsStaticSlot(int i) const {
    int h = ReservedHalf();
    return i < h || i >= TLogPalette::kEntryCount - h;
  }
};

// The 20 static colours of a 256-colour display in slots 0..9 and 246..255, black between them.
const TSystemColours& StandardSystemColours();

}  // namespace moravane
