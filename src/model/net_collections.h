#pragma once
// The two collections of a terrain net: TPntCollection holds the points' heights, TPolyCollection
// the TGridCell records. A collection keeps its records side by side in one block of memory, so
// that a grid of a million cells is laid out, walked and freed as one block, never a record at a
// time. Counts are 32-bit and indexes 0-based (the net's numbers are 1-based). Errors are
// recorded in ErrorCode and ErrorInfo instead of being raised:
//   -1 negative index, -2 index beyond the records, -3 the storage cannot grow (info: the limit
//   asked for), -4 store into an empty collection.
// Appending may move the block: a pointer to a record is valid until the next record is added.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>


#include "model/grid_records.h"
#include "util/large_pages.h"

namespace moravane {

template <typename Record>
class TRecordCollection {
  static_assert(std::is_trivially_copyable_v<Record>, "records are moved as raw bytes");

 public:
  static constexpr std::int32_t kErrNegativeIndex = -1;
  static constexpr std::int32_t kErrIndexBeyond = -2;
  static constexpr std::int32_t kErrCannotGrow = -3;
  static constexpr std::int32_t kErrEmptyStore = -4;
  // The largest capacity a collection takes: 2^27 records.
  static constexpr std::int32_t kMaxLimit = std::int32_t{1} << 27;

  // Starts empty with room for initialLimit records, growing by delta when an append finds it
  // full. The first room is obtained with the first record (a grid made in bulk never needs
  // it); a limit beyond kMaxLimit throws std::bad_alloc.
  TRecordCollection(std::int32_t initialLimit, std::int32_t delta)
      : Limit_(initialLimit > 0 ? initialLimit : 0), Delta_(delta) {
    if (initialLimit > kMaxLimit) throw std::bad_alloc();
  }
  ~TRecordCollection() { std::free(Records_); }
  TRecordCollection(const TRecordCollection&) = delete;
  TRecordCollection& operator=(const TRecordCollection&) = delete;

  std::int32_t Count() const { return Count_; }
  std::int32_t Limit() const { return Limit_; }
  std::int32_t Delta() const { return Delta_; }
  std::int32_t ErrorCode() const { return ErrorCode_.load(std::memory_order_relaxed); }
  std::int32_t ErrorInfo() const { return ErrorInfo_.load(std::memory_order_relaxed); }

  // The record at an index, or none (recording -1 or -2) outside 0..Count - 1.
  Record* RecordAt(std::int32_t index) { return Checked(index) ? Records_ + index : nullptr; }
  const Record* RecordAt(std::int32_t index) const { return Checked(index) ? Records_ + index : nullptr; }
  // The record at an index without a range check, for loops over 0..Count - 1.
  Record* RecordAtUnchecked(std::int32_t index) { return Records_ + index; }
  const Record* RecordAtUnchecked(std::int32_t index) const { return Records_ + index; }
  // Records 0..Count - 1, side by side.
  Record* Data() { return Records_; }
  const Record* Data() const { return Records_; }

