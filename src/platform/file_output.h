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
//    picture, /dev/full reports a full disk, a FIFO without a reader is refused). A folder, a block
//    device or a socket is refused.
//  - A target that is the same file (device and inode) as one of the options' Inputs is refused:
//    a render never replaces the map it reads.
// Errors name the file as the caller gave it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_input.h"
#include "platform/stream.h"
#include "util/result.h"

namespace moravane {

struct TOutputOptions {
  // Files this run reads from (the map, a script, an overlay bitmap): the output may be none of them.
  std::vector<TFileIdentity> Inputs;
  // Sync the file to the disk before it replaces the target: maps and scripts, whose loss costs
  // work. The frames of a film skip it; they are quickly made again.
  bool Durable = true;
};

// Writes what `write` puts into the stream. `write` may fail (or report a cancel) with its own
// error, which is returned as it is; nothing is then left behind.
using TOutputWriter = std::function<TResult<void>(TStream& out)>;
TResult<void> WriteOutputFile(const std::string& path, const TOutputWriter& write, const TOutputOptions& options = {});

// Writes the bytes.
TResult<void> WriteOutputFile(const std::string& path, const std::vector<std::uint8_t>& bytes,
                              const TOutputOptions& options = {});

// The identities of those of the paths that name existing files, for TOutputOptions::Inputs.
std::vector<TFileIdentity> IdentifyInputs(const std::vector<std::string>& paths);

}  // namespace moravane
