#pragma once
// Whole-file reads and writes for the picture files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/result.h"

namespace moravane {

// The bytes of a file of at most maxSize bytes; the size is checked before reading.
TResult<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, std::int64_t maxSize);
// Writes bytes to path through a temporary file in the same directory that is renamed over it at
// the end, so a failed write leaves an existing file untouched and no partial file behind.
TResult<void> WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace moravane
