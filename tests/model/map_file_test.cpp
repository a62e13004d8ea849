/*
 * Checks the way of a map from bytes to a net and back, and that what cannot be loaded or written
 * is refused with a reason. Tests build a file image from a TMapRecipe with MakeMapBytes, change
 * it at offsets taken from LayoutOf or offsetof, and look at the TNet and the TResult after Load.
 * A load that fails leaves Header.ExtentX at 0 and Loaded() false, and view settings are then not
 * written back. Progress and cancelling run through a TScriptedStatus, which records its events in
 * a shared TStatusLog.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "model/net.h"
#include "model/status_poll.h"
#include "platform/file_input.h"
#include "support/scripted_status.h"
#include "support/map_fixture.h"

namespace moravane {
namespace {

using testing::LayoutOf;
using testing::MakeMapBytes;
using testing::Poke;
using testing::TMapRecipe;

// Reads the net from bytes in memory, so an error's offset is an index into the vector. Some tests
// load into the same net again, so a load must replace what the last one left.
TResult<void> Load(TNet& net, const std::vector<std::uint8_t>& bytes) {
  TMemoryStream s(bytes);
  return net.LoadFromStream(s);
}

// Makes an overlay of the given kind, known or not. The reserved bytes get 0xA5 instead of zero so
// that LoadsEverySection can tell they came through the file.
std::unique_ptr<TGraphObject> Object(std::uint8_t kind, std::vector<std::pair<double, double>> pts) {
  TOverlayRecord r{};
  r.Kind = kind;
  r.Colour = 0x0000FF;
  r.PenWidth = 2;
  std::memset(r.Reserved1, 0xA5, sizeof r.Reserved1);
  auto o = MakeGraphObject(r);
  for (auto [x, y] : pts) o->Points.push_back({Real48::From(x), Real48::From(y)});
  return o;
}

// The positions 0.5 and 0.25 are powers of two, which Real48 holds exactly, so loaded items can be
// compared by equality. The text is taken even when it is too long for a file; the writer does the
// cutting.
std::unique_ptr<TEnhString> Text(std::string s) {
  auto t = std::make_unique<TEnhString>();
  t->LogFont.Height = 12;
  t->LogFont.Weight = 700;
  t->LogFont.SetFace("Arial");
  t->Colour = 0x00FF00;
  t->Bounds = {1, 2, 3, 4};
  t->PosX = Real48::From(0.5L);
  t->PosY = Real48::From(0.25L);
  t->PointSize = 12;
  t->Text = std::move(s);
  return t;
}

// The height 10 * row + column names its own place, and the terrain codes number the four cells 1
// to 4, so a value that lands at the wrong point or cell shows at once.
TEST(MapFile, LoadsEverySection) {
  TMapRecipe recipe;
  recipe.Height = [](int r, int c) { return static_cast<std::int16_t>(10 * r + c); };
  recipe.Terrain = [](int r, int c) { return static_cast<std::int16_t>(r * 2 + c + 1); };
  std::vector<std::unique_ptr<TGraphObject>> overlays;
  overlays.push_back(Object(kOverlayEllipse, {{0, 0}, {2, 2}}));
  overlays.push_back(Object(kOverlayLine, {{0.5, 0}, {2.5, 0}}));
  overlays.push_back(Object(kOverlayPen, {{0, 0}, {1, 1}, {2, 1}}));
  overlays.push_back(Object(kOverlaySpot, {{1, 1}}));
  overlays.push_back(Object(7, {{1, 2}}));  // an unknown kind
  overlays.push_back(Object(kOverlayPen, {}));
  std::vector<std::unique_ptr<TEnhString>> texts;
  texts.push_back(Text("Ben Mor"));
  texts.push_back(Text(""));
  auto bytes = MakeMapBytes(recipe, std::move(overlays), std::move(texts));

  TNet net;
  TResult<void> loaded = Load(net, bytes);
  ASSERT_TRUE(loaded) << loaded.Error().Message();
  EXPECT_TRUE(net.Loaded());
  EXPECT_EQ(net.PointCount(), 9);
  EXPECT_EQ(net.CellCount(), 4);
  // Points are numbered from 1, row by row: 1 * 3 + 2 + 1 = 6.
  EXPECT_EQ(net.GetPoint(6)->Z, 12);  // row 1, column 2
  EXPECT_EQ(net.GetPoint(1)->X, -50);
  EXPECT_EQ(net.GetPoint(1)->Y, 50);
  EXPECT_EQ(net.Header.MaxTerrainHeight, 22);
  EXPECT_EQ(net.Header.MinTerrainHeight, 0);
  EXPECT_EQ(net.Header.GridXMin.Value(), -50);
  EXPECT_EQ(net.Header.GridYMax.Value(), 50);
  // Cell 4 has corners 5, 6, 9, 8: heights 11, 12, 22, 21.
  const TGridCell& c4 = *net.GetCell(4);
  EXPECT_EQ(c4.Terrain, 4);
  // The corners add up to 66, and 66 / 4 = 16.5 is kept as 16.
  EXPECT_EQ(c4.MeanHeight, 16);
  EXPECT_EQ(c4.HasGap, 0);

  ASSERT_EQ(net.Overlays.size(), 6u);
  EXPECT_NE(dynamic_cast<TGraphEllipse*>(net.Overlays[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<TGraphLine*>(net.Overlays[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<TGraphPen*>(net.Overlays[2].get()), nullptr);
  EXPECT_NE(dynamic_cast<TGraphSpot*>(net.Overlays[3].get()), nullptr);
  // A kind without a class of its own is loaded as TGraphPen rather than refused.
  EXPECT_NE(dynamic_cast<TGraphPen*>(net.Overlays[4].get()), nullptr);
  EXPECT_EQ(net.Overlays[4]->Record.Kind, 7);  // keeps the kind it was stored with
  EXPECT_TRUE(net.Overlays[5]->Points.empty());
  EXPECT_EQ(net.Overlays[2]->Points.size(), 3u);
  EXPECT_EQ(net.Overlays[1]->Points[1].X.Value(), 2.5L);
  EXPECT_EQ(net.Overlays[0]->Record.Reserved1[7], 0xA5);  // reserved bytes carried along
  EXPECT_EQ(net.Overlays[0]->Record.PenWidth, 2);

  ASSERT_EQ(net.Texts.size(), 2u);
  const TEnhString& t = *net.Texts[0];
  EXPECT_EQ(t.Text, "Ben Mor");
  EXPECT_EQ(t.LogFont.Face(), "Arial");
  EXPECT_EQ(t.LogFont.Weight, 700);
  EXPECT_EQ(t.Colour, 0x00FF00u);
  EXPECT_EQ(t.Bounds.Right, 3);
  EXPECT_EQ(t.PosX.Value(), 0.5L);
  EXPECT_EQ(t.PosY.Value(), 0.25L);
  EXPECT_EQ(t.PointSize, 12);
  EXPECT_EQ(net.Texts[1]->Text, "");  // a text of length 0 is its zero byte alone
}

// The heights 5, -1, 7, -1 leave 5 and 7 for the range, as -1 means no height, and the missing
// corners set HasGap on the only cell.
TEST(MapFile, SmallestGridAndHeightRange) {
  TMapRecipe recipe;
  recipe.Cols = 2;
  recipe.Rows = 2;
  const std::int16_t z[4] = {5, -1, 7, -1};
  recipe.Height = [&](int r, int c) { return z[r * 2 + c]; };
  TNet net;
  ASSERT_TRUE(Load(net, MakeMapBytes(recipe)));
  EXPECT_EQ(net.Header.MaxTerrainHeight, 7);
  EXPECT_EQ(net.Header.MinTerrainHeight, 5);
  ASSERT_EQ(net.CellCount(), 1);
  EXPECT_EQ(net.GetCell(1)->HasGap, 1);
  EXPECT_EQ(net.FirstPointOf(1), 1);

  // No valid height at all: the range keeps its starting values.
  recipe.Height = [](int, int) { return std::int16_t{-1}; };
  ASSERT_TRUE(Load(net, MakeMapBytes(recipe)));
  // The highest starts at 0 and the lowest at 32000. The start also shows when all heights are
  // -20: the lowest drops to -20, but the highest stays 0, since -20 is not above it.
  EXPECT_EQ(net.Header.MaxTerrainHeight, 0);
  EXPECT_EQ(net.Header.MinTerrainHeight, 32000);
  recipe.Height = [](int, int) { return std::int16_t{-20}; };
  ASSERT_TRUE(Load(net, MakeMapBytes(recipe)));
  EXPECT_EQ(net.Header.MaxTerrainHeight, 0);
  EXPECT_EQ(net.Header.MinTerrainHeight, -20);
}

// With ViewValid not set, the stored magnification 20 and CameraZ 0 give way to 50 and -1, while
// the light altitude and the colour scheme are taken from the file. Resetting the whole view would
// lose these two.
TEST(MapFile, VersionsAndViewDefaults) {
  TMapRecipe recipe;
  recipe.ViewValid = false;
  auto bytes = MakeMapBytes(recipe);
  Poke<std::int16_t>(bytes, offsetof(TMapHeader, LightAltitude), 33);
  bytes[offsetof(TMapHeader, ColourScheme)] = 6;
  Poke<std::int16_t>(bytes, offsetof(TMapHeader, Magnification), 20);
  Poke<double>(bytes, offsetof(TMapHeader, CameraZ), 0);  // replaced below anyway
  TNet net;
  ASSERT_TRUE(Load(net, bytes));
  EXPECT_EQ(net.Header.Magnification, 50);
  EXPECT_EQ(net.Header.CameraZ, -1.0);
  EXPECT_EQ(net.Header.TargetX, 100.0);
  EXPECT_EQ(net.Header.LightAltitude, 33);  // used as stored
  EXPECT_EQ(net.Header.ColourScheme, 6);
  EXPECT_NE(net.Header.ViewValid, kViewValidMark);  // becomes 'D' only when written back

  recipe.ViewValid = true;
  recipe.Version = 0x00F2;
  EXPECT_TRUE(Load(net, MakeMapBytes(recipe)));

  // The low byte is the known 0xF1, so the whole 16-bit field has to be compared. The net still
  // holds the map loaded before; the refused load must clear ExtentX, or the net would go on
  // passing for loaded.
  recipe.Version = 0x01F1;
  TResult<void> refused = Load(net, MakeMapBytes(recipe));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Error().Message(), "not a landscape map of a known version (version field 0x01F1) (byte 0)");
  EXPECT_EQ(net.Header.Version, 0x01F1);  // the header holds the rejected bytes
  EXPECT_EQ(net.Header.ExtentX, 0);
  EXPECT_FALSE(net.Loaded());
}

// A count may be smaller than the grid asks for. What the file does not give keeps its starting
// value, and the next section is read from where the shorter one ends.
TEST(MapFile, ShortSectionsLeaveTheRestUnknown) {
  TMapRecipe recipe;
  recipe.Height = [](int, int) { return std::int16_t{40}; };
  recipe.Terrain = [](int, int) { return std::int16_t{2}; };
  auto full = MakeMapBytes(recipe);
  const auto l = LayoutOf(recipe);
  // Keep 5 of the 9 heights and 1 of the 4 terrain codes.
  std::vector<std::uint8_t> bytes(full.begin(), full.begin() + l.HeightsCount + 4 + 10);
  // The count must match the 5 heights kept, 10 bytes at two each; left at 9 it would take the
  // bytes behind them for heights.
  testing::Poke<std::int32_t>(bytes, l.HeightsCount, 5);
  bytes.insert(bytes.end(), {1, 0, 0, 0, 2, 0});
  bytes.insert(bytes.end(), {0, 0, 0, 0});  // no overlays, no texts
  TNet net;
  TResult<void> loaded = Load(net, bytes);
  ASSERT_TRUE(loaded) << loaded.Error().Message();
  EXPECT_EQ(net.GetPoint(5)->Z, 40);
  EXPECT_EQ(net.GetPoint(6)->Z, -1);
  EXPECT_EQ(net.GetCell(1)->Terrain, 2);
  // Point 6, a corner of cell 2, has no height, yet HasGap is 0: without a terrain code the cell
  // keeps the values it was made with.
  const TGridCell& c = *net.GetCell(2);
  EXPECT_EQ(c.Terrain, 0);
  EXPECT_EQ(c.HasGap, 0);
  EXPECT_EQ(c.MeanHeight, -1);
  EXPECT_EQ(c.Aspect, -1);
  EXPECT_EQ(c.Slope, 0);
}

// Each case spoils its own copy of one good file and names a part of the reason and the byte it
// must point to. For a count that is too large this is the count itself; for a section cut short,
// the start of what could not be read; for the header, the length of the file, 1000.
TEST(MapFile, RefusesDamagedFilesWithReasonAndOffset) {
  TMapRecipe recipe;
  std::vector<std::unique_ptr<TGraphObject>> overlays;
  overlays.push_back(Object(kOverlayPen, {{0, 0}, {1, 1}}));
  std::vector<std::unique_ptr<TEnhString>> texts;
  texts.push_back(Text("Loch"));
  const auto good = MakeMapBytes(recipe, std::move(overlays), std::move(texts));
  // The overlay takes 73 bytes: a 47-byte record, a 2-byte point count and 2 points of two 6-byte
  // Real48 values. LayoutOf needs that size to place the texts behind it.
  const auto l = LayoutOf(recipe, 47 + 2 + 24);
  // The length field lies 76 bytes into the first text item, which follows the 2-byte count of
  // items.
  const std::size_t textLength = l.TextsCount + 2 + 76;

  struct TCase {
    const char* Name;
    std::function<void(std::vector<std::uint8_t>&)> Damage;
    const char* Reason;
    std::int64_t Offset;
  } cases[] = {
      {"heights beyond the grid", [&](auto& b) { Poke<std::int32_t>(b, l.HeightsCount, 10); },
       "heights count 10 is larger than the grid's 9 points", static_cast<std::int64_t>(l.HeightsCount)},
      {"terrains beyond the grid", [&](auto& b) { Poke<std::int32_t>(b, l.TerrainsCount, 5); },
       "terrains count 5 is larger than the grid's 4 cells", static_cast<std::int64_t>(l.TerrainsCount)},
      {"heights the file cannot hold", [&](auto& b) { b.resize(l.HeightsCount + 4 + 6); },
       "the file ends before its 9 heights", static_cast<std::int64_t>(l.HeightsCount + 4)},
      {"overlays the file cannot hold", [&](auto& b) { Poke<std::int16_t>(b, l.OverlaysCount, 300); },
       "overlay objects count 300 is more than the rest of the file holds", static_cast<std::int64_t>(l.OverlaysCount)},
      {"points the file cannot hold", [&](auto& b) { Poke<std::int16_t>(b, l.OverlaysCount + 2 + 47, 30000); },
       "has 30000 points, more than the rest of the file holds", static_cast<std::int64_t>(l.OverlaysCount + 2 + 47)},
      {"texts the file cannot hold", [&](auto& b) { Poke<std::int16_t>(b, l.TextsCount, 2); },
       "text items count 2 is more than the rest of the file holds", static_cast<std::int64_t>(l.TextsCount)},
      {"a text longer than 81", [&](auto& b) { Poke<std::int16_t>(b, textLength, 82); },
       "text item 1 has length 82, outside 0..81", static_cast<std::int64_t>(textLength)},
      {"a negative text length", [&](auto& b) { Poke<std::int16_t>(b, textLength, -3); },
       "text item 1 has length -3", static_cast<std::int64_t>(textLength)},
      {"a text cut short", [&](auto& b) { b.erase(b.end() - 2, b.end()); }, "the file ends inside a text item's characters",
       static_cast<std::int64_t>(textLength + 2)},
      {"a header cut short", [&](auto& b) { b.resize(1000); }, "shorter than the 1973-byte map header", 1000},
      {"no terrains count", [&](auto& b) { b.resize(l.TerrainsCount + 2); }, "the file ends inside the terrains count",
       static_cast<std::int64_t>(l.TerrainsCount)},
      {"no overlay count", [&](auto& b) { b.resize(l.OverlaysCount); }, "the file ends inside the overlay objects count",
       static_cast<std::int64_t>(l.OverlaysCount)},
      {"a grid of one column", [&](auto& b) { Poke<std::int16_t>(b, offsetof(TMapHeader, GridCols), 1); },
       "the grid of 1 x 3 points is smaller than 2 x 2", 3},
      {"a grid too large", [&](auto& b) {
         // Each side fits its 16-bit field; only the product, 900 million points, is too large.
         Poke<std::int16_t>(b, offsetof(TMapHeader, GridCols), 30000);
         Poke<std::int16_t>(b, offsetof(TMapHeader, GridRows), 30000);
       },
       "the grid of 30000 x 30000 points is larger than", 3},
      {"no cell spacing", [&](auto& b) { Poke<std::int16_t>(b, offsetof(TMapHeader, CellSpacing), 0); },
       "the cell spacing is 0", 21},
      {"coordinates beyond 16 bits", [&](auto& b) { Poke<std::int16_t>(b, offsetof(TMapHeader, NetScale), 20000); },
       "does not fit 16-bit grid coordinates", 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto bytes = good;
    c.Damage(bytes);
    TNet net;
    TResult<void> loaded = Load(net, bytes);
    EXPECT_FALSE(loaded);
    const TError& e = loaded.Error();
    EXPECT_FALSE(e.IsCancelled());
    EXPECT_NE(e.Reason.find(c.Reason), std::string::npos) << e.Reason;
    EXPECT_EQ(e.Offset, c.Offset) << e.Reason;
    EXPECT_NE(e.Message().find("(byte " + std::to_string(c.Offset) + ")"), std::string::npos);
    EXPECT_EQ(net.Header.ExtentX, 0);
    EXPECT_FALSE(net.Loaded());
  }
}

// The limit is tried from both sides: 81 characters load, a claim of 82 is refused. The letters
// run through the alphabet again and again, so a text shifted by one would differ from the
// expected one.
TEST(MapFile, TextsOfTheLongestLengthLoadAndOneCharacterMoreIsRefused) {
  TMapRecipe recipe;
  std::string longest;
  for (int i = 0; i < kMaxTextLength; ++i) longest += static_cast<char>('a' + i % 26);
  std::vector<std::unique_ptr<TEnhString>> texts;
  texts.push_back(Text(longest));
  texts.push_back(Text(longest + "!"));  // too long for a file: written cut to the longest
  auto bytes = MakeMapBytes(recipe, {}, std::move(texts));
  TNet net;
  TResult<void> loaded = Load(net, bytes);
  ASSERT_TRUE(loaded) << loaded.Error().Message();
  ASSERT_EQ(net.Texts.size(), 2u);
  EXPECT_EQ(net.Texts[0]->Text, longest);
  EXPECT_EQ(net.Texts[1]->Text, longest);

  // The first entry claiming, and holding, one character more.
  const std::size_t lengthAt = LayoutOf(recipe).TextsCount + 2 + offsetof(TTextRecord, Length);
  Poke<std::int16_t>(bytes, lengthAt, kMaxTextLength + 1);
  // The extra character is really put in, so the file is long enough for its claim and the refusal
  // comes from the limit, not from the end of the file.
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(lengthAt + 2 + kMaxTextLength), '!');
  TResult<void> refused = Load(net, bytes);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.Error().Message(),
            "text item 1 has length 82, outside 0..81 (byte " + std::to_string(lengthAt) + ")");
}

// The counts are held against the rest of the file before memory is taken: 67108864 heights of two
// bytes need 134217728 bytes, and only 20 are left from byte 1977 on.
TEST(MapFile, AShortFileClaimingAHugeGridIsRefusedBeforeTheGridIsMade) {
  // 1997 bytes whose header claims 8192 x 8192 points, within what the program holds.
  TMapRecipe recipe;
  const auto small = MakeMapBytes(recipe);
  // The offsets are where the missing data should begin: 1973 + 4 = 1977 behind the heights count,
  // and 4 more for the terrains count when there are no heights.
  struct TCase {
    const char* Name;
    std::int32_t Heights, Terrains;
    const char* Message;
  } cases[] = {
      {"every height", 8192 * 8192, 0, "the file ends before its 67108864 heights (byte 1977)"},
      {"every terrain code", 0, 8191 * 8191, "the file ends before its 67092481 terrain codes (byte 1981)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::uint8_t> bytes(small.begin(), small.begin() + 1997);
    Poke<std::int16_t>(bytes, offsetof(TMapHeader, GridCols), 8192);
    Poke<std::int16_t>(bytes, offsetof(TMapHeader, GridRows), 8192);
    Poke<std::int32_t>(bytes, kMapHeaderSize, c.Heights);
    Poke<std::int32_t>(bytes, kMapHeaderSize + 4, c.Terrains);
    TNet net;
    ASSERT_GE(net.MaxGridPoints, 8192 * 8192);  // the grid's size alone is accepted
    TResult<void> loaded = Load(net, bytes);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.Error().Message(), c.Message);
    EXPECT_EQ(net.PointCount(), 0);  // nothing was made for the grid
    EXPECT_EQ(net.CellCount(), 0);
  }
}

// No length below the full one is a valid file, the empty file included. The whole file is loaded
// at the end to show that the refusals come from the cuts alone.
TEST(MapFile, EveryCutOfAFileIsRefusedCleanly) {
  TMapRecipe recipe;
  std::vector<std::unique_ptr<TGraphObject>> overlays;
  overlays.push_back(Object(kOverlaySpot, {{1, 1}}));
  std::vector<std::unique_ptr<TEnhString>> texts;
  texts.push_back(Text("Ard"));
  const auto good = MakeMapBytes(recipe, std::move(overlays), std::move(texts));
  for (std::size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(::testing::Message() << "cut at " << n);
    TNet net;
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + n);
    TResult<void> loaded = Load(net, cut);
    ASSERT_FALSE(loaded);
    // A damage, placed where the cut is or before it (a count that the rest cannot hold).
    const TError& e = loaded.Error();
    ASSERT_FALSE(e.IsCancelled());
    ASSERT_FALSE(e.Reason.empty());
    ASSERT_GE(e.Offset, 0) << e.Reason;
    ASSERT_LE(e.Offset, static_cast<std::int64_t>(n)) << e.Reason;
    ASSERT_FALSE(net.Loaded());
  }
  TNet net;
  EXPECT_TRUE(Load(net, good));
}

// One load makes one status and destroys it at the end. The captions and text lines are compared
// as a list, the gauge steps on their own.
TEST(MapFile, ProgressStagesAndWholePercentSteps) {
  TMapRecipe recipe;
  recipe.Cols = 26;
  recipe.Rows = 11;  // 286 points, 250 cells
  auto log = std::make_shared<TStatusLog>();
  TNet net;
  net.StatusFactory = TScriptedStatus::Factory(log);
  ASSERT_TRUE(Load(net, MakeMapBytes(recipe)));
  EXPECT_EQ(log->Created, 1);
  EXPECT_EQ(log->Destroyed, 1);
  std::vector<std::string> texts;
  for (const auto& e : log->Events)
    if (e.rfind("caption:", 0) == 0 || e.rfind("line", 0) == 0) texts.push_back(e);
  EXPECT_EQ(texts, (std::vector<std::string>{"caption:Loading Status", "line1:Loading", "line2:Initialization",
                                             "line2:Loading Heights", "line2:Loading Terrains",
                                             "line2:Loading Overlays", "line2:Loading Text"}));
  // Initialisation steps 0, 20, 40, 60, 80, 90, 100; then each section from its first whole
  // percent to 100 with no value repeated: 250 terrain codes move the gauge once per percent.
  ASSERT_GE(log->Gauge.size(), 7u);
  EXPECT_EQ(std::vector<int>(log->Gauge.begin(), log->Gauge.begin() + 7),
            (std::vector<int>{0, 20, 40, 60, 80, 90, 100}));
  int terrainSteps = 0;
  bool inTerrains = false;
  for (const auto& e : log->Events) {
    // A stage lasts until the next line2 text, so the flag goes off again when the overlays begin.
    if (e.rfind("line2:", 0) == 0) inTerrains = e == "line2:Loading Terrains";
    if (inTerrains && e.rfind("gauge:", 0) == 0) ++terrainSteps;
  }
  // 250 codes are 2.5 to a percent, so no whole percent is jumped over.
  EXPECT_EQ(terrainSteps, 101);  // 0 (the first step always sets it), then 1 .. 100
  for (std::size_t i = 1; i < log->Gauge.size(); ++i) EXPECT_NE(log->Gauge[i], log->Gauge[i - 1]);
  // Messages are handled after initialisation and every few thousand records of a section, not
  // after each of its 536 records.
  EXPECT_GE(log->MessagePasses, 3);
  EXPECT_LE(log->MessagePasses, 12);
}

// The cancel comes at the first message pass of the terrain stage. By then all 10000 heights are
// read and stay in the net although the load failed; the last point has 99 + 99 = 198. ExtentX is
// 0 all the same, so the net does not count as loaded.
TEST(MapFile, CancelDuringTerrainsKeepsTheHeights) {
  TMapRecipe recipe;
  recipe.Cols = 100;
  recipe.Rows = 100;  // 9801 cells: a message pass after every few thousand of them
  recipe.Height = [](int r, int c) { return static_cast<std::int16_t>(r + c); };
  recipe.Terrain = [](int, int) { return std::int16_t{5}; };
  auto log = std::make_shared<TStatusLog>();
  TNet net;
  net.StatusFactory = TScriptedStatus::Factory(log, 0, "Loading Terrains");
  TResult<void> loaded = Load(net, MakeMapBytes(recipe));
  ASSERT_FALSE(loaded);
  EXPECT_TRUE(loaded.Error().IsCancelled());
  EXPECT_EQ(loaded.Error().Message(), "loading was cancelled");
  EXPECT_EQ(net.Header.ExtentX, 0);
  EXPECT_EQ(log->Destroyed, 1);
  EXPECT_EQ(net.GetPoint(10000)->Z, 198);  // all heights read
  EXPECT_EQ(net.Header.MaxTerrainHeight, 198);
  EXPECT_EQ(net.GetCell(1)->Terrain, 5);
  EXPECT_EQ(net.GetCell(99 * 99)->Terrain, 0);  // not reached
}

TEST(MapFile, AFileCutShortWhileItLoadsIsRefused) {
  // The sections are read in parts on several threads, after the file's size was taken: a file
  // cut meanwhile must still be refused, with the section it ends in.
  TMapRecipe recipe;
  recipe.Cols = 90;
  recipe.Rows = 70;
  const auto bytes = MakeMapBytes(recipe);
  // The heights start at 1973 + 4 = 1977 and take 12600 bytes, so the codes start at 14581. The
  // first cut, at 2077, lies within the heights, and the error is expected at the terrains count,
  // byte 14577; the second, at 19581, lies within the codes and is reported at their start.
  const std::int64_t heights = kMapHeaderSize + 4, codes = heights + 90 * 70 * 2 + 4;
  struct TCase {
    std::int64_t CutAt;
    std::string Message;
  } cases[] = {{heights + 100, "the file ends inside the terrains count (byte " + std::to_string(codes - 4) + ")"},
               {codes + 5000, "the file ends inside the terrain codes (byte " + std::to_string(codes) + ")"}};
  const std::string path = testing::TestOutputDir() + "/cut_while_loading.lem";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.CutAt);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The file is opened whole and cut afterwards; the other way round it would be a short file
    // from the beginning, refused when its counts are compared with its size.
    auto file = OpenInputFile(path);
    ASSERT_TRUE(file);
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(c.CutAt));
    TNet net;
    const TResult<void> loaded = net.LoadFromStream(*file.Value());
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.Error().Message(), c.Message);
    EXPECT_FALSE(net.Loaded());
  }
}

// The cells are made before the points. A cancel during the cells leaves neither; one during the
// points leaves the 9801 finished cells and no points.
TEST(MapFile, CancelWhileTheGridIsBuilt) {
  TMapRecipe recipe;
  recipe.Cols = 100;
  recipe.Rows = 100;
  const auto bytes = MakeMapBytes(recipe);
  const std::int32_t cells = 99 * 99;
  // Building the grid lets the status handle its events after every few thousand records.
  const long long cellPasses = (cells + TStatusPoll::kRecords - 1) / TStatusPoll::kRecords;
  // With a single pass the first case might not stop while cells are still to be made. The
  // division above rounds up to count the last, shorter run too, so CancelAt = cellPasses lets the
  // cell passes go by and falls on the first pass of the points.
  ASSERT_GE(cellPasses, 2);
  struct TCase {
    const char* Name;
    long long CancelAt;  // message passes in "Initialization" before the cancel
    bool AllCells;
  } cases[] = {{"while the cells are made", 0, false}, {"while the points are laid out", cellPasses, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto log = std::make_shared<TStatusLog>();
    TNet net;
    net.StatusFactory = TScriptedStatus::Factory(log, c.CancelAt, "Initialization");
    TResult<void> loaded = Load(net, bytes);
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(loaded.Error().IsCancelled());
    EXPECT_EQ(net.Header.ExtentX, 0);
    // What was being made when the cancel came is not kept half made.
    EXPECT_EQ(net.PointCount(), 0);
    EXPECT_EQ(net.PointCount(), 0);
    if (c.AllCells) {
      EXPECT_EQ(net.CellCount(), cells);
    } else {
      EXPECT_EQ(net.CellCount(), 0);
      EXPECT_EQ(net.CellCount(), 0);
    }
  }
}

TEST(MapFile, AMapFileThatCannotBeWrittenWhollyLeavesNothingAndSaysWhy) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(testing::TestOutputDir()) / "write_map";
  // Files left by an earlier run that broke off would make the is_empty check fail.
  fs::remove_all(folder);
  fs::create_directories(folder);
  TMapRecipe recipe;
  recipe.Cols = 80;
  recipe.Rows = 80;  // 6400 points: the status is polled while they are written
  auto net = testing::MakeNet(recipe);

  auto log = std::make_shared<TStatusLog>();
  TScriptedStatus cancelling(log, 0);
  const std::string path = (folder / "cancelled.lem").string();
  TResult<void> written = WriteMapFile(*net, path, {}, &cancelling);
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.Error().IsCancelled());
  EXPECT_EQ(written.Error().Message(), path + ": writing the map was cancelled");
  EXPECT_TRUE(fs::is_empty(folder));  // neither the map nor its temporary file

  // An existing file of that name stays as it was.
  std::ofstream(path) << "before";
  TScriptedStatus again(log, 0);
  ASSERT_FALSE(WriteMapFile(*net, path, {}, &again));
  std::ifstream kept(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "before");
  // The one entry is the old file itself; a second would be a temporary file left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  // A device that refuses the bytes: the system's reason.
  if (fs::exists("/dev/full")) {
    // On Linux a write to /dev/full fails with ENOSPC. The message is the path and the system's
    // text alone, without a byte offset, since the fault is not at a place in the map.
    TResult<void> full = WriteMapFile(*net, "/dev/full");
    ASSERT_FALSE(full);
    EXPECT_EQ(full.Error().Message(), "/dev/full: " + SystemErrorText(ENOSPC));
  }
  fs::remove_all(folder);
}

TEST(MapFile, ReservedBytesSurviveCopyAndWrite) {
  TMapRecipe recipe;
  auto bytes = MakeMapBytes(recipe);
  struct TRange {
    std::size_t Offset, Size;
  } reserved[] = {{27, 13}, {53, 2}, {63, 4}, {911, 2}, {1062, 87}, {1173, 800}};
  // Each byte gets a value made from its offset, such as 0x5A ^ 27 = 0x41 and 0x5A ^ 28 = 0x46, so
  // bytes that moved by one place do not match.
  for (auto r : reserved)
    for (std::size_t i = 0; i < r.Size; ++i) bytes[r.Offset + i] = static_cast<std::uint8_t>(0x5A ^ (r.Offset + i));

  TNet first;
  ASSERT_TRUE(Load(first, bytes));
  TNet second;
  // A plain copy of the bytes works only while TMapHeader is laid out in memory as it is in the
  // file.
  std::memcpy(&second.Header, &first.Header, kMapHeaderSize);  // the main window's copy
  TMemoryStream out;
  ASSERT_TRUE(second.WriteHeader(out));
  const auto& written = out.Bytes();
  // WriteHeader adds two 4-byte counts. The second net was given a header but no grid, so the 9
  // points and 4 cells checked below come from the header's 3 x 3.
  ASSERT_EQ(written.size(), kMapHeaderSize + 8);
  for (auto r : reserved)
    for (std::size_t i = 0; i < r.Size; ++i) ASSERT_EQ(written[r.Offset + i], bytes[r.Offset + i]) << r.Offset + i;
  EXPECT_EQ(written[2], kViewValidMark);
  EXPECT_EQ(written[0], 0xF1);
  std::int32_t points, cells;
  // The counts begin at byte 1973, which is not a multiple of 4, so they are copied out rather
  // than read through a pointer.
  std::memcpy(&points, written.data() + kMapHeaderSize, 4);
  std::memcpy(&cells, written.data() + kMapHeaderSize + 4, 4);
  EXPECT_EQ(points, 9);
  EXPECT_EQ(cells, 4);
}

// The file keeps these counts in 16 bits, so 32768 would come back as a negative number. Resizing
// Texts adds null pointers, so their number has to be checked before a text is looked at.
TEST(MapFile, TheWriterRefusesWhatAFileCannotHoldAndSaysWhy) {
  struct TCase {
    const char* Name;
    std::function<void(TNet&)> Spoil;
    const char* Reason;
  } cases[] = {
      {"a grid that is not built", [](TNet& n) { n.Header.GridRows = 4; }, "the map's grid of 3 x 4 points is not built"},
      {"too many texts", [](TNet& n) { n.Texts.resize(32768); }, "the map has 32768 texts, more than the 32767"},
      {"an object of too many points",
       [](TNet& n) { n.Overlays.back()->Points.resize(32768); },
       "overlay object 2 has 32768 points, more than the 32767"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto net = testing::MakeNet(TMapRecipe{});
    net->Overlays.push_back(Object(kOverlaySpot, {{1, 1}}));
    // The pen comes last, so it is the one that Overlays.back() spoils and the message counts as
    // object 2.
    net->Overlays.push_back(Object(kOverlayPen, {{1, 1}, {2, 2}}));
    c.Spoil(*net);
    TMemoryStream out;
    TResult<void> written = WriteMap(*net, out);
    ASSERT_FALSE(written);
    EXPECT_NE(written.Error().Reason.find(c.Reason), std::string::npos) << written.Error().Reason;
    EXPECT_TRUE(out.Bytes().empty());  // refused before anything is written
  }
}

// Saving the view replaces the header of an existing map file, so the file must still be the one
// the net was loaded from. With version 0x00F2, a save that put in 0x00F1 instead of the stored
// version would show.
TEST(MapFile, ViewSettingsAreWrittenBackOnlyAfterACompleteLoad) {
  namespace fs = std::filesystem;
  const std::string path = testing::TestOutputDir() + "/write_back.lem";
  TMapRecipe recipe;
  recipe.Version = 0x00F2;
  recipe.ViewValid = false;
  auto bytes = MakeMapBytes(recipe);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  TNet net;
  ASSERT_TRUE(LoadMapFile(net, path));
  net.Header.LightAzimuth = 123;
  ASSERT_TRUE(SaveViewSettings(net, path));
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(after.size(), bytes.size());
  EXPECT_EQ(after[0], 0xF2);  // the version is kept
  EXPECT_EQ(after[2], kViewValidMark);
  EXPECT_TRUE(std::equal(after.begin() + kMapHeaderSize, after.end(), bytes.begin() + kMapHeaderSize));
  TNet again;
  ASSERT_TRUE(LoadMapFile(again, path));
  EXPECT_EQ(again.Header.LightAzimuth, 123);

  // Neither is a map file that is read-only, or that changed after it was loaded.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
  // 99 differs from the 123 in the file, so a write that went through despite the read-only mark
  // would show when the bytes are compared.
  net.Header.LightAzimuth = 99;
  EXPECT_FALSE(SaveViewSettings(net, path));
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  std::ifstream unchanged(path, std::ios::binary);
  EXPECT_EQ(std::vector<std::uint8_t>((std::istreambuf_iterator<char>(unchanged)), std::istreambuf_iterator<char>()), after);
  // One byte less or more than at loading is enough for a refusal; otherwise the header could end
  // up in front of data from another map.
  for (std::size_t size : {after.size() - 1, after.size() + 1}) {
    auto altered = after;
    altered.resize(size);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(altered.data()), altered.size());
    TResult<void> refused = SaveViewSettings(again, path);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.Error().Message().find("has changed since the map was loaded"), std::string::npos);
  }

  // A map that failed to load is never written.
  auto damaged = bytes;
  // 1000 heights are more than the grid's 9 points, so the load fails. The file has not changed
  // since, so SaveViewSettings has to refuse because of the net's own state; its header no longer
  // describes a complete map.
  Poke<std::int32_t>(damaged, kMapHeaderSize, 1000);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()), damaged.size());
  TNet broken;
  TResult<void> loaded = LoadMapFile(broken, path);
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.Error().Message().find("write_back.lem: heights count 1000"), std::string::npos) << loaded.Error().Message();
  EXPECT_FALSE(SaveViewSettings(broken, path));
  std::ifstream in2(path, std::ios::binary);
  std::vector<std::uint8_t> untouched((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
  EXPECT_EQ(untouched, damaged);
  fs::remove(path);
}

}  // namespace
}  // namespace moravane
