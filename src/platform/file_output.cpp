#include "platform/file_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/stop_request.h"

namespace moravane {
namespace {

// A stop request ended the writing, or came before it began.
TError Stopped(const std::string& path) { return TError::Cancel("the writing was stopped", path); }

// A file of ours that is removed when this goes, unless told to keep it: a temporary file until
// it is renamed into place, a backup until the batch is done. Its path is relative to Dir.
class TScratchFile {
 public:
  TScratchFile() = default;
  TScratchFile(int dir, std::string path) : Dir_(dir), Path_(std::move(path)) {}
  ~TScratchFile() {
    if (!Path_.empty()) ::unlinkat(Dir_, Path_.c_str(), 0);
  }
  TScratchFile(TScratchFile&& o) noexcept : Dir_(o.Dir_), Path_(std::exchange(o.Path_, {})) {}
  TScratchFile& operator=(TScratchFile&& o) noexcept {
    std::swap(Dir_, o.Dir_);
    std::swap(Path_, o.Path_);
    return *this;
  }
  // The file was renamed (or is to stay): nothing is left to remove.
  void Keep() { Path_.clear(); }
  const std::string& Path() const { return Path_; }
  bool Holds() const { return !Path_.empty(); }

 private:
  int Dir_ = AT_FDCWD;
  std::string Path_;
};

// A folder of ours that is removed with what is in it when this goes.
class TScratchFolder {
 public:
  explicit TScratchFolder(std::string path) : Path_(std::move(path)) {}
  ~TScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path_, ignored);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  const std::string& Path() const { return Path_; }

