// Test helper that uses a named event from its own process:
//   event_helper hold NAME              opens the event, says "ready", holds it until stdin ends
//   event_helper wait NAME MS [reset]   opens it, says "ready", waits up to MS and says
//                                       "signalled" (then resets it if asked) or "timeout"
// Exit code 0 on success or signal, 1 on timeout, 2 on failure.
#include "platform/NamedEvent.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::string command = argv[1];
    auto event = platform::NamedEvent::CreateOrOpen(argv[2]);
    if (!event) {
        std::printf("failed\n");
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    if (command == "hold") {
        char byte;
        while (read(0, &byte, 1) > 0) {
        }
        return 0;
    }
    if (command != "wait" || argc < 4) return 2;
    auto timeout = std::chrono::milliseconds(std::strtol(argv[3], nullptr, 10));
    auto result = event->WaitFor(timeout);
    if (result == platform::NamedEvent::WaitResult::Signalled) {
        if (argc > 4 && std::string(argv[4]) == "reset" && !event->Reset()) return 2;
        std::printf("signalled\n");
        return 0;
    }
    std::printf(result == platform::NamedEvent::WaitResult::TimedOut ? "timeout\n" : "failed\n");
    return result == platform::NamedEvent::WaitResult::TimedOut ? 1 : 2;
}
