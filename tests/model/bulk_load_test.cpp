// The bulk loader gives, bit for bit, the net that the record-by-record loader gives: every point,
// cell, header byte, overlay object and text, on random and generated maps of many shapes, on
// one thread and on many.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <typeinfo>

#include "model/landscape_generator.h"
#include "model/net.h"
#include "support/map_fixture.h"
#include "support/reference_loader.h"

namespace moravane {
namespace {

using testing::LayoutOf;
using testing::MakeMapBytes;
using testing::TMapRecipe;

// Compares by hand what both loaders built, with no equality of TNet itself. The counts are
// asserted before the loops, since those run to the expected count and index both nets with it. A
// failed ASSERT returns from this function alone, so the caller goes on with its next thread
// count.
void ExpectSameNet(const TNet& expected, const TNet& actual) {
  EXPECT_EQ(std::memcmp(&expected.Header, &actual.Header, kMapHeaderSize), 0);
  ASSERT_EQ(actual.PointCount(), expected.PointCount());
  ASSERT_EQ(actual.CellCount(), expected.CellCount());
  ASSERT_EQ(actual.PointCount(), expected.PointCount());
  ASSERT_EQ(actual.CellCount(), expected.CellCount());
  for (std::int32_t i = 0; i < expected.PointCount(); ++i) {
    const TGridPoint e = expected.PointAt(i), a = actual.PointAt(i);
    // ASSERT here ends the comparison at the first wrong point, so that a broken load of a 600 x
    // 600 map gives one message and not thousands.
    ASSERT_TRUE(e.X == a.X && e.Y == a.Y && e.Z == a.Z) << "point " << i + 1;
  }
  for (std::int32_t i = 0; i < expected.CellCount(); ++i) {
    const TGridCell& e = expected.CellRecords()[i];
    const TGridCell& a = actual.CellRecords()[i];
    // FirstPointOf takes a cell number counted from 1, while CellRecords is indexed from 0: record
    // i belongs to cell i + 1.
    ASSERT_TRUE(expected.FirstPointOf(i + 1) == actual.FirstPointOf(i + 1) && e.Terrain == a.Terrain && e.HasGap == a.HasGap &&
                e.MeanHeight == a.MeanHeight && e.Aspect == a.Aspect && e.Slope == a.Slope)
        << "cell " << i + 1 << ": terrain " << a.Terrain << " / " << e.Terrain << ", mean " << a.MeanHeight << " / "
        << e.MeanHeight << ", aspect " << a.Aspect << " / " << e.Aspect << ", slope " << a.Slope << " / " << e.Slope;
  }
  ASSERT_EQ(actual.Overlays.size(), expected.Overlays.size());
  for (std::size_t i = 0; i < expected.Overlays.size(); ++i) {
    const TGraphObject& e = *expected.Overlays[i];
    const TGraphObject& a = *actual.Overlays[i];
    EXPECT_EQ(typeid(a), typeid(e));
    // Whole records are compared as bytes because RandomOverlay fills them with arbitrary ones,
    // and each byte has to come through the load, whether or not its value makes sense.
    EXPECT_EQ(std::memcmp(&a.Record, &e.Record, sizeof e.Record), 0);
    ASSERT_EQ(a.Points.size(), e.Points.size());
    for (std::size_t k = 0; k < e.Points.size(); ++k)
      EXPECT_EQ(std::memcmp(&a.Points[k], &e.Points[k], sizeof(TOverlayPoint)), 0) << "object " << i << ", point " << k;
  }
  ASSERT_EQ(actual.Texts.size(), expected.Texts.size());
  for (std::size_t i = 0; i < expected.Texts.size(); ++i) {
    const TEnhString& e = *expected.Texts[i];
    const TEnhString& a = *actual.Texts[i];
    EXPECT_EQ(std::memcmp(&a.LogFont, &e.LogFont, sizeof e.LogFont), 0);
    EXPECT_EQ(a.Colour, e.Colour);
    EXPECT_TRUE(a.Bounds.Left == e.Bounds.Left && a.Bounds.Top == e.Bounds.Top && a.Bounds.Right == e.Bounds.Right &&
                a.Bounds.Bottom == e.Bounds.Bottom);
    // Positions are compared as stored bytes and not as converted numbers, so even a last bit
    // rounded otherwise is found.
    EXPECT_EQ(std::memcmp(&a.PosX, &e.PosX, sizeof e.PosX), 0);
    EXPECT_EQ(std::memcmp(&a.PosY, &e.PosY, sizeof e.PosY), 0);
    EXPECT_EQ(a.PointSize, e.PointSize);
    EXPECT_EQ(a.Text, e.Text);
  }
}

// Loads the bytes both ways, on one thread and on as many as the grid is worth, and compares.
void ExpectBulkLoadMatches(const std::vector<std::uint8_t>& bytes) {
  TNet reference;
  ASSERT_TRUE(testing::ReferenceLoad(reference, bytes));
  for (int threads : {1, 16}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    // Each thread count gets a net and a stream of its own, so the second load starts neither from
    // the first one's result nor from where its reading ended.
    TNet net;
    net.Threads = threads;
    TMemoryStream stream(bytes);
    TResult<void> loaded = net.LoadFromStream(stream);
    ASSERT_TRUE(loaded) << loaded.Error().Message();
    ExpectSameNet(reference, net);
  }
}

// Fills the whole record with random bytes and only then sets Kind, so that the kind stays within
// 0 to 5 when MakeGraphObject is given the record.
std::unique_ptr<TGraphObject> RandomOverlay(std::mt19937& rnd) {
  TOverlayRecord record{};
  for (std::size_t i = 0; i < sizeof record; ++i) reinterpret_cast<std::uint8_t*>(&record)[i] = static_cast<std::uint8_t>(rnd());
  record.Kind = static_cast<std::uint8_t>(rnd() % 6);  // 4 and 5: unknown kinds
  auto object = MakeGraphObject(record);
  // Gives 0 to 39 points, so objects with no point occur too. Dividing by 7 and 3 mostly gives
  // fractions without an exact binary form, which puts varied bits into the Real48 values.
  for (unsigned n = rnd() % 40; n > 0; --n)
    object->Points.push_back({Real48::From((rnd() % 20000) / 7.0L), Real48::From((rnd() % 20000) / 3.0L)});
  return object;
}

std::unique_ptr<TEnhString> RandomText(std::mt19937& rnd) {
  auto t = std::make_unique<TEnhString>();
  for (std::size_t i = 0; i < sizeof t->LogFont; ++i) reinterpret_cast<std::uint8_t*>(&t->LogFont)[i] = static_cast<std::uint8_t>(rnd());
  t->Colour = static_cast<std::uint32_t>(rnd());
  t->Bounds = {static_cast<std::int16_t>(rnd()), static_cast<std::int16_t>(rnd()), static_cast<std::int16_t>(rnd()),
               static_cast<std::int16_t>(rnd())};
  // The remainder runs from 0 to 999, so the fraction runs from 0 to 1 with both ends possible.
  t->PosX = Real48::From((rnd() % 1000) / 999.0L);
  t->PosY = Real48::From((rnd() % 1000) / 999.0L);
  t->PointSize = static_cast<std::int16_t>(rnd() % 72);
  // The length runs from 0 to kMaxTextLength inclusive, which covers the empty and the longest
  // text. The characters are 1 to 255: a zero byte is left out, all others may occur.
  for (unsigned n = rnd() % (kMaxTextLength + 1); n > 0; --n) t->Text += static_cast<char>(1 + rnd() % 255);
  return t;
}

// Keeps the first heights of the heights section and the first codes of the terrains section:
// the rest of the grid keeps its starting values.
std::vector<std::uint8_t> ShortenSections(const std::vector<std::uint8_t>& bytes, const TMapRecipe& recipe,
                                          std::int32_t heights, std::int32_t terrains) {
  const auto l = LayoutOf(recipe);
  // All that stands before the heights count is copied unchanged. The offsets in l refer to the
  // full map in bytes, not to the shorter one growing in out.
  std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(l.HeightsCount));
  // Writes the new count as four bytes, lowest first, then copies that many two-byte values from
  // behind the old count, hence countAt + 4. A count of 300 is written as 44, 1, 0, 0 and followed
  // by 600 bytes. The count must not exceed the original one, or the copy runs into the next
  // section.
  auto put = [&](std::int32_t count, std::size_t countAt) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * k)));
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(countAt + 4),
               bytes.begin() + static_cast<std::ptrdiff_t>(countAt + 4 + 2 * static_cast<std::size_t>(count)));
  };
  // The sections go out in the order of the original, and the rest of the map is then taken over
  // from the overlays count on.
  put(heights, l.HeightsCount);
  put(terrains, l.TerrainsCount);
  out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(l.OverlaysCount), bytes.end());
  return out;
}

