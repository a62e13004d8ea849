#pragma once
// TScratchArray: working storage of a picture that is written before it is read, kept from picture
// to picture and grown when a picture needs more. Unlike a vector it does not clear what it makes:
// the pages of a large array are first touched by whichever threads fill their parts, together,
// instead of one thread clearing them all beforehand.

#include <cstddef>
#include <memory>

namespace moravane {

template <typename T>
class TScratchArray {
 public:
  // Room for count elements (the contents are not kept when it grows); throws std::bad_alloc
  // when there is no memory for them.
  T* Reserve(std::size_t count) {
    if (count > Capacity_) {
      Data_.reset();
      Data_ = std::make_unique_for_overwrite<T[]>(count);
      Capacity_ = count;
    }
    return Data_.get();
  }
  T* Data() { return Data_.get(); }
  const T* Data() const { return Data_.get(); }
  std::size_t Capacity() const { return Capacity_; }

 private:
  std::unique_ptr<T[]> Data_;
  std::size_t Capacity_ = 0;
};

}  // namespace moravane
