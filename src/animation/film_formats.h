#pragma once
// The checks of each film format behind CheckFilmFile (film_file.h), on a film opened for reading.

#include <cstddef>
#include <cstdint>

#include "platform/stream.h"
#include "util/result.h"

namespace moravane {

TResult<void> CheckMp4Film(TFileStream& file, int frames);
TResult<void> CheckGifFilm(TFileStream& file, int frames);
TResult<void> CheckWebmFilm(TFileStream& file, int frames);

// Reads n bytes at an offset of the file, fewer only at its end; -1 when the system refused.
std::int64_t ReadFilmBytes(int fd, std::int64_t offset, void* dst, std::size_t n);

}  // namespace moravane
