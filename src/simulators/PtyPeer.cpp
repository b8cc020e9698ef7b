#include "simulators/PtyPeer.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer()
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    m_slavePath = name;
    // Raw from the start: no echo of what the simulator writes before the
    // host has opened the line.
    termios raw{};
    tcgetattr(m_slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_slave, TCSANOW, &raw);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PtyPeer::~PtyPeer()
{
    stop();
    if (m_master >= 0)
        close(m_master);
    close(m_slave);
}

void PtyPeer::unplug()
{
    stop();
    std::lock_guard<std::mutex> guard(m_writeMutex);
    if (m_master >= 0)
        close(m_master);
    m_master = -1;
}

void PtyPeer::start()
{
    m_thread = std::thread([this] { run(); });
}

void PtyPeer::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void PtyPeer::run()
{
    uint8_t chunk[4096];
    while (!m_stop) {
        // The host opens its ports exclusively; this simulator keeps the line
        // open, so the mode would outlive the host's close and keep a later
        // open of the same port out.
        ioctl(m_slave, TIOCNXCL);
        pollfd wait{m_master, POLLIN, 0};
        if (poll(&wait, 1, 1) > 0 && (wait.revents & POLLIN)) {
            const ssize_t n = read(m_master, chunk, sizeof chunk);
            if (n > 0) {
                {
                    std::lock_guard<std::mutex> guard(m_mutex);
                    m_received.insert(m_received.end(), chunk, chunk + n);
                }
                m_changed.notify_all();
                onBytes(chunk, static_cast<size_t>(n));
            }
        }
        onTick();
    }
}

std::vector<uint8_t> PtyPeer::received() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_received;
}

bool PtyPeer::waitReceived(const std::function<bool(const std::vector<uint8_t>&)>& test, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return test(m_received); });
}

void PtyPeer::write(const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> guard(m_writeMutex);
    if (m_master < 0)
        return;
    // A host that reads nothing (a closed port) must not hang the simulator.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    size_t done = 0;
    while (done < bytes.size() && std::chrono::steady_clock::now() < deadline) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        pollfd wait{m_master, POLLOUT, 0};
        poll(&wait, 1, 10);
    }
}

bool PtyPeer::lineSettings(termios& settings) const
{
    return tcgetattr(m_slave, &settings) == 0;
}
