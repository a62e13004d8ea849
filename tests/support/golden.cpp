/*
 * Turns a picture comparison into a message, where an empty string means agreement. The stored PNG
 * is decoded to a bitmap, checked for presence, then size, then pixels, and a failed check saves
 * pictures for inspection before it reports. Setting the update variable skips the comparison and
 * writes the stored file.
 */
#include "support/golden.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/picture_file.h"
#include "support/map_fixture.h"

namespace moravane::testing {

TBitmap ReadPngForTest(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Set before PNG_IMAGE_SIZE, which derives the buffer size from the format: three bytes a pixel,
  // whatever the PNG stores.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // The zero row stride asks for packed rows, which the index below relies on. With no background
  // given, transparent pixels blend onto the zeroed buffer, that is, onto black.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  TBitmap out(static_cast<int>(image.width), static_cast<int>(image.height));
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x) {
      // In a picture 4 wide, pixel (2, 1) starts at byte (1 * 4 + 2) * 3 = 18.
      const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
      out.SetPixel(x, y, Rgb(p[0], p[1], p[2]));
    }
  return out;
}

std::string CompareWithGolden(const TBitmap& actual, const std::string& goldenName) {
  namespace fs = std::filesystem;
  const fs::path golden = fs::path(MORAVANE_SOURCE_DIR) / "tests" / "golden" / (goldenName + ".png");
  const char* update = std::getenv("MORAVANE_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    fs::create_directories(golden.parent_path());
    TResult<void> written = WritePngFile(actual, golden.string());
    return written ? std::string() : "cannot write " + golden.string() + ": " + written.Error().Message();
  }
  const TBitmap expected = ReadPngForTest(golden.string());
  const std::string out = TestOutputDir() + "/" + goldenName;
  auto keep = [&]() {
    (void)WritePngFile(actual, out + ".actual.png");
    // Without equal sizes there is no pixel to pair with, so only the actual picture is kept.
    if (expected.Width() != actual.Width() || expected.Height() != actual.Height()) return;
    TBitmap diff(actual.Width(), actual.Height());
    for (int y = 0; y < actual.Height(); ++y)
      for (int x = 0; x < actual.Width(); ++x) {
        TColour a = actual.GetPixel(x, y);
        // Halving and adding 128 maps 0 to 128 and 255 to 255, so a faded pixel can't be mistaken
        // for pure red.
        diff.SetPixel(x, y,
                      a == expected.GetPixel(x, y)
                          ? Rgb(128 + RedOf(a) / 2, 128 + GreenOf(a) / 2, 128 + BlueOf(a) / 2)
                          : Rgb(255, 0, 0));
      }
    (void)WritePngFile(diff, out + ".diff.png");
  };
  // Tested before the sizes, or an absent golden would be reported as a size mismatch.
  if (expected.IsEmpty()) {
    keep();
    return "no golden picture " + golden.string() + " (the actual one is " + out +
           ".actual.png; MORAVANE_UPDATE_GOLDEN=1 writes it)";
  }
  if (expected.Width() != actual.Width() || expected.Height() != actual.Height()) {
    keep();
    return "size " + std::to_string(actual.Width()) + "x" + std::to_string(actual.Height()) + " differs from golden " +
           std::to_string(expected.Width()) + "x" + std::to_string(expected.Height());
  }
  int differing = 0;
  for (int y = 0; y < actual.Height(); ++y)
    for (int x = 0; x < actual.Width(); ++x)
      // Compare colours, not stored values: an indexed picture is read back as true colour.
      differing += actual.GetPixel(x, y) != expected.GetPixel(x, y);
  if (differing == 0) return {};
  keep();
  return std::to_string(differing) + " pixels differ from " + golden.string() + "; see " + out + ".actual.png and " +
         out + ".diff.png";
}

}  // namespace moravane::testing
