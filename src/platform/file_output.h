#pragma once
// WriteOutputFile: the one way this program writes a file (pictures, maps, scripts, frames, colour
// files, films). The rules:
//  - A regular file (new or existing) is written to a temporary file in the same folder, created
//    exclusively under a fresh name that fits the folder's name-length limit, then flushed, synced
//    when Durable, and renamed over the target. A failure or a cancel at any point removes the
//    temporary file and leaves an existing target as it was. A file put in the temporary file's
//    place beforehand (a planted link) is never followed: the name is created anew or not at all.
//  - An existing target keeps its permission bits (and its owner when we may set it).
//  - A target that is a symbolic link is written through: the file the link names is replaced, the
//    link stays. A link to nothing is refused.
//  - A character device or a FIFO is written directly and never replaced (/dev/null swallows the
//    picture, /dev/full reports a full disk, a FIFO without a reader is refused), also through a
//    descriptor's name (/dev/stdout, /proc/self/fd/N into a pipe or a terminal). A folder, a block
//    device or a socket is refused.
//  - A stop request (platform/stop_request.h: Ctrl+C, SIGTERM, SIGHUP) ends the writing with an
//    error of kind Cancelled, also while a slow reader holds a FIFO's writing up; a file is then
//    not put in place.
//  - A target that is the same file (device and inode) as one of the options' Inputs is refused:
//    a render never replaces the map it reads.
//  - With the options' Status, a cancel seen once the bytes are written (and synced) still leaves
//    nothing: the status is polled once more before the file is put in place.
// Errors name the file as the caller gave it.
//
// WriteOutputFiles: several files that make one result (a map and its overlay bitmap, a script and
// its plan picture), all put in place or none. The rules are WriteOutputFile's, member by member,
// and besides:
//  - Every member is checked before anything is written (CheckOutputFiles); two members naming
//    the same file are refused.
//  - Every file member is written to its own temporary file beside its target first. Only when all
//    of them are complete (and the status has not cancelled) are they renamed into place, in the
//    order given.
//  - Until the batch is done, each existing target but the last is kept under a hard-linked backup
//    name beside it (".NAME.XXXXXX.old", created as exclusively as a temporary file); when a later
//    rename fails, the targets already replaced are put back from their backups and new ones
//    removed, so that every target is as it was before. A target whose old file cannot be kept so
//    refuses the batch before anything is put in place.
//  - Temporary files and backups are removed whatever happens (failure, cancel, success).
//  - A member that is a character device or a FIFO cannot be taken back: it is written directly
//    after every file member is complete in its temporary file, and before any is put in place.
//
// With the options' Folder (an open descriptor of a folder), a file's name is the last part of
// its path, inside that folder, whatever happens to the folder's own path meanwhile (the rest of
// the path only names the file in messages). Nothing under the name is followed: a link there is
// replaced by the file (the link itself, not what it names), and anything but a regular file or a
// link is refused. The file can go nowhere but into that folder.
//
// MakeOutputFile: a file that another program writes by its name (a film that ffmpeg makes). The
// program is given a name in a fresh folder of our own (mode 0700) beside the target, so that
// nothing can be planted under it; when it is done, and the caller's check of what it made has
// passed, the file is renamed over the target, by the rules above. The folder and whatever the
// program left in it are removed whatever happens. A device or FIFO target gets the bytes
// copied into it from a folder in the temporary folder.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_input.h"
#include "platform/status.h"
#include "platform/stream.h"
#include "util/result.h"

namespace moravane {

struct TOutputOptions {
  // Files this run reads from (the map, a script, an overlay bitmap): the output may be none of them.
  std::vector<TFileIdentity> Inputs;
  // Sync the file to the disk before it replaces the target: maps and scripts, whose loss costs
  // work. The frames of a film skip it; they are quickly made again.
  bool Durable = true;
  // Polled (ProcessMessages, Continue) after the bytes are written and before anything is put in
  // place; a cancel then is an error of kind Cancelled and leaves nothing. None: not polled.
  TStatus* Status = nullptr;
  // An open descriptor of the folder the files go into (see above); -1: paths as they are.
  int Folder = -1;
  // With Durable: sync the folder after the rename as well, so that the new name itself survives
  // a crash of the system. Without it, a crash soon after leaves the old file as it was (or no
  // file, when there was none) and the new one complete under its temporary name beside it, or
  // the new one in place: never a part of either.
  bool DurableRename = true;
};

// Writes what `write` puts into the stream. `write` may fail (or report a cancel) with its own
// error, which is returned as it is; nothing is then left behind.
using TOutputWriter = std::function<TResult<void>(TStream& out)>;
TResult<void> WriteOutputFile(const std::string& path, const TOutputWriter& write, const TOutputOptions& options = {});

// Writes the bytes.
TResult<void> WriteOutputFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                              const TOutputOptions& options = {});

// Lets a program write the file under the name given, and checks what it wrote; fails (or
// reports a cancel) with its own error, which is returned as it is.
using TFileMaker = std::function<TResult<void>(const std::string& madePath)>;
// The options' Folder does not apply: the program needs a path.
TResult<void> MakeOutputFile(const std::string& path, const TFileMaker& make, TOutputOptions options = {});

// One file of a batch: its name and what goes into it.
struct TOutputMember {
  std::string Path;
  TOutputWriter Write;
};

// Writes every member, all put in place or none (the rules above). Errors name the member's file.
TResult<void> WriteOutputFiles(const std::vector<TOutputMember>& members, const TOutputOptions& options = {});

// Checks the names as WriteOutputFiles would before writing anything (links, devices, folders,
// the inputs, a folder the file cannot be created in, a name given twice), so that a command can
// refuse its outputs before its work.
TResult<void> CheckOutputFiles(const std::vector<std::string>& paths, const TOutputOptions& options = {});

// An open folder for the options' Folder, closed when this goes.
class TOutputFolder {
 public:
  // Opens the folder the path names now (following links in the path).
  static TResult<TOutputFolder> Open(const std::string& path);
  TOutputFolder(TOutputFolder&& other) noexcept : Fd_(std::exchange(other.Fd_, -1)) {}
  TOutputFolder& operator=(TOutputFolder&&) = delete;
  ~TOutputFolder();
  int Descriptor() const { return Fd_; }

 private:
  explicit TOutputFolder(int fd) : Fd_(fd) {}
  int Fd_;
};

// The identities of those of the paths that name existing files, for TOutputOptions::Inputs.
std::vector<TFileIdentity> IdentifyInputs(const std::vector<std::string>& paths);

// Whether nothing can go beside the path (a map's companion, its overlay bitmap): it leads to a
// character device or a FIFO, a stream of bytes with no folder of its own (/dev/stdout into a pipe,
// /dev/null), or it is a descriptor's name (/dev/stdout, /dev/fd/N, /proc/self/fd/N), whose folder
// is the system's, whatever file it leads to.
bool TakesNoFilesBeside(const std::string& path);

}  // namespace moravane
