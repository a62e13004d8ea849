#include "model/vertex_arena.h"

#include <new>

namespace moravane {

TPoint16* TVertexArena::TLane::AllocateFromNextBlock(std::size_t count) {
  if (count == 0 || count > kBlockVertices) return nullptr;
  // The tail of the full block stays unused: at most 15 vertices for a cell polygon.
  TPoint16* block = Arena_->TakeBlock();
  if (block == nullptr) return nullptr;
  Block_ = block;
  Used_ = count;
  return Block_;
}

TVertexArena::TVertexArena() { Lanes_.emplace_back(*this); }

void TVertexArena::EnsureLanes(std::size_t count) {
  while (Lanes_.size() < count) Lanes_.emplace_back(*this);
}

TPoint16* TVertexArena::TakeBlock() {
  std::lock_guard lock(Mutex_);
  if (BlocksInUse_ == Blocks_.size()) {
    try {
      Blocks_.push_back(std::make_unique_for_overwrite<TPoint16[]>(kBlockVertices));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return Blocks_[BlocksInUse_++].get();
}

void TVertexArena::Reset() {
  for (TLane& lane : Lanes_) {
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
