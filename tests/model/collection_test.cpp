#include "model/net_collections.h"

#include <gtest/gtest.h>

#include <vector>

namespace moravane {
namespace {

using TPoints = TRecordCollection<TGridPoint>;

TGridPoint Point(int i) { return {static_cast<std::int16_t>(i), static_cast<std::int16_t>(-i), 7}; }

TEST(Collection, RecordsErrorCodesInsteadOfFailing) {
  {
    TPoints col(4, 4);
    col.Put(0, Point(1));
    EXPECT_EQ(col.ErrorCode(), TPoints::kErrEmptyStore);
    EXPECT_EQ(col.ErrorInfo(), 0);
    ASSERT_TRUE(col.Append(Point(1)));
    EXPECT_EQ(col.RecordAt(-1), nullptr);
    EXPECT_EQ(col.ErrorCode(), TPoints::kErrNegativeIndex);
    EXPECT_EQ(col.RecordAt(1), nullptr);
    EXPECT_EQ(col.ErrorCode(), TPoints::kErrIndexBeyond);
    EXPECT_EQ(col.ErrorInfo(), 1);
    col.Put(5, Point(2));
    EXPECT_EQ(col.ErrorCode(), TPoints::kErrIndexBeyond);
    EXPECT_EQ(col.ErrorInfo(), 5);
    col.Put(0, Point(3));  // copies over the record
    EXPECT_EQ(col.RecordAt(0)->X, 3);
    col.Put(0, *col.RecordAt(0));  // onto itself: unchanged
    EXPECT_EQ(col.RecordAt(0)->Y, -3);
  }
  {
    // Room beyond the largest capacity is refused and nothing changes.
    TPoints col(3, 10);
    ASSERT_TRUE(col.Append(Point(1)));
    EXPECT_FALSE(col.SetLimit(TPoints::kMaxLimit + 1));
    EXPECT_EQ(col.Limit(), 3);
    EXPECT_EQ(col.Grow(TPoints::kMaxLimit), nullptr);
    EXPECT_EQ(col.ErrorCode(), TPoints::kErrCannotGrow);
    EXPECT_EQ(col.ErrorInfo(), TPoints::kMaxLimit);
    EXPECT_EQ(col.Count(), 1);
    EXPECT_EQ(col.RecordAt(0)->X, 1);
  }
  {
    // A collection that cannot grow drops the record and records -3 with the limit asked for.
    TPoints col(1, 0);
    EXPECT_TRUE(col.Append(Point(1)));
    EXPECT_FALSE(col.Append(Point(2)));
    EXPECT_EQ(col.Count(), 1);
    EXPECT_EQ(col.ErrorCode(), TPoints::kErrCannotGrow);
    EXPECT_EQ(col.ErrorInfo(), 1);
  }
}

TEST(Collection, SetLimitKeepsRecordsAndReleasesAtZero) {
  TPoints col(0, 5);
  EXPECT_EQ(col.Limit(), 0);
  EXPECT_TRUE(col.SetLimit(3));
  ASSERT_TRUE(col.Append(Point(1)));
  ASSERT_TRUE(col.Append(Point(2)));
  EXPECT_TRUE(col.SetLimit(1));  // never below Count
  EXPECT_EQ(col.Limit(), 2);
  EXPECT_EQ(col.RecordAt(1)->X, 2);
  col.FreeAll();
  EXPECT_EQ(col.Count(), 0);
  EXPECT_EQ(col.Limit(), 2);
  EXPECT_TRUE(col.SetLimit(0));
  EXPECT_EQ(col.Limit(), 0);
}

TEST(Collection, GrowsByDeltaOneAtATimeAndToTheRoomAskedInBulk) {
  TPoints points(25000, 10000);
  for (int i = 0; i < 25001; ++i) {
    ASSERT_TRUE(points.Append(Point(i)));
    if (i == 24999) {
      EXPECT_EQ(points.Limit(), 25000);
    }
  }
  EXPECT_EQ(points.Limit(), 35000);
  EXPECT_EQ(points.Count(), 25001);
  for (int i : {0, 12345, 24999, 25000}) EXPECT_EQ(points.RecordAt(i)->X, static_cast<std::int16_t>(i));

  // Records for the caller to fill: just the room they need, the earlier ones kept.
  TGridPoint* more = points.Grow(20000);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more, points.RecordAtUnchecked(25001));
  EXPECT_EQ(points.Count(), 45001);
  EXPECT_EQ(points.Limit(), 45001);
  EXPECT_EQ(points.RecordAt(25000)->X, 25000);
  points.Truncate(30000);
  EXPECT_EQ(points.Count(), 30000);
  points.Truncate(40000);  // beyond the count: nothing changes
  EXPECT_EQ(points.Count(), 30000);
}

}  // namespace
}  // namespace moravane
