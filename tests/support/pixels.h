#pragma once
// Pixel counts and comparisons of pictures, for the tests of every layer that draws.

#include "gfx/bitmap.h"

namespace moravane::testing {

// The number of pixels of the colour.
inline int CountColour(const TBitmap& b, TColour colour) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += b.GetPixel(x, y) == colour;
  return n;
}

// The number of pixels that differ between two bitmaps of the same size.
inline int CountDifferences(const TBitmap& a, const TBitmap& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.GetPixel(x, y) != b.GetPixel(x, y);
  return n;
}

// Whether two bitmaps have the same size and the same pixels.
inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() && CountDifferences(a, b) == 0;
}

}  // namespace moravane::testing
