#include "platform/SafeIniWriter.h"

#include "platform/SignalSafeFormat.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace platform {

SafeIniWriter::~SafeIniWriter()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temporary);
    }
}

bool SafeIniWriter::open(const char* path)
{
    const size_t length = std::strlen(path);
    if (m_fd >= 0 || length + 1 > sizeof m_path)
        return false;
    std::memcpy(m_path, path, length + 1);
    safeFormat(m_temporary, sizeof m_temporary, "%s.new", path);
    m_fd = ::open(m_temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    m_failed = m_fd < 0;
    return !m_failed;
}

void SafeIniWriter::put(const char* text)
{
    size_t left = std::strlen(text);
    while (!m_failed && left > 0) {
        const ssize_t n = ::write(m_fd, text, left);
        if (n <= 0) {
            m_failed = true;
            return;
        }
        text += n;
        left -= static_cast<size_t>(n);
    }
}

void SafeIniWriter::section(const char* name)
{
    put("[");
    put(name);
    put("]\r\n");
}

void SafeIniWriter::entry(const char* key, const char* value)
{
    put(key);
    put("=");
    put(value);
    put("\r\n");
}

bool SafeIniWriter::commit()
{
    if (m_fd < 0)
        return false;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (m_failed || !closed || ::rename(m_temporary, m_path) != 0) {
        ::unlink(m_temporary);
        return false;
    }
    return true;
}

} // namespace platform
