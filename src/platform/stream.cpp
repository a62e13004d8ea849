#include "platform/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace moravane {

std::size_t TMemoryStream::Read(void* dst, std::size_t n) {
  std::size_t avail = Pos_ < Bytes_.size() ? Bytes_.size() - Pos_ : 0;
  std::size_t k = std::min(n, avail);
  if (k) std::memcpy(dst, Bytes_.data() + Pos_, k);
  Pos_ += k;
  return k;
}

bool TMemoryStream::Write(const void* src, std::size_t n) {
  if (Pos_ + n > Bytes_.size()) Bytes_.resize(Pos_ + n);
  if (n) std::memcpy(Bytes_.data() + Pos_, src, n);
  Pos_ += n;
  return true;
}

std::string SystemErrorText() { return std::strerror(errno); }

std::unique_ptr<TFileStream> TFileStream::Open(const std::string& path, TMode mode, std::string* error) {
  const char* how = mode == TMode::Read ? "rb" : mode == TMode::Write ? "wb" : "r+b";
  std::FILE* f = std::fopen(path.c_str(), how);
  if (f == nullptr) {
    if (error) *error = SystemErrorText();
    return nullptr;
  }
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    if (error) *error = S_ISDIR(st.st_mode) ? "is a folder, not a file" : SystemErrorText();
    std::fclose(f);
    return nullptr;
  }
  std::int64_t size = -1;
  if (mode != TMode::Write) {
    if (std::fseek(f, 0, SEEK_END) == 0) {
      size = std::ftell(f);
      std::fseek(f, 0, SEEK_SET);
    }
    if (size < 0) {
      // Not a regular file (a directory opens on some systems but cannot be read).
      if (error) *error = "not a readable file";
      std::fclose(f);
      return nullptr;
    }
  } else {
    size = 0;
  }
  return std::unique_ptr<TFileStream>(new TFileStream(f, size));
}

TFileStream::~TFileStream() { Close(); }

std::size_t TFileStream::Read(void* dst, std::size_t n) {
  if (File_ == nullptr) return 0;
  auto* out = static_cast<std::uint8_t*>(dst);
  std::size_t done = 0;
  while (done < n) {
    if (BufPos_ == BufLen_) {
      if (Buffer_.empty()) Buffer_.resize(1 << 16);
      if (n - done >= Buffer_.size()) {  // a large read goes straight to the caller
        std::size_t k = std::fread(out + done, 1, n - done, File_);
        done += k;
        Pos_ += static_cast<std::int64_t>(k);
        break;
      }
      BufLen_ = std::fread(Buffer_.data(), 1, Buffer_.size(), File_);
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

bool TFileStream::Write(const void* src, std::size_t n) {
  if (File_ == nullptr) return false;
  if (BufLen_ != 0) {  // switching from reading: put the file position where the caller is
    std::fseek(File_, static_cast<long>(Pos_), SEEK_SET);
    BufPos_ = BufLen_ = 0;
  }
  const auto* in = static_cast<const std::uint8_t*>(src);
  Pending_.insert(Pending_.end(), in, in + n);
  Pos_ += static_cast<std::int64_t>(n);
  if (Pos_ > Size_) Size_ = Pos_;
  if (Pending_.size() >= (1u << 16)) return Flush();
  return !WriteFailed_;
}

bool TFileStream::Flush() {
  if (File_ == nullptr) return false;
  if (!Pending_.empty()) {
    if (std::fwrite(Pending_.data(), 1, Pending_.size(), File_) != Pending_.size()) WriteFailed_ = true;
    Pending_.clear();
  }
  if (std::fflush(File_) != 0) WriteFailed_ = true;
  return !WriteFailed_;
}

bool TFileStream::Close() {
  if (File_ == nullptr) return !WriteFailed_;
  Flush();
  if (std::fclose(File_) != 0) WriteFailed_ = true;
  File_ = nullptr;
  return !WriteFailed_;
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

}  // namespace moravane
