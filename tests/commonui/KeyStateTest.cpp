#include "commonui/utilsOrvena.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr unsigned char kNumLock = 0x90;

std::string outputOf(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string text;
    std::array<char, 512> chunk{};
    while (pipe && std::fgets(chunk.data(), chunk.size(), pipe.get()))
        text += chunk.data();
    return text;
}

// A virtual X server of its own, made the program's display while it runs.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        for (int number = 90; number < 130 && !m_pid; ++number) {
            if (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
                continue;
            const std::string name = ":" + std::to_string(number);
            const pid_t pid = fork();
            if (pid == 0) {
                std::freopen("/dev/null", "w", stderr);
                // -noreset: the state must outlive each short client connection.
                execlp("Xvfb", "Xvfb", name.c_str(), "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
                _exit(127);
            }
            if (pid < 0)
                return;
            m_pid = pid;
            m_name = name;
        }
        if (const char* old = std::getenv("DISPLAY"))
            m_oldDisplay = old;
        setenv("DISPLAY", m_name.c_str(), 1);
        for (int attempt = 0; attempt < 100 && !ready(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~VirtualDisplay()
    {
        if (m_oldDisplay)
            setenv("DISPLAY", m_oldDisplay->c_str(), 1);
        else
            unsetenv("DISPLAY");
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool ready() const { return m_pid > 0 && numLockOn().has_value(); }

    // What the X server's own tool says.
    std::optional<bool> numLockOn() const
    {
        const std::string report = outputOf("xset -display " + m_name + " q 2>/dev/null");
        const std::size_t label = report.find("Num Lock:");
        if (label == std::string::npos)
            return std::nullopt;
        const std::size_t value = report.find_first_not_of(' ', label + 9);
        return report.compare(value, 2, "on") == 0;
    }

private:
    pid_t m_pid = 0;
    std::string m_name;
    std::optional<std::string> m_oldDisplay;
};

} // namespace

TEST(KeyState, TogglesNumLockOnlyWhenItDiffers)
{
    VirtualDisplay display;
    if (!display.ready())
        GTEST_SKIP() << "Xvfb and xset are needed";
    ASSERT_EQ(display.numLockOn(), false);

    utilsOrvena::SetKeyState(kNumLock, 1);
    EXPECT_EQ(display.numLockOn(), true);
    // Already on: a press would turn it off again.
    utilsOrvena::SetKeyState(kNumLock, 5);
    EXPECT_EQ(display.numLockOn(), true);
    utilsOrvena::SetKeyState(kNumLock, 0);
    EXPECT_EQ(display.numLockOn(), false);
    utilsOrvena::SetKeyState(kNumLock, 0);
    EXPECT_EQ(display.numLockOn(), false);
}

TEST(KeyState, WithoutDisplayNothingHappens)
{
    const char* old = std::getenv("DISPLAY");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    unsetenv("DISPLAY");
    utilsOrvena::SetKeyState(kNumLock, 1);
    utilsOrvena::SetKeyState(0x41, 1);
    if (saved)
        setenv("DISPLAY", saved->c_str(), 1);
}
