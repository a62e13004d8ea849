#pragma once
// Overlay objects: ellipses, lines, polylines (pens) and spot marks laid out on the map's grid.
// Each keeps the 47-byte record of its map-file entry byte for byte and its points in order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/canvas.h"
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

// An overlay object draws itself in plan view onto a canvas at a scale of pixels per grid step:
// a point (X, Y) lands at (nearest(scale x X), nearest(scale x Y)).
class TGraphObject {
 public:
  // Fills the last 16 bytes of the record with blanks, as every object made in memory has.
  TGraphObject();
  virtual ~TGraphObject();

  // Selects a solid pen of PenWidth and Colour, a hollow brush and the copy-pen mode, keeping
  // what they replace.
  virtual void BeginDraw(TCanvas& canvas);
  // Draws the object; the base object draws nothing.
  virtual void Draw(TCanvas& canvas, long double scale);
  // Puts back the pen, brush and mix mode that BeginDraw replaced.
  virtual void EndDraw(TCanvas& canvas);

  TOverlayRecord Record{};
  std::vector<TOverlayPoint> Points;

 private:
  TPen SavedPen_;
  TBrush SavedBrush_;
  TMixMode SavedMixMode_ = TMixMode::CopyPen;
};

// The ellipse inscribed in the rectangle of its two points; nothing with any other count.
class TGraphEllipse final : public TGraphObject {
 public:
  TGraphEllipse() { Record.Kind = kOverlayEllipse; }
  void Draw(TCanvas& canvas, long double scale) override;
};
// A line between its two points, the end left out; nothing with any other count.
class TGraphLine final : public TGraphObject {
 public:
  TGraphLine() { Record.Kind = kOverlayLine; }
  void Draw(TCanvas& canvas, long double scale) override;
};
// A polyline through all its points.
class TGraphPen final : public TGraphObject {
 public:
  TGraphPen() { Record.Kind = kOverlayPen; }
  void Draw(TCanvas& canvas, long double scale) override;
};
// A plus-shaped mark, 9 pixels each way, at its first point.
class TGraphSpot final : public TGraphObject {
 public:
  TGraphSpot() { Record.Kind = kOverlaySpot; }
  void Draw(TCanvas& canvas, long double scale) override;
};

// The object class for a record's kind (any unknown kind becomes a pen), with that whole record
// copied in, so an unknown kind keeps its value.
std::unique_ptr<TGraphObject> MakeGraphObject(const TOverlayRecord& record);

}  // namespace moravane
