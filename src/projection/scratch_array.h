#pragma once
// TScratchArray: working storage of a picture that is written before it is read, kept from picture
// to picture and grown when a picture needs more. Unlike a vector it does not clear what it makes:
// the pages of a large array are first touched by whichever threads fill their parts, together,
// instead of one thread clearing them all beforehand, and in large pages.

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

#include "util/large_pages.h"

namespace moravane {

template <typename T>
class TScratchArray {
  static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>,
                "the elements are used as the storage holds them");

 public:
  // Room for count elements (the contents are not kept when it grows); throws std::bad_alloc
  // when there is no memory for them.
  T* Reserve(std::size_t count) {
    if (count > Capacity_) {
      Data_.reset();
      Capacity_ = 0;
      if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
      Data_.reset(static_cast<T*>(AllocateLarge(count * sizeof(T))));
      if (!Data_) throw std::bad_alloc();
      Capacity_ = count;
    }
    return Data_.get();
  }
  // Gives the storage back.
  void Release() {
    Data_.reset();
    Capacity_ = 0;
  }
  T* Data() { return Data_.get(); }
  const T* Data() const { return Data_.get(); }
  std::size_t Capacity() const { return Capacity_; }

 private:
  std::unique_ptr<T, TFreeDeleter> Data_;
  std::size_t Capacity_ = 0;
};

}  // namespace moravane
