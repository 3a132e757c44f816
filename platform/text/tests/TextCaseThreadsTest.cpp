// The case mapping is set up on first use; threads that race into it must all see the
// same, complete mapping.
#include "platform/TextCase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(TextCaseThreads, FirstUseFromManyThreadsGivesOneMapping) {
    std::atomic<int> wrong{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    threads.reserve(8);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < 2000; ++i) {
                if (platform::UpperCase("caf\xC3\xA9.\xD0\xBF") != "CAF\xC3\x89.\xD0\x9F") ++wrong;
                if (platform::CompareNoCase("\xC4\xB1"
                                            "bm",
                                            "IBM") != 0)
                    ++wrong;
            }
        });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
