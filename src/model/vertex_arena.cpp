/*
 * Moves lanes on to fresh blocks and keeps the stock these come from. A lane whose block can't fit
 * an array calls TakeBlock, which hands out the next block under the mutex and grows the stock
 * once all are out; Reset rewinds the count, so the same blocks go out again.
 */
#include "model/vertex_arena.h"

#include <algorithm>
#include <cassert>
#include <new>

namespace moravane {

TPoint16* TVertexArena::TLane::AllocateFromNextBlock(std::size_t count) {
  // Both bad counts end up here: for 0, count - 1 in Allocate wraps to a huge value.
  if (count == 0 || count > kBlockVertices) return nullptr;
  // The tail of the full block stays unused: at most 15 vertices for a cell polygon.
  TPoint16* block = Arena_->TakeBlock();
  if (block == nullptr) return nullptr;
  Block_ = block;
  Used_ = count;
  return Block_;
}

TVertexArena::TLane::TInUse::TInUse(TLane& lane) : Lane_(lane) {
#ifndef NDEBUG
  const std::thread::id me = std::this_thread::get_id();
  std::thread::id user{};
  // A failed exchange writes the current user into user, so a nested mark by the same thread
  // passes the assertion.
  if (!lane.User_.compare_exchange_strong(user, me, std::memory_order_acquire))
    assert(user == me && "a vertex arena lane is used by one thread at a time, never by two at once");
  ++lane.Uses_;
#endif
}

TVertexArena::TLane::TInUse::~TInUse() {
#ifndef NDEBUG
  if (--Lane_.Uses_ == 0) Lane_.User_.store(std::thread::id{}, std::memory_order_release);
#endif
}

TVertexArena::TVertexArena() { Lanes_.emplace_back(*this); }

void TVertexArena::AssertNoLaneInUse() const {
#ifndef NDEBUG
  for (const TLane& lane : Lanes_)
    assert(lane.User_.load(std::memory_order_acquire) == std::thread::id{} &&
           "the vertex arena's lanes are not reset or added while a lane is in use");
#endif
}

void TVertexArena::EnsureLanes(std::size_t count) {
  AssertNoLaneInUse();
  while (Lanes_.size() < count) Lanes_.emplace_back(*this);
}

TPoint16* TVertexArena::TakeBlock() {
  std::lock_guard lock(Mutex_);
  if (BlocksInUse_ == Blocks_.size()) {
    // As many new blocks as there are, from one up to a large page of them.
    constexpr std::size_t kBlockBytes = kBlockVertices * sizeof(TPoint16);
    // Until the cap, the stock doubles: 0 blocks add 1, then 1, 2 and 4 more make 2, 4 and 8.
    const std::size_t count = std::clamp<std::size_t>(Blocks_.size(), 1, kLargePage / kBlockBytes);
    try {
      // With room reserved first, the insertions below can't throw and leave the lists out of
      // step.
      Blocks_.reserve(Blocks_.size() + count);
      Slabs_.reserve(Slabs_.size() + 1);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    auto* slab = static_cast<TPoint16*>(AllocateLarge(count * kBlockBytes));
    if (slab == nullptr) return nullptr;
    Slabs_.emplace_back(slab);
    for (std::size_t k = 0; k < count; ++k) Blocks_.push_back(slab + k * kBlockVertices);
  }
  return Blocks_[BlocksInUse_++];
}

void TVertexArena::Reset() {
  AssertNoLaneInUse();
  for (TLane& lane : Lanes_) {
    // A lane that kept its block would share it with the next lane to take that block from the
    // rewound stock.
    lane.Block_ = nullptr;
    lane.Used_ = 0;
  }
  std::lock_guard lock(Mutex_);
  BlocksInUse_ = 0;
}

std::size_t TVertexArena::BytesReserved() const {
  std::lock_guard lock(Mutex_);
  return Blocks_.size() * kBlockVertices * sizeof(TPoint16);
}

}  // namespace moravane
