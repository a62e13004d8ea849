#pragma once
// TCollection: a growable array of pointers to records that the collection owns, with 32-bit
// counts. Errors are recorded in ErrorCode and ErrorInfo instead of being raised:
//   -1 negative index, -2 index beyond the items, -3 the storage cannot grow (info: the limit
//   asked for), -4 store into an empty collection.
// Indexes are 0-based. Subclasses release their records in FreeItem and must call FreeAll in
// their own destructor (a base destructor cannot reach a subclass's FreeItem).

#include <atomic>
#include <cstdint>

namespace moravane {

class TCollection {
 public:
  static constexpr std::int32_t kErrNegativeIndex = -1;
  static constexpr std::int32_t kErrIndexBeyond = -2;
  static constexpr std::int32_t kErrCannotGrow = -3;
  static constexpr std::int32_t kErrEmptyStore = -4;
  // The largest capacity a collection takes: 2^27 items, 1 GiB of pointers.
  static constexpr std::int32_t kMaxLimit = std::int32_t{1} << 27;

  // Starts empty with room for initialLimit items; throws std::bad_alloc when that room cannot
  // be obtained.
  TCollection(std::int32_t initialLimit, std::int32_t delta);
  virtual ~TCollection();
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  // Records an error; nothing is raised or shown.
  virtual void Error(std::int32_t code, std::int32_t info);
  // Releases one item. The base collection does not know its records and releases nothing.
  virtual void FreeItem(void* item);
  // Position of the first item that is this pointer, -1 when absent.
  virtual std::int32_t IndexOf(const void* item) const;
  // Appends an item (AtInsert at Count).
  virtual void Insert(void* item);
  // Changes the capacity, never below Count. 0 releases the storage. New room is zero-filled.
  // False, with nothing changed, when the room cannot be obtained or exceeds kMaxLimit.
  virtual bool SetLimit(std::int32_t newLimit);

  // The item at index, or none (recording -1 or -2) outside 0..Count - 1.
  void* At(std::int32_t index) { return ItemAt(index); }
  const void* At(std::int32_t index) const { return ItemAt(index); }
  // Replaces the pointer at index (the previous item is not released).
  void AtPut(std::int32_t index, void* item);
  // Inserts at index (0..Count), growing by Delta when full; on failure records -3 and drops item.
  void AtInsert(std::int32_t index, void* item);
  // Releases every present item and empties the collection; the capacity stays.
  void FreeAll();

  std::int32_t Count() const { return Count_; }
  std::int32_t Limit() const { return Limit_; }
  std::int32_t Delta() const { return Delta_; }
  std::int32_t ErrorCode() const { return ErrorCode_.load(std::memory_order_relaxed); }
  std::int32_t ErrorInfo() const { return ErrorInfo_.load(std::memory_order_relaxed); }
  // The raw item storage (Count items), for loops that walk every item.
  void* const* Items() { return Items_; }
  const void* const* Items() const { return Items_; }

 private:
  void** Items_ = nullptr;
  std::int32_t Count_ = 0;
  std::int32_t Limit_ = 0;
  std::int32_t Delta_ = 0;
  // Errors are recorded by const lookups too, which threads may make at the same time: the
  // last error is kept without a data race (code and info may then come from different errors).
  mutable std::atomic<std::int32_t> ErrorCode_ = 0;
  mutable std::atomic<std::int32_t> ErrorInfo_ = 0;

  void* ItemAt(std::int32_t index) const;
};

}  // namespace moravane
