#pragma once
// The check of a film that ffmpeg made from a run's pictures, before it is put in place: ffmpeg
// may report success for a film it could not finish (a full disk while it wrote the index), so
// the file itself is read.
//  - MP4: a sequence of boxes (a 32-bit big-endian size, or 1 and a 64-bit size after the type,
//    and a four-letter type); the index (moov) holds a track per stream, and a video track's
//    sample table (stsz or stz2) counts its frames, whose data lies in the media boxes (mdat) at
//    the offsets of its chunk table (stco or co64).
//  - GIF: a header, the screen and its colour table, then blocks up to the trailer byte (0x3B):
//    extensions and images, each with its data in sub-blocks; a picture is an image.
//  - WebM: elements of an ID and a size (both variable-length integers); the segment holds the
//    clusters, whose blocks are the frames, and the index of them (Cues) that ffmpeg writes last.

#include <string>

#include "util/result.h"

namespace moravane {

enum class TFilmFormat { Mp4, Gif, WebM };

// The format a film's name asks for: GIF for a name ending in ".gif", WebM for ".webm" (any case),
// MP4 for every other name.
TFilmFormat FilmFormatFor(const std::string& name);
// "MP4", "GIF", "WebM".
const char* FilmFormatName(TFilmFormat format);

// Checks that the file is a whole film of the format with exactly `frames` video frames: every
// part of it within the file, its end or index written, and that many pictures. The error says
// what is wrong ("holds 19 of the 20 frames", "has no index: ffmpeg did not finish it").
TResult<void> CheckFilmFile(const std::string& path, int frames, TFilmFormat format = TFilmFormat::Mp4);

}  // namespace moravane
