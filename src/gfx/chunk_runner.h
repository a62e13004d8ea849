#pragma once
// TChunkRunner: how a piece of work made of independent chunks may be shared out among threads.
// It runs work(from, to) over [0, count) in chunks of `chunk`, each chunk once, on whichever
// threads it has (the calling one among them), and calls between(done) on the calling thread
// between its own chunks with the count finished so far on all threads; when that says false no
// further chunk is begun. True when every chunk was done. The render's worker pool is one
// (TWorkerPool::ForChunks); none runs the chunks one after the other on the calling thread.

#include <cstdint>
#include <functional>

namespace moravane {

using TChunkRunner = std::function<bool(std::int64_t count, std::int64_t chunk,
                                        const std::function<void(std::int64_t from, std::int64_t to)>& work,
                                        const std::function<bool(std::int64_t done)>& between)>;

// Runs the chunks with runner, or one after the other on the calling thread without one.
inline bool RunChunks(const TChunkRunner& runner, std::int64_t count, std::int64_t chunk,
                      const std::function<void(std::int64_t, std::int64_t)>& work,
                      const std::function<bool(std::int64_t)>& between) {
  if (runner) return runner(count, chunk, work, between);
  if (chunk < 1) chunk = 1;
  for (std::int64_t from = 0; from < count; from += chunk) {
    const std::int64_t to = from + chunk < count ? from + chunk : count;
    work(from, to);
    if (!between(to)) return false;
  }
  return true;
}

}  // namespace moravane
