#include "io/files/byte_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace feldo {
namespace {

// A buffer given its first capacity never grows below it: the bytes stay
// where they are, so no growth needs the old bytes and new room at once.
TEST(ByteBufferTest, FirstGrowthTakesTheFirstCapacity) {
  ByteBuffer line(1000, 0);
  const std::string bytes(1000, 'x');
  ASSERT_TRUE(line.append(bytes.data(), 10));
  const char* first = line.view().data();
  ASSERT_TRUE(line.append(bytes.data(), 990));
  EXPECT_EQ(line.view().data(), first);
  line.clear();
  ASSERT_TRUE(line.append(bytes.data(), 1000));
  EXPECT_EQ(line.view().data(), first);
  ASSERT_TRUE(line.append("y", 1));
  EXPECT_EQ(line.view(), bytes + "y");
}

}  // namespace
}  // namespace feldo
