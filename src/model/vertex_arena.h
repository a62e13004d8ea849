#pragma once
// TVertexArena: the storage that the cells' screen polygons live in. A picture projects every cell
// again, so instead of one heap array per cell the arena hands out arrays from large blocks and
// takes them all back at once with Reset; the blocks stay for the next picture.
//
// The arena has lanes: each lane is a separate list of blocks, so that threads projecting
// different cells at the same time never share one. A lane is used by one thread at a time;
// lanes are made with EnsureLanes before the threads start.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/geometry.h"

namespace moravane {

class TVertexArena {
 public:
  // Vertices per block (256 KiB); no array is larger than a block.
  static constexpr std::size_t kBlockVertices = std::size_t{1} << 16;

  // Aligned to a cache line of its own: each thread's lane changes with every array it hands out.
  class alignas(64) TLane {
   public:
    // Room for count vertices (1..kBlockVertices), or none when memory ran out or count is
    // outside that range. The contents are not initialised.
    TPoint16* Allocate(std::size_t count) {
      if (count - 1 < kBlockVertices && Block_ != nullptr && Used_ + count <= kBlockVertices) {
        TPoint16* p = Block_ + Used_;
        Used_ += count;
        return p;
      }
      return AllocateFromNextBlock(count);
    }
    // Hands the last count vertices of the latest allocation back, for a caller that allocated
    // for the most it could need before it knew how many it would use.
    void GiveBack(std::size_t count) { Used_ -= count; }
    void Reset();
    std::size_t BytesReserved() const { return Blocks_.size() * kBlockVertices * sizeof(TPoint16); }

   private:
    TPoint16* AllocateFromNextBlock(std::size_t count);

    std::vector<std::unique_ptr<TPoint16[]>> Blocks_;
    std::size_t Current_ = 0;     // index of the block being filled
    TPoint16* Block_ = nullptr;   // that block, none before the first allocation
    std::size_t Used_ = 0;        // vertices used in it
  };

  TVertexArena() : Lanes_(1) {}
  TVertexArena(const TVertexArena&) = delete;
  TVertexArena& operator=(const TVertexArena&) = delete;

  // Makes sure lanes 0..count - 1 exist (at least one always does). Not to be called while a
  // lane is in use.
  void EnsureLanes(std::size_t count);
  std::size_t LaneCount() const { return Lanes_.size(); }
  TLane& Lane(std::size_t index) { return Lanes_[index]; }

  // From lane 0.
  TPoint16* Allocate(std::size_t count) { return Lanes_[0].Allocate(count); }

  // Takes back every array handed out; the blocks are kept. Every pointer into the arena is
  // invalid afterwards, so whoever resets must give every cell a new polygon or none.
  void Reset();

  std::size_t BytesReserved() const;

 private:
  std::vector<TLane> Lanes_;
};

}  // namespace moravane
