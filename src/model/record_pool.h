#pragma once
// TRecordPool: hands out fixed-size records from large blocks instead of one heap allocation each,
// so that a net of a million cells is a few dozen allocations and its records lie in order.
// Released records are kept for reuse; all memory goes when the pool does.

#include <cstddef>
#include <memory>
#include <vector>

namespace moravane {

template <typename T, std::size_t BlockRecords = 16384>
class TRecordPool {
 public:
  // A zero-initialised record.
  T* Allocate() {
    if (!Free_.empty()) {
      T* r = Free_.back();
      Free_.pop_back();
      *r = T{};
      return r;
    }
    if (Used_ == BlockRecords || Blocks_.empty()) {
      Blocks_.push_back(std::make_unique<T[]>(BlockRecords));
      Used_ = 0;
    }
    return &Blocks_.back()[Used_++];
  }
  void Release(T* r) { Free_.push_back(r); }

 private:
  std::vector<std::unique_ptr<T[]>> Blocks_;
  std::vector<T*> Free_;
  std::size_t Used_ = 0;
};

}  // namespace moravane
