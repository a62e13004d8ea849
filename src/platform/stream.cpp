#include "platform/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <poll.h>
#include <unistd.h>

#include "platform/stop_request.h"

namespace moravane {

std::size_t TMemoryStream::Read(void* dst, std::size_t n) {
  std::size_t avail = Pos_ < Bytes_.size() ? Bytes_.size() - Pos_ : 0;
  std::size_t k = std::min(n, avail);
  if (k) std::memcpy(dst, Bytes_.data() + Pos_, k);
  Pos_ += k;
  return k;
}

std::size_t TMemoryStream::ReadAt(std::int64_t offset, void* dst, std::size_t n) const {
  if (offset < 0 || static_cast<std::uint64_t>(offset) >= Bytes_.size()) return 0;
  const std::size_t k = std::min(n, Bytes_.size() - static_cast<std::size_t>(offset));
  std::memcpy(dst, Bytes_.data() + offset, k);
  return k;
}

bool TMemoryStream::SeekTo(std::int64_t offset) {
  if (offset < 0) return false;
  Pos_ = static_cast<std::size_t>(offset);
  return true;
}

bool TMemoryStream::Write(const void* src, std::size_t n) {
  if (Pos_ + n > Bytes_.size()) Bytes_.resize(Pos_ + n);
  if (n) std::memcpy(Bytes_.data() + Pos_, src, n);
  Pos_ += n;
  return true;
}

std::string SystemErrorText(int error) {
  std::string text = std::generic_category().message(error);
  if (error == EFBIG) text += ": beyond the limit on the size of files (ulimit -f) or the file system's largest file";
  if (error == EPIPE) text += ": the program reading it has ended";
  return text;
}
std::string SystemErrorText() { return SystemErrorText(errno); }

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 16;

// read(2) until n bytes, the end of the file or an error; EINTR is retried.
std::size_t ReadFully(int fd, std::uint8_t* out, std::size_t n, int& error) {
  std::size_t done = 0;
  while (done < n) {
    ssize_t k = ::read(fd, out + done, n - done);
    if (k < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (k == 0) break;
    done += static_cast<std::size_t>(k);
  }
  return done;
}

// Bytes handed to write(2) at a time: small enough that a stop request is seen within a fraction of
// a second on the slowest disk, large enough to cost nothing.
constexpr std::size_t kWriteChunk = std::size_t{4} << 20;
// How long a write waits on a descriptor that would block before it looks at a stop request.
constexpr int kWaitMs = 100;

// write(2) of all n bytes; 0 or the errno of the failure. EINTR is retried. A descriptor that
// would block (a FIFO whose reader is slow, a terminal held by Ctrl+S) is waited on a while at a
// time, and a stop request (a signal while a TStopSignalGuard lives) ends the write with ECANCELED,
// as it does between chunks: a writer is never held forever.
int WriteFully(int fd, const std::uint8_t* in, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    if (StopRequested()) return ECANCELED;
    const ssize_t k = ::write(fd, in + done, std::min(n - done, kWriteChunk));
    if (k > 0) {
      done += static_cast<std::size_t>(k);
    } else if (k == 0) {
      return EIO;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, kWaitMs) < 0 && errno != EINTR) return errno;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

}  // namespace

TFileStream::TFileStream(int fd, TMode mode, std::int64_t size, std::string path)
    : Fd_(fd), Mode_(mode), Size_(size), Path_(std::move(path)) {}

TFileStream::~TFileStream() { Close(); }

std::size_t TFileStream::Read(void* dst, std::size_t n) {
  if (Fd_ < 0 || Mode_ != TMode::Read) return 0;
  auto* out = static_cast<std::uint8_t*>(dst);
  std::size_t done = 0;
  while (done < n) {
    if (BufPos_ == BufLen_) {
      if (n - done >= kBufferSize) {  // a large read goes straight to the caller
        std::size_t k = ReadFully(Fd_, out + done, n - done, Errno_);
        done += k;
        Pos_ += static_cast<std::int64_t>(k);
        break;
      }
      if (Buffer_.empty()) Buffer_.resize(kBufferSize);
      BufLen_ = ReadFully(Fd_, Buffer_.data(), Buffer_.size(), Errno_);
      BufPos_ = 0;
      if (BufLen_ == 0) break;
    }
    std::size_t k = std::min(n - done, BufLen_ - BufPos_);
    std::memcpy(out + done, Buffer_.data() + BufPos_, k);
    BufPos_ += k;
    done += k;
    Pos_ += static_cast<std::int64_t>(k);
  }
  return done;
}

std::size_t TFileStream::ReadAt(std::int64_t offset, void* dst, std::size_t n) const {
  if (Fd_ < 0 || Mode_ != TMode::Read || offset < 0) return 0;
  auto* out = static_cast<std::uint8_t*>(dst);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t k = ::pread(Fd_, out + done, n - done, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (k > 0) done += static_cast<std::size_t>(k);
    else if (k == 0 || errno != EINTR) break;
  }
  return done;
}

bool TFileStream::Write(const void* src, std::size_t n) {
  if (Fd_ < 0 || Mode_ != TMode::Write) return false;
  const auto* in = static_cast<const std::uint8_t*>(src);
  Pos_ += static_cast<std::int64_t>(n);
  if (Pos_ > Size_) Size_ = Pos_;
  if (Pending_.size() + n < kBufferSize) {
    Pending_.insert(Pending_.end(), in, in + n);
    return Errno_ == 0;
  }
  // A large block (a whole encoded picture) goes out from where it is, without a copy.
  if (!Flush()) return false;
  Errno_ = WriteFully(Fd_, in, n);
  return Errno_ == 0;
}

bool TFileStream::Rewind() { return SeekTo(0); }

bool TFileStream::SeekTo(std::int64_t offset) {
  if (Fd_ < 0 || Mode_ != TMode::Read || offset < 0 || ::lseek(Fd_, static_cast<off_t>(offset), SEEK_SET) != offset)
    return false;
  Pos_ = offset;
  BufPos_ = BufLen_ = 0;
  return true;
}

bool TFileStream::Flush() {
  if (Fd_ < 0) return Errno_ == 0;
  if (Errno_ == 0 && !Pending_.empty()) Errno_ = WriteFully(Fd_, Pending_.data(), Pending_.size());
  Pending_.clear();
  return Errno_ == 0;
}

bool TFileStream::Close() {
  if (Fd_ < 0) return Errno_ == 0;
  if (Mode_ == TMode::Write) Flush();
  if (::close(Fd_) != 0 && Errno_ == 0 && Mode_ == TMode::Write) Errno_ = errno;
  Fd_ = -1;
  return Errno_ == 0;
}

}  // namespace moravane
