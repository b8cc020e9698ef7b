#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// Runs a program of ours in a child process and collects what it writes to
// its standard output, for readers of outside files whose library cannot be
// trusted with damaged input: whatever goes wrong in the child (a crash, a
// runaway loop, a flood of output) ends the child, never the caller.
namespace platform {

struct ChildOutput {
    enum class Outcome {
        Exited,        // ended by itself; exitCode says how
        Crashed,       // ended by a signal; signal says which
        TimedOut,      // killed after the time-out
        TooMuchOutput, // killed when its output passed the bound
        NotStarted,
    };
    Outcome outcome = Outcome::NotStarted;
    int exitCode = -1;
    int signal = 0;
    std::string output;
};

// The program is started directly (no shell, no search of PATH) with the
// arguments as given, standard input and error on /dev/null. It is killed
// when it writes more than maxOutput bytes or runs longer than timeout.
ChildOutput runForOutput(const std::string& program, const std::vector<std::string>& arguments,
                         std::size_t maxOutput, std::chrono::milliseconds timeout);

} // namespace platform
