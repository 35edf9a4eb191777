#include "shell/HeapTrim.h"

#include <gtest/gtest.h>

#include <glib.h>
#include <malloc.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

std::promise<std::thread::id> g_trimmedOn;

} // namespace

TEST(HeapTrim, TheHeapIsTrimmedASecondAfterLargeFreesAndNeverOnTheMainThread)
{
    // A trim gives tens of megabytes back to the kernel, a frame's time or more: the main thread
    // goes on drawing meanwhile.
    shell::heap::setTrimForTesting([] { g_trimmedOn.set_value(std::this_thread::get_id()); });
    auto trimmed = g_trimmedOn.get_future();
    shell::heap::released(std::size_t(1) << 19);
    shell::heap::released(std::size_t(1) << 19); // a megabyte in all
    auto const started = std::chrono::steady_clock::now();
    while (trimmed.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready
        && std::chrono::steady_clock::now() - started < std::chrono::seconds(30))
        g_main_context_iteration(nullptr, FALSE);
    ASSERT_EQ(trimmed.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_NE(trimmed.get(), std::this_thread::get_id());
    shell::heap::setTrimForTesting([] { malloc_trim(0); });
}
