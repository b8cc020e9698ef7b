#include "OutsideProgramEnvironment.h"
#include "ShippedDefaults.h"

#include "platform/ScratchFolder.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Ending {
    const char* state;
    const char* how;
    int status;
};

// Every state a program can leave the SDK in, and every way of ending it:
// the program ends with its own status, without lumboShutdown or with it
// registered at exit before or after the start-up.
constexpr Ending kEndings[] = {
    {"started", "return", 0},      {"probe", "exit", 3},     {"ready", "atexit-before", 4},
    {"stopped", "atexit-after", 5}, {"imaging", "exit", 6}, {"imaging", "atexit-before", 7},
};

// exit() from within a callback, on the SDK's own threads, with lumboShutdown
// registered after the start-up (refused there) or not at all.
constexpr Ending kCallbackEndings[] = {
    {"imaging", "exit-in-display", 8},
    {"imaging", "exit-in-raw", 9},
};

// A child forked in each state calls the SDK and ends with its own status;
// the parent then ends as it says.
constexpr Ending kForkEndings[] = {
    {"started", "fork-exit", 20}, {"ready", "fork-return", 21}, {"imaging", "fork-exit", 22},
    {"imaging", "fork-return", 23}, {"stopped", "fork-exit", 24},
    // Forked while started, refused a start-up of its own after the
    // parent shut down.
    {"started", "fork-init", 25},
};

// Runs the exiting program to the ending; what it said on its error stream.
std::string endAs(const lumbo_test::ShippedDefaults& defaults, const Ending& ending)
{
    QProcess program;
    program.setProcessEnvironment(outsideProgramEnvironment());
    program.start(LUMBO_EXITING_PROGRAM, {QString::fromStdString(defaults.settings()), ending.state, ending.how,
                                          QString::number(ending.status)});
    EXPECT_TRUE(program.waitForFinished(120000)) << "the program never ended";
    const std::string said = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(program.exitCode(), ending.status) << said;
    return said;
}

TEST(ProgramEndTest, AProgramEndsAsItSaysWhateverStateItLeavesTheSdkIn)
{
    const lumbo_test::ShippedDefaults defaults;
    for (const Ending& ending : kEndings) {
        SCOPED_TRACE(std::string(ending.state) + ", " + ending.how);
        endAs(defaults, ending);
    }
}

TEST(ProgramEndTest, ExitInACallbackEndsTheProgramWithItsStatus)
{
    const lumbo_test::ShippedDefaults defaults;
    for (const Ending& ending : kCallbackEndings) {
        SCOPED_TRACE(ending.how);
        endAs(defaults, ending);
    }
}

TEST(ProgramEndTest, AForkedChildIsRefusedAndEndsWithItsOwnStatus)
{
    const lumbo_test::ShippedDefaults defaults;
    for (const Ending& ending : kForkEndings) {
        SCOPED_TRACE(std::string(ending.state) + ", " + ending.how);
        const std::string said = endAs(defaults, ending);
        EXPECT_NE(said.find("the SDK runs in the process that started it"), std::string::npos) << said;
    }
}

// exit() in every callback, in a signal's handler while the main thread is
// within an export, and on a thread of the program's, with lumboShutdown
// registered at exit after the start-up: the program ends with its status
// within 2 s as the C++ run-time ends it, its exit handler and static
// destructors run and its files whole.
TEST(ProgramEndTest, ExitFromAnyThreadEndsAsTheRunTimeEndsIt)
{
    const lumbo_test::ShippedDefaults defaults;
    const char* const wheres[] = {"pre-run",       "display",    "raw-data", "signal-getter",
                                  "signal-setter", "signal-run", "worker"};
    struct Run {
        const char* where;
        int status;
        ScratchFolder folder;
        QProcess program;
    };
    std::vector<std::unique_ptr<Run>> runs;
    // Side by side: each spends most of its time starting up.
    for (const char* where : wheres) {
        Run& run = *runs.emplace_back(std::make_unique<Run>());
        run.where = where;
        run.status = 30 + static_cast<int>(runs.size());
        run.program.setProcessEnvironment(outsideProgramEnvironment());
        run.program.start(LUMBO_ENDING_PROGRAM, {QString::fromStdString(defaults.settings()), run.where,
                                                QString::number(run.status),
                                                QString::fromStdString(run.folder.path().string())});
    }
    for (const auto& each : runs) {
        Run& run = *each;
        SCOPED_TRACE(run.where);
        EXPECT_TRUE(run.program.waitForFinished(120000)) << "the program never ended";
        const std::string said = run.program.readAllStandardError().toStdString();
        EXPECT_EQ(run.program.exitStatus(), QProcess::NormalExit) << said;
        EXPECT_EQ(run.program.exitCode(), run.status) << said;
        const std::string handler = readFileBytes(run.folder.path() / "handler.txt");
        ASSERT_FALSE(handler.empty()) << "the program's exit handler did not run\n" << said;
        EXPECT_LT(std::stoi(handler), 2000) << "ms from exit() to the program's exit handler";
        for (const char* file : {"stream.txt", "stdio.txt"}) {
            const std::string text = readFileBytes(run.folder.path() / file);
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10000) << file;
            EXPECT_TRUE(text.ends_with("line 9999\n")) << file;
        }
    }
}

// A program without Qt of its own that starts the SDK, selects the convex
// probe, loads its master preset, images B, stops and shuts down, twice
// (the second start-up makes Qt's application anew): after each shut-down
// it has no thread it did not have before the first start-up, the SDK's
// or Qt's.
TEST(ProgramEndTest, AShutDownLeavesNoThreadOfTheSdkOrOfQt)
{
    const lumbo_test::ShippedDefaults defaults;
    QProcess program;
    program.setProcessEnvironment(outsideProgramEnvironment());
    program.start(LUMBO_SHUTDOWN_CYCLES, {QString::fromStdString(defaults.settings()), "2"});
    ASSERT_TRUE(program.waitForFinished(120000));
    const std::string said = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(program.exitCode(), 0) << said;
}

// A program that loads the SDK with dlopen and closes it while imaging:
// the library stays loaded and images on, and opened again it is the same
// SDK, which shuts down (the program's exit codes tell which step failed).
TEST(ProgramEndTest, AClosedLibraryStaysLoadedAndOpensAgainAsTheSameSdk)
{
    const lumbo_test::ShippedDefaults defaults;
    QProcess program;
    program.setProcessEnvironment(outsideProgramEnvironment());
    program.start(LUMBO_RELOADING_PROGRAM, {QString::fromStdString(defaults.settings()), LUMBO_LIBRARY});
    ASSERT_TRUE(program.waitForFinished(120000));
    const std::string said = program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(program.exitCode(), 0) << said;
}

} // namespace
