#pragma once
// moravane-cli: the engine without a window. Exit codes: 0 done, 1 the work failed (a refused map,
// a cancelled render, a file that cannot be written), 2 wrong usage.

namespace moravane::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

int Main(int argc, char** argv);

}  // namespace moravane::cli
