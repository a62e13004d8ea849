#include "model/landscape_generator.h"

#include <gtest/gtest.h>

#include "support/scripted_status.h"

namespace moravane {
namespace {

TEST(LandscapeGenerator, RefusesSizesOutsideItsRangeAndStopsWhenCancelled) {
  for (int size : {2, 8193}) {
    TNet net;
    TResult<void> made = GenerateLandscape(net, {size, 1});
    ASSERT_FALSE(made);
    EXPECT_EQ(made.Error().Message(), "a landscape of size " + std::to_string(size) + " is outside 3..8192");
    EXPECT_EQ(net.PointCount(), 0);
  }

  // The progress runs through the rows of all its passes to 100; a cancel stops at the next row.
  auto log = std::make_shared<TStatusLog>();
  TScriptedStatus status(log);
  TNet whole;
  ASSERT_TRUE(GenerateLandscape(whole, {33, 1, &status}));
  ASSERT_FALSE(log->Gauge.empty());
  EXPECT_EQ(log->Gauge.back(), 100);
  const long long passes = log->MessagePasses;
  EXPECT_GE(passes, 4 * 33 - 2);

  TScriptedStatus cancelling(std::make_shared<TStatusLog>(), passes / 2);
  TNet part;
  TResult<void> made = GenerateLandscape(part, {33, 1, &cancelling});
  ASSERT_FALSE(made);
  EXPECT_TRUE(made.Error().IsCancelled());
  EXPECT_TRUE(part.Overlays.empty());  // the overlays come last
}

TEST(LandscapeGenerator, MapsOfEverySmallSizeLoadAgain) {
  for (int size = 3; size <= 12; ++size) {
    SCOPED_TRACE(::testing::Message() << "size " << size);
    TNet net;
    ASSERT_TRUE(GenerateLandscape(net, {size, 3}));
    TMemoryStream file;
    ASSERT_TRUE(WriteMap(net, file));
    file.Rewind();
    TNet loaded;
    TResult<void> r = loaded.LoadFromStream(file);
    ASSERT_TRUE(r) << r.Error().Message();
    EXPECT_EQ(loaded.CellCount(), (size - 1) * (size - 1));
  }
}

// Every pass shares its rows out among the net's threads: a map large enough for several comes out
// byte for byte as on one, and as the generator has always made it (its water level a quantile of
// the field, its summit the first highest point): the file's FNV-1a hash is pinned.
TEST(LandscapeGenerator, TheSameMapOnAnyNumberOfThreads) {
  auto fileOf = [](int threads) {
    TNet net;
    net.Threads = threads;
    EXPECT_TRUE(GenerateLandscape(net, {600, 3}));
    TMemoryStream file;
    EXPECT_TRUE(WriteMap(net, file));
    return file.Bytes();
  };
  const std::vector<std::uint8_t> one = fileOf(1);
  std::uint64_t hash = 0xcbf29ce484222325;
  for (std::uint8_t b : one) hash = (hash ^ b) * 0x100000001b3;
  EXPECT_EQ(one.size(), 1440262u);
  EXPECT_EQ(hash, 0xda971ee0b9e94269u);
  for (int threads : {2, 5}) EXPECT_TRUE(fileOf(threads) == one) << threads << " threads";
}

}  // namespace
}  // namespace moravane
