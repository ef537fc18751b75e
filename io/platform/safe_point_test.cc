#include "io/platform/safe_point.h"

#include <gtest/gtest.h>

namespace feldo {
namespace {

int polls = 0;
int frames = 0;

void pollForFrame() {
  ++polls;
  requestFrame();
}

class CountingHandler : public SafePointHandler {
 public:
  void takeAgain() override {}
  void presentFrame() override { ++frames; }
  void suspend() override {}
};

// An interrupt handler that can only mark the request (MS-DOS's timer)
// leaves the rest to the poll: what it asks for is acted on at the same
// safe point, and nothing stays pending after it.
TEST(SafePointTest, PollMakesTheRequestsOfAMark) {
  CountingHandler handler;
  setSafePointHandler(&handler);
  setRequestPoll(pollForFrame);
  EXPECT_TRUE(actAtSafePoint().ok());
  EXPECT_EQ(polls, 0) << "no mark, no poll";
  detail::requestPending = 1;
  EXPECT_TRUE(actAtSafePoint().ok());
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(detail::requestPending, 0);
  EXPECT_TRUE(actAtSafePoint().ok());
  EXPECT_EQ(polls, 1);
  setRequestPoll(nullptr);
  setSafePointHandler(nullptr);
}

}  // namespace
}  // namespace feldo
