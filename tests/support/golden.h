#pragma once
// Golden pictures: a test's picture compared pixel by pixel with a PNG kept in the source tree.
// On a mismatch the actual picture and a difference picture (changed pixels red on a faded copy)
// are written to the test output folder. With MORAVANE_UPDATE_GOLDEN=1 in the environment the
// golden file is written from the actual picture instead (review it before committing).

#include <string>

#include "gfx/bitmap.h"

namespace moravane::testing {

// The outcome of a comparison: empty when the pictures agree, else what differs and where the
// actual and difference pictures were written.
std::string CompareWithGolden(const TBitmap& actual, const std::string& goldenName);

// Reads an 8-bit RGB, RGBA, grey or palette PNG into a true-colour bitmap; empty on failure.
TBitmap ReadPngForTest(const std::string& path);

}  // namespace moravane::testing