 private:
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

// Makes a fresh name beside a file, ".NAME.XXXXXX" + suffix, NAME shortened so that the whole fits
// the folder's limit on name length, and hands it to make, which creates something under it and
// returns 0 or an errno. EEXIST (a file, a link planted there) makes us pick another name: what
// already stands under a name is never written through. The folder is relative to dir.
TResult<std::string> MakeFreshName(int dir, const std::string& folder, const std::string& base,
                                   const std::string& suffix, const std::function<int(const std::string&)>& make) {
  long nameMax = dir == AT_FDCWD ? ::pathconf(folder.c_str(), _PC_NAME_MAX) : ::fpathconf(dir, _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = 255;
  const std::size_t tail = 8 + suffix.size();  // ".XXXXXX" and the suffix after the leading dot
  const std::size_t room = static_cast<std::size_t>(std::max<long>(0, nameMax - static_cast<long>(tail)));
  const std::string stem = "." + base.substr(0, std::min(base.size(), room));
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::mt19937_64 random(device());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tag(6, 'x');
    for (char& c : tag) c = kLetters[random() % (sizeof kLetters - 1)];
    std::string name = (folder == "/" ? "" : folder) + "/" + stem + "." + tag + suffix;
    const int error = make(name);
    if (error == 0) return name;
    if (error != EEXIST) return TError::Failure(SystemErrorText(error));
  }
  return TError::Failure("cannot find a free name in " + folder);
}

// Runs the writer; a write the system refused is reported with the system's reason (a full disk),
// whatever the writer made of it.
TResult<void> Run(const TOutputWriter& write, TFileStream& out) {
  TResult<void> r = write(out);
  if (out.LastErrno() == ECANCELED) return Stopped(out.Path());
  if (r || r.Error().IsCancelled() || out.LastErrno() == 0) return r;
  return TError::Failure(SystemErrorText(out.LastErrno()), out.Path());
}

// The error of a failed flush or close.
TError WriteFailure(const TFileStream& out, const std::string& path) {
  if (out.LastErrno() == ECANCELED) return Stopped(path);
  return TError::Failure(SystemErrorText(out.LastErrno()), path);
}

// Syncs a folder (relative to dir), so that a rename in it reaches the disk with its entry.
void SyncFolder(int dir, const std::string& folder) {
  const int fd = ::openat(dir, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Where one output's bytes go, as checked before anything is written.
struct TTarget {
  std::string Path;    // as the caller named it, for messages
  int Dir = AT_FDCWD;  // the folder File is relative to
  std::string File;    // the name itself, or the file a link names
  bool Exists = false;
  bool Direct = false;  // a character device or a FIFO, written where it is
  struct stat St {};
  std::string Key;  // the file's folder (its device and inode) and its name: two members may not share it

  // The folder the file goes into, for messages.
  std::string Folder() const { return FolderOf(Dir == AT_FDCWD ? File : Path); }
};

TResult<void> CheckNotInput(const TTarget& t, const TOutputOptions& options) {
  const TFileIdentity id{static_cast<std::uint64_t>(t.St.st_dev), static_cast<std::uint64_t>(t.St.st_ino)};
  if (std::find(options.Inputs.begin(), options.Inputs.end(), id) != options.Inputs.end())
    return TError::Failure("is a file this run reads from; choose another name for the output", t.Path);
  return {};
}

// The key of a name in a folder (relative to dir), once we may create files there.
TResult<std::string> FolderKey(const TTarget& t) {
  const std::string folder = FolderOf(t.File);
  struct stat st {};
  if (::faccessat(t.Dir, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 || ::fstatat(t.Dir, folder.c_str(), &st, 0) != 0)
    return TError::Failure("cannot create a file in " + t.Folder() + ": " + SystemErrorText(), t.Path);
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" + BaseOf(t.File);
}

// A name inside the options' folder: nothing under it is followed; a link is replaced, a file
// other than a regular one refused.
TResult<TTarget> ResolveInFolder(const std::string& path, const TOutputOptions& options) {
  TTarget t;
  t.Path = path;
  t.Dir = options.Folder;
  t.File = BaseOf(path);
  if (t.File.empty() || t.File == "." || t.File == "..") return TError::Failure("names a folder, not a file", path);
  t.Exists = ::fstatat(t.Dir, t.File.c_str(), &t.St, AT_SYMLINK_NOFOLLOW) == 0;
  if (!t.Exists && errno != ENOENT) return TError::Failure(SystemErrorText(), path);
  if (t.Exists && !S_ISLNK(t.St.st_mode)) {
    if (!S_ISREG(t.St.st_mode)) return TError::Failure(NotRegularFileReason(t.St.st_mode), path);
    if (TResult<void> r = CheckNotInput(t, options); !r) return r.TakeError();
  }
  auto key = FolderKey(t);
  if (!key) return key.TakeError();
  t.Key = std::move(key.Value());
  return t;
}

TResult<TTarget> ResolveTarget(const std::string& path, const TOutputOptions& options) {
  if (path.empty()) return TError::Failure("no output file name given");
  if (path.back() == '/') return TError::Failure("names a folder, not a file", path);
  if (StopRequested()) return Stopped(path);
  if (options.Folder >= 0) return ResolveInFolder(path, options);
  TTarget t;
  t.Path = t.File = path;
  t.Exists = ::lstat(path.c_str(), &t.St) == 0;
  if (!t.Exists && errno != ENOENT) return TError::Failure(SystemErrorText(), path);
  if (t.Exists && S_ISLNK(t.St.st_mode)) {
    if (char* resolved = ::realpath(path.c_str(), nullptr); resolved != nullptr) {
      t.File = resolved;
      std::free(resolved);
      if (::stat(t.File.c_str(), &t.St) != 0) return TError::Failure(SystemErrorText(), path);
    } else if (::stat(path.c_str(), &t.St) != 0 || S_ISREG(t.St.st_mode)) {
      return TError::Failure("is a link to a file that does not exist", path);  // or to one deleted
    }
    // Otherwise a descriptor's name (/dev/stdout, /proc/self/fd/N) whose file has no path of its
    // own: opening the name itself reaches a pipe, and the checks below refuse a socket.
  }
  if (t.Exists) {
    if (TResult<void> r = CheckNotInput(t, options); !r) return r.TakeError();
    t.Direct = S_ISCHR(t.St.st_mode) || S_ISFIFO(t.St.st_mode);
    if (!t.Direct && !S_ISREG(t.St.st_mode)) return TError::Failure(NotRegularFileReason(t.St.st_mode), path);
  }
  if (t.Direct) return t;
  auto key = FolderKey(t);
  if (!key) return key.TakeError();
  t.Key = std::move(key.Value());
  return t;
}

TResult<std::vector<TTarget>> ResolveTargets(const std::vector<std::string>& paths, const TOutputOptions& options) {
  std::vector<TTarget> targets;
  for (const std::string& path : paths) {
    auto t = ResolveTarget(path, options);
    if (!t) return t.TakeError();
    for (const TTarget& earlier : targets)
      if (!t.Value().Direct && earlier.Key == t.Value().Key)
        return TError::Failure("is the same file as " + earlier.Path + "; each output needs a name of its own", path);
    targets.push_back(std::move(t.Value()));
  }
  return targets;
}

// Writes the member into a fresh temporary file beside its target, complete and closed.
TResult<TScratchFile> WriteTemporary(const TTarget& t, const TOutputWriter& write, const TOutputOptions& options) {
  // A new file gets the usual permissions (less the umask); a replaced one keeps its own.
  const bool replaced = t.Exists && S_ISREG(t.St.st_mode);
  const mode_t mode = replaced ? (t.St.st_mode & 07777) : 0666;
  int fd = -1;
  auto name = MakeFreshName(t.Dir, FolderOf(t.File), BaseOf(t.File), ".tmp", [&](const std::string& n) {
    fd = ::openat(t.Dir, n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    return fd >= 0 ? 0 : errno;
  });
  if (!name) return TError::Failure("cannot create a file in " + t.Folder() + ": " + name.Error().Reason, t.Path);
  TScratchFile temporary(t.Dir, name.Value());
  if (replaced) {
    ::fchmod(fd, mode);  // the umask must not narrow what the file had
    if (::geteuid() == 0) [[maybe_unused]] int ignored = ::fchown(fd, t.St.st_uid, t.St.st_gid);
  }
  TFileStream out(fd, TFileStream::TMode::Write, 0, t.Path);
  if (TResult<void> r = Run(write, out); !r) return r.TakeError();
  if (!out.Flush()) return WriteFailure(out, t.Path);
  if (options.Durable && ::fsync(out.Descriptor()) != 0 && errno != EINVAL)
    return TError::Failure(SystemErrorText(), t.Path);
  if (!out.Close()) return WriteFailure(out, t.Path);
  return temporary;
}

// Writes straight into a device or FIFO that stays where it is. The descriptor stays non-blocking
// (it is our own open of the file, shared with no one), so that a slow reader holds the writing
// up only until a stop request comes.
TResult<void> WriteDirectly(const TTarget& t, const TOutputWriter& write) {
  const bool fifo = S_ISFIFO(t.St.st_mode);
  int fd = ::open(t.File.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
  if (fd < 0) {
    if (fifo && errno == ENXIO) return TError::Failure("is a FIFO that no program reads from", t.Path);
    return TError::Failure(SystemErrorText(), t.Path);
  }
  if (int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  TFileStream out(fd, TFileStream::TMode::Write, 0, t.Path);
  if (TResult<void> r = Run(write, out); !r) return r;
  if (!out.Close()) return WriteFailure(out, t.Path);
  return {};
}

}  // namespace

TResult<TOutputFolder> TOutputFolder::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return TError::Failure("cannot open the folder: " + SystemErrorText(), path);
  return TOutputFolder(fd);
}

TOutputFolder::~TOutputFolder() {
  if (Fd_ >= 0) ::close(Fd_);
}

std::vector<TFileIdentity> IdentifyInputs(const std::vector<std::string>& paths) {
  std::vector<TFileIdentity> ids;
  for (const std::string& p : paths)
    if (auto id = IdentifyFile(p)) ids.push_back(id.Value());
  return ids;
}

bool TakesNoFilesBeside(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) return true;
  // A descriptor's name: one of the links on the way lies in a process's folder of descriptors.
  std::string name = path;
  for (int hop = 0; hop < 40 && ::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hop) {
    const std::string folder = FolderOf(name);
    if (char* real = ::realpath(folder.c_str(), nullptr); real != nullptr) {
      const std::string r = real;
      std::free(real);
      if (r.starts_with("/proc/") && r.ends_with("/fd")) return true;
    }
    char target[4096];
    const ssize_t n = ::readlink(name.c_str(), target, sizeof target);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof target)) return false;
    name = target[0] == '/' ? std::string(target, n) : folder + "/" + std::string(target, n);
  }
  return false;
}

TResult<void> CheckOutputFiles(const std::vector<std::string>& paths, const TOutputOptions& options) {
  auto targets = ResolveTargets(paths, options);
  if (!targets) return targets.TakeError();
  return {};
}

TResult<void> WriteOutputFiles(const std::vector<TOutputMember>& members, const TOutputOptions& options) {
  std::vector<std::string> paths;
  for (const TOutputMember& m : members) paths.push_back(m.Path);
  auto resolved = ResolveTargets(paths, options);
  if (!resolved) return resolved.TakeError();
  const std::vector<TTarget>& targets = resolved.Value();

  // Every file complete beside its target, then the devices and FIFOs, then a last look at the
  // status: until here nothing the user sees has changed.
  std::vector<TScratchFile> temporaries(members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (targets[i].Direct) continue;
    auto written = WriteTemporary(targets[i], members[i].Write, options);
    if (!written) return written.TakeError();
    temporaries[i] = std::move(written.Value());
  }
  for (std::size_t i = 0; i < members.size(); ++i)
    if (targets[i].Direct)
      if (TResult<void> r = WriteDirectly(targets[i], members[i].Write); !r) return r;
  if (options.Status != nullptr) {
    options.Status->ProcessMessages();
    if (!options.Status->Continue()) return TError::Cancel("the writing was cancelled; nothing was written", paths[0]);
  }
  if (StopRequested()) return Stopped(paths[0]);  // one that came during the last writes or the syncs

  // The old files that a later failure would have to bring back, kept under a second name.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < members.size(); ++i)
    if (!targets[i].Direct) order.push_back(i);
  std::vector<TScratchFile> backups(members.size());
  for (std::size_t k = 0; k + 1 < order.size(); ++k) {
    const TTarget& t = targets[order[k]];
    if (!t.Exists) continue;
    auto name = MakeFreshName(t.Dir, FolderOf(t.File), BaseOf(t.File), ".old", [&](const std::string& n) {
      return ::linkat(t.Dir, t.File.c_str(), t.Dir, n.c_str(), 0) == 0 ? 0 : errno;
    });
    if (!name)
      return TError::Failure("cannot keep the old file aside while the new one is put in place: " + name.Error().Reason,
                             t.Path);
    backups[order[k]] = TScratchFile(t.Dir, name.Value());
  }

  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    if (::renameat(targets[i].Dir, temporaries[i].Path().c_str(), targets[i].Dir, targets[i].File.c_str()) == 0) {
      temporaries[i].Keep();
      continue;
    }
    TError error = TError::Failure(SystemErrorText(), targets[i].Path);
    // Put back what this batch replaced, newest first.
    for (std::size_t j = k; j-- > 0;) {
      const TTarget& t = targets[order[j]];
      TScratchFile& backup = backups[order[j]];
      if (!t.Exists) {
        ::unlinkat(t.Dir, t.File.c_str(), 0);
      } else if (::renameat(t.Dir, backup.Path().c_str(), t.Dir, t.File.c_str()) == 0) {
        backup.Keep();
      } else {
        error.Reason += "; " + t.Path + " could not be put back, its old file is kept as " + backup.Path();
        backup.Keep();
      }
    }
    return error;
  }

  if (options.Durable && options.DurableRename) {
    // The renames themselves reach the disk with the folders' entries.
    std::vector<std::string> folders;
    for (std::size_t i : order) {
      const std::string key = targets[i].Key.substr(0, targets[i].Key.find('/'));
      if (std::find(folders.begin(), folders.end(), key) != folders.end()) continue;
      folders.push_back(key);
      SyncFolder(targets[i].Dir, FolderOf(targets[i].File));
    }
  }
  return {};
}

TResult<void> WriteOutputFile(const std::string& path, const TOutputWriter& write, const TOutputOptions& options) {
  return WriteOutputFiles({{path, write}}, options);
}

TResult<void> MakeOutputFile(const std::string& path, const TFileMaker& make, TOutputOptions options) {
  options.Folder = -1;
  auto resolved = ResolveTarget(path, options);
  if (!resolved) return resolved.TakeError();
  const TTarget& t = resolved.Value();

  // The program writes into a folder of our own that no one else may enter, so that nothing can
  // be planted under the name it writes; beside the target, so that a rename puts the file in place.
  std::error_code noTemp;
  const std::string parent = t.Direct ? std::filesystem::temp_directory_path(noTemp).string() : FolderOf(t.File);
  auto folder = MakeFreshName(AT_FDCWD, parent, BaseOf(t.File), ".tmp", [](const std::string& n) {
    return ::mkdir(n.c_str(), 0700) == 0 ? 0 : errno;
  });
  if (!folder) return TError::Failure("cannot create a folder in " + parent + ": " + folder.Error().Reason, path);
  TScratchFolder work(folder.Value());
  const std::string made = work.Path() + "/" + BaseOf(t.File);
  if (TResult<void> r = make(made); !r) return r;

  const int fd = ::open(made.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    return TError::Failure("the file was not made", path);
  }
  TFileStream in(fd, TFileStream::TMode::Read, st.st_size, path);
  if (t.Direct) {
    return WriteDirectly(t, [&](TStream& out) -> TResult<void> {
      char buffer[65536];
      while (std::size_t n = in.Read(buffer, sizeof buffer))
        if (!out.Write(buffer, n)) return TError::Failure("the write failed", path);
      if (in.LastErrno() != 0) return TError::Failure(SystemErrorText(in.LastErrno()), path);
      return {};
    });
  }
  if (t.Exists) {
    ::fchmod(fd, t.St.st_mode & 07777);  // a replaced file keeps its permissions
    if (::geteuid() == 0) [[maybe_unused]] int ignored = ::fchown(fd, t.St.st_uid, t.St.st_gid);
  }
  if (options.Durable && ::fsync(fd) != 0 && errno != EINVAL) return TError::Failure(SystemErrorText(), path);
  if (options.Status != nullptr) {
    options.Status->ProcessMessages();
    if (!options.Status->Continue()) return TError::Cancel("the writing was cancelled; nothing was written", path);
  }
  if (StopRequested()) return Stopped(path);
  if (::rename(made.c_str(), t.File.c_str()) != 0) return TError::Failure(SystemErrorText(), path);
  if (options.Durable && options.DurableRename) SyncFolder(AT_FDCWD, parent);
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
