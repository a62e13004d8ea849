#pragma once
// How much memory the process may still take, to choose how much work to run at once (a film's
// jobs): what the system can give without swapping, and less where a control group (a container,
// a batch scheduler's allotment, systemd) limits us.

#include <cstdint>
#include <optional>
#include <string_view>

namespace moravane {

// The least of the system's MemAvailable (/proc/meminfo) and the room under every memory limit of
// our control group and the groups above it (cgroup v2: memory.max less memory.current; v1:
// memory.limit_in_bytes less memory.usage_in_bytes). None when the system does not say.
std::optional<std::uint64_t> AvailableMemory();

// MemAvailable from the text of /proc/meminfo, in bytes.
std::optional<std::uint64_t> MemAvailableOf(std::string_view meminfo);
// The room under a group's limit from the texts of its limit and usage files; none for no limit
// ("max", or v1's number near 2^63).
std::optional<std::uint64_t> CgroupRoom(std::string_view limit, std::string_view usage);

}  // namespace moravane
