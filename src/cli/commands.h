#pragma once
// moravane-cli: the engine without a window. Exit codes: 0 done, 1 the work failed (a refused map,
// a cancelled render, a file that cannot be written), 2 wrong usage.

#include <string>

#include "model/net.h"

namespace moravane::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

int Main(int argc, char** argv);

// Prints "moravane-cli: message" on standard error and returns the exit status.
int Fail(const std::string& message, int exitStatus = kExitFailed);

// Loads a map with a progress bar on a terminal (none when quiet; Ctrl+C cancels). On failure
// prints why (the file, the problem and its byte offset, or the cancel) and returns false.
bool LoadMapForCommand(TNet& net, const std::string& path, bool quiet);

}  // namespace moravane::cli
