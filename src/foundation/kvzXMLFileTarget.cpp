/*
 * Writes a byte buffer to a file by way of a temporary sibling that takes the target's name only
 * once its contents are on disk. replaceFileContents creates the temporary, fills it through a
 * descriptor that closes itself, and unlinks it when a later step fails. The order of write,
 * fsync, close and rename matters: renaming before the flush could leave a truncated file under
 * the final name after a crash.
 */
#include "foundation/kvzXMLFileTarget.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvzxml {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    // Gives up the number before closing, so that the destructor cannot close it again once it may
    // belong to another file.
    bool closeChecked()
    {
        int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string temporaryName(const std::string& path)
{
    // The process id separates processes, the counter separates calls within one.
    static std::atomic<unsigned> counter{0};
    return path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

int createTemporary(const std::string& path, std::string& name)
{
    // Only a name already taken is worth another try; other errors return at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = temporaryName(path);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool fillTemporary(FileDescriptor& file, const std::string& path, const void* data, std::size_t size)
{
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && ::fchmod(file.get(), existing.st_mode & 07777) != 0)
        return false;
    return writeAll(file.get(), static_cast<const char*>(data), size) && ::fsync(file.get()) == 0
        && file.closeChecked();
}

} // namespace

bool replaceFileContents(const std::string& path, const void* data, std::size_t size)
{
    if (path.empty())
        return false;
    std::string temporary;
    FileDescriptor file(createTemporary(path, temporary));
    if (file.get() < 0)
        return false;
    if (fillTemporary(file, path, data, size) && ::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

} // namespace kvzxml
