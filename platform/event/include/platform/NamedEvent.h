// Stand-in for the desktop platform's named manual-reset event objects
// (CreateEventA with a name, OpenEventA with EVENT_MODIFY_STATE, SetEvent, ResetEvent,
// WaitForSingleObject, CloseHandle).
//
// Kept: manual reset; created non-signalled by the first creator, opened by later ones;
// OpenForSetting fails when no live process holds the event (as the platform's object
// disappears with its last handle); one Set releases every thread waiting at that moment
// in every process, even when one of them resets the event before the others run; a
// waiter or holder that dies leaves the event fully usable. The name is private to the
// user: its files live in a 0700 folder under $XDG_RUNTIME_DIR (or /tmp/palisar-<uid>
// when that is unset) with mode 0600, so another user can neither open nor set it.
//
// Not kept: auto-reset events, unnamed events, security attributes, inheritance,
// WaitForMultipleObjects.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace platform {

class NamedEvent {
public:
    enum class WaitResult { Signalled, TimedOut, Failed };

    // CreateEventA(nullptr, TRUE, FALSE, name): creates the event or opens the existing one.
    static std::unique_ptr<NamedEvent> CreateOrOpen(const std::string& name);
    // OpenEventA(EVENT_MODIFY_STATE, FALSE, name): nullptr when no process holds the event.
    static std::unique_ptr<NamedEvent> OpenForSetting(const std::string& name);

    ~NamedEvent();
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    bool Set();
    bool Reset();
    // Returns when the event is signalled, or when a Set happened after the wait began.
    WaitResult Wait();
    WaitResult WaitFor(std::chrono::milliseconds timeout);

    struct State;

private:
    explicit NamedEvent(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Folder that holds the events' files (created 0700 on demand).
std::string NamedEventFolder();

}  // namespace platform
