#pragma once
// Animation scripts (*.srp): plain text, one line per frame, lines ended by CR LF, no header.
// A line holds five numbers, camera X, camera Y, camera Z, target X and target Y in map units,
// one blank between them, each written in 23 characters: a blank or "-", one digit, ".", 14
// digits, "E", the exponent's sign and four digits (1250 is " 1.25000000000000E+0003"). A frame
// that keeps its target's height has it as a sixth number, which a reader of five numbers passes
// over as the rest of its line. Readers take any real-number notation separated by blanks.

#include <cstddef>
#include <string>
#include <string_view>

#include "animation/path_frame.h"
#include "platform/file_output.h"
#include "util/result.h"

namespace moravane {

// A number in the script's 23-character form, the mantissa rounded to 15 significant digits.
std::string FormatScriptNumber(double value);

// The text of frames 0..count - 1, with the camera heights taken from cameraZ when given.
std::string ScriptText(const TPathFrame* frames, int count, const double* cameraZ = nullptr);

// A writer of that text, for the output routine or a batch of outputs.
TOutputWriter ScriptWriter(const TPathFrame* frames, int count, const double* cameraZ = nullptr);

// Writes that text through the output routine (synced: a script is work).
TResult<void> WriteScriptFile(const std::string& path, const TPathFrame* frames, int count, const double* cameraZ,
                              const TOutputOptions& options = {});

// Where reading a script stopped before the end of its text; all zero when it was read whole.
struct TScriptEnd {
  int BadLine = 0;     // the 1-based line whose field is not a number, the script's last frame
  int UnreadLine = 0;  // the first line of numbers left unread because MaxFrames frames were read
  bool Truncated = false;  // the file is longer than a script may be; what follows was not read
  friend bool operator==(const TScriptEnd&, const TScriptEnd&) = default;
};

// Reads a script's text into the buffer, from frame 0, at most MaxFrames lines; LastFrame becomes
// the last frame read (-1 for none). A line ends at CR, LF or CR LF. Lines of blanks alone are
// passed over. A field that is not a number (or a line with fewer than five) ends the script: that
// field and the rest of its line read as 0, and the line still counts as a frame. A sixth field
// that is a number is the target's height; anything after it, or a sixth field of another kind,
// is ignored.
TScriptEnd ParseScript(std::string_view text, TFrameBuffer& frames);

// The most of a script file that is read: 721 lines of 119 characters are 87 KB, and a huge file
// that is not a script must cost no memory.
inline constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;

// Loads a script file into the buffer as ParseScript does, reading at most kMaxScriptBytes (the
// line that limit falls into is not read). A file that cannot be opened or read loads as an empty
// script (LastFrame -1) and the error says why.
TResult<TScriptEnd> LoadScriptFile(const std::string& path, TFrameBuffer& frames);

// What a user of the script should be told about what was not read, given the frames loaded: a
// sentence naming the file, or empty when the script was read whole.
std::string ScriptEndWarning(const std::string& path, const TScriptEnd& end, const TFrameBuffer& frames);

}  // namespace moravane
