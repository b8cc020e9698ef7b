#include "platform/ChildOutput.h"

#include "Eventually.h"

#include <gtest/gtest.h>

#include <csignal>

using platform::ChildOutput;
using namespace std::chrono_literals;

TEST(ChildOutputTest, OutputAndExitCodeOfAChildThatEnds)
{
    const ChildOutput run = platform::runForOutput("/bin/sh", {"-c", "printf 'a\\nb'; exit 3"}, 1024, 30s);
    EXPECT_EQ(run.outcome, ChildOutput::Outcome::Exited);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.output, "a\nb");
}

TEST(ChildOutputTest, CrashFloodAndHangEndTheChildNotTheCaller)
{
    const ChildOutput crashed = platform::runForOutput("/bin/sh", {"-c", "echo x; kill -SEGV $$"}, 1024, 30s);
    EXPECT_EQ(crashed.outcome, ChildOutput::Outcome::Crashed);
    EXPECT_EQ(crashed.signal, SIGSEGV);

    const ChildOutput flood = platform::runForOutput("/usr/bin/yes", {}, 100000, 30s);
    EXPECT_EQ(flood.outcome, ChildOutput::Outcome::TooMuchOutput);
    EXPECT_LE(flood.output.size(), 100000u);

    const auto start = std::chrono::steady_clock::now();
    // Children that would outlive any loaded machine's delay by far.
    const ChildOutput hung = platform::runForOutput("/bin/sleep", {"600"}, 1024, 300ms);
    EXPECT_EQ(hung.outcome, ChildOutput::Outcome::TimedOut);
    // Output closed but the child lingers: the same time-out holds.
    const ChildOutput lingering = platform::runForOutput("/bin/sh", {"-c", "exec >&- && exec sleep 600"}, 1024, 300ms);
    EXPECT_EQ(lingering.outcome, ChildOutput::Outcome::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kvztest::kPatience);

    EXPECT_EQ(platform::runForOutput("/no/such/program", {}, 1024, 30s).outcome, ChildOutput::Outcome::NotStarted);
}
