#include "platform/ScratchFolder.h"

#include "Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs a program without a shell; its output goes to /dev/null.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv)
{
    // The given variables replace the inherited ones of the same name.
    const auto overridden = [&](const std::string& entry) {
        for (const auto& extra : extraEnv)
            if (entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0)
                return true;
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (!overridden(*e))
            env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Wait(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// An X server of its own for the test, stopped when the test ends.
class XvfbServer {
public:
    XvfbServer() : display(":" + std::to_string(90 + getpid() % 400))
    {
        m_pid = Spawn({"/usr/bin/Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {});
        const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
        kvztest::eventually([&] { return m_pid <= 0 || std::filesystem::exists(socket); }, kvztest::kPatience,
                            std::chrono::milliseconds(50));
    }
    ~XvfbServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            Wait(m_pid);
        }
    }
    bool running() const { return m_pid > 0; }

    const std::string display;

private:
    pid_t m_pid = -1;
};

std::string Beside(const std::string& program)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / program).string();
}

} // namespace

TEST(ResliceScreenshot, WritesAPngThatPngcheckAccepts)
{
    const std::string writer = Beside("reslice_screenshot_writer");
    if (!std::filesystem::exists(writer) || !std::filesystem::exists("/usr/bin/pngcheck"))
        GTEST_SKIP() << "needs the screenshot writer and pngcheck";
    ScratchFolder folder;
    XvfbServer server;
    ASSERT_TRUE(server.running());
    const std::string base = (folder.path() / "capture").string();
    // Qt's X platform keeps allocations to the end of the process, which the
    // leak checker would count against the writer. The writer's other threads
    // are Qt's own (its X connection and the image thread pool), which the
    // thread checker cannot see into; the slicer's threads are checked by the
    // slicer's tests.
    const pid_t run = Spawn({writer, base}, {"DISPLAY=" + server.display, "QT_QPA_PLATFORM=xcb",
                                             "ASAN_OPTIONS=detect_leaks=0", "TSAN_OPTIONS=report_bugs=0"});
    ASSERT_GT(run, 0);
    ASSERT_EQ(Wait(run), 0);
    ASSERT_TRUE(std::filesystem::exists(base + ".png"));
    EXPECT_GT(std::filesystem::file_size(base + ".png"), 1000u);
    EXPECT_EQ(Wait(Spawn({"/usr/bin/pngcheck", base + ".png"}, {})), 0);
}
