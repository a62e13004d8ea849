#include "model/collection.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/net_collections.h"

namespace moravane {
namespace {

// A collection that remembers what it was asked to release.
class TLoggingCollection : public TCollection {
 public:
  using TCollection::TCollection;
  ~TLoggingCollection() override { FreeAll(); }
  void FreeItem(void* item) override { Freed.push_back(item); }
  std::vector<void*> Freed;
};

int a, b, c;

TEST(Collection, InsertsAtAnyPositionAndFindsByPointer) {
  TLoggingCollection col(2, 2);
  col.Insert(&a);
  col.Insert(&c);
  col.AtInsert(1, &b);  // grows from 2 to 4
  EXPECT_EQ(col.Count(), 3);
  EXPECT_EQ(col.Limit(), 4);
  EXPECT_EQ(col.At(0), &a);
  EXPECT_EQ(col.At(1), &b);
  EXPECT_EQ(col.At(2), &c);
  EXPECT_EQ(col.IndexOf(&c), 2);
  EXPECT_EQ(col.IndexOf(nullptr), -1);
  EXPECT_EQ(col.ErrorCode(), 0);
}

TEST(Collection, RecordsErrorCodesInsteadOfFailing) {
  {
    TLoggingCollection col(4, 4);
    col.AtPut(0, &a);
    EXPECT_EQ(col.ErrorCode(), TCollection::kErrEmptyStore);
    EXPECT_EQ(col.ErrorInfo(), 0);
    col.Insert(&a);
    EXPECT_EQ(col.At(-1), nullptr);
    EXPECT_EQ(col.ErrorCode(), TCollection::kErrNegativeIndex);
    EXPECT_EQ(col.At(1), nullptr);
    EXPECT_EQ(col.ErrorCode(), TCollection::kErrIndexBeyond);
    EXPECT_EQ(col.ErrorInfo(), 1);
    col.AtPut(5, &b);
    EXPECT_EQ(col.ErrorCode(), TCollection::kErrIndexBeyond);
    col.AtInsert(2, &b);  // beyond Count: nothing happens
    EXPECT_EQ(col.Count(), 1);
    EXPECT_EQ(col.ErrorCode(), TCollection::kErrIndexBeyond);
    col.AtPut(0, &b);  // replaces without releasing
    EXPECT_EQ(col.At(0), &b);
    EXPECT_TRUE(col.Freed.empty());
  }
  {
    // Room beyond the largest capacity is refused and nothing changes.
    TLoggingCollection col(3, 10);
    col.Insert(&a);
    EXPECT_FALSE(col.SetLimit(TCollection::kMaxLimit + 1));
    EXPECT_EQ(col.Limit(), 3);
    EXPECT_EQ(col.At(0), &a);
  }
  {
    // A collection that cannot grow drops the item and records -3 with the limit asked for.
    TLoggingCollection col(1, 0);
    col.Insert(&a);
    col.Insert(&b);
    EXPECT_EQ(col.Count(), 1);
    EXPECT_EQ(col.ErrorCode(), TCollection::kErrCannotGrow);
    EXPECT_EQ(col.ErrorInfo(), 1);
  }
}

TEST(Collection, SetLimitKeepsItemsAndReleasesAtZero) {
  TLoggingCollection col(0, 5);
  EXPECT_EQ(col.Limit(), 0);
  EXPECT_TRUE(col.SetLimit(3));
  col.Insert(&a);
  col.Insert(&b);
  EXPECT_TRUE(col.SetLimit(1));  // never below Count
  EXPECT_EQ(col.Limit(), 2);
  EXPECT_TRUE(col.SetLimit(2));
  col.FreeAll();
  EXPECT_EQ(col.Count(), 0);
  EXPECT_EQ(col.Limit(), 2);
  EXPECT_EQ(col.Freed, (std::vector<void*>{&a, &b}));
  EXPECT_TRUE(col.SetLimit(0));
  EXPECT_EQ(col.Limit(), 0);
}

TEST(Collection, FreeAllSkipsEmptySlots) {
  TLoggingCollection col(4, 4);
  col.Insert(&a);
  col.Insert(nullptr);
  col.Insert(&c);
  col.FreeAll();
  EXPECT_EQ(col.Freed, (std::vector<void*>{&a, &c}));
}

TEST(Collection, GrowsByDeltaAndKeepsEarlierRecords) {
  TPntCollection points(25000, 10000);
  std::vector<TGridPoint*> made;
  for (int i = 0; i < 25001; ++i) {
    TGridPoint* p = points.NewRecord();
    p->X = static_cast<std::int16_t>(i);
    made.push_back(p);
    points.Insert(p);
    if (i == 24999) {
      EXPECT_EQ(points.Limit(), 25000);
    }
  }
  EXPECT_EQ(points.Limit(), 35000);
  EXPECT_EQ(points.Count(), 25001);
  for (int i : {0, 12345, 24999, 25000}) {
    EXPECT_EQ(points.RecordAt(i), made[i]);
    EXPECT_EQ(points.RecordAt(i)->X, static_cast<std::int16_t>(i));
  }
}

}  // namespace
}  // namespace moravane
