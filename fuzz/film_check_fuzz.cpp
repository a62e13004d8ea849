// Feeds arbitrary bytes, as a file, to the checks a film passes before it is put in place (MP4,
// GIF, WebM): each must pass the film or refuse it with a reason, without reading out of bounds or
// running away with memory, whatever the sizes and counts in it say.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "animation/film_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int fd = ::memfd_create("film", MFD_CLOEXEC);
  if (fd < 0 || ::ftruncate(fd, 0) != 0) std::abort();
  if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
  using moravane::TFilmFormat;
  for (TFilmFormat format : {TFilmFormat::Mp4, TFilmFormat::Gif, TFilmFormat::WebM}) {
    const moravane::TResult<void> checked =
        moravane::CheckFilmFile("/proc/self/fd/" + std::to_string(fd), 20, format);
    if (!checked && checked.Error().Reason.empty()) std::abort();  // every refusal says why
  }
  return 0;
}
