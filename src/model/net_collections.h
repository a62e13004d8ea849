#pragma once
// The two collections of a terrain net: TPntCollection holds TGridPoint records, TPolyCollection
// TGridCell records. Records come from the collection's own pool (NewRecord) and go back to it
// in FreeItem; a record put into a collection must have come from that collection's NewRecord.

#include "model/collection.h"
#include "model/grid_records.h"
#include "model/record_pool.h"

namespace moravane {

template <typename Record>
class TRecordCollection : public TCollection {
 public:
  using TCollection::TCollection;
  ~TRecordCollection() override { FreeAll(); }

  // A new zeroed record, owned by the collection's pool; not yet in the collection.
  Record* NewRecord() { return Pool_.Allocate(); }
  // The record at a 0-based index, or none.
  Record* RecordAt(std::int32_t index) { return static_cast<Record*>(At(index)); }
  const Record* RecordAt(std::int32_t index) const { return static_cast<const Record*>(At(index)); }
  // The record at a 0-based index without a range check, for loops over 0..Count - 1.
  Record* RecordAtUnchecked(std::int32_t index) { return static_cast<Record*>(Items()[index]); }
  const Record* RecordAtUnchecked(std::int32_t index) const { return static_cast<const Record*>(Items()[index]); }

  void FreeItem(void* item) override { Pool_.Release(static_cast<Record*>(item)); }

 private:
  TRecordPool<Record> Pool_;
};

class TPntCollection : public TRecordCollection<TGridPoint> {
 public:
  using TRecordCollection::TRecordCollection;
};

// A cell's Vertices belong to the net's vertex storage, which the projection renews for every
// picture, so releasing a cell releases only the record.
class TPolyCollection : public TRecordCollection<TGridCell> {
 public:
  using TRecordCollection::TRecordCollection;
};

}  // namespace moravane
