/*
 * Stresses reference counting: in each of twenty rounds eight threads repeatedly take and drop
 * references to one object, which must be gone once they are joined.
 */
#include "platform/ComObject.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "TestObjects.h"

namespace {

using platform::ComPtr;
using platform::MakeComObject;
using testsupport::liveObjects;

TEST(ComObjectThreads, ConcurrentReferencesDestroyTheObjectExactlyOnce) {
    liveObjects = 0;

    for (int round = 0; round < 20; ++round) {
        ComPtr<testsupport::Sink> shared = MakeComObject<testsupport::Sink>();
        std::vector<std::thread> threads;
        threads.reserve(8);
        for (int t = 0; t < 8; ++t) {
            // Each closure captures its own reference before its thread starts, so shared.Reset
            // below cannot destroy the object under a running thread.
            threads.emplace_back([copy = shared]() mutable {
                for (int i = 0; i < 2000; ++i) {
                    ComPtr<IDispatch> d = copy.As<IDispatch>();
                    ComPtr<IUnknown> u = d;
                }
            });
        }
        shared.Reset();  // the threads' copies are now the only owners
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(liveObjects, 0);
    }
}

}  // namespace
