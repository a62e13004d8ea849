#pragma once
// Byte streams for reading and writing files and memory blocks. Reads are buffered, so reading a
// map two bytes at a time costs a copy, not a system call.
//
// Files are opened for reading with OpenInputFile (file_input.h), which admits regular files only,
// and written with WriteOutputFile (file_output.h), which writes through a temporary file; a
// TFileStream is never made any other way.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace moravane {

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to n bytes and returns how many were read (fewer only at the end of the data).
  virtual std::size_t Read(void* dst, std::size_t n) = 0;
  // Reads up to n bytes at a byte offset from the start without moving the position (a look
  // ahead, or parts of a large section read on several threads at once, which may call it side
  // by side while nothing else uses the stream); how many were read, fewer at the end of the data
  // or when there is nothing to read.
  virtual std::size_t ReadAt(std::int64_t offset, void* dst, std::size_t n) const = 0;
  // Goes on reading from a byte offset from the start (past what ReadAt read); false, with the
  // position as it was, when the stream cannot move there.
  virtual bool SeekTo(std::int64_t offset) = 0;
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
  std::size_t ReadAt(std::int64_t offset, void* dst, std::size_t n) const override;
  bool SeekTo(std::int64_t offset) override;
  bool Write(const void* src, std::size_t n) override;
  std::int64_t Position() const override { return static_cast<std::int64_t>(Pos_); }
  std::int64_t Size() const override { return static_cast<std::int64_t>(Bytes_.size()); }

  void Rewind() { Pos_ = 0; }
  const std::vector<std::uint8_t>& Bytes() const { return Bytes_; }

 private:
  std::vector<std::uint8_t> Bytes_;
  std::size_t Pos_ = 0;
};

// An open file: either read from its start (a regular file of known size) or written from its
// start. It owns the descriptor and closes it when destroyed. Writing honours a stop request
// (platform/stop_request.h): it then fails with ECANCELED, also while it waits on a descriptor
// that would block (a non-blocking FIFO whose reader is slow).
class TFileStream final : public TStream {
 public:
  enum class TMode { Read, Write };

  // Takes over an open descriptor. size is the file's size for reading, 0 for writing.
  TFileStream(int fd, TMode mode, std::int64_t size, std::string path);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::size_t Read(void* dst, std::size_t n) override;
  std::size_t ReadAt(std::int64_t offset, void* dst, std::size_t n) const override;
  bool SeekTo(std::int64_t offset) override;
  bool Write(const void* src, std::size_t n) override;
  std::int64_t Position() const override { return Pos_; }
  std::int64_t Size() const override { return Size_; }

  // The name the file was opened by, for messages.
  const std::string& Path() const { return Path_; }
  // The descriptor, for the output routine's flush and sync.
  int Descriptor() const { return Fd_; }
  // Starts reading again from the first byte; false when the file cannot seek.
  bool Rewind();
  // Writes out buffered bytes; false when the system refused them (see LastErrno).
  bool Flush();
  // Flushes and closes; false when any write failed.
  bool Close();
  // The errno of the first failed read or write, 0 when none failed.
  int LastErrno() const { return Errno_; }

 private:
  int Fd_;
  TMode Mode_;
  std::int64_t Size_;
  std::string Path_;
  std::int64_t Pos_ = 0;
  std::vector<std::uint8_t> Buffer_;     // read buffer
  std::size_t BufPos_ = 0, BufLen_ = 0;  // its window
  std::vector<std::uint8_t> Pending_;    // write buffer
  int Errno_ = 0;
};

// The system's message for an errno value, for error texts; for the failures of a write that a
// user may not know the system's words for, what caused it as well ("File too large: beyond the
// limit on the size of files (ulimit -f) or the file system's largest file").
std::string SystemErrorText(int error);
// The system's message for the last failed call (errno).
std::string SystemErrorText();

}  // namespace moravane
