// Separate documents are used on separate threads at once (every filter settings load
// makes its own); nothing in the service may be shared between them unguarded.
#include "platform/XmlDocument.h"
#include "testsupport/ScratchFolder.h"

#include "TestDocuments.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each thread runs the whole cycle on documents of its own: load, many lookups and appends, a
// replace, a remove, a text write, a save and a reload.
TEST(XmlConcurrencyTest, DocumentsOnManyThreadsStayApart) {
    const testsupport::ScratchFolder scratch("palisar-xmlmt");
    ASSERT_TRUE(scratch.Ok());
    const fs::path& dir = scratch.Path();

    constexpr int kThreads = 8;
    constexpr int kSites = 300;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Counts in an atomic because all threads share it. Returning fail() also ends the
            // thread's work, so each thread adds at most one and the total is at most 8.
            const auto fail = [&] { ++failures; };
            for (int round = 0; round < 3; ++round) {
                XmlDocument doc;
                if (!doc.LoadXml(testsupport::kDefaultDocument)) return fail();
                XmlNode allowed = doc.SelectSingleNode("Palisar/sites/Allowed");
                // Differs for each thread, as in "t3s0" to "t3s299", so a name leaking in from
                // another document would show. It also names the file, which keeps threads from
                // saving over each other.
                const std::string prefix = "t" + std::to_string(t) + "s";
                for (int i = 0; i < kSites; ++i) {
                    const std::string name = prefix + std::to_string(i);
                    if (doc.FindChild(allowed, name)) return fail();
                    if (!doc.AppendChild(allowed, doc.CreateElement(name))) return fail();
                }
                // From here the 300 entries change at the front: number 0 gives its place to the
                // renamed one and number 1 goes. The reloaded list must therefore start with the
                // renamed entry, lack number 1 and still end in number 299.
                XmlNode first = doc.FindChild(allowed, prefix + "0");
                if (!doc.ReplaceChild(allowed, doc.CreateElement(prefix + "renamed"), first)) {
                    return fail();
                }
                if (!doc.RemoveChild(allowed, doc.FindChild(allowed, prefix + "1"))) return fail();
                if (!doc.SetText(doc.SelectSingleNode("Palisar/general/password/text"),
                                 "caf\xC3\xA9 " + prefix)) {
                    return fail();
                }
                const std::string path = (dir / (prefix + ".xml")).string();
                if (!doc.Save(path)) return fail();

                XmlDocument loaded;
                if (!loaded.Load(path)) return fail();
                if (loaded.ToString() != doc.ToString()) return fail();
                XmlNode list = loaded.SelectSingleNode("Palisar/sites/Allowed");
                if (list.FirstChild().Name() != prefix + "renamed") return fail();
                if (loaded.FindChild(list, prefix + "1")) return fail();
                if (!loaded.FindChild(list, prefix + std::to_string(kSites - 1))) return fail();
                if (loaded.SelectSingleNode("Palisar/general/password/text").Text() !=
                    "caf\xC3\xA9 " + prefix) {
                    return fail();
                }
            }
        });
    }
    // The threads use locals of this function by reference, so they must all end before the count
    // is read and the scratch folder goes.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace platform
