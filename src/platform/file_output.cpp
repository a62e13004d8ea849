#include "platform/file_output.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moravane {
namespace {

// Closes a descriptor and removes a temporary file unless told to keep them.
class TTemporary {
 public:
  TTemporary(int fd, std::string path) : Fd_(fd), Path_(std::move(path)) {}
  ~TTemporary() {
    if (Fd_ >= 0) ::close(Fd_);
    if (!Path_.empty()) ::unlink(Path_.c_str());
  }
  TTemporary(const TTemporary&) = delete;
  TTemporary& operator=(const TTemporary&) = delete;
  // The stream takes over the descriptor.
  int ReleaseDescriptor() { return std::exchange(Fd_, -1); }
  // The file was renamed: nothing is left to remove.
  void Keep() { Path_.clear(); }
  const std::string& Path() const { return Path_; }

 private:
  int Fd_;
  std::string Path_;
};

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates a fresh file beside target: ".NAME.XXXXXX.tmp", NAME shortened so that the whole fits
// the folder's limit on name length. O_EXCL | O_NOFOLLOW: whatever already stands under a name
// (a file, a link planted there) makes us pick another name, never write through it.
TResult<int> CreateTemporary(const std::string& folder, const std::string& base, mode_t mode, std::string& tempPath) {
  long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = 255;
  const std::string suffix = ".XXXXXX.tmp";
  const std::size_t room = static_cast<std::size_t>(std::max<long>(0, nameMax - 1 - static_cast<long>(suffix.size())));
  const std::string stem = "." + base.substr(0, std::min(base.size(), room));
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::mt19937_64 random(device());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tag(6, 'x');
    for (char& c : tag) c = kLetters[random() % (sizeof kLetters - 1)];
    tempPath = (folder == "/" ? "" : folder) + "/" + stem + "." + tag + ".tmp";
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return TError::Failure("cannot create a file in " + folder + ": " + SystemErrorText());
  }
  return TError::Failure("cannot find a free temporary name in " + folder);
}

// Runs the writer; a write the system refused is reported with the system's reason (a full disk),
// whatever the writer made of it.
TResult<void> Run(const TOutputWriter& write, TFileStream& out) {
  TResult<void> r = write(out);
  if (r || r.Error().IsCancelled() || out.LastErrno() == 0) return r;
  return TError::Failure(SystemErrorText(out.LastErrno()), out.Path());
}

// Writes straight into a device or FIFO that stays where it is.
TResult<void> WriteDirectly(const std::string& path, const std::string& target, bool fifo, const TOutputWriter& write) {
  int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
  if (fd < 0) {
    if (fifo && errno == ENXIO) return TError::Failure("is a FIFO that no program reads from", path);
    return TError::Failure(SystemErrorText(), path);
  }
  if (fifo) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  TFileStream out(fd, TFileStream::TMode::Write, 0, path);
  if (TResult<void> r = Run(write, out); !r) return r;
  if (!out.Close()) return TError::Failure(SystemErrorText(out.LastErrno()), path);
  return {};
}

}  // namespace

std::vector<TFileIdentity> IdentifyInputs(const std::vector<std::string>& paths) {
  std::vector<TFileIdentity> ids;
  for (const std::string& p : paths)
    if (auto id = IdentifyFile(p)) ids.push_back(id.Value());
  return ids;
}

TResult<void> WriteOutputFile(const std::string& path, const TOutputWriter& write, const TOutputOptions& options) {
  if (path.empty()) return TError::Failure("no output file name given");
  if (path.back() == '/') return TError::Failure("names a folder, not a file", path);

  // Where the bytes go: the name itself, or the file a link names.
  std::string target = path;
  struct stat st {};
  bool exists = ::lstat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return TError::Failure(SystemErrorText(), path);
  if (exists && S_ISLNK(st.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return TError::Failure("is a link to a file that does not exist", path);
    target = resolved;
    std::free(resolved);
    if (::stat(target.c_str(), &st) != 0) return TError::Failure(SystemErrorText(), path);
  }

  if (exists) {
    const TFileIdentity id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    if (std::find(options.Inputs.begin(), options.Inputs.end(), id) != options.Inputs.end())
      return TError::Failure("is a file this run reads from; choose another name for the output", path);
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return WriteDirectly(path, target, S_ISFIFO(st.st_mode), write);
    if (!S_ISREG(st.st_mode)) return TError::Failure(NotRegularFileReason(st.st_mode), path);
  }

  // A new file gets the usual permissions (less the umask); a replaced one keeps its own.
  const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
  std::string tempPath;
  TResult<int> fd = CreateTemporary(FolderOf(target), BaseOf(target), mode, tempPath);
  if (!fd) return fd.TakeError().InFile(path);
  TTemporary temporary(fd.Value(), tempPath);
  if (exists) {
    ::fchmod(fd.Value(), mode);  // the umask must not narrow what the file had
    if (::geteuid() == 0) [[maybe_unused]] int ignored = ::fchown(fd.Value(), st.st_uid, st.st_gid);
  }

  TFileStream out(temporary.ReleaseDescriptor(), TFileStream::TMode::Write, 0, path);
  if (TResult<void> r = Run(write, out); !r) return r;
  if (!out.Flush()) return TError::Failure(SystemErrorText(out.LastErrno()), path);
  if (options.Durable && ::fsync(out.Descriptor()) != 0 && errno != EINVAL)
    return TError::Failure(SystemErrorText(), path);
  if (!out.Close()) return TError::Failure(SystemErrorText(out.LastErrno()), path);
  if (::rename(tempPath.c_str(), target.c_str()) != 0) return TError::Failure(SystemErrorText(), path);
  temporary.Keep();
  if (options.Durable) {
    // The rename itself reaches the disk with the folder's entry.
    int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return {};
}

TResult<void> WriteOutputFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                              const TOutputOptions& options) {
  return WriteOutputFile(
      path,
      [&](TStream& out) -> TResult<void> {
        if (!bytes.empty() && !out.Write(bytes.data(), bytes.size())) return TError::Failure("the write failed", path);
        return {};
      },
      options);
}

}  // namespace moravane
