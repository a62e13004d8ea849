#pragma once
// TMapHeader: the 1973-byte block that opens every map file and that every net holds byte for byte.
// It carries the grid's geometry, the height range and every view setting. Copies are always made
// of the whole block, so bytes that nothing interprets (the reserved ranges) travel unchanged.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "model/real48.h"
#include "util/packed_field.h"

namespace moravane {

// File records are read and written as raw little-endian bytes.
static_assert(std::endian::native == std::endian::little, "map files are little-endian records");

#pragma pack(push, 1)

// A length-prefixed string of at most N characters (N + 1 bytes).
template <std::size_t N>
struct TShortString {
  std::uint8_t Length;
  char Chars[N];

  std::string Str() const { return std::string(Chars, Length <= N ? Length : N); }
  // Stores s, cut to N characters; the bytes after the text are zeroed.
  void Set(std::string_view s) {
    std::size_t n = s.size() < N ? s.size() : N;
    Length = static_cast<std::uint8_t>(n);
    for (std::size_t i = 0; i < N; ++i) Chars[i] = i < n ? s[i] : '\0';
  }
};

struct TMapHeader {
  TPacked<std::uint16_t> Version;           // 0x00F1 written; 0x00F1 and 0x00F2 accepted
  std::uint8_t ViewValid;          // 'D' when the view settings below are valid
  TPacked<std::int16_t> GridCols;           // grid points per row
  TPacked<std::int16_t> GridRows;           // grid rows
  TPacked<std::int16_t> MapWidth;           // map width along x, scales the plan view
  TPacked<std::int16_t> MapHeight;          // map height along y
  TPacked<std::int16_t> HeightDivisor;      // divisor of the height factor
  TPacked<std::int16_t> NetScale;           // factor of the grid's coordinate range
  TPacked<std::int16_t> MapUnits;           // 0, 1 or 2; 2 multiplies the height factor by 100
  TPacked<std::int16_t> ExtentX;            // x range: +-(NetScale * ExtentX) div 20
  TPacked<std::int16_t> ExtentY;            // y range, the same rule
  TPacked<std::int16_t> CellSpacing;        // distance between neighbouring points, in height units
  TPacked<std::int16_t> MaxTerrainHeight;   // recomputed by every load
  TPacked<std::int16_t> MinTerrainHeight;   // recomputed by every load
  std::uint8_t Reserved27[13];
  Real48 VerticalScale;            // vertical exaggeration 0.2..5.0
  std::uint8_t ColourScheme;       // scheme code 0..12
  TPacked<std::int16_t> LightAltitude;      // degrees 0..90
  TPacked<std::int16_t> LightAzimuth;       // degrees 0..355
  TPacked<std::int16_t> Magnification;      // 10..50; the view uses value / 50
  std::uint8_t Reserved53[2];
  Real48 Perspective;              // 0.5..5.0
  TPacked<std::int16_t> GridColour;         // grid colour code 0..3
  std::uint8_t Reserved63[4];
  TPacked<std::int16_t> Background;         // background code 140..144
  TPacked<std::uint32_t> TerrainColours[24];// colour of terrain code k, 0x00BBGGRR
  TShortString<30> TerrainNames[24];
  TPacked<std::int16_t> DrawOverlays;       // low byte non-zero: draw the overlay objects
  std::uint8_t Reserved911[2];
  TPacked<std::int16_t> SnowCover;          // 0..100
  TPacked<std::int16_t> OverlaySampleStep;  // written as 3 by the editor; nothing reads it
  Real48 PanX;                     // fraction of the picture width
  Real48 PanY;                     // fraction of the picture height
  TPacked<std::int16_t> CloudDensity;       // 0..255
  TShortString<80> OverlayBitmap;  // file name of the overlay bitmap
  TPacked<double> TargetX;
  TPacked<double> TargetY;
  TPacked<double> TargetZ;                  // stored height units * VerticalScale / HeightDivisor; < 0 not set
  TPacked<double> CameraX;
  TPacked<double> CameraY;
  TPacked<double> CameraZ;                  // as TargetZ; < 0 not set
  std::uint8_t AreaSampling;       // bool
  std::uint8_t DrawMapText;        // bool
  std::uint8_t Reserved1062[87];
  Real48 GridXMin;                 // x of the first column, written by the grid layout
  Real48 GridYMin;
  Real48 GridXMax;
  Real48 GridYMax;                 // y of the first row
  std::uint8_t Reserved1173[800];
};

#pragma pack(pop)

static_assert(std::is_trivially_copyable_v<TMapHeader>, "the header is copied as raw bytes");

inline constexpr std::size_t kMapHeaderSize = 1973;
inline constexpr std::uint16_t kMapVersion = 0x00F1;
inline constexpr std::uint16_t kMapVersionAlt = 0x00F2;
inline constexpr std::uint8_t kViewValidMark = 0x44;  // 'D'

static_assert(sizeof(TMapHeader) == kMapHeaderSize, "the map header is 1973 bytes");
static_assert(offsetof(TMapHeader, Version) == 0);
static_assert(offsetof(TMapHeader, ViewValid) == 2);
static_assert(offsetof(TMapHeader, GridCols) == 3);
static_assert(offsetof(TMapHeader, GridRows) == 5);
static_assert(offsetof(TMapHeader, MapWidth) == 7);
static_assert(offsetof(TMapHeader, MapHeight) == 9);
static_assert(offsetof(TMapHeader, HeightDivisor) == 11);
static_assert(offsetof(TMapHeader, NetScale) == 13);
static_assert(offsetof(TMapHeader, MapUnits) == 15);
static_assert(offsetof(TMapHeader, ExtentX) == 17);
static_assert(offsetof(TMapHeader, ExtentY) == 19);
static_assert(offsetof(TMapHeader, CellSpacing) == 21);
static_assert(offsetof(TMapHeader, MaxTerrainHeight) == 23);
static_assert(offsetof(TMapHeader, MinTerrainHeight) == 25);
static_assert(offsetof(TMapHeader, Reserved27) == 27);
static_assert(offsetof(TMapHeader, VerticalScale) == 40);
static_assert(offsetof(TMapHeader, ColourScheme) == 46);
static_assert(offsetof(TMapHeader, LightAltitude) == 47);
static_assert(offsetof(TMapHeader, LightAzimuth) == 49);
static_assert(offsetof(TMapHeader, Magnification) == 51);
static_assert(offsetof(TMapHeader, Reserved53) == 53);
static_assert(offsetof(TMapHeader, Perspective) == 55);
static_assert(offsetof(TMapHeader, GridColour) == 61);
static_assert(offsetof(TMapHeader, Reserved63) == 63);
static_assert(offsetof(TMapHeader, Background) == 67);
static_assert(offsetof(TMapHeader, TerrainColours) == 69);
static_assert(offsetof(TMapHeader, TerrainNames) == 165);
static_assert(offsetof(TMapHeader, DrawOverlays) == 909);
static_assert(offsetof(TMapHeader, Reserved911) == 911);
static_assert(offsetof(TMapHeader, SnowCover) == 913);
static_assert(offsetof(TMapHeader, OverlaySampleStep) == 915);
static_assert(offsetof(TMapHeader, PanX) == 917);
static_assert(offsetof(TMapHeader, PanY) == 923);
static_assert(offsetof(TMapHeader, CloudDensity) == 929);
static_assert(offsetof(TMapHeader, OverlayBitmap) == 931);
static_assert(offsetof(TMapHeader, TargetX) == 1012);
static_assert(offsetof(TMapHeader, TargetY) == 1020);
static_assert(offsetof(TMapHeader, TargetZ) == 1028);
static_assert(offsetof(TMapHeader, CameraX) == 1036);
static_assert(offsetof(TMapHeader, CameraY) == 1044);
static_assert(offsetof(TMapHeader, CameraZ) == 1052);
static_assert(offsetof(TMapHeader, AreaSampling) == 1060);
static_assert(offsetof(TMapHeader, DrawMapText) == 1061);
static_assert(offsetof(TMapHeader, Reserved1062) == 1062);
static_assert(offsetof(TMapHeader, GridXMin) == 1149);
static_assert(offsetof(TMapHeader, GridYMin) == 1155);
static_assert(offsetof(TMapHeader, GridXMax) == 1161);
static_assert(offsetof(TMapHeader, GridYMax) == 1167);
static_assert(offsetof(TMapHeader, Reserved1173) == 1173);

// Sets the view fields that a header without valid view settings ('D' at byte 2) lacks:
// magnification 50, no clouds, no pan, a white background, camera (10, 10, not set) and
// target (100, 100, not set). Every other byte, ViewValid included, stays as it is.
void ApplyViewDefaults(TMapHeader& header);

// Whether the overlay objects are drawn: only the low byte of DrawOverlays counts.
inline bool DrawsOverlays(const TMapHeader& header) { return (header.DrawOverlays & 0xFF) != 0; }

// True when the version field is one that maps are accepted with.
inline bool IsAcceptedVersion(std::uint16_t version) {
  return version == kMapVersion || version == kMapVersionAlt;
}

}  // namespace moravane
