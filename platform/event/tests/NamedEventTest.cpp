// Named events within one process: state changes, opening, names and file rights.
#include "ScratchRuntime.h"
#include "platform/NamedEvent.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using platform::NamedEvent;
using Result = NamedEvent::WaitResult;
using NamedEventTest = ScratchRuntime;

constexpr const char* kName = "REREAD_PALISAR_CONFIG";

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST_F(NamedEventTest, ManualResetEventStaysSetUntilReset) {
    auto event = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->WaitFor(0ms), Result::TimedOut) << "created non-signalled";
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(event->WaitFor(60ms), Result::TimedOut);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 60ms);

    ASSERT_TRUE(event->Set());
    EXPECT_EQ(event->WaitFor(0ms), Result::Signalled);
    EXPECT_EQ(event->Wait(), Result::Signalled) << "waking does not reset it";
    ASSERT_TRUE(event->Set()) << "setting twice is fine";
    ASSERT_TRUE(event->Reset());
    EXPECT_EQ(event->WaitFor(30ms), Result::TimedOut);
    ASSERT_TRUE(event->Reset()) << "resetting twice is fine";
    EXPECT_EQ(event->WaitFor(-5ms), Result::TimedOut);
}

TEST_F(NamedEventTest, SecondCreatorOpensTheSameEventWithoutResettingIt) {
    auto first = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->Set());
    auto second = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->WaitFor(0ms), Result::Signalled);
    ASSERT_TRUE(second->Reset());
    EXPECT_EQ(first->WaitFor(0ms), Result::TimedOut);

    auto other = NamedEvent::CreateOrOpen("OTHER_EVENT");
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(first->Set());
    EXPECT_EQ(other->WaitFor(0ms), Result::TimedOut) << "names are separate events";
}

TEST_F(NamedEventTest, OpenForSettingFindsOnlyAnEventSomeoneHolds) {
    EXPECT_EQ(NamedEvent::OpenForSetting(kName), nullptr) << "never created";
    auto holder = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(holder, nullptr);
    auto setter = NamedEvent::OpenForSetting(kName);
    ASSERT_NE(setter, nullptr);
    ASSERT_TRUE(setter->Set());
    EXPECT_EQ(holder->WaitFor(0ms), Result::Signalled);
    EXPECT_EQ(setter->WaitFor(0ms), Result::Failed) << "opened for setting only";

    holder.reset();
    setter.reset();
    EXPECT_EQ(NamedEvent::OpenForSetting(kName), nullptr) << "last handle closed";

    // A new first creator starts afresh, non-signalled, although the last state was set.
    auto again = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->WaitFor(0ms), Result::TimedOut);
}

TEST_F(NamedEventTest, ASetterHandleKeepsTheEventAlive) {
    auto holder = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(holder, nullptr);
    auto setter = NamedEvent::OpenForSetting(kName);
    ASSERT_NE(setter, nullptr);
    ASSERT_TRUE(setter->Set());
    holder.reset();
    auto reopened = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->WaitFor(0ms), Result::Signalled) << "not a new event";
}

TEST_F(NamedEventTest, UnsafeNamesAreRefused) {
    for (const std::string& name :
         std::vector<std::string>{"", "a/b", "../escape", ".hidden", "with space", "new\nline",
                                  "back\\slash", "Global\\REREAD", std::string(129, 'n')}) {
        EXPECT_EQ(NamedEvent::CreateOrOpen(name), nullptr) << name;
        EXPECT_EQ(NamedEvent::OpenForSetting(name), nullptr) << name;
    }
    EXPECT_NE(NamedEvent::CreateOrOpen(std::string(128, 'n')), nullptr);
    EXPECT_NE(NamedEvent::CreateOrOpen("a.b-c_9"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(runtime_ + "/escape.lock"));
}

TEST_F(NamedEventTest, FolderAndFilesArePrivate) {
    auto event = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(event->Set());
    std::string folder = platform::NamedEventFolder();
    EXPECT_EQ(folder, runtime_ + "/palisar-events");
    EXPECT_EQ(ModeOf(folder), 0700u);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(ModeOf(entry.path()), 0600u) << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 3) << "lock, holders and state";

    // Rights opened up by someone are taken back.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_NE(NamedEvent::CreateOrOpen(kName), nullptr);
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST_F(NamedEventTest, SymlinkedFolderOrFileIsRefused) {
    std::string elsewhere = runtime_ + "/elsewhere";
    ASSERT_TRUE(std::filesystem::create_directory(elsewhere));
    ASSERT_EQ(symlink(elsewhere.c_str(), (runtime_ + "/palisar-events").c_str()), 0);
    EXPECT_EQ(platform::NamedEventFolder(), "");
    EXPECT_EQ(NamedEvent::CreateOrOpen(kName), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));

    ASSERT_EQ(unlink((runtime_ + "/palisar-events").c_str()), 0);
    ASSERT_NE(platform::NamedEventFolder(), "");
    std::string target = elsewhere + "/planted";
    std::ofstream(target) << "x";
    ASSERT_EQ(
        symlink(target.c_str(), (platform::NamedEventFolder() + "/" + kName + ".lock").c_str()), 0);
    EXPECT_EQ(NamedEvent::CreateOrOpen(kName), nullptr);
}

TEST_F(NamedEventTest, DamagedStateFileIsRepairedBySet) {
    auto event = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(event, nullptr);
    std::ofstream(platform::NamedEventFolder() + "/" + kName + ".state") << "garbage";
    EXPECT_EQ(event->WaitFor(20ms), Result::TimedOut);
    ASSERT_TRUE(event->Set());
    EXPECT_EQ(event->WaitFor(0ms), Result::Signalled);
}

}  // namespace
