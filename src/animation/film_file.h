#pragma once
// The check of a film that ffmpeg made from a run's pictures, before it is put in place: ffmpeg
// may report success for a film it could not finish (a full disk while it wrote the index), so
// the file itself is read. An MP4 file is a sequence of boxes (a 32-bit big-endian size, or 1 and
// a 64-bit size after the type, and a four-letter type); the index (moov) holds a track per
// stream, and a video track's sample table (stsz or stz2) counts its frames, whose data lies in
// the media boxes (mdat) at the offsets of its chunk table (stco or co64).

#include <string>

#include "util/result.h"

namespace moravane {

// Checks that the file is a whole MP4 film of exactly `frames` video frames: every box within the
// file, an index, a video track of that many frames, and their data within the file. The error
// says what is wrong ("holds 19 of the 20 frames", "has no index: ffmpeg did not finish it").
TResult<void> CheckFilmFile(const std::string& path, int frames);

}  // namespace moravane
