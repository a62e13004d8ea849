#pragma once
// TSkyRandom: the random source of the clouds, a 32-bit linear congruential generator.
//   Seed := (Seed x 134775813 + 1) mod 2^32
// A draw below n steps the seed and returns (Seed x n) div 2^32, a whole number 0 .. n - 1 (0 for
// n = 0). Each cloud generation owns one, seeded from the time of day or a fixed seed, so two
// skies made from the same seed are the same to the pixel.

#include <cstdint>

namespace moravane {

class TSkyRandom {
 public:
  static constexpr std::uint32_t kMultiplier = 134775813u;
  static constexpr std::uint32_t kIncrement = 1u;

  constexpr explicit TSkyRandom(std::uint32_t seed) : Seed_(seed) {}

  constexpr std::uint32_t Seed() const { return Seed_; }

  // Steps the seed and returns a whole number 0 .. n - 1.
  constexpr std::uint32_t Below(std::uint32_t n) {
    Seed_ = Seed_ * kMultiplier + kIncrement;  // unsigned: wraps mod 2^32
    return static_cast<std::uint32_t>((std::uint64_t{Seed_} * n) >> 32);
  }

  // Steps the seed as count draws would, in O(log count): the step is the affine map
  // s -> A s + C, and count steps are that map composed with itself count times.
  constexpr void Skip(std::uint64_t count) {
    std::uint32_t a = kMultiplier, c = kIncrement;    // the map for 2^i steps
    std::uint32_t accA = 1, accC = 0;                 // the map for the steps taken so far
    while (count != 0) {
      if (count & 1u) {
        accA = a * accA;
        accC = a * accC + c;
      }
      c = a * c + c;
      a = a * a;
      count >>= 1;
    }
    Seed_ = accA * Seed_ + accC;
  }

 private:
  std::uint32_t Seed_;
};

}  // namespace moravane
