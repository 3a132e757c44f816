// Damage to any file of the event, or to its folder, while a filter's reload thread waits:
// every later save must still reach that thread, as a save of the editor gives the signal
// (NamedEvent::Signal). Each kind prints how many of its saves reached the waiter.
#include "platform/NamedEvent.h"
#include "testsupport/ScratchUserFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::NamedEvent;

constexpr const char* kName = "REREAD_PALISAR_CONFIG";
constexpr int kSaves = 5;

// One kind of damage, run as its own test case. The `files` argument is the folder, a slash and
// the event name, to which a case adds ".lock", ".holders" or ".state". The lambdas in the table
// capture nothing, which is what lets them convert to this plain function pointer.
struct Damage {
    const char* name;
    // folder: the event's folder; name: its files' common part; scratch: a folder of the
    // user's outside it.
    void (*apply)(const std::string& folder, const std::string& files, const std::string& scratch);
};

// GoogleTest finds this by its argument type and prints the name where it would otherwise dump the
// bytes of the struct.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// The old file has to go first, because mkfifo and mkdir both fail when the name is already taken.
void Replace(const std::string& file, void (*make)(const std::string&)) {
    unlink(file.c_str());
    make(file);
}
void Fifo(const std::string& file) { mkfifo(file.c_str(), 0600); }

// As rm -r does it, again while the waiter makes its files anew inside: until it is gone.
void RemoveFolder(const std::string& folder) {
    // The waiter may add files between two passes, so existence is asked again each time. The
    // error_code form keeps a lost race from throwing, and the bound of 1000 keeps the loop
    // finite.
    for (int attempt = 0; attempt < 1000 && std::filesystem::exists(folder); ++attempt) {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
}
void Folder(const std::string& file) { mkdir(file.c_str(), 0700); }

const Damage kDamages[] = {
    {"LockFileAFifo", [](const std::string&, const std::string& files,
                         const std::string&) { Replace(files + ".lock", Fifo); }},
    {"LockFileAFolder", [](const std::string&, const std::string& files,
                           const std::string&) { Replace(files + ".lock", Folder); }},
    {"LockFileALink",
     [](const std::string&, const std::string& files, const std::string& scratch) {
         std::ofstream(scratch + "/planted") << "x";
         unlink((files + ".lock").c_str());
         symlink((scratch + "/planted").c_str(), (files + ".lock").c_str());
     }},
    {"HoldersFileAFifo", [](const std::string&, const std::string& files,
                            const std::string&) { Replace(files + ".holders", Fifo); }},
    {"HoldersFileAFolder", [](const std::string&, const std::string& files,
                              const std::string&) { Replace(files + ".holders", Folder); }},
    {"HoldersFileRenamedOver",
     [](const std::string& folder, const std::string& files, const std::string&) {
         // Unlike Replace, a rename swaps the file in one step, so the waiter never finds the name
         // missing, only a different kind of file under it.
         mkfifo((folder + "/fifo").c_str(), 0600);
         rename((folder + "/fifo").c_str(), (files + ".holders").c_str());
     }},
    {"StateFileAFifo", [](const std::string&, const std::string& files,
                          const std::string&) { Replace(files + ".state", Fifo); }},
    {"EveryFileDeleted",
     [](const std::string&, const std::string& files, const std::string&) {
         for (const char* suffix : {".state", ".holders", ".lock"})
             unlink((files + suffix).c_str());
     }},
    {"FolderRemoved", [](const std::string& folder, const std::string&,
                         const std::string&) { RemoveFolder(folder); }},
    {"FolderReplacedByALink",
     [](const std::string& folder, const std::string&, const std::string& scratch) {
         // symlink fails on an existing name, so the real folder must be gone before the link
         // takes its place.
         RemoveFolder(folder);
         std::filesystem::create_directory(scratch + "/elsewhere");
         symlink((scratch + "/elsewhere").c_str(), folder.c_str());
     }},
    {"FolderMovedAway",
     [](const std::string& folder, const std::string&, const std::string&) {
         // The files stay whole under the new name, so descriptors already open on them still work
         // although the old path no longer leads there.
         rename(folder.c_str(), (folder + ".old").c_str());
     }},
};

// A filter's reload thread: waits, resets, counts a reload, and waits again.
class ReloadThread {
public:
    // The thread starts in the constructor's body, when every member it uses has been initialised.
    // If the event cannot be opened no thread is started, and Started() tells the test so.
    ReloadThread() : event_(NamedEvent::CreateOrOpen(kName)) {
        if (event_) thread_ = std::thread([this] { Run(); });
    }
    // Run looks at stop_ between waits of 100 ms, so the join is short. Destroying a thread that
    // is still joinable would end the whole program.
    ~ReloadThread() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    ReloadThread(const ReloadThread&) = delete;
    ReloadThread& operator=(const ReloadThread&) = delete;

    bool Started() const { return event_ != nullptr; }
    int Reloads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return reloads_;
    }
    // Whether the count passes `count` within the time.
    bool WaitForReloads(int count, std::chrono::milliseconds within) {
        // `count` is a total since the start, not an increase. The predicate is checked before
        // sleeping and after each wake-up, so a reload already counted returns at once and a
        // spurious wake-up does no harm.
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, within, [&] { return reloads_ >= count; });
    }

