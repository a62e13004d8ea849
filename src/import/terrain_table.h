#pragma once
// The table that turns the classes of a land-cover raster into terrain codes: entries
// CLASS=CODE, separated by commas, semicolons or line breaks ("11=1, 41=forest, 23=3"), with
// '#' starting a comment. A code is a number 0..23 or the first word of a standard terrain's name
// (base, water, forest, town, road, rocks, sand, snow), in any case.

#include <map>
#include <string>
#include <string_view>

#include "util/result.h"

namespace moravane {

using TTerrainTable = std::map<long long, int>;  // class -> terrain code

// A terrain code by number (0..23) or by the first word of a standard terrain's name, in any case;
// -1 when it is neither.
int TerrainCodeNamed(std::string_view word);

// Errors give the line (for a table of several lines) and the entry that is wrong.
TResult<TTerrainTable> ParseTerrainTable(std::string_view text);

// The table in the file that `fileOrTable` names when it names one (a regular file, read through
// the input check), else `fileOrTable` itself as a table.
TResult<TTerrainTable> LoadTerrainTable(const std::string& fileOrTable);

}  // namespace moravane
