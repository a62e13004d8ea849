/*
 * Checks and opens input files through POSIX calls. ReadInputFile relies on OpenInputFile, which
 * opens first, then judges the type with NotRegularFileReason and hands on a stream carrying the
 * size seen at that moment. The other queries look at the path alone and keep nothing open, so
 * their answers can be out of date by the time a file is opened.
 */
#include "platform/file_input.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moravane {

std::string NotRegularFileReason(unsigned mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
  if (S_ISCHR(mode)) return "is a character device, not a regular file";
  if (S_ISBLK(mode)) return "is a block device, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

TResult<TFileIdentity> IdentifyFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return TError::Failure(SystemErrorText(), path);
  return TFileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

TResult<std::unique_ptr<TFileStream>> OpenInputFile(const std::string& path) {
  if (path.empty()) return TError::Failure("no file name given");
  // O_NONBLOCK keeps a FIFO or a device from holding the open; the type is checked on the
  // descriptor itself, so the file cannot be swapped between the check and the read.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return TError::Failure("cannot open the file: " + SystemErrorText(), path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // The error is built before close(), which may overwrite errno.
    TError e = TError::Failure(SystemErrorText(), path);
    ::close(fd);
    return e;
  }
  if (std::string why = NotRegularFileReason(st.st_mode); !why.empty()) {
    ::close(fd);
    return TError::Failure(why, path);
  }
  // Non-blocking mode was needed only for the open; reads then run in the ordinary mode.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return std::make_unique<TFileStream>(fd, TFileStream::TMode::Read, static_cast<std::int64_t>(st.st_size), path);
}

TResult<std::vector<std::uint8_t>> ReadInputFile(const std::string& path, std::int64_t maxSize) {
  auto opened = OpenInputFile(path);
  if (!opened) return opened.TakeError();
  TFileStream& file = *opened.Value();
  // A file of exactly maxSize bytes passes; checking first keeps a huge file from causing a huge
  // allocation.
  if (file.Size() > maxSize) {
    return TError::Failure("the file has " + std::to_string(file.Size()) + " bytes, more than the " +
                               std::to_string(maxSize) + " it may have",
                           path);
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
  // A file that shrank since it was opened gives a short read without an errno, hence the second
  // message.
  if (file.Read(bytes.data(), bytes.size()) != bytes.size()) {
    int error = file.LastErrno();
    return TError::Failure(error ? SystemErrorText(error) : "the file could not be read to its end", path);
  }
  return bytes;
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // With mode 0444, access() still succeeds for root, so the owner's bit decides; with 0644 owned
  // by someone else, access() refuses an ordinary user. A missing file has already returned false.
  return (st.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool IsReadableFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

}  // namespace moravane