  // Appends a copy, growing by Delta when full; when it cannot grow, records -3 and drops it.
  bool Append(const Record& record) {
    if (Records_ == nullptr && Limit_ > 0 && !Obtain(Limit_)) {
      Error(kErrCannotGrow, Limit_);
      return false;
    }
    if (Count_ == Limit_) {
      const std::int64_t wanted = std::int64_t{Limit_} + Delta_;
      if (Delta_ <= 0 || wanted > kMaxLimit || !SetLimit(static_cast<std::int32_t>(wanted))) {
        Error(kErrCannotGrow, static_cast<std::int32_t>(wanted > kMaxLimit ? kMaxLimit : wanted));
        return false;
      }
    }
    Records_[Count_++] = record;
    return true;
  }
  // Appends n records for the caller to fill (their contents are undefined), making room for
  // just them when there is too little. None, recording -3, when that room cannot be had.
  Record* Grow(std::int32_t n) {
    if (n < 0) return nullptr;
    const std::int64_t wanted = std::int64_t{Count_} + n;
    const bool room = wanted > Limit_ ? wanted <= kMaxLimit && SetLimit(static_cast<std::int32_t>(wanted))
                                      : Records_ != nullptr || n == 0 || Obtain(Limit_);
    if (!room) {
      Error(kErrCannotGrow, static_cast<std::int32_t>(wanted > kMaxLimit ? kMaxLimit : std::max<std::int64_t>(wanted, Limit_)));
      return nullptr;
    }
    Record* first = Records_ + Count_;
    Count_ = static_cast<std::int32_t>(wanted);
    return first;
  }
  // Drops the records from count on (a count beyond Count changes nothing).
  void Truncate(std::int32_t count) {
    if (count >= 0 && count < Count_) Count_ = count;
  }
  // Copies record over the one at index; with no records -4, outside 0..Count - 1 -1 or -2.
  void Put(std::int32_t index, const Record& record) {
    if (Count_ == 0) return Error(kErrEmptyStore, index);
    if (index < 0 || index >= Count_) return Error(index < 0 ? kErrNegativeIndex : kErrIndexBeyond, index);
    std::memmove(Records_ + index, &record, sizeof(Record));  // record may be that very one
  }
  // Empties the collection; the capacity stays.
  void FreeAll() { Count_ = 0; }

  // Changes the capacity, never below Count; 0 releases the storage. False, with nothing
  // changed, when the room cannot be obtained or exceeds kMaxLimit.
  bool SetLimit(std::int32_t newLimit) {
    if (newLimit < Count_) newLimit = Count_;
    if (newLimit == Limit_) return true;
    if (newLimit > kMaxLimit) return false;
    if (newLimit == 0) {
      std::free(Records_);
      Records_ = nullptr;
      Limit_ = 0;
      return true;
    }
    return Obtain(newLimit);
  }

 private:
  // Storage for limit records (1..kMaxLimit), the records there kept.
  bool Obtain(std::int32_t limit) {
    const std::size_t bytes = static_cast<std::size_t>(limit) * sizeof(Record);
    void* grown = nullptr;
    if (bytes >= 2 * kLargePage && limit >= 2 * std::int64_t{Limit_}) {
      // A grid's worth of records: a new block in large pages, which the system makes ready with
      // a few dozen page faults instead of thousands.
      grown = AllocateLarge(bytes);
      if (grown == nullptr) return false;
      if (Count_ > 0) std::memcpy(grown, Records_, static_cast<std::size_t>(Count_) * sizeof(Record));
      std::free(Records_);
    } else {
      grown = std::realloc(Records_, bytes);
      if (grown == nullptr) return false;
    }
    Records_ = static_cast<Record*>(grown);
    Limit_ = limit;
    return true;
  }

  Record* Records_ = nullptr;
  std::int32_t Count_ = 0;
  std::int32_t Limit_ = 0;
  std::int32_t Delta_ = 0;
  // Errors are recorded by const lookups too, which threads may make at the same time: the
  // last error is kept without a data race (code and info may then come from different errors).
  mutable std::atomic<std::int32_t> ErrorCode_ = 0;
  mutable std::atomic<std::int32_t> ErrorInfo_ = 0;

  void Error(std::int32_t code, std::int32_t info) const {
    ErrorCode_.store(code, std::memory_order_relaxed);
    ErrorInfo_.store(info, std::memory_order_relaxed);
  }
  bool Checked(std::int32_t index) const {
    if (index >= 0 && index < Count_) return true;
    Error(index < 0 ? kErrNegativeIndex : kErrIndexBeyond, index);
    return false;
  }
};

class TPntCollection : public TRecordCollection<std::int16_t> {
 public:
  using TRecordCollection::TRecordCollection;
};

class TPolyCollection : public TRecordCollection<TGridCell> {
 public:
  using TRecordCollection::TRecordCollection;
};

}  // namespace moravane
