// Feeds arbitrary bytes to the colour ramp readers, as a palette table (first byte even) or a
// colour-relief file (odd): each must stop with an error that names a line within the text, or
// give a ramp that stretches over any map's heights with every colour in range.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <tuple>

#include "render/colour_ramp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto format = data[0] % 2 == 0 ? moravane::TColourRamp::TFormat::Gmt : moravane::TColourRamp::TFormat::Gdal;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  moravane::TResult<moravane::TColourRamp> ramp = moravane::TColourRamp::Parse(text, format, "fuzz");
  if (!ramp) {
    // The lines as the reader counts them: one more than the line ends (LF, CR LF or CR alone).
    std::int64_t lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i)
      lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    if (ramp.Error().Line > lines) std::abort();
    return 0;
  }
  for (const auto& [min, max, sea] : {std::tuple{0, 100, 0.0}, {-32768, 32767, 0.0}, {-5, -5, 10.0}, {7, 3, 5.0}}) {
    const moravane::TRampTable table = ramp.Value().ForHeights(min, max, sea);
    if (table.Colours.size() != static_cast<std::size_t>(std::max(max, min) - min + 1)) std::abort();
  }
  return 0;
}
