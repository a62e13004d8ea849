#include "platform/file_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moravane {
namespace {

// A file of ours that is removed when this goes, unless told to keep it: a temporary file until
// it is renamed into place, a backup until the batch is done.
class TScratchFile {
 public:
  TScratchFile() = default;
  explicit TScratchFile(std::string path) : Path_(std::move(path)) {}
  ~TScratchFile() {
    if (!Path_.empty()) ::unlink(Path_.c_str());
  }
  TScratchFile(TScratchFile&& o) noexcept : Path_(std::exchange(o.Path_, {})) {}
  TScratchFile& operator=(TScratchFile&& o) noexcept {
    std::swap(Path_, o.Path_);
    return *this;
  }
  // The file was renamed (or is to stay): nothing is left to remove.
  void Keep() { Path_.clear(); }
  const std::string& Path() const { return Path_; }
  bool Holds() const { return !Path_.empty(); }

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
// already stands under a name is never written through.
TResult<std::string> MakeFreshName(const std::string& folder, const std::string& base, const std::string& suffix,
                                   const std::function<int(const std::string&)>& make) {
  long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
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
  if (r || r.Error().IsCancelled() || out.LastErrno() == 0) return r;
  return TError::Failure(SystemErrorText(out.LastErrno()), out.Path());
}

// Where one output's bytes go, as checked before anything is written.
struct TTarget {
  std::string Path;    // as the caller named it, for messages
  std::string File;    // the name itself, or the file a link names
  bool Exists = false;
  bool Direct = false;  // a character device or a FIFO, written where it is
  struct stat St {};
  std::string Key;  // the file's folder without links, and its name: two members may not share it
};

TResult<TTarget> ResolveTarget(const std::string& path, const TOutputOptions& options) {
  if (path.empty()) return TError::Failure("no output file name given");
  if (path.back() == '/') return TError::Failure("names a folder, not a file", path);
  TTarget t;
  t.Path = t.File = path;
  t.Exists = ::lstat(path.c_str(), &t.St) == 0;
  if (!t.Exists && errno != ENOENT) return TError::Failure(SystemErrorText(), path);
  if (t.Exists && S_ISLNK(t.St.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return TError::Failure("is a link to a file that does not exist", path);
    t.File = resolved;
    std::free(resolved);
    if (::stat(t.File.c_str(), &t.St) != 0) return TError::Failure(SystemErrorText(), path);
  }
  if (t.Exists) {
    const TFileIdentity id{static_cast<std::uint64_t>(t.St.st_dev), static_cast<std::uint64_t>(t.St.st_ino)};
    if (std::find(options.Inputs.begin(), options.Inputs.end(), id) != options.Inputs.end())
      return TError::Failure("is a file this run reads from; choose another name for the output", path);
    t.Direct = S_ISCHR(t.St.st_mode) || S_ISFIFO(t.St.st_mode);
    if (!t.Direct && !S_ISREG(t.St.st_mode)) return TError::Failure(NotRegularFileReason(t.St.st_mode), path);
  }
  if (t.Direct) return t;
  const std::string folder = FolderOf(t.File);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return TError::Failure("cannot create a file in " + folder + ": " + SystemErrorText(), path);
  char* real = ::realpath(folder.c_str(), nullptr);
  if (real == nullptr) return TError::Failure("cannot create a file in " + folder + ": " + SystemErrorText(), path);
  t.Key = std::string(real) + "/" + BaseOf(t.File);
  std::free(real);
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
  const mode_t mode = t.Exists ? (t.St.st_mode & 07777) : 0666;
  int fd = -1;
  auto name = MakeFreshName(FolderOf(t.File), BaseOf(t.File), ".tmp", [&](const std::string& n) {
    fd = ::open(n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    return fd >= 0 ? 0 : errno;
  });
  if (!name) return TError::Failure("cannot create a file in " + FolderOf(t.File) + ": " + name.Error().Reason, t.Path);
  TScratchFile temporary(name.Value());
  if (t.Exists) {
    ::fchmod(fd, mode);  // the umask must not narrow what the file had
    if (::geteuid() == 0) [[maybe_unused]] int ignored = ::fchown(fd, t.St.st_uid, t.St.st_gid);
  }
  TFileStream out(fd, TFileStream::TMode::Write, 0, t.Path);
  if (TResult<void> r = Run(write, out); !r) return r.TakeError();
  if (!out.Flush()) return TError::Failure(SystemErrorText(out.LastErrno()), t.Path);
  if (options.Durable && ::fsync(out.Descriptor()) != 0 && errno != EINVAL)
    return TError::Failure(SystemErrorText(), t.Path);
  if (!out.Close()) return TError::Failure(SystemErrorText(out.LastErrno()), t.Path);
  return temporary;
}

// Writes straight into a device or FIFO that stays where it is.
TResult<void> WriteDirectly(const TTarget& t, const TOutputWriter& write) {
  const bool fifo = S_ISFIFO(t.St.st_mode);
  int fd = ::open(t.File.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
  if (fd < 0) {
    if (fifo && errno == ENXIO) return TError::Failure("is a FIFO that no program reads from", t.Path);
    return TError::Failure(SystemErrorText(), t.Path);
  }
  if (fifo) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  TFileStream out(fd, TFileStream::TMode::Write, 0, t.Path);
  if (TResult<void> r = Run(write, out); !r) return r;
  if (!out.Close()) return TError::Failure(SystemErrorText(out.LastErrno()), t.Path);
  return {};
}

}  // namespace

std::vector<TFileIdentity> IdentifyInputs(const std::vector<std::string>& paths) {
  std::vector<TFileIdentity> ids;
  for (const std::string& p : paths)
    if (auto id = IdentifyFile(p)) ids.push_back(id.Value());
  return ids;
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

  // The old files that a later failure would have to bring back, kept under a second name.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < members.size(); ++i)
    if (!targets[i].Direct) order.push_back(i);
  std::vector<TScratchFile> backups(members.size());
  for (std::size_t k = 0; k + 1 < order.size(); ++k) {
    const TTarget& t = targets[order[k]];
    if (!t.Exists) continue;
    auto name = MakeFreshName(FolderOf(t.File), BaseOf(t.File), ".old", [&](const std::string& n) {
      return ::link(t.File.c_str(), n.c_str()) == 0 ? 0 : errno;
    });
    if (!name)
      return TError::Failure("cannot keep the old file aside while the new one is put in place: " + name.Error().Reason,
                             t.Path);
    backups[order[k]] = TScratchFile(name.Value());
  }

  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t i = order[k];
    if (::rename(temporaries[i].Path().c_str(), targets[i].File.c_str()) == 0) {
      temporaries[i].Keep();
      continue;
    }
    TError error = TError::Failure(SystemErrorText(), targets[i].Path);
    // Put back what this batch replaced, newest first.
    for (std::size_t j = k; j-- > 0;) {
      const TTarget& t = targets[order[j]];
      TScratchFile& backup = backups[order[j]];
      if (!t.Exists) {
        ::unlink(t.File.c_str());
      } else if (::rename(backup.Path().c_str(), t.File.c_str()) == 0) {
        backup.Keep();
      } else {
        error.Reason += "; " + t.Path + " could not be put back, its old file is kept as " + backup.Path();
        backup.Keep();
      }
    }
    return error;
  }

  if (options.Durable) {
    // The renames themselves reach the disk with the folders' entries.
    std::vector<std::string> folders;
    for (std::size_t i : order)
      if (std::string f = FolderOf(targets[i].File); std::find(folders.begin(), folders.end(), f) == folders.end())
        folders.push_back(f);
    for (const std::string& f : folders) {
      int dir = ::open(f.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
      }
    }
  }
  return {};
}

TResult<void> WriteOutputFile(const std::string& path, const TOutputWriter& write, const TOutputOptions& options) {
  return WriteOutputFiles({{path, write}}, options);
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
