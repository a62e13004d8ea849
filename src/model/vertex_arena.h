#pragma once
// TVertexArena: the storage that the cells' screen polygons live in. A picture projects every cell
// again, so instead of one heap array per cell the arena hands out arrays from large blocks and
// takes them all back at once with Reset; the blocks stay for the next picture. Blocks are made
// several at a time once the arena has a few: up to a large page's worth of them side by side,
// which the system makes ready much faster than the small pages they would otherwise fill.
//
// The arena has lanes: each lane fills a block of its own, so that threads projecting different
// cells at the same time never share one. A lane is used by one thread at a time; lanes are made
// with EnsureLanes before the threads start. Full lanes take their next block from the arena's
// common stock (under a lock, once per block), so a picture needs about as many blocks as its
// vertices fill, however the cells were shared out.
//
// Debug builds check these rules: a lane that two threads use at once, and a Reset or EnsureLanes
// while a lane is in use, stop the program with an assertion. A lane is in use while one of its
// allocations runs and while a TLane::TInUse for it lives.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gfx/geometry.h"
#include "util/large_pages.h"

namespace moravane {

class TVertexArena {
 public:
  // Vertices per block (64 KiB); no array is larger than a block. Small, since each lane's last
  // block of a picture is partly filled.
  static constexpr std::size_t kBlockVertices = std::size_t{1} << 14;

  // Aligned to a cache line of its own: each thread's lane changes with every array it hands out.
  class alignas(64) TLane {
   public:
    explicit TLane(TVertexArena& arena) : Arena_(&arena) {}
    // Lanes move only while the arena grows its lanes, when none is in use.
    TLane(TLane&& other) noexcept : Arena_(other.Arena_), Block_(other.Block_), Used_(other.Used_) {}

    // Marks the lane as used by the calling thread for its lifetime (nested marks of one thread
    // are allowed); in release builds it does nothing.
    class TInUse {
     public:
      explicit TInUse(TLane& lane);
      ~TInUse();
      TInUse(const TInUse&) = delete;
      TInUse& operator=(const TInUse&) = delete;

     private:
      [[maybe_unused]] TLane& Lane_;
    };

    // Room for count vertices (1..kBlockVertices), or none when memory ran out or count is
    // outside that range. The contents are not initialised.
    TPoint16* Allocate(std::size_t count) {
#ifndef NDEBUG
      TInUse use(*this);
#endif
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
    // Vertices that the next allocation can have without taking a new block (0 before the first).
    std::size_t Room() const { return Block_ == nullptr ? 0 : kBlockVertices - Used_; }

   private:
    friend class TVertexArena;
    TPoint16* AllocateFromNextBlock(std::size_t count);

    TVertexArena* Arena_;
    TPoint16* Block_ = nullptr;  // the block being filled, none before the first allocation
    std::size_t Used_ = 0;       // vertices used in it
#ifndef NDEBUG
    std::atomic<std::thread::id> User_{};  // the thread using the lane; none while it is idle
    int Uses_ = 0;                         // that thread's nested uses
#endif
  };

  TVertexArena();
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
  // invalid afterwards, so whoever resets must give every cell a new polygon or none. Not to be
  // called while a lane is in use.
  void Reset();

  std::size_t BytesReserved() const;

 private:
  // The next block of the stock, made when none is left; none when memory ran out.
  TPoint16* TakeBlock();
  // Debug builds: stops the program when a lane is in use.
  void AssertNoLaneInUse() const;

  std::vector<TLane> Lanes_;
  mutable std::mutex Mutex_;  // guards the stock
  std::vector<std::unique_ptr<TPoint16, TFreeDeleter>> Slabs_;  // blocks side by side
  std::vector<TPoint16*> Blocks_;                                // every block of the slabs
  std::size_t BlocksInUse_ = 0;
};

}  // namespace moravane
