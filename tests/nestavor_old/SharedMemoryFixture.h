#pragma once

// The host's side of the shared memory: a mapping of a name of this test
// process (so parallel runs do not meet), mode 0600, filled with a known
// pattern. Removed again at the end.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

class HostSharedMemory
{
public:
    explicit HostSharedMemory(std::size_t size, const std::string& tag = "")
        : m_name("NESTAVORSHMEM-" + std::to_string(::getpid()) + tag), m_size(size)
    {
        const std::string posix = "/" + m_name;
        ::shm_unlink(posix.c_str());
        m_fd = ::shm_open(posix.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
        if (m_fd < 0 || ::ftruncate(m_fd, static_cast<off_t>(size)) != 0)
            return;
        void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (view == MAP_FAILED)
            return;
        m_view = static_cast<std::uint8_t*>(view);
        for (std::size_t i = 0; i < size; ++i)
            m_view[i] = pattern(i);
    }
    ~HostSharedMemory()
    {
        if (m_view)
            ::munmap(m_view, m_size);
        if (m_fd >= 0)
            ::close(m_fd);
        ::shm_unlink(("/" + m_name).c_str());
    }
    HostSharedMemory(const HostSharedMemory&) = delete;
    HostSharedMemory& operator=(const HostSharedMemory&) = delete;

    static std::uint8_t pattern(std::size_t i) { return static_cast<std::uint8_t>((i * 7 + 3) & 0xff); }
    bool ready() const { return m_view != nullptr; }
    // The name as the client is told it (without the leading "/").
    const std::string& name() const { return m_name; }
    std::uint8_t* bytes() { return m_view; }
    // Another user takes the mapping over; false where this process may not.
    bool giveToAnotherUser() { return ::fchown(m_fd, 65534, 65534) == 0; }

private:
    std::string m_name;
    std::size_t m_size;
    int m_fd = -1;
    std::uint8_t* m_view = nullptr;
};
