#include "model/vertex_arena.h"

#include <new>

namespace moravane {

TPoint16* TVertexArena::TLane::AllocateFromNextBlock(std::size_t count) {
  if (count == 0 || count > kBlockVertices) return nullptr;
  // The tail of the full block stays unused: at most 15 vertices for a cell polygon.
  const std::size_t next = Block_ == nullptr ? Current_ : Current_ + 1;
  if (next == Blocks_.size()) {
    try {
      Blocks_.push_back(std::make_unique_for_overwrite<TPoint16[]>(kBlockVertices));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  Current_ = next;
  Block_ = Blocks_[Current_].get();
  Used_ = count;
  return Block_;
}

void TVertexArena::TLane::Reset() {
  Current_ = 0;
  Block_ = nullptr;
  Used_ = 0;
}

void TVertexArena::EnsureLanes(std::size_t count) {
  if (count > Lanes_.size()) Lanes_.resize(count);
}

void TVertexArena::Reset() {
  for (TLane& lane : Lanes_) lane.Reset();
}

std::size_t TVertexArena::BytesReserved() const {
  std::size_t bytes = 0;
  for (const TLane& lane : Lanes_) bytes += lane.BytesReserved();
  return bytes;
}

}  // namespace moravane
