// The check of a GIF film: its blocks read one after the other up to the trailer, the images
// counted. A file ffmpeg could not finish ends before its trailer.
#include <cstdint>
#include <string>

#include "animation/film_formats.h"

namespace moravane {
namespace {

// The file's bytes in order, read a block at a time.
class TByteReader {
 public:
  TByteReader(int fd, std::int64_t size) : Fd_(fd), Size_(size) {}

  std::int64_t Position() const { return Pos_; }
  // The next byte; false at the end of the file or when it cannot be read (Failed).
  bool Byte(std::uint8_t& b) {
    if (At_ == Have_) {
      if (Pos_ >= Size_) return false;
      const std::int64_t got = ReadFilmBytes(Fd_, Pos_, Buffer_, sizeof Buffer_);
      if (got <= 0) {
        Failed = got < 0;
        return false;
      }
      At_ = 0;
      Have_ = static_cast<std::size_t>(got);
    }
    b = Buffer_[At_++];
    ++Pos_;
    return true;
  }
  // Passes over n bytes; false when the file ends first.
  bool Skip(std::int64_t n) {
    const std::int64_t buffered = static_cast<std::int64_t>(Have_ - At_);
    if (n <= buffered) {
      At_ += static_cast<std::size_t>(n);
      Pos_ += n;
      return true;
    }
    Pos_ += n;
    At_ = Have_ = 0;
    if (Pos_ > Size_) {
      Pos_ = Size_;
      return false;
    }
    return true;
  }
  bool Failed = false;

 private:
  int Fd_;
  std::int64_t Size_;
  std::int64_t Pos_ = 0;
  std::uint8_t Buffer_[1 << 16];
  std::size_t At_ = 0, Have_ = 0;
};

}  // namespace

TResult<void> CheckGifFilm(TFileStream& file, int frames) {
  TByteReader in(file.Descriptor(), file.Size());
  auto failed = [&]() -> TResult<void> {
    if (in.Failed) return TError::Failure("cannot be read: " + SystemErrorText());
    return TError::Failure("is cut short: it ends before its trailer (ffmpeg did not finish it)", {}, in.Position());
  };
  std::uint8_t header[13];
  for (std::uint8_t& b : header)
    if (!in.Byte(b)) return in.Failed ? failed() : TError::Failure("is not a GIF film: it is too short for its header");
  const std::string signature(reinterpret_cast<const char*>(header), 6);
  if (signature != "GIF87a" && signature != "GIF89a") return TError::Failure("is not a GIF film: it does not begin with GIF89a");
  // A colour table of 2^(n + 1) entries of three bytes follows where the flag says so.
  auto table = [](std::uint8_t flags) -> std::int64_t { return (flags & 0x80) ? 3 << ((flags & 7) + 1) : 0; };
  if (!in.Skip(table(header[10]))) return failed();
  // Sub-blocks: a length byte and as many bytes of data, up to a length of 0.
  auto subBlocks = [&] {
    for (std::uint8_t length = 0;;) {
      if (!in.Byte(length)) return false;
      if (length == 0) return true;
      if (!in.Skip(length)) return false;
    }
  };
  std::int64_t images = 0;
  for (;;) {
    const std::int64_t at = in.Position();
    std::uint8_t introducer = 0;
    if (!in.Byte(introducer)) return failed();
    if (introducer == 0x3B) break;  // the trailer
    if (introducer == 0x21) {
      std::uint8_t label = 0;
      if (!in.Byte(label) || !subBlocks()) return failed();
    } else if (introducer == 0x2C) {
      std::uint8_t descriptor[9];
      for (std::uint8_t& b : descriptor)
        if (!in.Byte(b)) return failed();
      std::uint8_t codeSize = 0;
      if (!in.Skip(table(descriptor[8])) || !in.Byte(codeSize) || !subBlocks()) return failed();
      ++images;
    } else {
      return TError::Failure("is damaged: a block of unknown kind", {}, at);
    }
  }
  if (images != frames)
    return TError::Failure("holds " + std::to_string(images) + " of the " + std::to_string(frames) + " frames");
  return {};
}

}  // namespace moravane
