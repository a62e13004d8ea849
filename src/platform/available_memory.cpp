/*
 * Estimates the memory still free to the process as the smallest of several figures read from
 * Linux system files. AvailableMemory starts with the system-wide figure, then goes through the
 * process's control groups and lowers the result wherever a limit leaves less room. A figure that
 * cannot be read is left out rather than counted as zero, so the result is empty only when no
 * source gave one.
 */
#include "platform/available_memory.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace moravane {
namespace {

// The whole of a small system file; empty when it cannot be read.
std::string SystemFileText(const std::string& path) {
  // Read to the end of the stream, because files under /proc report a size of zero.
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads the leading digits and ignores what follows: "  2048 kB" gives 2048. No digits, as in
// "max", or a number beyond 64 bits gives none.
std::optional<std::uint64_t> Number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// The least room under the limits of a group and of every group above it up to root.
std::optional<std::uint64_t> RoomUpFrom(const std::string& root, std::string group, const char* limitFile,
                                        const char* usageFile) {
  std::optional<std::uint64_t> least;
  while (true) {
    const std::string folder = root + group;
    // A group without these files yields empty texts, hence no room figure, and is skipped.
    const auto room = CgroupRoom(SystemFileText(folder + "/" + limitFile), SystemFileText(folder + "/" + usageFile));
    if (room) least = least ? std::min(*least, *room) : *room;
    if (group.empty() || group == "/") break;
    // Goes one group up: "/a/b", then "/a", then the empty path, which is the root and ends the
    // loop. This relies on the path beginning with '/'.
    group.erase(group.find_last_of('/'));
  }
  return least;
}

}  // namespace

std::optional<std::uint64_t> MemAvailableOf(std::string_view meminfo) {
  const std::size_t at = meminfo.find("MemAvailable:");
  if (at == std::string_view::npos) return std::nullopt;
  // 13 is the length of "MemAvailable:". The figure is in kB of 1024 bytes, so 2048 becomes
  // 2097152.
  const auto kilobytes = Number(meminfo.substr(at + 13));
  if (!kilobytes) return std::nullopt;
  return *kilobytes * 1024;
}

std::optional<std::uint64_t> CgroupRoom(std::string_view limit, std::string_view usage) {
  const auto max = Number(limit), used = Number(usage);
  if (!max || !used || *max >= (std::uint64_t{1} << 62)) return std::nullopt;
  // Usage can lie above the limit; the unsigned difference would then wrap to a huge number, so
  // the room is 0.
  return *max > *used ? *max - *used : 0;
}

std::optional<std::uint64_t> AvailableMemory() {
  std::optional<std::uint64_t> least = MemAvailableOf(SystemFileText("/proc/meminfo"));
  // Lines "0::/path" (v2) and "N:memory:/path" or "N:...,memory,...:/path" (v1).
  const std::string groups = SystemFileText("/proc/self/cgroup");
  for (std::size_t start = 0; start < groups.size();) {
    std::size_t end = groups.find('\n', start);
    if (end == std::string::npos) end = groups.size();
    const std::string line = groups.substr(start, end - start);
    // Moved on before any continue, so a malformed line is skipped and not read again.
    start = end + 1;
    const std::size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    // The added commas let whole names be matched, at either end of the list too: "cpu,memory"
    // becomes ",cpu,memory,", and the empty list of v2 becomes ",,".
    const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
    const std::string path = line.substr(second + 1);
    std::optional<std::uint64_t> room;
    if (controllers == ",,")
      room = RoomUpFrom("/sys/fs/cgroup", path, "memory.max", "memory.current");
    else if (controllers.find(",memory,") != std::string::npos)
      room = RoomUpFrom("/sys/fs/cgroup/memory", path, "memory.limit_in_bytes", "memory.usage_in_bytes");
    if (room) least = least ? std::min(*least, *room) : *room;
  }
  return least;
}

}  // namespace moravane
