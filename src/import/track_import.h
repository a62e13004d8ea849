#pragma once
// A track for a flight over a map (make-path --track): the lines of a layer of a vector file (a
// GPX track, any line layer), one after the other, reprojected into the map's reference system
// and given in the grid coordinates of the map's points, as its companion places them. The
// command-line tool starts the import program for it, so that only the import loads GDAL.

#include <string>
#include <vector>

#include "model/companion.h"
#include "model/grid_place.h"
#include "platform/status.h"
#include "util/result.h"

namespace moravane {

// The track of source ("FILE" or "FILE:LAYER"; without a layer, the first layer that has lines).
// Notes say what the user should know (the reprojection).
TResult<std::vector<TGridXY>> ReadTrack(const std::string& source, const TGeoreference& georeference,
                                        std::vector<std::string>& notes, TStatus& status);

}  // namespace moravane
