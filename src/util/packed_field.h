#pragma once
// TPacked<T>: a number stored as its raw little-endian bytes, with alignment 1. File records such
// as the map header put 16-bit and 8-byte fields at odd offsets; holding them as plain members of
// a packed struct would let a reference bind to a misaligned address (undefined behaviour).
// TPacked reads and writes through memcpy and converts to and from T implicitly, so fields read
// and assign like plain numbers.

#include <cstring>
#include <type_traits>

namespace moravane {

template <typename T>
class TPacked {
  static_assert(std::is_arithmetic_v<T>);

 public:
  TPacked() = default;
  constexpr TPacked(T v) { Set(v); }  // NOLINT: implicit, so that records initialise from numbers
  operator T() const { return Get(); }  // NOLINT: implicit, so that fields read as numbers
  TPacked& operator=(T v) {
    Set(v);
    return *this;
  }
  T Get() const {
    T v;
    std::memcpy(&v, Bytes_, sizeof(T));
    return v;
  }
  constexpr void Set(T v) {
    if (std::is_constant_evaluated()) {
      for (std::size_t i = 0; i < sizeof(T); ++i) Bytes_[i] = 0;
    }
    std::memcpy(Bytes_, &v, sizeof(T));
  }

 private:
  unsigned char Bytes_[sizeof(T)];
};

}  // namespace moravane
