#include "platform/ThreadSanitizer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#ifdef QUILLPANE_ADDRESS_SANITIZER
namespace {

volatile int g_read = 0;

// Queues work that reads a local of this call by reference, and returns before it runs.
[[gnu::noinline]] void queueReadOfALocal(std::vector<std::function<void()>> &queue)
{
    int local = 42;
    queue.push_back([&local] { g_read = local; });
}

} // namespace
#endif

// Under tools/sanitize, a queued lambda that reads a local of a function that has returned is
// reported, as the hand-offs between the server's thread and the main thread could do.
TEST(AddressSanitizerOptions, AQueuedLambdaReadingALocalOfAReturnedFunctionIsReported)
{
#ifndef QUILLPANE_ADDRESS_SANITIZER
    GTEST_SKIP() << "only an address-sanitized build looks for this";
#else
    GTEST_FLAG_SET(death_test_style, "fast"); // the child keeps the options this run started with
    EXPECT_DEATH(
        {
            std::vector<std::function<void()>> queue;
            queueReadOfALocal(queue);
            for (const auto &work : queue)
                work();
        },
        "stack-use-after-return");
#endif
}
