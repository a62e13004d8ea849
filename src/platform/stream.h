#pragma once
// Byte streams for reading and writing files and memory blocks. Reads are buffered, so reading a
// map two bytes at a time costs a copy, not a system call.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace moravane {

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to n bytes and returns how many were read (fewer only at the end of the data).
  virtual std::size_t Read(void* dst, std::size_t n) = 0;
  // Writes n bytes; false when they could not all be written.
  virtual bool Write(const void* src, std::size_t n) = 0;
  // Byte offset of the next read or write from the start.
  virtual std::int64_t Position() const = 0;
  // Total size in bytes, or -1 when it is not known.
  virtual std::int64_t Size() const = 0;

  bool ReadExact(void* dst, std::size_t n) { return Read(dst, n) == n; }
  // Bytes left to read, or -1 when the size is not known.
  std::int64_t Remaining() const {
    std::int64_t s = Size();
    return s < 0 ? -1 : s - Position();
  }
};

// A stream over a block of memory: reads from a copy of the given bytes, writes append.
class TMemoryStream final : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> bytes) : Bytes_(std::move(bytes)) {}
  TMemoryStream(const void* data, std::size_t n)
      : Bytes_(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + n) {}

  std::size_t Read(void* dst, std::size_t n) override;
  bool Write(const void* src, std::size_t n) override;
  std::int64_t Position() const override { return static_cast<std::int64_t>(Pos_); }
  std::int64_t Size() const override { return static_cast<std::int64_t>(Bytes_.size()); }

  void Rewind() { Pos_ = 0; }
  const std::vector<std::uint8_t>& Bytes() const { return Bytes_; }

 private:
  std::vector<std::uint8_t> Bytes_;
  std::size_t Pos_ = 0;
};

// A file opened for reading or for writing (created or truncated).
class TFileStream final : public TStream {
 public:
  enum class TMode { Read, Write, ReadWrite };

  // Opens path; on failure returns none and puts the system's reason into error.
  static std::unique_ptr<TFileStream> Open(const std::string& path, TMode mode, std::string* error = nullptr);
  ~TFileStream() override;

  std::size_t Read(void* dst, std::size_t n) override;
  bool Write(const void* src, std::size_t n) override;
  std::int64_t Position() const override { return Pos_; }
  std::int64_t Size() const override { return Size_; }
  // Writes out buffered bytes; false when the system refused them.
  bool Flush();
  // Flushes and closes; false when any write failed.
  bool Close();

 private:
  explicit TFileStream(std::FILE* f, std::int64_t size) : File_(f), Size_(size) {}
  std::FILE* File_;
  std::int64_t Size_;
  std::int64_t Pos_ = 0;
  std::vector<std::uint8_t> Buffer_;
  std::size_t BufPos_ = 0, BufLen_ = 0;  // read buffer window
  std::vector<std::uint8_t> Pending_;    // write buffer
  bool WriteFailed_ = false;
};

// Whether a file of that name exists and can be opened for reading (it is closed again at once).
bool FileExists(const std::string& path);

// The system's message for the last failed call (errno), for error texts.
std::string SystemErrorText();

}  // namespace moravane
