// BMP files: 8- and 24-bit files round-trip and are read right by an independent reader; every
// depth and compression the reader takes gives the same picture; damaged and hostile files are
// refused with a reason.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/bmp_file.h"
#include "gfx/canvas.h"
#include "picture_fixture.h"

namespace moravane {
namespace {

using TBytes = std::vector<std::uint8_t>;

void Put16(TBytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(TBytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// A hand-made BMP file: headers, optional masks and colour table, then the pixel bytes as given.
struct TBmpRecipe {
  std::uint32_t InfoSize = 40;
  std::int32_t Width = 0, Height = 0;
  std::uint16_t Planes = 1, Bits = 8;
  std::uint32_t Compression = 0;
  std::uint32_t ColourCount = 0;  // the header's field; the table below is written as given
  std::vector<TColour> Table;
  std::vector<std::uint32_t> Masks;  // written after a 40-byte header, or into a longer one
  TBytes Pixels;
  std::int64_t Offset = -1;  // the pixel data offset field; -1: where the data really starts
};

TBytes Build(const TBmpRecipe& s) {
  const bool core = s.InfoSize == 12;
  const std::size_t masksAfter = s.InfoSize == 40 ? 4 * s.Masks.size() : 0;
  const std::size_t entry = core ? 3 : 4;
  const std::size_t tableAt = 14 + s.InfoSize + masksAfter;
  const std::size_t dataAt = tableAt + entry * s.Table.size();
  TBytes b(dataAt + s.Pixels.size(), 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, s.Offset >= 0 ? static_cast<std::uint32_t>(s.Offset) : static_cast<std::uint32_t>(dataAt));
  Put32(b, 14, s.InfoSize);
  if (core) {
    Put16(b, 18, static_cast<std::uint32_t>(s.Width));
    Put16(b, 20, static_cast<std::uint32_t>(s.Height));
    Put16(b, 22, s.Planes);
    Put16(b, 24, s.Bits);
  } else {
    Put32(b, 18, static_cast<std::uint32_t>(s.Width));
    Put32(b, 22, static_cast<std::uint32_t>(s.Height));
    Put16(b, 26, s.Planes);
    Put16(b, 28, s.Bits);
    Put32(b, 30, s.Compression);
    Put32(b, 46, s.ColourCount);
  }
  for (std::size_t i = 0; i < s.Masks.size(); ++i) Put32(b, 14 + 40 + 4 * i, s.Masks[i]);
  for (std::size_t i = 0; i < s.Table.size(); ++i) {
    b[tableAt + entry * i] = BlueOf(s.Table[i]);
    b[tableAt + entry * i + 1] = GreenOf(s.Table[i]);
    b[tableAt + entry * i + 2] = RedOf(s.Table[i]);
  }
  std::memcpy(b.data() + dataAt, s.Pixels.data(), s.Pixels.size());
  return b;
}

// The 4 x 2 test picture, top row first: red, green, blue, white / black, white, red, black.
constexpr TColour kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0), kBlue = Rgb(0, 0, 255);
constexpr TColour kWhite = Rgb(255, 255, 255), kBlack = Rgb(0, 0, 0);
const TColour kPicture[2][4] = {{kRed, kGreen, kBlue, kWhite}, {kBlack, kWhite, kRed, kBlack}};
// Its slots in the table {black, red, green, blue, white}, bottom row first as files store them.
const int kSlots[2][4] = {{0, 4, 1, 0}, {1, 2, 3, 4}};
const std::vector<TColour> kTable = {kBlack, kRed, kGreen, kBlue, kWhite};

TBytes Indexed(int bits, bool topDown = false) {
  TBmpRecipe s{.Width = 4, .Height = topDown ? -2 : 2, .Bits = static_cast<std::uint16_t>(bits), .ColourCount = 5, .Table = kTable};
  for (int r = 0; r < 2; ++r) {
    const int* row = kSlots[topDown ? 1 - r : r];
    TBytes bytes(4, 0);
    for (int x = 0; x < 4; ++x) {
      const int bit = x * bits;
      bytes[bit / 8] |= static_cast<std::uint8_t>(row[x] << (8 - bits - bit % 8));
    }
    s.Pixels.insert(s.Pixels.end(), bytes.begin(), bytes.end());
  }
  return Build(s);
}

TBytes Direct(int bits, std::vector<std::uint32_t> masks = {}, std::uint32_t infoSize = 40, bool topDown = false) {
  TBmpRecipe s{.InfoSize = infoSize, .Width = 4, .Height = topDown ? -2 : 2, .Bits = static_cast<std::uint16_t>(bits),
             .Compression = masks.empty() ? 0u : 3u, .Masks = masks};
  const std::uint32_t rm = masks.empty() ? (bits == 16 ? 0x7C00 : 0xFF0000) : masks[0];
  const std::uint32_t gm = masks.empty() ? (bits == 16 ? 0x03E0 : 0xFF00) : masks[1];
  const std::uint32_t bm = masks.empty() ? (bits == 16 ? 0x001F : 0xFF) : masks[2];
  auto field = [](unsigned v, std::uint32_t mask) {
    const int shift = __builtin_ctz(mask);
    const std::uint32_t max = mask >> shift;
    return ((v * max + 127) / 255) << shift;
  };
  for (int r = 0; r < 2; ++r) {
    const TColour* row = kPicture[topDown ? r : 1 - r];
    for (int x = 0; x < 4; ++x) {
      const TColour c = row[x];
      if (bits == 24) {
        s.Pixels.insert(s.Pixels.end(), {BlueOf(c), GreenOf(c), RedOf(c)});
      } else {
        const std::uint32_t p = field(RedOf(c), rm) | field(GreenOf(c), gm) | field(BlueOf(c), bm);
        for (int k = 0; k < bits / 8; ++k) s.Pixels.push_back(static_cast<std::uint8_t>(p >> (8 * k)));
      }
    }
    while (s.Pixels.size() % 4 != 0) s.Pixels.push_back(0);
  }
  if (infoSize > 40 && !masks.empty()) {
    // Masks belong inside the longer header: build with a 40-byte header and widen it.
    TBmpRecipe wide = s;
    wide.InfoSize = 40;
    TBytes b = Build(wide);
    Put32(b, 14, infoSize);
    b.insert(b.begin() + 14 + 52, infoSize - 52, 0);
    Put32(b, 10, 14 + infoSize);
    return b;
  }
  return Build(s);
}

TBytes Rle(int bits, const TBytes& data, std::int32_t width = 4, std::int32_t height = 2) {
  return Build({.Width = width, .Height = height, .Bits = static_cast<std::uint16_t>(bits),
                .Compression = bits == 8 ? 1u : 2u, .ColourCount = 5, .Table = kTable, .Pixels = data});
}

void ExpectPicture(const TResult<TBitmap>& r, bool twoColours = false) {
  ASSERT_TRUE(r.Ok()) << r.Error().Message();
  const TBitmap& b = r.Value();
  ASSERT_EQ(b.Width(), 4);
  ASSERT_EQ(b.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      TColour c = kPicture[y][x];
      if (twoColours && c != kBlack) c = kWhite;
      EXPECT_EQ(b.GetPixel(x, y), c) << x << "," << y;
    }
}

TResult<TBitmap> Read(const TBytes& b) { return ReadBmp(b.data(), b.size()); }

TEST(BmpRead, EveryDepthAndCompressionGivesThePicture) {
  {
    SCOPED_TRACE("1 bit");
    // Black and white only: the picture's colours become white, rows bottom-up.
    TBmpRecipe fix{.Width = 4, .Height = 2, .Bits = 1, .ColourCount = 2, .Table = {kBlack, kWhite},
                 .Pixels = {0b0110'0000, 0, 0, 0, 0b1111'0000, 0, 0, 0}};
    ExpectPicture(Read(Build(fix)), true);
  }
  for (int bits : {4, 8}) {
    SCOPED_TRACE(bits);
    ExpectPicture(Read(Indexed(bits)));
    ExpectPicture(Read(Indexed(bits, true)));
    auto r = Read(Indexed(bits));
    ASSERT_TRUE(r.Ok());
    EXPECT_TRUE(r.Value().IsIndexed());
    EXPECT_EQ(r.Value().Palette().NumEntries, 5);
    EXPECT_EQ(ColourOf(r.Value().Palette().Entries[3]), kBlue);  // the file's table is kept
  }
  ExpectPicture(Read(Direct(16)));
  ExpectPicture(Read(Direct(16, {0xF800, 0x07E0, 0x001F})));
  ExpectPicture(Read(Direct(24)));
  ExpectPicture(Read(Direct(24, {}, 40, true)));
  ExpectPicture(Read(Direct(32)));
  ExpectPicture(Read(Direct(32, {0x0000FF00, 0x00FF0000, 0xFF000000})));
  ExpectPicture(Read(Direct(32, {0x00FF0000, 0x0000FF00, 0x000000FF}, 124)));
  ExpectPicture(Read(Direct(32, {0x00FF0000, 0x0000FF00, 0x000000FF}, 108)));
  {
    SCOPED_TRACE("core header");
    TBmpRecipe s{.InfoSize = 12, .Width = 4, .Height = 2, .Bits = 8, .Table = kTable, .Pixels = {0, 4, 1, 0, 1, 2, 3, 4}};
    s.Table.resize(256, kBlack);  // a core header has no colour count: the table is full
    ExpectPicture(Read(Build(s)));
  }
  // RLE8: one-pixel runs, end of line, an absolute run of 3 (padded to a word), a run, end.
  ExpectPicture(Read(Rle(8, {1, 0, 1, 4, 1, 1, 1, 0, 0, 0, 0, 3, 1, 2, 3, 0, 1, 4, 0, 1})));
  // RLE8 with a delta over the first pixel (it keeps slot 0: black) and no end-of-bitmap mark.
  ExpectPicture(Read(Rle(8, {0, 2, 1, 0, 0, 3, 4, 1, 0, 0, 0, 0, 0, 4, 1, 2, 3, 4})));
  // RLE4: runs alternate the two nibbles of their byte; absolute runs of 4 and of 3 nibbles.
  ExpectPicture(Read(Rle(4, {1, 0x00, 2, 0x41, 1, 0x00, 0, 0, 0, 4, 0x12, 0x34, 0, 1})));
  ExpectPicture(Read(Rle(4, {0, 3, 0x04, 0x10, 1, 0x00, 0, 0, 0, 4, 0x12, 0x34, 0, 1})));
}

TEST(BmpRead, DamagedAndHostileFilesAreRefusedWithAReason) {
  TBytes good = Indexed(8);
  auto with = [&](std::size_t at, std::uint32_t v, int bytes = 4) {
    TBytes b = good;
    if (bytes == 4) Put32(b, at, v);
    else Put16(b, at, v);
    return b;
  };
  // The byte each refusal concerns: a header field, the colour table (54), the pixel data (74) or
  // the RLE record at fault.
  struct TCase {
    const char* Name;
    TBytes File;
    const char* Reason;
    std::int64_t Offset;
  } cases[] = {
      {"empty", {}, "too short", -1},
      {"signature", with(0, 0x4D42 ^ 0x0101, 2), "signature", 0},
      {"header size", with(14, 41), "header size 41", 14},
      {"header past end", TBytes(good.begin(), good.begin() + 30), "past the end", 14},
      {"planes", with(26, 2, 2), "plane count 2", 26},
      {"bits", with(28, 7, 2), "7 bits", 28},
      {"zero width", with(18, 0), "empty or negative", 18},
      {"negative width", with(18, static_cast<std::uint32_t>(-4)), "empty or negative", 18},
      {"zero height", with(22, 0), "empty or negative", 18},
      {"too wide", with(18, 70000), "beyond the limit", 18},
      {"too many pixels", [&] { TBytes b = with(18, 30000); Put32(b, 22, 30000); return b; }(), "beyond the limit", 18},
      {"colour count", with(46, 300), "colour count 300", 46},
      {"colour count for 4 bits", [&] { TBytes b = Indexed(4); Put32(b, 46, 17); return b; }(), "colour count 17", 46},
      {"table past end", with(46, 256), "colour table of 256 entries", 54},
      {"offset inside table", with(10, 60), "pixel data offset 60", 10},
      {"offset past end", with(10, 5000), "pixel data offset 5000", 10},
      {"rows past end", TBytes(good.begin(), good.end() - 1), "need 8 bytes", 74},
      {"compression", with(30, 5), "compression 5", 30},
      {"RLE8 at 24 bits", [&] { TBytes b = Direct(24); Put32(b, 30, 1); return b; }(), "compression 1", 30},
      {"RLE top-down", [&] { TBytes b = Rle(8, {4, 1, 0, 1}); Put32(b, 22, static_cast<std::uint32_t>(-2)); return b; }(), "top-down", 22},
      {"RLE run past the row", Rle(8, {5, 1, 0, 1}), "goes past the end of row 0", 74},
      {"RLE absolute past the row", Rle(8, {2, 1, 0, 3, 1, 2, 3, 0}), "3 pixels goes past", 76},
      {"RLE run below the last row", Rle(8, {0, 0, 0, 0, 1, 1}), "below the last row", 78},
      {"RLE delta beyond", Rle(8, {0, 2, 5, 0}), "delta moves beyond", 74},
      {"RLE delta cut short", Rle(8, {0, 2, 1}), "ends inside a delta", 74},
      {"RLE absolute cut short", Rle(8, {0, 4, 1, 2}), "ends inside an absolute run", 74},
      {"RLE far too short", Rle(8, {0, 1}, 30000, 3000), "too short for a 30000 x 3000", 74},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto r = Read(c.File);
    ASSERT_FALSE(r.Ok());
    EXPECT_NE(r.Error().Reason.find(c.Reason), std::string::npos) << r.Error().Message();
    EXPECT_EQ(r.Error().Offset, c.Offset) << r.Error().Message();
    // The offset is the error's, not part of its reason; the message shows it once.
    EXPECT_EQ(r.Error().Reason.find("(byte"), std::string::npos) << r.Error().Reason;
    if (c.Offset >= 0) {
      EXPECT_TRUE(r.Error().Message().ends_with(" (byte " + std::to_string(c.Offset) + ")")) << r.Error().Message();
    }
  }
  EXPECT_TRUE(Read(good).Ok());
}

// A picture with the colours of every kind: a ramp, the static colours and palette colours.
TBitmap TestPicture(TPixelFormat format) {
  TBitmap b(37, 23, format);  // odd sizes exercise row padding
  TLogPalette palette;
  for (int i = 10; i < 246; ++i) palette.Entries[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 90, 0};
  b.SetPalette(palette);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, PaletteRgb(10 + (x * 6 + y) % 236, 255 - (10 + (x * 6 + y) % 236), 90));
  TCanvas canvas(b);
  canvas.SetBrushColour(Rgb(255, 0, 0));
  canvas.FillRect({2, 2, 9, 6});
  canvas.SetPenColour(Rgb(255, 255, 255));
  canvas.MoveTo(0, 22);
  canvas.LineTo(37, 22);
  return b;
}

TEST(BmpWrite, RoundTripsAtEightAndTwentyFourBits) {
  for (TPixelFormat format : {TPixelFormat::Indexed8, TPixelFormat::TrueColour}) {
    SCOPED_TRACE(format == TPixelFormat::Indexed8 ? "8 bits" : "24 bits");
    const TBitmap original = TestPicture(format);
    auto bytes = EncodeBmp(original);
    ASSERT_TRUE(bytes.Ok()) << bytes.Error().Message();
    const int bits = format == TPixelFormat::Indexed8 ? 8 : 24;
    EXPECT_EQ(bytes.Value()[28], bits);
    auto back = ReadBmp(bytes.Value().data(), bytes.Value().size());
    ASSERT_TRUE(back.Ok()) << back.Error().Message();
    EXPECT_EQ(back.Value().IsIndexed(), original.IsIndexed());
    EXPECT_EQ(test::CountDifferences(back.Value(), original), 0);
    if (original.IsIndexed()) {
      for (int i = 0; i < 256; ++i) EXPECT_EQ(back.Value().ColourTable().Entry(i), original.ColourTable().Entry(i)) << i;
      for (int y = 0; y < original.Height(); ++y) EXPECT_EQ(std::memcmp(back.Value().Row8(y), original.Row8(y), 37), 0);
    }
  }
}

TEST(BmpWrite, AnIndependentReaderSeesSizeDepthAndColours) {
  if (!test::HaveIdentify()) GTEST_SKIP() << "ImageMagick's identify is not installed";
  for (TPixelFormat format : {TPixelFormat::Indexed8, TPixelFormat::TrueColour}) {
    const bool indexed = format == TPixelFormat::Indexed8;
    const TBitmap picture = TestPicture(format);
    const std::string path = test::OutputPath(indexed ? "round_trip_8.bmp" : "round_trip_24.bmp");
    ASSERT_TRUE(test::WriteTestFile(path, EncodeBmp(picture).Value()));
    auto seen = test::Identify(path, "%m %w %h %r|%[fx:int(255*p{3,3}.r+0.5)],%[fx:int(255*p{3,3}.g+0.5)],"
                                     "%[fx:int(255*p{3,3}.b+0.5)]|%[fx:int(255*p{20,10}.r+0.5)],%[fx:int(255*p{20,10}.g+0.5)]");
    ASSERT_TRUE(seen.has_value());
    const TColour c = picture.GetPixel(20, 10);
    const std::string expected = std::string("BMP3 37 23 ") + (indexed ? "PseudoClass" : "DirectClass") + " sRGB |255,0,0|" +
                                 std::to_string(RedOf(c)) + "," + std::to_string(GreenOf(c));
    EXPECT_EQ(*seen, expected);
  }
}

}  // namespace
}  // namespace moravane
