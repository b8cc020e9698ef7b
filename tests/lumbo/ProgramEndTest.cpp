#include "ShippedDefaults.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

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

TEST(ProgramEndTest, AProgramEndsAsItSaysWhateverStateItLeavesTheSdkIn)
{
    const lumbo_test::ShippedDefaults defaults;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The simulated board the SDK makes for a program of its own.
    environment.remove("KVZ_SIMULATED_BOARD");
    for (const Ending& ending : kEndings) {
        SCOPED_TRACE(std::string(ending.state) + ", " + ending.how);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(LUMBO_EXITING_PROGRAM, {QString::fromStdString(defaults.settings()), ending.state, ending.how,
                                              QString::number(ending.status)});
        ASSERT_TRUE(program.waitForFinished(120000));
        const std::string said = program.readAllStandardError().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said;
        EXPECT_EQ(program.exitCode(), ending.status) << said;
    }
}

} // namespace
