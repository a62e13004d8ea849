/*
 * Keeps an array of item pointers in one block from the C allocator. Insert passes to AtInsert,
 * which asks SetLimit for a larger block when the array is full, and failures end up in the two
 * error fields. FreeAll hands the items to the virtual FreeItem.
 */
#include "model/collection.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace moravane {

TCollection::TCollection(std::int32_t initialLimit, std::int32_t delta) : Delta_(delta) {
  // A negative limit is raised to the count of 0, so the collection starts without storage and
  // does not throw.
  if (!SetLimit(initialLimit)) throw std::bad_alloc();
}

TCollection::~TCollection() {
  FreeAll();  // the base FreeItem: releases nothing, subclasses have already freed their items
  std::free(Items_);
}

void TCollection::Error(std::int32_t code, std::int32_t info) {
  ErrorCode_.store(code, std::memory_order_relaxed);
  ErrorInfo_.store(info, std::memory_order_relaxed);
}

void TCollection::FreeItem(void*) {}

std::int32_t TCollection::IndexOf(const void* item) const {
  for (std::int32_t i = 0; i < Count_; ++i)
    if (Items_[i] == item) return i;
  return -1;
}

void TCollection::Insert(void* item) { AtInsert(Count_, item); }

bool TCollection::SetLimit(std::int32_t newLimit) {
  if (newLimit < Count_) newLimit = Count_;
  if (newLimit == Limit_) return true;
  if (newLimit > kMaxLimit) return false;
  if (newLimit == 0) {
    std::free(Items_);
    Items_ = nullptr;
    Limit_ = 0;
    return true;
  }
  // The result is held apart from Items_, since a failed realloc leaves the old block allocated
  // and in use.
  void* grown = std::realloc(Items_, static_cast<std::size_t>(newLimit) * sizeof(void*));
  if (grown == nullptr) return false;
  Items_ = static_cast<void**>(grown);
  if (newLimit > Limit_)
    std::memset(Items_ + Limit_, 0, static_cast<std::size_t>(newLimit - Limit_) * sizeof(void*));
  Limit_ = newLimit;
  return true;
}

void* TCollection::ItemAt(std::int32_t index) const {
  if (index < 0 || index >= Count_) {
    ErrorCode_.store(index < 0 ? kErrNegativeIndex : kErrIndexBeyond, std::memory_order_relaxed);
    ErrorInfo_.store(index, std::memory_order_relaxed);
    return nullptr;
  }
  return Items_[index];
}

void TCollection::AtPut(std::int32_t index, void* item) {
  // Tested first, so an empty collection reports -4 even for a negative index.
  if (Count_ == 0) {
    Error(kErrEmptyStore, index);
    return;
  }
  if (index < 0 || index >= Count_) {
    Error(index < 0 ? kErrNegativeIndex : kErrIndexBeyond, index);
    return;
  }
  Items_[index] = item;
}

void TCollection::AtInsert(std::int32_t index, void* item) {
  if (index < 0 || index > Count_) {
    Error(index < 0 ? kErrNegativeIndex : kErrIndexBeyond, index);
    return;
  }
  if (Count_ == Limit_) {
    // Added in 64 bits, as a large Delta_ could overflow 32. A Delta_ of 0 or less fixes the
    // capacity.
    std::int64_t wanted = std::int64_t{Limit_} + Delta_;
    if (Delta_ <= 0 || wanted > kMaxLimit || !SetLimit(static_cast<std::int32_t>(wanted))) {
      Error(kErrCannotGrow, static_cast<std::int32_t>(wanted > kMaxLimit ? kMaxLimit : wanted));
      return;
    }
  }
  if (index < Count_)
    std::memmove(Items_ + index + 1, Items_ + index, static_cast<std::size_t>(Count_ - index) * sizeof(void*));
  Items_[index] = item;
  ++Count_;
}

void TCollection::FreeAll() {
  for (std::int32_t i = 0; i < Count_; ++i)
    if (Items_[i] != nullptr) FreeItem(Items_[i]);
  // With the count at 0, a second call releases nothing, so the destructor may repeat a subclass's
  // call.
  Count_ = 0;
}

}  // namespace moravane
