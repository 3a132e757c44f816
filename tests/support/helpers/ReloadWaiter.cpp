// Test helper: holds the reload event as a filter's reload thread does, says "ready" on
// standard output, and exits 0 when the event is set within the time limit (argv[1], ms),
// else 1.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/NamedEvent.h"

int main(int argc, char** argv) {
    const long ms = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000;
    auto event = platform::NamedEvent::CreateOrOpen("REREAD_PALISAR_CONFIG");
    if (!event) return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    const auto result = event->WaitFor(std::chrono::milliseconds(ms));
    return result == platform::NamedEvent::WaitResult::Signalled ? 0 : 1;
}
