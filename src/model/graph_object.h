#pragma once
// Overlay objects: ellipses, lines, polylines (pens) and spot marks laid out on the map's grid.
// Each keeps the 47-byte record of its map-file entry byte for byte and its points in order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/real48.h"
#include "util/packed_field.h"

namespace moravane {

#pragma pack(push, 1)
struct TOverlayRecord {
  std::uint8_t Kind;              // 0 ellipse, 1 line, 2 pen, 3 spot; other values load as a pen
  std::uint8_t Reserved1[24];
  TPacked<std::uint32_t> Colour;  // pen colour, 0x00BBGGRR
  TPacked<std::int16_t> PenWidth;  // pixels
  std::uint8_t Reserved31[16];    // blanks in an object made in memory
};

// A point of an overlay object, in grid steps from the first column (X) and the first row (Y).
struct TOverlayPoint {
  Real48 X;
  Real48 Y;
};
#pragma pack(pop)

static_assert(sizeof(TOverlayRecord) == 47, "the overlay record is 47 bytes");
static_assert(offsetof(TOverlayRecord, Colour) == 25);
static_assert(offsetof(TOverlayRecord, PenWidth) == 29);
static_assert(offsetof(TOverlayRecord, Reserved31) == 31);
static_assert(sizeof(TOverlayPoint) == 12, "an overlay point is 12 bytes");

enum TOverlayKind : std::uint8_t { kOverlayEllipse = 0, kOverlayLine = 1, kOverlayPen = 2, kOverlaySpot = 3 };

class TGraphObject {
 public:
  // Fills the last 16 bytes of the record with blanks, as every object made in memory has.
  TGraphObject();
  virtual ~TGraphObject();

  TOverlayRecord Record{};
  std::vector<TOverlayPoint> Points;
};

class TGraphEllipse final : public TGraphObject {
 public:
  TGraphEllipse() { Record.Kind = kOverlayEllipse; }
};
class TGraphLine final : public TGraphObject {
 public:
  TGraphLine() { Record.Kind = kOverlayLine; }
};
class TGraphPen final : public TGraphObject {
 public:
  TGraphPen() { Record.Kind = kOverlayPen; }
};
class TGraphSpot final : public TGraphObject {
 public:
  TGraphSpot() { Record.Kind = kOverlaySpot; }
};

// The object class for a record's kind (any unknown kind becomes a pen), with that whole record
// copied in, so an unknown kind keeps its value.
std::unique_ptr<TGraphObject> MakeGraphObject(const TOverlayRecord& record);

}  // namespace moravane
