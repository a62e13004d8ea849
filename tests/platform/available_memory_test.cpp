// The memory the process may still take: the system's figure and a control group's limits.
#include "platform/available_memory.h"

#include <gtest/gtest.h>

#include <string>

namespace moravane {
namespace {

TEST(AvailableMemory, FromTheSystemsFiles) {
  const std::string meminfo = "MemTotal:       32000000 kB\nMemFree:         1000000 kB\nMemAvailable:   19281892 kB\n";
  EXPECT_EQ(MemAvailableOf(meminfo), std::uint64_t{19281892} * 1024);
  EXPECT_EQ(MemAvailableOf("MemTotal: 1 kB\n"), std::nullopt);  // a kernel too old to say
  EXPECT_EQ(MemAvailableOf(""), std::nullopt);

  struct TCase {
    const char* Limit;
    const char* Usage;
    std::optional<std::uint64_t> Room;
  } cases[] = {
      {"4294967296\n", "1073741824\n", std::uint64_t{3} << 30},
      {"max\n", "1073741824\n", std::nullopt},                 // v2: no limit
      {"9223372036854771712\n", "16481497088\n", std::nullopt},  // v1: no limit
      {"1000\n", "2000\n", 0},                                 // over the limit already
      {"", "", std::nullopt},                                  // no such group
  };
  for (const TCase& c : cases) EXPECT_EQ(CgroupRoom(c.Limit, c.Usage), c.Room) << c.Limit;

  const auto here = AvailableMemory();
  ASSERT_TRUE(here.has_value());
  EXPECT_GT(*here, 0u);
}

}  // namespace
}  // namespace moravane
