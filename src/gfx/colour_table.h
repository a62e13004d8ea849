#pragma once
// TColourTable: the 256 colours an indexed (8-bit) picture's pixels index, and how colours are
// matched to them.
//
// The table is formed from the picture's logical palette the way a 256-colour display realises
// it: the display's static colours keep their reserved slots (the first and the last
// ReservedCount / 2), and logical entry i takes slot i everywhere in between. A logical entry that
// falls on a static slot is drawn with the table colour nearest to it; with the palettes the
// renderer builds those entries are the static colours themselves, so nothing is lost.
//
// Matching (ties always go to the lowest index, distance is squared red/green/blue difference):
// - a palette-relative colour: the nearest entry of the logical palette (its first MatchCount()
//   entries), then that entry's slot;
// - a plain colour: the nearest static colour, so that plain white is the static white;
//   a table without static slots (one taken over from a file) matches the nearest of all 256.
// Results are cached, so a brush colour used for a million cells is matched once. Matching may run
// on several threads at once (the parts of one picture drawn in parallel): each cache entry is one
// atomic word that holds both the colour and its slot. Changing the table needs the only access.

#include <array>
#include <atomic>
#include <cstdint>

#include "gfx/colour.h"
#include "gfx/log_palette.h"
#include "gfx/system_colours.h"

namespace moravane {

class TColourTable {
 public:
  // The standard static colours and a black logical palette.
  TColourTable();
  TColourTable(const TColourTable& other) { *this = other; }
  TColourTable& operator=(const TColourTable& other);

  // Forms the table from the logical palette and the system colours as described above.
  void Realise(const TLogPalette& logical, const TSystemColours& system);
  // Takes entries as they are (the colour table of a bitmap file): slot i is entry i, the logical
  // palette is the same entries, and there are no static slots.
  void Adopt(const TLogPalette& entries);

  // The logical palette the table was formed from (or adopted).
  const TLogPalette& Logical() const { return Logical_; }
  // The plain colour in slot i (0..255).
  TColour Entry(int i) const { return Entries_[static_cast<std::uint8_t>(i)]; }
  // Whether the table came from Realise (static slots at both ends) rather than Adopt.
  bool HasStaticSlots() const { return StaticHalf_ > 0; }

  // The slot a colour is drawn with (rules above); any kind byte other than 2 counts as plain.
  std::uint8_t Match(TColour c) const {
    std::uint32_t h = (c * 2654435761u) >> (32 - kCacheBits);
    const std::uint64_t e = Cache_[h].load(std::memory_order_relaxed);
    if ((e & kValidBit) && static_cast<TColour>(e) == c) return static_cast<std::uint8_t>(e >> 32);
    return MatchSlow(c, h);
  }
  // The slot whose colour is nearest to the plain colour c among all 256.
  std::uint8_t NearestSlot(TColour c) const;

 private:
  static constexpr int kCacheBits = 12;
  static constexpr std::uint64_t kValidBit = std::uint64_t{1} << 40;

  std::uint8_t MatchSlow(TColour c, std::uint32_t h) const;
  void ClearCache() {
    for (auto& e : Cache_) e.store(0, std::memory_order_relaxed);
  }

  TLogPalette Logical_;
  std::array<TColour, 256> LogicalColours_{};  // plain colours of the logical entries
  std::array<TColour, 256> Entries_{};   // plain colours of the slots
  std::array<std::uint8_t, 256> SlotOfLogical_{};  // slot that logical entry i is drawn with
  int StaticHalf_ = 0;                    // static slots at each end; 0 after Adopt
  mutable std::array<std::atomic<std::uint64_t>, std::size_t{1} << kCacheBits> Cache_{};  // colour | slot << 32 | valid
};

}  // namespace moravane
