#pragma once
// A small map for the application's tests: a 9 x 9 hill with some forest, and a camera
// south-west of it looking at its centre.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/map_fixture.h"

namespace moravane::testing {

// A camera south-west of the map, above it, looking at its centre.
inline void Aim(TMapHeader& h) {
  h.CameraX = -120.0, h.CameraY = -120.0, h.CameraZ = 60.0;
  h.TargetX = 0.0, h.TargetY = 0.0, h.TargetZ = 0.0;
}

inline TMapRecipe Hill(bool viewValid = true) {
  TMapRecipe r;
  r.Cols = r.Rows = 9;
  r.ViewValid = viewValid;
  r.Height = [](int row, int col) { return static_cast<std::int16_t>(40 - 4 * (std::abs(row - 4) + std::abs(col - 4))); };
  r.Terrain = [](int row, int col) { return static_cast<std::int16_t>((row + col) % 3 == 0 ? 2 : 0); };
  return r;
}

// The bytes of the hill's map file; one with valid view settings looks at the hill, one without
// gets the loader's default view.
inline std::vector<std::uint8_t> HillBytes(bool viewValid = true) {
  auto bytes = MakeMapBytes(Hill(viewValid));
  if (viewValid) {
    TMapHeader h;
    std::memcpy(&h, bytes.data(), kMapHeaderSize);
    Aim(h);
    std::memcpy(bytes.data(), &h, kMapHeaderSize);
  }
  return bytes;
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace moravane::testing