private:
    void Run() {
        while (!stop_) {
            // A time-out and a failure both go round again, so only a signal is counted as a
            // reload.
            if (event_->WaitFor(100ms) != NamedEvent::WaitResult::Signalled) continue;
            // The reset comes before the count because the test sends its next save once it sees
            // the count. In the other order this Reset could wipe out that new signal.
            event_->Reset();
            std::lock_guard<std::mutex> lock(mutex_);
            ++reloads_;
            changed_.notify_all();
        }
    }

    std::unique_ptr<NamedEvent> event_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_, as the worker writes it while the test reads it.
    int reloads_ = 0;
    std::thread thread_;
};

class DamageTest : public testsupport::ScratchUserFixture,
                   public ::testing::WithParamInterface<Damage> {};

TEST_P(DamageTest, EverySaveAfterTheDamageReachesTheWaitingFilter) {
    ReloadThread filter;
    ASSERT_TRUE(filter.Started());
    ASSERT_TRUE(NamedEvent::Signal(kName).value_or(false)) << "held before the damage";
    ASSERT_TRUE(filter.WaitForReloads(1, 5s));
    std::this_thread::sleep_for(50ms);  // waiting again

    const std::string folder = platform::NamedEventFolder();
    GetParam().apply(folder, folder + "/" + kName, user_.Path().string());
    int reached = 0;
    for (int save = 1; save <= kSaves; ++save) {
        const platform::Result<bool> signalled = NamedEvent::Signal(kName);
        EXPECT_TRUE(signalled) << (signalled ? "" : signalled.error().Message());
        // One reload came before the damage, so save 3 needs a total of 4. A lost save leaves the
        // total one behind, so the saves after it fall short as well.
        if (filter.WaitForReloads(1 + save, 10s)) ++reached;
        std::this_thread::sleep_for(20ms);
    }
    std::printf("%-24s %d of %d saves after the damage reached the waiting filter\n",
                GetParam().name, reached, kSaves);
    EXPECT_EQ(reached, kSaves);
    // Exactly 6 with five saves: a waiter woken by the damage itself would push the total higher
    // and fail here.
    EXPECT_EQ(filter.Reloads(), 1 + kSaves) << "no reload without a save";
    // The event is held again: an editor that asks finds a running filter.
    EXPECT_TRUE(NamedEvent::Signal(kName).value_or(false));
    EXPECT_NE(NamedEvent::OpenForSetting(kName), nullptr);
    // The seventh reload belongs to the Signal just above; opening a handle for setting does not
    // signal by itself.
    EXPECT_TRUE(filter.WaitForReloads(2 + kSaves, 10s));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamageTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
