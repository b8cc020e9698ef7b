#include "platform/SharedMemoryView.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace platform {

SharedMemoryView::~SharedMemoryView()
{
    close();
}

SharedMemoryView::SharedMemoryView(SharedMemoryView&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

SharedMemoryView& SharedMemoryView::operator=(SharedMemoryView&& other) noexcept
{
    if (this != &other) {
        close();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

bool SharedMemoryView::open(const std::string& name)
{
    close();
    const std::string posixName = name.empty() || name[0] != '/' ? "/" + name : name;
    const int fd = ::shm_open(posixName.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    struct stat facts {};
    const bool usable = ::fstat(fd, &facts) == 0 && facts.st_uid == ::geteuid() && facts.st_size > 0;
    void* view = usable ? ::mmap(nullptr, static_cast<std::size_t>(facts.st_size), PROT_READ, MAP_SHARED, fd, 0)
                        : MAP_FAILED;
    ::close(fd);
    if (view == MAP_FAILED)
        return false;
    m_data = static_cast<const std::uint8_t*>(view);
    m_size = static_cast<std::size_t>(facts.st_size);
    return true;
}

void SharedMemoryView::close()
{
    if (m_data)
        ::munmap(const_cast<std::uint8_t*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
}

} // namespace platform
