#pragma once
// Opening the files we read: maps, overlay bitmaps, animation scripts, colour files, elevation
// models. Only regular files are admitted: a folder, a FIFO, a device or a socket is refused with
// a message that says what it is, and opening never blocks (a FIFO without a writer would
// otherwise hang the program).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "util/result.h"

namespace moravane {

// Which file a name leads to (after every link): its device and inode. Two names of the same file
// have equal identities.
struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};

// The identity of the file at path; fails when it does not exist.
TResult<TFileIdentity> IdentifyFile(const std::string& path);

// "is a folder, not a file", "is a FIFO, not a regular file", ...: why a file of this st_mode
// cannot be read as a document; empty for a regular file.
std::string NotRegularFileReason(unsigned mode);

// Opens a regular file for reading from its start. Errors name the file.
TResult<std::unique_ptr<TFileStream>> OpenInputFile(const std::string& path);

// The whole of a regular file of at most maxSize bytes; the size is checked before reading.
TResult<std::vector<std::uint8_t>> ReadInputFile(const std::string& path, std::int64_t maxSize);

// Whether a file is read-only for us: we may not write it, or its owner's write permission is
// cleared (which marks a file read-only even for root, who may write anything).
bool IsReadOnlyFile(const std::string& path);

// Whether path names an existing regular file that may be opened for reading.
bool IsReadableFile(const std::string& path);

}  // namespace moravane
