// Named events within one process: state changes, opening, names and file rights.
#include "platform/NamedEvent.h"
#include "testsupport/ScratchUserFixture.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::NamedEvent;
using Result = NamedEvent::WaitResult;
using NamedEventTest = testsupport::ScratchUserFixture;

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
    EXPECT_FALSE(std::filesystem::exists(user_.RuntimeDir().string() + "/escape.lock"));
}

TEST_F(NamedEventTest, FolderAndFilesArePrivate) {
    auto event = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(event->Set());
    std::string folder = platform::NamedEventFolder();
    EXPECT_EQ(folder, user_.RuntimeDir().string() + "/palisar-events");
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

// A link put where the folder or a file of the event belongs is never followed: it is
// moved out of the way and a real one made in its place, and what it pointed to stays as
// it was.
TEST_F(NamedEventTest, SymlinkedFolderOrFileIsReplacedNotFollowed) {
    const std::string elsewhere = user_.RuntimeDir().string() + "/elsewhere";
    const std::string folder = user_.RuntimeDir().string() + "/palisar-events";
    ASSERT_TRUE(std::filesystem::create_directory(elsewhere));
    ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0);
    EXPECT_EQ(platform::NamedEventFolder(), folder);
    EXPECT_FALSE(std::filesystem::is_symlink(folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_NE(NamedEvent::CreateOrOpen(kName), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));

    const std::string target = elsewhere + "/planted";
    std::ofstream(target) << "x";
    const std::string lock = folder + "/" + kName + ".lock";
    ASSERT_EQ(unlink(lock.c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), lock.c_str()), 0);
    auto event = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(event->Set());
    EXPECT_EQ(event->WaitFor(0ms), Result::Signalled);
    EXPECT_FALSE(std::filesystem::is_symlink(lock));
    std::ifstream in(target);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              "x");
}

TEST_F(NamedEventTest, DamagedStateFileIsRepairedBySet) {
    auto event = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(event, nullptr);
    std::ofstream(platform::NamedEventFolder() + "/" + kName + ".state") << "garbage";
    EXPECT_EQ(event->WaitFor(20ms), Result::TimedOut);
    ASSERT_TRUE(event->Set());
    EXPECT_EQ(event->WaitFor(0ms), Result::Signalled);
}

