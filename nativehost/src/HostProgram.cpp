/*
 * Runs the host on two threads: the main one publishes the settings, then polls the browser's
 * input and the mailbox, while a second waits for the reload event and loads. Only the main thread
 * uses the session and writes to the output, so frames cannot interleave; the loader passes its
 * results through the mailbox. A status of 1 ends the loop, and the second thread is joined before
 * the objects it refers to go away.
 */
#include "nativehost/HostProgram.h"

#include "config/ConfigLocation.h"
#include "nativehost/Framing.h"
#include "nativehost/HostSession.h"
#include "platform/NamedEvent.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <variant>

namespace nativehost {
namespace {

// How often the reload thread looks whether the program is ending.
constexpr std::chrono::milliseconds kStopCheck{250};

struct LoadBegan {};
using Note = std::variant<LoadBegan, HostSettings>;

// What the reload thread hands to the main loop, and the descriptor that wakes it.
class Mailbox {
public:
    // Nonblocking, so that Take returns at once when the counter is zero instead of stalling the
    // main loop.
    Mailbox() : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Mailbox() {
        if (wake_ >= 0) close(wake_);
    }
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    bool Ok() const { return wake_ >= 0; }
    int WakeDescriptor() const { return wake_; }

    // Called on the reload thread. The note is queued before the counter is raised, so a main loop
    // woken by it finds the note.
    void Post(Note note) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            notes_.push_back(std::move(note));
        }
        const std::uint64_t one = 1;
        (void)!write(wake_, &one, sizeof one);
    }
    // Clears the counter before emptying the queue. In the other order, a note posted between the
    // two steps would lose its wake-up and lie there until the next one. This way the worst case
    // is a wake-up that finds the queue empty.
    std::deque<Note> Take() {
        std::uint64_t count = 0;
        (void)!read(wake_, &count, sizeof count);
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(notes_, {});
    }

private:
    int wake_;
    std::mutex mutex_;
    std::deque<Note> notes_;
};

// Waits on the reload event; at each set it resets it, tells the main loop that a load
// began, loads and hands over the settings. One load at a time, the latest save last.
void WatchReloads(platform::NamedEvent& event, Mailbox& mailbox, std::string password,
                  const std::atomic<bool>& stop) {
    // The wait is cut into 250 ms slices because setting stop does not wake the event.
    while (!stop.load(std::memory_order_acquire)) {
        const auto result = event.WaitFor(kStopCheck);
        if (result == platform::NamedEvent::WaitResult::TimedOut) continue;
        if (result == platform::NamedEvent::WaitResult::Failed) {
            std::fprintf(stderr, "palisar-native-host: the reload event failed; no reloads\n");
            return;
        }
        // Reset comes before the load: a save made while loading sets the event again and leads to
        // another load. Resetting afterwards would wipe out that signal.
        event.Reset();
        mailbox.Post(LoadBegan{});
        HostSettings settings = LoadConfiguredSettings(password);
        if (!settings.loaded)
            std::fprintf(stderr, "palisar-native-host: settings not reloaded: %s\n",
                         settings.error.c_str());
        // Copied before settings is moved away. The next load gets it as the previous password,
        // which a failed load hands back unchanged.
        password = settings.passwordText;
        mailbox.Post(std::move(settings));
    }
}

// A write may take only part of the bytes: if 10 of 30 go out, the loop goes on with the other 20.
// An interrupted write is retried; another error gives false with the frame possibly half sent.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

int RunHost(int input, int output) {
    // A browser that went away makes writes fail with EPIPE instead of ending the program
    // before it can stop its thread.
    std::signal(SIGPIPE, SIG_IGN);

    Mailbox mailbox;
    if (!mailbox.Ok()) {
        std::perror("palisar-native-host: eventfd");
        return 1;
    }
    HostSession session(
        [output](std::string_view message) { return WriteAll(output, Frame(message)); });

    // The event exists before the first load, so a save during that load is not missed.
    std::unique_ptr<platform::NamedEvent> event =
        platform::NamedEvent::CreateOrOpen(config::ReloadEventName);
    if (!event)
        std::fprintf(stderr, "palisar-native-host: the reload event cannot be made; no reloads\n");

    const HostSettings first = LoadConfiguredSettings({});
    if (!first.loaded)
        std::fprintf(stderr, "palisar-native-host: settings not loaded: %s\n", first.error.c_str());
    // If this first sending fails, neither the thread nor the loop below starts.
    int status = session.Publish(first) ? 0 : 1;

    std::atomic<bool> stop{false};
    std::thread watcher;
    if (event && status == 0) {
        // The event, mailbox and stop flag go in by reference, so each must outlive the thread;
        // the password is copied.
        watcher = std::thread(WatchReloads, std::ref(*event), std::ref(mailbox), first.passwordText,
                              std::cref(stop));
    }

    FrameReader reader;
    char buffer[64 * 1024];
    while (status == 0) {
        pollfd fds[2] = {{input, POLLIN, 0}, {mailbox.WakeDescriptor(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            status = 1;
            break;
        }
        // Notes are handled before input, so a password message read in the same round is checked
        // against the newly published settings.
        if (fds[1].revents & POLLIN) {
            for (Note& note : mailbox.Take()) {
                const bool ok = std::holds_alternative<LoadBegan>(note)
                                    ? session.Loading()
                                    : session.Publish(std::get<HostSettings>(note));
                if (!ok) status = 1;
            }
        }
        // A closed pipe can report POLLHUP without POLLIN; reading then returns 0 and ends the
        // loop, where ignoring it would make poll return at once over and over.
        if (status != 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = read(input, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The browser closed the channel: the normal end.
            if (reader.InsideFrame())
                std::fprintf(stderr, "palisar-native-host: the last message was cut off\n");
            break;
        }
        if (!reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)))) {
            std::fprintf(stderr, "palisar-native-host: a message longer than %zu bytes\n",
                         kMaxIncomingMessage);
            status = 1;
            break;
        }
        // One read can complete several messages or none, so the queue is drained before polling
        // again.
        while (std::optional<std::string> message = reader.Next()) {
            const HostSession::Outcome outcome = session.OnMessage(*message);
            if (outcome == HostSession::Outcome::Malformed)
                std::fprintf(stderr, "palisar-native-host: a message not of the protocol\n");
            if (outcome == HostSession::Outcome::Broken) {
                status = 1;
                // Leaves only the inner loop; the status set above ends the outer one.
                break;
            }
        }
    }
    // The flag must be set before the join, or the join would not return. It waits for the current
    // slice or a load in progress, and a std::thread destroyed while joinable would terminate the
    // program.
    stop.store(true, std::memory_order_release);
    if (watcher.joinable()) watcher.join();
    return status;
}

}  // namespace nativehost
