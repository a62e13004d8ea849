// The check of a film before it is put in place: whole films pass, and every way a film can be
// broken (cut short, without its index, short of frames, not a film at all) is told.
#include "animation/film_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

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

TEST(FilmFile, AWholeFilmPassesAndEveryBrokenOneIsTold) {
  const std::string whole = Film({});
  const std::string ftyp = whole.substr(0, 32);
  struct TCase {
    const char* What;
    std::string Bytes;
    std::string Says;  // empty: the film passes
  } cases[] = {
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
  };
  const std::string path = testing::TestOutputDir() + "/film_check.mp4";
  for (const TCase& c : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.Bytes;
    const TResult<void> checked = CheckFilmFile(path, 20);
    if (c.Says.empty()) {
      EXPECT_TRUE(checked) << c.What << ": " << checked.Error().Message();
    } else {
      ASSERT_FALSE(checked) << c.What;
      EXPECT_EQ(checked.Error().File, path) << c.What;
      EXPECT_NE(checked.Error().Message().find(c.Says), std::string::npos) << c.What << ": " << checked.Error().Message();
    }
  }
  EXPECT_FALSE(CheckFilmFile(testing::TestOutputDir(), 20));  // a folder is no film
}

}  // namespace
}  // namespace moravane
