/*
 * Moves whole files between disk and a byte vector with C stdio, and returns failures as messages
 * that start with the path. Reading measures the file by seeking to its end; writing fills a
 * sibling file and renames it into place.
 */
#include "gfx/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace moravane {
namespace {

struct TFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

std::string Reason(int error) { return std::generic_category().message(error); }

}  // namespace

TResult<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, std::int64_t maxSize) {
  using TBytesResult = TResult<std::vector<std::uint8_t>>;
  TFile f(std::fopen(path.c_str(), "rb"));
  if (!f) return TBytesResult::Fail(path + ": " + Reason(errno));
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return TBytesResult::Fail(path + ": " + Reason(errno));
  long size = std::ftell(f.get());
  if (size < 0) return TBytesResult::Fail(path + ": " + Reason(errno));
  if (size > maxSize) {
    return TBytesResult::Fail(path + ": the file has " + std::to_string(size) + " bytes, more than the " +
                              std::to_string(maxSize) + " a picture may have");
  }
  std::rewind(f.get());
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // An empty file skips the read, since data() of an empty vector may be null, and gives an empty
  // vector.
  if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
    return TBytesResult::Fail(path + ": the file could not be read to its end");
  }
  return bytes;
}

TResult<void> WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string temporary = path + ".part";
  TFile f(std::fopen(temporary.c_str(), "wb"));
  if (!f) return TResult<void>::Fail(path + ": " + Reason(errno));
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
  int error = ok ? 0 : errno;
  // release() keeps the deleter from closing the handle twice. Buffered bytes may reach the disk
  // only in fclose, so its result counts too, but an earlier write error is kept.
  if (std::fclose(f.release()) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    std::remove(temporary.c_str());
    // The error was saved before remove, which may change errno; EIO stands in when none was set.
    return TResult<void>::Fail(path + ": " + Reason(error == 0 ? EIO : error));
  }
  return {};
}

}  // namespace moravane
