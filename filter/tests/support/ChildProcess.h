// Runs a helper program with the test's environment and waits for it, bounded.
#pragma once

#include <string>
#include <vector>

namespace filtertest {

struct ChildResult {
    bool started = false;
    bool exited = false;  // normally, within the time limit
    int exitCode = -1;
    std::string output;  // standard output
};

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     int timeoutMs = 20000);

}  // namespace filtertest
