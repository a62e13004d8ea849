#pragma once
// Terrain colour files (*.cfg): the 24 terrain colours and the 16 user terrain names of the
// parameters editor's "Terrains" page, exchanged as 25 lines of text ended by CR LF:
//   [Terrain Colours]
//   16777215                 <- the colours of terrains 0..7, one per line
//   ...
//   _User01=8421504          <- name "=" colour of user terrains 8..23
// A colour is the swatch's 32-bit value 0x00BBGGRR written in decimal ("-" when negative, as the
// system colour codes are). Names are the edits' text, bytes as they are.

#include <array>
#include <cstdint>
#include <string>

#include "model/codes.h"
#include "platform/file_output.h"
#include "platform/stream.h"
#include "util/result.h"

namespace moravane {

inline constexpr int kUserTerrainCount = kTerrainCount - kFirstUserTerrain;

// What the "Terrains" page shows: a colour per terrain code and a name per user terrain.
struct TTerrainSwatches {
  std::array<std::int32_t, kTerrainCount> Colours{};
  std::array<std::string, kUserTerrainCount> UserNames;  // terrains 8..23

  std::string& UserName(int terrain) { return UserNames.at(static_cast<std::size_t>(terrain - kFirstUserTerrain)); }
  const std::string& UserName(int terrain) const {
    return UserNames.at(static_cast<std::size_t>(terrain - kFirstUserTerrain));
  }
  friend bool operator==(const TTerrainSwatches&, const TTerrainSwatches&) = default;
};

// The built-in colours ("Defaults"): white, blue, green, violet, red, grey, yellow and light grey
// for the standard terrains, grey for the user terrains, named "_User01".."_User16".
TTerrainSwatches DefaultTerrainSwatches();

// The file's text for the swatches.
std::string TerrainConfigText(const TTerrainSwatches& swatches);

// Writes the swatches as a colour file through the output routine (never over one of the
// options' Inputs).
TResult<void> SaveTerrainConfig(const std::string& path, const TTerrainSwatches& swatches,
                                const TOutputOptions& options = {});

// Reads a colour file into the swatches, line by line, as far as it goes. Succeeds when all 24
// terrain lines were applied; fails when the file cannot be opened, is empty, or a line holds no
// number (the error gives its line), and what the lines before it set stays set. The section line is not checked, a line
// is read to at most 255 characters, a line missing at the end reads as empty, and lines after
// the 25th are never read. On a user terrain line the name is the text before the first "=" (at
// most 29 characters: a later "=" counts as the 30th) and the colour follows it, up to a ";" that
// starts a comment; the name is set before the colour is read.
TResult<void> LoadTerrainConfig(const std::string& path, TTerrainSwatches& swatches);
// The same from a stream that holds a colour file (the error names no file).
TResult<void> ReadTerrainConfig(TStream& stream, TTerrainSwatches& swatches);

}  // namespace moravane
