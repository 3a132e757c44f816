// Points the named events at a fresh private runtime folder for one test and removes it
// afterwards, so tests never see each other's events nor the user's.
#pragma once

#include <gtest/gtest.h>

#include <string>

class ScratchRuntime : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string runtime_;
};

// True once the thread (task) is asleep in the kernel, seen three times in a row; false
// after the timeout. A waiter that has announced itself is then inside its wait.
bool WaitUntilAsleep(int pid, int tid, int timeoutMs);
