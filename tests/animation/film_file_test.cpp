// The check of a film before it is put in place: whole films pass, and every way a film can be
// broken (cut short, without its index, short of frames, not a film at all) is told, in each of
// the formats.
#include "animation/film_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/map_fixture.h"

namespace moravane {
namespace {

std::string U32(std::uint64_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Box(const std::string& type, const std::string& content) { return U32(8 + content.size()) + type + content; }

// A box with a 64-bit size.
std::string LargeBox(const std::string& type, const std::string& content) {
  return U32(1) + type + U32(0) + U32(16 + content.size()) + content;
}

// How the made-up film is put together.
struct TFilmRecipe {
  int Frames = 20;       // samples in the video track's table
  int DataFrames = 20;   // frames of 100 bytes in the media box
  std::string Handler = "vide";
  bool Compact = false;  // 16-bit sample sizes (stz2) instead of 32-bit ones (stsz)
  std::uint32_t ChunkShift = 0;  // added to the chunk offset
  bool LargeMedia = false;       // the media box with a 64-bit size
};

// ftyp, moov (one track: hdlr, minf, stbl with sample sizes and one chunk), mdat.
std::string Film(const TFilmRecipe& r) {
  const std::string ftyp = Box("ftyp", "isom" + U32(0x200) + "isomiso2avc1mp41");
  auto moov = [&](std::uint32_t chunk) {
    std::string sizes = U32(0);
    if (r.Compact) {
      sizes += std::string(3, '\0') + '\x10' + U32(r.Frames);
      for (int i = 0; i < r.Frames; ++i) sizes += std::string{'\0', 100};
    } else {
      sizes += U32(0) + U32(r.Frames);
      for (int i = 0; i < r.Frames; ++i) sizes += U32(100);
    }
    const std::string stbl = Box(r.Compact ? "stz2" : "stsz", sizes) + Box("stco", U32(0) + U32(1) + U32(chunk));
    const std::string hdlr = Box("hdlr", U32(0) + U32(0) + r.Handler + std::string(12, '\0') + "Video\0");
    return Box("moov", Box("mvhd", std::string(100, '\0')) +
                           Box("trak", Box("mdia", hdlr + Box("minf", Box("stbl", stbl)))));
  };
  const std::string data(static_cast<std::size_t>(r.DataFrames) * 100, 'x');
  const std::size_t header = r.LargeMedia ? 16 : 8;
  const std::uint32_t chunk = static_cast<std::uint32_t>(ftyp.size() + moov(0).size() + header) + r.ChunkShift;
  return ftyp + moov(chunk) + (r.LargeMedia ? LargeBox("mdat", data) : Box("mdat", data));
}

// The cases of one format: a made-up film's bytes and what the check says of them (nothing: it
// passes), checked for 20 frames.
struct TFilmCase {
  const char* What;
  std::string Bytes;
  std::string Says;
};

void ExpectChecks(const std::vector<TFilmCase>& cases, TFilmFormat format, const std::string& name) {
  const std::string path = testing::TestOutputDir() + "/" + name;
  for (const TFilmCase& c : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.Bytes;
    const TResult<void> checked = CheckFilmFile(path, 20, format);
    if (c.Says.empty()) {
      EXPECT_TRUE(checked) << c.What << ": " << checked.Error().Message();
    } else {
      ASSERT_FALSE(checked) << c.What;
      EXPECT_EQ(checked.Error().File, path) << c.What;
      EXPECT_NE(checked.Error().Message().find(c.Says), std::string::npos) << c.What << ": " << checked.Error().Message();
    }
  }
}

TEST(FilmFile, AWholeFilmPassesAndEveryBrokenOneIsTold) {
  const std::string whole = Film({});
  const std::string ftyp = whole.substr(0, 32);
  ExpectChecks({
      {"a whole film", whole, ""},
      {"a whole film with 64-bit media size", Film({.LargeMedia = true}), ""},
      {"a whole film with compact sample sizes", Film({.Compact = true}), ""},
      {"cut in half", whole.substr(0, whole.size() / 2), "is cut short: its mdat box runs past the end"},
      {"cut in its index", whole.substr(0, 60), "is cut short: its moov box runs past the end"},
      {"cut in a box's header", whole + std::string(3, '\0'), "a box's header runs past the end"},
      // What ffmpeg leaves when it cannot write the index at its end (a full disk).
      {"no index", ftyp + Box("free", "") + U32(0) + "mdat" + std::string(2000, 'x'), "has no index"},
      {"fewer frames", Film({.Frames = 19, .DataFrames = 19}), "holds 19 of the 20 frames"},
      {"more frames", Film({.Frames = 21, .DataFrames = 21}), "holds 21 of the 20 frames"},
      {"no video", Film({.Handler = "soun"}), "has no video track"},
      {"a chunk beyond the end", Film({.ChunkShift = 5000}), "frames' data lies beyond the end"},
      {"less data than the frames", Film({.DataFrames = 10}), "frames' data lies beyond the end"},
      {"a box smaller than its header", ftyp + U32(4) + "free", "is smaller than its header"},
      {"a picture", "BM" + std::string(100, '\0'), "is not an MP4 film"},
      {"nothing", "", "is not an MP4 film"},
  }, TFilmFormat::Mp4, "film_check.mp4");
  EXPECT_FALSE(CheckFilmFile(testing::TestOutputDir(), 20));  // a folder is no film
}

// A GIF of `images` images of 2 x 2 pixels, each after a graphic control extension; a global
// colour table of two colours, and with localTable a local one of four for the first image; with
// padding each image's data takes that many more sub-blocks of 255 bytes.
std::string Gif(int images, bool trailer = true, bool localTable = false, int padding = 0) {
  std::string g = "GIF89a" + std::string{2, 0, 2, 0, static_cast<char>(0x80), 0, 0} + std::string(6, '\x7f');
  g += std::string{0x21, static_cast<char>(0xFF), 11} + "NETSCAPE2.0" + std::string{3, 1, 0, 0, 0};
  for (int i = 0; i < images; ++i) {
    g += std::string{0x21, static_cast<char>(0xF9), 4, 0, 4, 0, 0, 0};
    const bool local = localTable && i == 0;
    g += std::string{0x2C, 0, 0, 0, 0, 2, 0, 2, 0, static_cast<char>(local ? 0x81 : 0)};
    if (local) g += std::string(12, '\x10');
    g += std::string{2, 3, 0x44, 0x01, 0x05};  // code size 2, a sub-block of 3 bytes
    for (int k = 0; k < padding; ++k) g += '\xFF' + std::string(255, '\x11');
    g += '\0';
  }
  if (trailer) g += ';';
  return g;
}

TEST(FilmFile, GifFilmsAreCountedToTheirTrailer) {
  const std::string whole = Gif(20);
  ExpectChecks(
      {
          {"a whole film", whole, ""},
          {"a whole film with a local colour table", Gif(20, true, true), ""},
          // Far more than the reader holds at once: the images are passed over where they lie.
          {"a large whole film", Gif(20, true, false, 300), ""},
          {"a large film cut short", Gif(20, true, false, 300).substr(0, 1000000), "is cut short"},
          {"no trailer", Gif(20, false), "is cut short: it ends before its trailer"},
          {"cut in an image", whole.substr(0, whole.size() / 2), "is cut short"},
          {"cut in the colour table", whole.substr(0, 15), "is cut short"},
          {"fewer frames", Gif(19), "holds 19 of the 20 frames"},
          {"a block of no kind", whole.substr(0, whole.size() - 1) + "?", "a block of unknown kind"},
          {"not a GIF", "GIF88a" + whole.substr(6), "is not a GIF film"},
          {"a picture", "BM" + std::string(100, '\0'), "is not a GIF film"},
          {"nothing", "", "is not a GIF film"},
      },
      TFilmFormat::Gif, "film_check.gif");
}

// An EBML element: its ID's bytes, a size of 8 bytes (or unknown), the content.
std::string Element(const std::string& id, const std::string& content, bool unknownSize = false) {
  std::string size(8, '\0');
  size[0] = 0x01;
  for (int i = 0; i < 7; ++i) size[7 - i] = static_cast<char>(unknownSize ? 0xFF : (content.size() >> (8 * i)) & 0xFF);
  return id + size + content;
}

struct TWebmRecipe {
  int Blocks = 20;           // simple blocks of the video track (track 1) in the clusters
  int OtherBlocks = 0;       // blocks of an audio track (track 2)
  bool Grouped = false;      // the blocks in block groups instead of simple blocks
  bool Cues = true;
  bool UnknownSegment = false;
  int TrackType = 1;         // 1 video
};

std::string Webm(const TWebmRecipe& r) {
  const std::string header = Element("\x1A\x45\xDF\xA3", Element("\x42\x82", "webm"));
  const std::string video = Element("\xAE", Element("\xD7", "\x01") + Element("\x83", std::string(1, static_cast<char>(r.TrackType))));
  const std::string audio = Element("\xAE", Element("\xD7", "\x02") + Element("\x83", "\x02"));
  std::string segment = Element("\x16\x54\xAE\x6B", video + audio);
  auto block = [&](char track) {
    const std::string b = Element(r.Grouped ? "\xA1" : "\xA3", std::string{static_cast<char>(0x80 | track), 0, 0, static_cast<char>(0x80)} + "data");
    return r.Grouped ? Element("\xA0", b) : b;
  };
  // Two clusters, the blocks shared between them.
  for (int c = 0; c < 2; ++c) {
    std::string cluster = Element("\xE7", std::string(1, static_cast<char>(c)));
    for (int i = c; i < r.Blocks; i += 2) cluster += block(1);
    for (int i = c; i < r.OtherBlocks; i += 2) cluster += block(2);
    segment += Element("\x1F\x43\xB6\x75", cluster);
  }
  if (r.Cues) segment += Element("\x1C\x53\xBB\x6B", Element("\xBB", "cue"));
  return header + Element("\x18\x53\x80\x67", segment, r.UnknownSegment);
}

TEST(FilmFile, WebmFilmsAreCountedOnTheirVideoTrack) {
  const std::string whole = Webm({});
  ExpectChecks(
      {
          {"a whole film", whole, ""},
          {"a whole film with an audio track", Webm({.OtherBlocks = 7}), ""},
          {"a whole film of block groups", Webm({.Grouped = true}), ""},
          {"cut in half", whole.substr(0, whole.size() / 2), "is cut short: an element runs past the end"},
          {"no index", Webm({.Cues = false}), "has no index (Cues)"},
          {"the segment's size never written", Webm({.UnknownSegment = true}), "segment's size was never written"},
          {"fewer frames", Webm({.Blocks = 19}), "holds 19 of the 20 frames"},
          {"no video", Webm({.TrackType = 2}), "has no video track"},
          {"an MP4 film", Film({}), "is not a WebM film"},
          {"nothing", "", "is not a WebM film"},
      },
      TFilmFormat::WebM, "film_check.webm");
}

TEST(FilmFile, TheFormatComesFromTheName) {
  EXPECT_EQ(FilmFormatFor("fly.gif"), TFilmFormat::Gif);
  EXPECT_EQ(FilmFormatFor("a/b.c/FLY.WebM"), TFilmFormat::WebM);
  for (const char* name : {"fly.mp4", "fly.mov", "fly", "gif", "fly.gif.mp4", "pipe:1"})
    EXPECT_EQ(FilmFormatFor(name), TFilmFormat::Mp4) << name;
}

}  // namespace
}  // namespace moravane
