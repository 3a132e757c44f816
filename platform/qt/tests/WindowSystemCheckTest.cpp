// The start-up guard ignores SIGPIPE only while the window system's connection is made:
// afterwards the programs started from ours get the default action again, as they expect.
#include <gtest/gtest.h>

#include "platform/qt/WindowSystemCheck.h"

#include <sys/wait.h>

#include <cstdlib>

namespace {

// Whether a shell that sends itself SIGPIPE is ended by it.
bool ChildDiesOfSigpipe() {
    const int status = std::system("/bin/sh -c 'kill -PIPE $$; exit 0'");
    return WIFSIGNALED(status) ? WTERMSIG(status) == SIGPIPE
                               : WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGPIPE;
}

TEST(WindowSystemCheckTest, ChildrenStartedAfterStartUpDieOfSigpipeAsUsual) {
    platform::qt::EndWithoutWindowSystemAs(0);
    EXPECT_FALSE(ChildDiesOfSigpipe()) << "ignored while the connection is made";
    platform::qt::WindowSystemStarted();
    EXPECT_TRUE(ChildDiesOfSigpipe());
}

}  // namespace
