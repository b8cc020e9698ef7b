#pragma once

#include "Eventually.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// What a command prints on its standard output.
inline std::string outputOf(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string text;
    std::array<char, 512> chunk{};
    while (pipe && std::fgets(chunk.data(), chunk.size(), pipe.get()))
        text += chunk.data();
    return text;
}

// A virtual X server of its own, made the program's display while it runs.
// The server picks a free display number itself and reports it, so test
// programs running side by side never share one.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        int report[2];
        if (pipe(report) != 0)
            return;
        const pid_t pid = fork();
        if (pid == 0) {
            close(report[0]);
            std::freopen("/dev/null", "w", stderr);
            const std::string fd = std::to_string(report[1]);
            // -noreset: the state must outlive each short client connection.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(report[1]);
        if (pid < 0) {
            close(report[0]);
            return;
        }
        m_pid = pid;
        m_name = ":" + readNumber(report[0]);
        close(report[0]);
        if (m_name == ":")
            return;
        if (const char* old = std::getenv("DISPLAY"))
            m_oldDisplay = old;
        setenv("DISPLAY", m_name.c_str(), 1);
        m_displaySet = true;
        kvztest::eventually([&] { return ready(); }, kvztest::kPatience, std::chrono::milliseconds(50));
    }
    ~VirtualDisplay()
    {
        if (m_oldDisplay)
            setenv("DISPLAY", m_oldDisplay->c_str(), 1);
        else if (m_displaySet)
            unsetenv("DISPLAY");
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ready() const { return m_displaySet && !outputOf("xset -display " + m_name + " q 2>/dev/null").empty(); }
    const std::string& name() const { return m_name; }

private:
    // The number the server writes once it listens; empty when it never does.
    static std::string readNumber(int fd)
    {
        std::string number;
        pollfd wait{fd, POLLIN, 0};
        char ch = 0;
        while (poll(&wait, 1, 5000) > 0 && read(fd, &ch, 1) == 1 && ch != '\n')
            number += ch;
        return number;
    }

    pid_t m_pid = 0;
    bool m_displaySet = false;
    std::string m_name;
    std::optional<std::string> m_oldDisplay;
};
