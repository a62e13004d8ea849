#pragma once
// The import itself: reading the elevation model with GDAL and writing the map. It runs in the
// import program (moravane-import), which `moravane-cli import` starts, so that the command-line
// tool does not load GDAL for its other commands.

#include "cli/import_command.h"

namespace moravane::cli {

int RunImport(const TImportArgs& args);
// Prints the track's points for make-path (TTrackArgs).
int RunTrack(const TTrackArgs& args);

}  // namespace moravane::cli
