#pragma once

#include "platform/ChildOutput.h"
#include "platform/ScratchFolder.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A PulseAudio daemon of the test's own, with one null sink as the default
// sink, in a temporary runtime folder; the process's sound clients (libpulse
// and ALSA's pulse plugin) reach it through PULSE_SERVER while it lives.
// The daemon returns only once it is ready, and is stopped by its pid.
class PrivatePulseServer {
public:
    PrivatePulseServer()
    {
        const std::string folder = m_scratch.path().string();
        m_scratch.store("server.pa", "load-module module-native-protocol-unix auth-anonymous=1 socket=" + folder
                                         + "/native\nload-module module-null-sink sink_name=kvztest\n"
                                           "set-default-sink kvztest\n");
        remember("PULSE_SERVER", "unix:" + folder + "/native");
        remember("PULSE_RUNTIME_PATH", folder + "/runtime");
        remember("PULSE_STATE_PATH", folder + "/state");
        const platform::ChildOutput started = platform::runForOutput(
            "/usr/bin/pulseaudio",
            {"-n", "-F", folder + "/server.pa", "--daemonize=yes", "--exit-idle-time=-1", "--log-target=stderr"},
            1 << 16, std::chrono::seconds(20));
        std::ifstream pidFile(folder + "/runtime/pid");
        if (started.outcome == platform::ChildOutput::Outcome::Exited && started.exitCode == 0)
            pidFile >> m_pid;
    }

    ~PrivatePulseServer()
    {
        if (m_pid > 0) {
            const int process = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
            kill(m_pid, SIGTERM);
            if (process >= 0) {
                pollfd ended{process, POLLIN, 0};
                poll(&ended, 1, 10000);
                close(process);
            }
        }
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    bool running() const { return m_pid > 0; }

    // What pactl answers, as the operator's tools would show it.
    static std::string pactl(const std::string& what)
    {
        return platform::runForOutput("/usr/bin/pactl", {what, "@DEFAULT_SINK@"}, 1 << 16, std::chrono::seconds(10))
            .output;
    }

private:
    void remember(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    ScratchFolder m_scratch;
    pid_t m_pid = 0;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
