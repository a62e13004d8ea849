#pragma once
// Animation scripts (*.srp): plain text, one line per frame, lines ended by CR LF, no header.
// A line holds five numbers, camera X, camera Y, camera Z, target X and target Y in map units,
// one blank between them, each written in 23 characters: a blank or "-", one digit, ".", 14
// digits, "E", the exponent's sign and four digits (1250 is " 1.25000000000000E+0003").
// Readers take any real-number notation separated by blanks.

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

// Writes that text through the output routine (synced: a script is work).
TResult<void> WriteScriptFile(const std::string& path, const TPathFrame* frames, int count, const double* cameraZ,
                              const TOutputOptions& options = {});

// Reads a script's text into the buffer, from frame 0, at most MaxFrames lines; LastFrame becomes
// the last frame read (-1 for none). Lines of blanks alone are passed over. A field that is not a
// number (or a line with fewer than five) ends the script: that field and the rest of its line
// read as 0, and the line still counts as a frame. Anything after the fifth field is ignored.
// Returns the 1-based line where reading stopped early, or 0 when the text was read to its end
// (or to the frame limit).
int ParseScript(std::string_view text, TFrameBuffer& frames);

// Loads a script file into the buffer as ParseScript does and returns what it returns. A file
// that cannot be opened or read loads as an empty script (LastFrame -1) and the error says why.
TResult<int> LoadScriptFile(const std::string& path, TFrameBuffer& frames);

}  // namespace moravane