// Ways the state file can be found damaged: deleted by a cleaner, overwritten, or replaced
// by something that is not a file of ours.
struct Damage {
    const char* name;
    void (*apply)(const std::string& stateFile, const std::string& scratch);
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

const Damage kDamages[] = {
    {"Deleted", [](const std::string& file, const std::string&) { unlink(file.c_str()); }},
    {"Garbage",
     [](const std::string& file, const std::string&) { std::ofstream(file) << "garbage\n"; }},
    {"Truncated", [](const std::string& file, const std::string&) { truncate(file.c_str(), 5); }},
    {"EmptyFolder",
     [](const std::string& file, const std::string&) {
         unlink(file.c_str());
         mkdir(file.c_str(), 0700);
     }},
    {"FolderWithContent",
     [](const std::string& file, const std::string&) {
         unlink(file.c_str());
         mkdir(file.c_str(), 0700);
         std::ofstream(file + "/inside") << "x";
     }},
    {"Fifo",
     [](const std::string& file, const std::string&) {
         unlink(file.c_str());
         mkfifo(file.c_str(), 0600);
     }},
    {"SymlinkElsewhere",
     [](const std::string& file, const std::string& scratch) {
         std::string target = scratch + "/planted-state";
         std::ofstream(target) << "generation=7 signalled=1\n";
         unlink(file.c_str());
         symlink(target.c_str(), file.c_str());
     }},
};

class DamagedStateTest : public testsupport::ScratchUserFixture,
                         public ::testing::WithParamInterface<Damage> {
protected:
    std::string StateFile() const { return platform::NamedEventFolder() + "/" + kName + ".state"; }
    void Damage() const { GetParam().apply(StateFile(), user_.RuntimeDir().string()); }

    // Runs fn on its own thread; a call that does not return in time is reported, then set
    // free: a FIFO in place of the state gets a writer, which ends the blocked open, and is
    // removed so that nothing after it blocks again.
    template <typename Fn>
    auto Bounded(Fn fn, const char* what) -> decltype(fn()) {
        auto future = std::async(std::launch::async, fn);
        if (future.wait_for(5s) == std::future_status::ready) return future.get();
        ADD_FAILURE() << what << " blocked";
        Unblock();
        return future.get();
    }
    void Unblock() const {
        int writer = open(StateFile().c_str(), O_WRONLY | O_NONBLOCK);
        std::this_thread::sleep_for(100ms);
        if (writer >= 0) close(writer);
        unlink(StateFile().c_str());
    }

    // The state file is a regular file of ours holding a state (read without blocking).
    bool StateIsWhole() const {
        struct stat info {};
        if (lstat(StateFile().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
        std::ifstream in(StateFile());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.rfind("generation=", 0) == 0 && text.find(" signalled=") != std::string::npos;
    }

    // The state file is a regular file again, and whatever was planted elsewhere is untouched.
    void ExpectRepaired() const {
        struct stat info {};
        ASSERT_EQ(lstat(StateFile().c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        if (std::string(GetParam().name) == "SymlinkElsewhere") {
            std::ifstream in(user_.RuntimeDir().string() + "/planted-state");
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            EXPECT_EQ(text, "generation=7 signalled=1\n");
        }
    }
};

// The editor's save opens the event for setting: it must neither lose its signal nor hang.
TEST_P(DamagedStateTest, ASetterStillReachesTheHolder) {
    auto holder = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(holder, nullptr);
    Damage();
    auto setter = Bounded([] { return NamedEvent::OpenForSetting(kName); }, "OpenForSetting");
    ASSERT_NE(setter, nullptr) << "the signal would be lost";
    ASSERT_TRUE(Bounded([&] { return setter->Set(); }, "Set"));
    EXPECT_EQ(holder->WaitFor(0ms), Result::Signalled);
    ExpectRepaired();
    ASSERT_TRUE(holder->Reset());
    ASSERT_TRUE(setter->Set()) << "and every later save's too";
    EXPECT_EQ(holder->WaitFor(0ms), Result::Signalled);
}

// A waiter returns by its own time-out at the latest, repairs the state, and later saves
// wake it as before.
TEST_P(DamagedStateTest, AWaiterKeepsItsTimeOutAndRepairsTheState) {
    auto holder = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(holder, nullptr);
    Damage();
    const auto before = std::chrono::steady_clock::now();
    Result result = Bounded([&] { return holder->WaitFor(200ms); }, "WaitFor");
    EXPECT_NE(result, Result::Failed);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);
    ExpectRepaired();
    auto setter = NamedEvent::OpenForSetting(kName);
    ASSERT_NE(setter, nullptr);
    ASSERT_TRUE(setter->Reset());
    EXPECT_EQ(holder->WaitFor(0ms), Result::TimedOut);
    ASSERT_TRUE(setter->Set());
    EXPECT_EQ(holder->WaitFor(0ms), Result::Signalled);
}

// Damage while a waiter sleeps: the waiter makes the state whole again by itself and
// waits on (no reload for nothing); the next save wakes it.
TEST_P(DamagedStateTest, DamageDuringAWaitIsRepairedByTheWaiter) {
    auto holder = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(holder, nullptr);
    auto waiting = std::async(std::launch::async, [&] { return holder->WaitFor(20s); });
    std::this_thread::sleep_for(100ms);
    Damage();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!StateIsWhole() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    if (!StateIsWhole()) {
        ADD_FAILURE() << "the waiter left the state damaged";
        Unblock();
        ASSERT_TRUE(holder->Set());  // sets it free
        waiting.wait();
        return;
    }
    ExpectRepaired();
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout) << "woke without a save";
    auto setter = NamedEvent::OpenForSetting(kName);
    ASSERT_NE(setter, nullptr);
    ASSERT_TRUE(setter->Set());
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), Result::Signalled);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStateTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// A cleaner of old files may take all three files while a browser waits: the waiter makes
// them again and waits on, so the next save still reaches it.
TEST_F(NamedEventTest, DeletedEventFilesAreMadeAgainByTheWaiter) {
    auto holder = NamedEvent::CreateOrOpen(kName);
    ASSERT_NE(holder, nullptr);
    auto waiting = std::async(std::launch::async, [&] { return holder->WaitFor(20s); });
    std::this_thread::sleep_for(100ms);
    const std::string files = platform::NamedEventFolder() + "/" + kName;
    for (const char* suffix : {".state", ".holders", ".lock"})
        ASSERT_EQ(unlink((files + suffix).c_str()), 0);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    const auto remade = [&] {
        return std::filesystem::exists(files + ".holders") &&
               std::filesystem::exists(files + ".state");
    };
    while (!remade() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    if (!remade()) {
        ADD_FAILURE() << "the waiter did not make the files again";
        ASSERT_TRUE(holder->Set());  // sets it free
        waiting.wait();
        return;
    }
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout) << "woke without a save";
    auto setter = NamedEvent::OpenForSetting(kName);
    ASSERT_NE(setter, nullptr) << "the holder is known again";
    ASSERT_TRUE(setter->Set());
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), Result::Signalled);
}

}  // namespace
