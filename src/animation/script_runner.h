#pragma once
// Running an animation script: one picture per frame, saved as a numbered series of files that
// another tool assembles into a film. Frame r puts the camera at frame r's camera, the target at
// frame r's target with frame r + 1's camera height, and is saved as prefix + r in three digits +
// the extension (fly000.bmp, fly042.bmp). A script of n frames gives n - 1 pictures.
//
// Every picture depends on its frame alone: each starts from the same drawing state, so a run on
// several cores, or a slice of a run, writes the same files byte for byte as a whole run on one
// core (the sky needs a fixed seed for that: SkySeed).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "animation/path_frame.h"
#include "platform/file_output.h"
#include "platform/status.h"
#include "render/view_net.h"
#include "util/result.h"

namespace moravane {

// The most characters a frame file prefix may have.
inline constexpr std::size_t kMaxFramePrefix = 5;

// Why a prefix cannot name frame files in a folder (too long, or a path separator or a NUL in
// it); empty when it can.
std::string FramePrefixProblem(const std::string& prefix);

// prefix + frame in three digits with leading zeros + extension.
std::string FrameFileName(const std::string& prefix, int frame, const std::string& extension = ".bmp");

// Puts picture r of the script on the net: frame r's camera, its target with its own height or
// else frame r + 1's camera height, and the canvas as on a newly loaded map. r + 1 must be a frame of the buffer.
void PlaceFrame(TViewNet& net, const TFrameBuffer& script, int r);

struct TScriptRun {
  // Where the pictures go (empty: the current folder): the folder this names when the run starts,
  // and no other. A picture's name there that is a link is replaced by the picture, not followed.
  std::string Folder;
  std::string Prefix;              // at most kMaxFramePrefix characters, no separator
  std::string Extension = ".bmp";  // ".png" writes PNG pictures
  int Width = 275;                 // picture size: 275 x 200, 415 x 300 or 550 x 400 in the dialog
  int Height = 200;
  // The pictures to make: First..Last (0-based), Last -1 for the script's last picture.
  int First = 0;
  int Last = -1;
  // Frames drawn at once, each on its own copy of the net (1: all on the given net, on the
  // calling thread, which then shows the last picture as a desktop run does).
  int Jobs = 1;
  // Written files may replace none of these (the map and the script); frames are not synced.
  TOutputOptions Output{{}, false};
  // Called on the calling thread after each picture is saved, with its frame number.
  std::function<void(int frame)> OnFrame;
};

struct TRunReport {
  int Written = 0;         // pictures saved
  std::vector<int> Saved;  // their frame numbers, in the order they were saved
  TResult<void> Outcome;   // why the run stopped before its end (cancelled, or a frame failed)
  // What the pictures were drawn without (an overlay image, a font), each once.
  std::vector<std::string> Warnings;
};

// The memory one job of a run on several jobs takes beside the net it shares the map's records
// with: what drawing a frame of the net's picture size needs on that many threads (0: every core).
// The default number of jobs is chosen by it.
std::uint64_t JobMemory(const TViewNet& net, int threads = 1);
// How many of `jobs` fit into the memory available when each takes `each` bytes: at least one,
// which draws on the net itself and needs no copy; all of them when the memory is not known.
int JobsForMemory(int jobs, std::uint64_t each, std::optional<std::uint64_t> available);
// The threads each of so many jobs draws on: a share of the cores, at least one.
int ThreadsPerJob(int jobs);
// The part of the memory available that a film's jobs may take: the rest is left to the page cache
// and to what the machine's other programs take while the film runs.
std::uint64_t MemoryForJobs(std::uint64_t available);
// How many of `jobs` jobs of a film of the net fit into the memory available beside it
// (MemoryForJobs), each drawing on its share of the cores (JobMemory): at least one; all of them
// when the memory is not known.
int JobsForNet(const TViewNet& net, int jobs, std::optional<std::uint64_t> available);

// Which pictures a run that stopped early left complete, for a message, from the frames saved (in
// any order) and the run's first frame: "frames 0-5 and 7 are complete; 6 is missing". Frames
// after the last one saved were not begun and are not called missing.
std::string CompleteFrames(std::vector<int> saved, int first);

// Runs frames 0..LastFrame of the script on the net (the script's LastFrame 0, a single frame, is
// refused with "No valid script loaded"; an empty script renders nothing). Progress goes to a
// status from the factory ("Frame 3 of 720"); cancelling it, or a render being cancelled, stops the
// run after the pictures already saved, and no file is left half written. A frame that cannot be
// drawn or saved stops the run too. The net keeps the camera, target and picture size of the last
// picture it drew.
TRunReport RunScript(TViewNet& net, const TFrameBuffer& script, const TScriptRun& run,
                     const TStatusFactory& progress = {});

}  // namespace moravane
