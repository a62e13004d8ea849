#pragma once
// TCellPolygons: the screen polygons of every cell of a net for one picture, as a projection made
// them. They live here and not in the net's records, so that a net is only read by the pictures
// made of it, and several pictures (the jobs of a film) can be made of one net at once, each with
// polygons of its own.
//
// Most cells lie wholly inside the view, and such a cell's polygon is its corners' pixels in the
// order 2, 3, 4, 1 without repeats: it keeps only that mark and its vertex count in a byte, the
// polygon made again from the points' states (kept here too) whenever it is asked for. A cell that
// crosses the edge of the view keeps its clipped polygon in storage of its own, looked up by its
// number.
//
// What holds once a projection is done: every cell 1..CellCount() has a polygon of up to
// kMaxCellVertices vertices, pan included, or none (a projection that stopped leaves the cells it
// did not reach without one); the polygons are those of that projection until the next.

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "gfx/geometry.h"
#include "model/grid_records.h"
#include "model/vertex_arena.h"
#include "projection/point_batch.h"
#include "projection/scratch_array.h"

namespace moravane {

class TCellPolygons {
 public:
  // The polygon of cell index (1-based): its vertices, made in buffer (room for kMaxCellVertices)
  // or lying in this picture's storage; empty for a cell without one and for a number outside
  // 1..CellCount(). Valid until the next projection.
  std::span<const TPoint16> Of(std::int64_t index, TPoint16* buffer) const {
    if (index < 1 || index > CellCount_) return {};
    const std::uint8_t kind = Kinds_.Data()[index - 1];
    if (kind == kStored) return OfStored(index);
    if (kind != kNone) return OfCorners(index, buffer);
    return {};
  }
  // The number of vertices of cell index's polygon (0 for none), without making the polygon: what
  // drawing asks first of every cell, most of which a large map's picture leaves out.
  int CountOf(std::int64_t index) const {
    if (index < 1 || index > CellCount_) return 0;
    const std::uint8_t kind = Kinds_.Data()[index - 1];
    return kind == kStored ? static_cast<int>(OfStored(index).size()) : kind;
  }
  // Calls visit(index) for every cell first..last (1-based; those outside 1..CellCount() are none)
  // whose polygon has at least fewest vertices (fewest of 1 or more), in the order of their
  // numbers. Cells that have fewer are passed over eight at a time: most of a large map's cells
  // shrink to a pixel or two in its picture.
  template <typename TVisit>
  void ForCellsOf(std::int64_t first, std::int64_t last, int fewest, TVisit&& visit) const {
    last = std::min(last, CellCount_);
    const std::uint8_t* kinds = Kinds_.Data();
    // Every mark is a count 0..4 or kStored: with 0x80 - fewest added, a byte reaches 0x80 exactly
    // when its count does reach fewest, and no byte carries into the next.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    const std::uint64_t raise = kOnes * static_cast<std::uint64_t>(0x80 - std::clamp(fewest, 1, 5));
    for (std::int64_t i = std::max<std::int64_t>(first, 1); i <= last;) {
      if (last - i >= 7) {
        std::uint64_t eight;
        std::memcpy(&eight, kinds + i - 1, sizeof eight);
        if ((((eight + raise) | eight) & (kOnes << 7)) == 0) {
          i += 8;
          continue;
        }
      }
      for (const std::int64_t stop = std::min(last, i + 7); i <= stop; ++i)
        if (CountOf(i) >= fewest) visit(i);
    }
  }
  // The cells projected: those of the net at the last projection.
  std::int64_t CellCount() const { return CellCount_; }
  // Bytes held between pictures: the cells' marks, the points' states and the stored polygons.
  std::size_t BytesReserved() const;
  // Gives the storage back; every cell is then without a polygon.
  void Release();

  // --- For the projection -------------------------------------------------------------------
  // Starts a picture of cellCount cells on a grid of cols points a side and pointCount points,
  // with a lane for each of `lanes` threads, every cell without a polygon until it is given one.
  // The points' states then have room for pointCount points (none when that room could not be
  // had: every cell is then stored). Throws std::bad_alloc when the cells' marks find no memory.
  void Renew(std::int64_t cellCount, std::int64_t pointCount, std::int16_t cols, std::int16_t panX, std::int16_t panY,
             std::size_t lanes);
  // The points' states (none when there was no room for them), whose pixels a cell marked Corners
  // reads.
  TPointStates States() {
    if (!HaveStates_) return {};
    return {Pixels_.Data(), Codes_.Data()};
  }
  // Cell index's polygon is its corners' pixels (the states of its points, row by row from its
  // number), shifted by the pan: count (1..4) of them once repeats are left out; 0 is no polygon.
  void MarkCorners(std::int64_t index, int count) { Kinds_.Data()[index - 1] = static_cast<std::uint8_t>(count); }
  void MarkNone(std::int64_t index) { Kinds_.Data()[index - 1] = kNone; }
  // Stores the polygon of cell index (pan included), from lane's thread; false, leaving the cell
  // without one, when there was no memory for it.
  bool Store(std::int64_t index, const TPoint16* vertices, int count, std::size_t lane);
  // Once every thread is done: the stored polygons put in order of their numbers for the lookups.
  void Finish();

 private:
  // A cell's byte: 0 no polygon, 1..4 its corners' pixels (that many of them), kStored stored.
  static constexpr std::uint8_t kNone = 0, kStored = 0x80;
  struct TStored {
    std::int64_t Index;
    const TPoint16* Vertices;
    std::int32_t Count;
  };
  // Aligned to a cache line of its own: each thread appends to its own list.
  struct alignas(64) TLaneList {
    std::vector<TStored> Cells;
  };

  std::span<const TPoint16> OfCorners(std::int64_t index, TPoint16* buffer) const {
    const std::int64_t perRow = Cols_ - 1;
    const std::int64_t row = (index - 1) / perRow, column = (index - 1) - row * perRow;
    const std::int64_t p = row * Cols_ + column;
    const TPoint16* s = Pixels_.Data();
    const TPoint16 p1 = s[p], p2 = s[p + 1], p3 = s[p + Cols_ + 1], p4 = s[p + Cols_];
    auto shifted = [&](TPoint16 v) {
      return TPoint16{static_cast<std::int16_t>(v.X + PanX_), static_cast<std::int16_t>(v.Y + PanY_)};
    };
    // A point is kept when it differs from the one before it in the ring 1, 2, 3, 4.
    int m = 0;
    buffer[m] = shifted(p2);
    m += p2 != p1;
    buffer[m] = shifted(p3);
    m += p3 != p2;
    buffer[m] = shifted(p4);
    m += p4 != p3;
    buffer[m] = shifted(p1);
    m += p1 != p4;
    return {buffer, static_cast<std::size_t>(m)};
  }
  std::span<const TPoint16> OfStored(std::int64_t index) const;

  std::int64_t CellCount_ = 0;
  std::int64_t Cols_ = 2;
  std::int16_t PanX_ = 0, PanY_ = 0;
  bool HaveStates_ = false;
  TScratchArray<std::uint8_t> Kinds_;
  TScratchArray<TPoint16> Pixels_;  // the points' states, in two arrays
  TScratchArray<std::uint8_t> Codes_;
  TVertexArena Storage_;
  std::vector<TLaneList> Lanes_;
  std::vector<TStored> Stored_;  // in order of their numbers, after Finish
};

}  // namespace moravane