TEST(BulkLoad, RandomMapsOfEveryShapeGiveTheNetOfTheRecordByRecordLoad) {
  // The fixed seed gives the same maps at each run, so a failure can be repeated.
  std::mt19937 rnd(20240614);
  // 2 x 2 is a grid of a single cell; 2 x 700 and 700 x 2 are one cell wide in one direction, and
  // 600 x 600 has 360000 points.
  const std::pair<std::int16_t, std::int16_t> shapes[] = {{2, 2},   {2, 3},    {3, 2},   {2, 700}, {700, 2},
                                                          {3, 3},   {17, 300}, {300, 17}, {129, 257}, {600, 600}};
  const std::int16_t spacings[] = {10, 1, 7, 100, 32767, -10, -32768};
  int map = 0;
  for (auto [cols, rows] : shapes) {
    SCOPED_TRACE(::testing::Message() << cols << " x " << rows);
    TMapRecipe recipe;
    recipe.Cols = cols;
    recipe.Rows = rows;
    // The seven spacings are taken in turn for the ten shapes: 17 x 300 is map 6 and gets -32768,
    // then 300 x 17 starts over with 10.
    recipe.CellSpacing = spacings[map % std::size(spacings)];
    recipe.NetScale = static_cast<std::int16_t>(1 + rnd() % 40);
    recipe.ExtentX = static_cast<std::int16_t>(1 + rnd() % 16000);
    recipe.ExtentY = static_cast<std::int16_t>(1 + rnd() % 16000);
    while (std::int64_t{recipe.NetScale} * recipe.ExtentX / 20 > 32767 || std::int64_t{recipe.NetScale} * recipe.ExtentY / 20 > 32767)
      recipe.NetScale = static_cast<std::int16_t>(recipe.NetScale / 2 + 1);
    recipe.ViewValid = map % 3 != 0;
    // Rough heights over the whole 16-bit range, gentle ones, and gaps of unknown height.
    const int style = map % 3;
    std::vector<std::int16_t> z(static_cast<std::size_t>(cols) * rows);
    for (std::size_t i = 0; i < z.size(); ++i) {
      // Styles 1 and 2 share the gentle branch, whose heights run from -100 to 96 * 3 + 49 - 100 =
      // 237.
      if (style == 0) z[i] = static_cast<std::int16_t>(rnd());
      else z[i] = static_cast<std::int16_t>(static_cast<int>(i % 97) * 3 + static_cast<int>(rnd() % 50) - 100);
      if (rnd() % 17 == 0) z[i] = kNoHeight;
    }
    recipe.Height = [&](int r, int c) { return z[static_cast<std::size_t>(r) * cols + c]; };
    // Each call draws a new code from -3 to 26, so asking twice for one cell gives different
    // answers. That does no harm here, as the bytes are made once and both loaders read those same
    // bytes.
    recipe.Terrain = [&](int, int) { return static_cast<std::int16_t>(static_cast<int>(rnd() % 30) - 3); };
    std::vector<std::unique_ptr<TGraphObject>> overlays;
    std::vector<std::unique_ptr<TEnhString>> texts;
    for (unsigned n = rnd() % 5; n > 0; --n) overlays.push_back(RandomOverlay(rnd));
    for (unsigned n = rnd() % 5; n > 0; --n) texts.push_back(RandomText(rnd));
    const auto bytes = MakeMapBytes(recipe, std::move(overlays), std::move(texts));
    ExpectBulkLoadMatches(bytes);
    const std::int32_t points = cols * rows, cells = (cols - 1) * (rows - 1);
    // The remainders keep both counts below the full ones, down to 0: the single cell of the 2 x 2
    // map always gives an empty terrains section.
    ExpectBulkLoadMatches(ShortenSections(bytes, recipe, static_cast<std::int32_t>(rnd() % points),
                                          static_cast<std::int32_t>(rnd() % cells)));
    ++map;
  }
}

TEST(BulkLoad, GeneratedMapsGiveTheNetOfTheRecordByRecordLoad) {
  for (int size : {3, 33, 129, 513}) {
    SCOPED_TRACE(::testing::Message() << "size " << size);
    TNet generated;
    ASSERT_TRUE(GenerateLandscape(generated, {size, static_cast<std::uint64_t>(size)}));
    // These maps pass through WriteMap, so the loaders are also compared on bytes that the
    // program's own writer made, not only on those of MakeMapBytes.
    TMemoryStream out;
    ASSERT_TRUE(WriteMap(generated, out));
    ExpectBulkLoadMatches(out.Bytes());
  }
}

}  // namespace
}  // namespace moravane
