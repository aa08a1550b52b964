/*
 * Checks that a pool made with 1 still runs a third task after two that throw, one a
 * std::runtime_error and one a plain int outside std::exception.
 */
#include "runtime/task_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

namespace wavelorn::runtime {
namespace {

TEST(TaskPoolTest, ATaskThatThrowsLeavesTheProgramAndThePoolRunning) {
  TaskPool pool(1);
  pool.post([] { throw std::runtime_error("a background task failed"); });
  pool.post([] { throw 42; });
  std::promise<void> ran;
  pool.post([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
}  // namespace wavelorn::runtime
