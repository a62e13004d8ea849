#pragma once
// The 50-byte logical font record that map files store with every text item.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace moravane {

#pragma pack(push, 1)
struct TLogFont {
  std::int16_t Height;       // > 0: cell height in pixels; < 0: character height; 0: a default size
  std::int16_t Width;        // average character width, 0 for the face's own proportions
  std::int16_t Escapement;   // angle of the baseline in tenths of a degree, counter-clockwise
  std::int16_t Orientation;
  std::int16_t Weight;       // 100..900; 400 normal, 700 bold; 0 the default weight
  std::uint8_t Italic;
  std::uint8_t Underline;
  std::uint8_t StrikeOut;
  std::uint8_t CharSet;
  std::uint8_t OutPrecision;
  std::uint8_t ClipPrecision;
  std::uint8_t Quality;
  std::uint8_t PitchAndFamily;
  char FaceName[32];         // zero-terminated

  // The face name as a string, stopping at the first zero byte or after 32 bytes.
  std::string Face() const {
    std::size_t n = 0;
    while (n < sizeof FaceName && FaceName[n] != '\0') ++n;
    return std::string(FaceName, n);
  }
  // Sets the face name, cutting it to 31 characters so that it stays zero-terminated.
  void SetFace(const std::string& face) {
    std::memset(FaceName, 0, sizeof FaceName);
    std::memcpy(FaceName, face.data(), face.size() < 31 ? face.size() : 31);
  }
};
#pragma pack(pop)

static_assert(sizeof(TLogFont) == 50, "the logical font record is 50 bytes");
static_assert(offsetof(TLogFont, Weight) == 8);
static_assert(offsetof(TLogFont, Italic) == 10);
static_assert(offsetof(TLogFont, FaceName) == 18);

}  // namespace moravane
