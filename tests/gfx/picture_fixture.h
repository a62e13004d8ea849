#pragma once
// Helpers for the graphics tests: pictures as text masks, pixel counts, files in the test output
// directory, and ImageMagick's identify as an independent reader.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gfx/bitmap.h"
#include "support/pixels.h"

namespace moravane::test {

// The area of a picture as rows of '#' (pixel differs from background) and '.'.
std::string Mask(const TBitmap& b, const TRect& area, TColour background);
using testing::CountColour;
using testing::CountDifferences;
// A path in the test output directory (MORAVANE_TEST_OUTPUT, else the system's temporary
// directory), which is created when missing.
std::string OutputPath(const std::string& name);
// Writes the picture as PNG into the output directory, for a look after a failure.
void SaveForInspection(const TBitmap& b, const std::string& name);
// Writes bytes to a file of the test's output (the program's own writer lives a layer above).
bool WriteTestFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
// What identify says about a file with the format (for example "%w %h %z"); none when identify
// is not installed or fails.
std::optional<std::string> Identify(const std::string& path, const std::string& format);
// Whether identify is installed.
bool HaveIdentify();

}  // namespace moravane::test
