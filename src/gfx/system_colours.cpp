#include "gfx/system_colours.h"

namespace moravane {
namespace {

TSystemColours MakeStandard() {
  // Slots 0..9 and 246..255; inverting a slot index (i xor 255) gives the complementary colour's
  // slot for the pure colours, which is why the two halves are laid out this way.
  static constexpr TPaletteEntry kLow[10] = {
      {0, 0, 0, 0},     {128, 0, 0, 0},   {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
      {128, 0, 128, 0}, {0, 128, 128, 0}, {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
  };
  static constexpr TPaletteEntry kHigh[10] = {
      {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},   {0, 255, 0, 0},
      {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0}, {255, 255, 255, 0},
  };
  TSystemColours s;
  s.ReservedCount = 20;
  for (int i = 0; i < 10; ++i) {
    s.Palette.Entries[i] = kLow[i];
    s.Palette.Entries[246 + i] = kHigh[i];
  }
  return s;
}

}  // namespace

const TSystemColours& StandardSystemColours() {
  static const TSystemColours kStandard = MakeStandard();  // immutable after first use
  return kStandard;
}

}  // namespace moravane
