#include "params/terrain_config.h"

#include <cstdio>
#include <string_view>

#include "platform/file_input.h"
#include "params/integer_text.h"

namespace moravane {
namespace {

constexpr std::size_t kMaxLine = 255;       // characters of a line that are read
constexpr std::size_t kMaxValueText = 99;   // characters of a colour without a comment
constexpr std::size_t kMaxNameEnd = 30;     // the latest position (from 1) the name can end at

// Reads a stream line by line. A line ends at CR LF, LF or CR; only its first 255 characters are
// kept, the rest of it is skipped.
class TLineReader {
 public:
  explicit TLineReader(TStream& stream) : Stream_(stream) {}

  // The next line, or false at the end of the data.
  bool Next(std::string& line) {
    line.clear();
    bool any = false;
    int c;
    while ((c = Get()) >= 0) {
      any = true;
      if (c == '\n') return true;
      if (c == '\r') {
        if (Peek() == '\n') (void)Get();
        return true;
      }
      if (line.size() < kMaxLine) line.push_back(static_cast<char>(c));
    }
    return any;
  }

 private:
  int Peek() {
    if (Pos_ == Len_) Fill();
    return Pos_ < Len_ ? Buffer_[Pos_] : -1;
  }
  int Get() {
    const int c = Peek();
    if (c >= 0) ++Pos_;
    return c;
  }
  void Fill() {
    Len_ = Stream_.Read(Buffer_.data(), Buffer_.size());
    Pos_ = 0;
  }

  TStream& Stream_;
  std::array<std::uint8_t, 4096> Buffer_{};
  std::size_t Pos_ = 0;
  std::size_t Len_ = 0;
};

// Applies one terrain line: the name of a user terrain first, then the colour. False when the
// colour text is not a number.
bool ApplyTerrainLine(std::string_view line, int terrain, TTerrainSwatches& swatches) {
  // p: the position (from 1) of the character that ends the name, 0 for none.
  std::size_t p = 0;
  if (terrain >= kFirstUserTerrain) {
    const std::size_t equals = line.find('=');
    p = equals == std::string_view::npos ? 0 : std::min(equals + 1, kMaxNameEnd);
    swatches.UserName(terrain) = std::string(line.substr(0, p == 0 ? 0 : p - 1));
  }
  const std::size_t semicolon = line.find(';');
  std::string_view value;
  if (semicolon == std::string_view::npos) {
    if (p < line.size()) value = line.substr(p, kMaxValueText);
  } else if (semicolon > p) {
    value = line.substr(p, semicolon - p);
  }  // a ";" before the end of the name leaves no colour text
  const std::optional<std::int32_t> colour = ParseInteger32(value);
  if (!colour) return false;
  swatches.Colours[static_cast<std::size_t>(terrain)] = *colour;
  return true;
}

}  // namespace

TTerrainSwatches DefaultTerrainSwatches() {
  TTerrainSwatches s;
  s.Colours = {0xFFFFFF, 0xFF0000, 0x408040, 0xFF0080, 0x0000FF, 0x808080, 0x00FFFF, 0xDFDFDF};
  for (int t = kFirstUserTerrain; t < kTerrainCount; ++t) {
    s.Colours[static_cast<std::size_t>(t)] = 0x808080;
    char name[16];
    std::snprintf(name, sizeof name, "_User%02d", t - kFirstUserTerrain + 1);
    s.UserName(t) = name;
  }
  return s;
}

std::string TerrainConfigText(const TTerrainSwatches& swatches) {
  std::string text = "[Terrain Colours]\r\n";
  for (int t = 0; t < kTerrainCount; ++t) {
    if (t >= kFirstUserTerrain) text += swatches.UserName(t) + "=";
    text += std::to_string(swatches.Colours[static_cast<std::size_t>(t)]) + "\r\n";
  }
  return text;
}

TResult<void> SaveTerrainConfig(const std::string& path, const TTerrainSwatches& swatches,
                                const TOutputOptions& options) {
  const std::string text = TerrainConfigText(swatches);
  return WriteOutputFile(path, std::vector<std::uint8_t>(text.begin(), text.end()), options);
}

TResult<void> ReadTerrainConfig(TStream& stream, TTerrainSwatches& swatches) {
  TLineReader reader(stream);
  std::string line;
  if (!reader.Next(line)) return TError::Failure("the colour file is empty");  // else the section line, whatever it says
  for (int t = 0; t < kTerrainCount; ++t) {
    if (!reader.Next(line)) line.clear();
    if (!ApplyTerrainLine(line, t, swatches)) {
      TError e = TError::Failure("terrain " + std::to_string(t) + " has no colour number");
      e.Line = t + 2;
      return e;
    }
  }
  return {};
}

TResult<void> LoadTerrainConfig(const std::string& path, TTerrainSwatches& swatches) {
  TResult<std::unique_ptr<TFileStream>> file = OpenInputFile(path);
  if (!file) return file.TakeError();
  TResult<void> read = ReadTerrainConfig(*file.Value(), swatches);
  if (!read) return read.TakeError().InFile(path);
  return read;
}

}  // namespace moravane
