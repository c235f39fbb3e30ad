#include "core/threads/stop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace korvane {
namespace {

// A thread answers the flags of all its scopes, and only while they live; a helper handed them
// answers them too.
TEST(StopScope, AThreadAnswersEveryFlagOfItsScopesAndAHelperHandedThem) {
  std::atomic<bool> job{false}, quit{false};
  EXPECT_FALSE(stop_requested());
  {
    StopScope outer(quit);
    {
      StopScope inner(job);
      job = true;
      EXPECT_TRUE(stop_requested());
      job = false;
      const auto flags = stop_flags();
      EXPECT_EQ(flags.size(), 2u);
      std::thread helper([&] {
        EXPECT_FALSE(stop_requested());  // nothing of its own
        StopScope adopted(flags);
        quit = true;
        EXPECT_TRUE(stop_requested());
      });
      helper.join();
    }
    EXPECT_EQ(stop_flags().size(), 1u);
    EXPECT_TRUE(stop_requested());
  }
  EXPECT_FALSE(stop_requested()) << "a scope gone leaves nothing behind";
}

// A rest of a minute ends as soon as the thread's flag turns true.
TEST(StopScope, ARestEndsWhenTheStopComes) {
  std::atomic<bool> stop{false};
  std::atomic<bool> resting{false};
  auto rest = std::async(std::launch::async, [&] {
    StopScope scope(stop);
    resting = true;
    return rest_unless_stopped(60);
  });
  while (!resting) std::this_thread::yield();
  stop = true;
  ASSERT_EQ(rest.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_FALSE(rest.get());
  EXPECT_TRUE(rest_unless_stopped(0.02)) << "a rest without a stop runs to its end";
}

}  // namespace
}  // namespace korvane
