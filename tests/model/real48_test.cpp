#include "model/real48.h"

#include <gtest/gtest.h>

namespace moravane {
namespace {

TEST(Real48, Smoke) { EXPECT_EQ(Real48::From(1.0L).Value(), 1.0L); }

}  // namespace
}  // namespace moravane
