#pragma once
// Storage for the large arrays of a map and a picture (a grid's records, the points' screen
// positions, the cells of each part of the picture, bitmaps, what the loader reads in one block).
// A fresh page costs a page fault and the system's clearing of it; the system makes a 2 MiB large
// page ready several times faster than the 512 small pages it stands for, so an array of a large
// page or more starts on a large-page boundary and is marked for large pages. Only its whole
// large pages are: the part of the last one that the array does not fill stays in small pages, so
// that no more memory is in use than the array's own.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include <sys/mman.h>

namespace moravane {

inline constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Room for bytes (at least one), to be given back with std::free; none when there is no memory.
inline void* AllocateLarge(std::size_t bytes) {
  if (bytes < kLargePage) return std::malloc(bytes == 0 ? 1 : bytes);
  if (bytes > SIZE_MAX - kLargePage) return nullptr;
  void* p = std::aligned_alloc(kLargePage, (bytes + kLargePage - 1) / kLargePage * kLargePage);
  // Advice only: where the system has no large pages the array simply gets small ones.
  if (p != nullptr) (void)::madvise(p, bytes, MADV_HUGEPAGE);
  return p;
}

struct TFreeDeleter {
  void operator()(void* p) const noexcept { std::free(p); }
};

// For vectors of large arrays.
template <typename T>
struct TLargePageAllocator {
  using value_type = T;
  TLargePageAllocator() = default;
  template <typename U>
  TLargePageAllocator(const TLargePageAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* p = AllocateLarge(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }
  template <typename U>
  bool operator==(const TLargePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace moravane
