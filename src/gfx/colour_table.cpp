/*
 * Builds the 256 colours a bitmap shows and finds the slot for a requested colour by smallest
 * squared RGB distance. Realise and Adopt fill the tables and clear the cache last, because cached
 * slots were worked out from the old tables. MatchSlow computes a slot from them and caches it.
 */
#include "gfx/colour_table.h"

namespace moravane {
namespace {

int Distance(TColour a, TColour b) {
  int dr = int{RedOf(a)} - int{RedOf(b)};
  int dg = int{GreenOf(a)} - int{GreenOf(b)};
  int db = int{BlueOf(a)} - int{BlueOf(b)};
  return dr * dr + dg * dg + db * db;
}

// Index of the nearest of colours[first, last), the lowest index on a tie.
int Nearest(const TColour* colours, int first, int last, TColour c) {
  // The largest distance is 3 * 255 * 255 = 195075, so the first candidate always replaces this
  // start value. An empty range returns first.
  int best = first, bestDistance = 1 << 30;
  for (int i = first; i < last; ++i) {
    int d = Distance(colours[i], c);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

}  // namespace

TColourTable::TColourTable() { Realise(TLogPalette{}, StandardSystemColours()); }

TColourTable& TColourTable::operator=(const TColourTable& other) {
  if (this == &other) return *this;
  Logical_ = other.Logical_;
  LogicalColours_ = other.LogicalColours_;
  Entries_ = other.Entries_;
  SlotOfLogical_ = other.SlotOfLogical_;
  StaticHalf_ = other.StaticHalf_;
  // Atomics cannot be assigned as a whole array, so they go one by one. The copied slots stay
  // right because the tables they came from are copied too.
  for (std::size_t i = 0; i < Cache_.size(); ++i)
    Cache_[i].store(other.Cache_[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
  return *this;
}

void TColourTable::Realise(const TLogPalette& logical, const TSystemColours& system) {
  Logical_ = logical;
  for (int i = 0; i < 256; ++i) LogicalColours_[i] = ColourOf(logical.Entries[i]);
  StaticHalf_ = system.ReservedHalf();
  for (int i = 0; i < 256; ++i) {
    const TPaletteEntry& e = system.IsStaticSlot(i) ? system.Palette.Entries[i] : logical.Entries[i];
    Entries_[i] = ColourOf(e);
  }
  // This waits for the loop above because Nearest searches all of Entries_. A logical colour
  // displaced by a static slot is redirected to the closest shown colour; the others keep their
  // index.
  for (int i = 0; i < 256; ++i) {
    SlotOfLogical_[i] = system.IsStaticSlot(i)
                            ? static_cast<std::uint8_t>(Nearest(Entries_.data(), 0, 256, ColourOf(logical.Entries[i])))
                            : static_cast<std::uint8_t>(i);
  }
  ClearCache();
}

void TColourTable::Adopt(const TLogPalette& entries) {
  Logical_ = entries;
  for (int i = 0; i < 256; ++i) LogicalColours_[i] = ColourOf(entries.Entries[i]);
  // With no static slots, plain colours are matched against all 256 entries.
  StaticHalf_ = 0;
  for (int i = 0; i < 256; ++i) {
    Entries_[i] = ColourOf(entries.Entries[i]);
    SlotOfLogical_[i] = static_cast<std::uint8_t>(i);
  }
  ClearCache();
}

std::uint8_t TColourTable::NearestSlot(TColour c) const {
  return static_cast<std::uint8_t>(Nearest(Entries_.data(), 0, 256, PlainOf(c)));
}

std::uint8_t TColourTable::MatchSlow(TColour c, std::uint32_t h) const {
  std::uint8_t slot;
  if (IsPaletteRelative(c)) {
    // The match is made among logical colours, then translated to the slot showing it.
    slot = SlotOfLogical_[Nearest(LogicalColours_.data(), 0, Logical_.MatchCount(), PlainOf(c))];
  } else if (StaticHalf_ > 0) {
    // The nearest of the low static slots, then of the high ones; the low half wins a tie.
    int low = Nearest(Entries_.data(), 0, StaticHalf_, PlainOf(c));
    // A half of 10 searches slots 246..255 here.
    int high = Nearest(Entries_.data(), 256 - StaticHalf_, 256, PlainOf(c));
    slot = static_cast<std::uint8_t>(Distance(Entries_[high], PlainOf(c)) < Distance(Entries_[low], PlainOf(c)) ? high : low);
  } else {
    slot = NearestSlot(c);
  }
  // Colour and slot share one 64-bit store, so a concurrent reader cannot pair one colour with
  // another's slot. The kind byte stays in the key, as it changes the match.
  Cache_[h].store(std::uint64_t{c} | (std::uint64_t{slot} << 32) | kValidBit, std::memory_order_relaxed);
  return slot;
}

}  // namespace moravane
