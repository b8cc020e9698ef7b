#pragma once

#include <cstddef>

namespace platform {

// Writes a profile file ("[Section]" lines and "key=value" lines, CRLF, as
// the programs that read it expect) section by section, without allocating:
// usable inside a signal handler. The file appears under its name only on
// commit, so a reader never finds half of it.
class SafeIniWriter {
public:
    SafeIniWriter() = default;
    SafeIniWriter(const SafeIniWriter&) = delete;
    SafeIniWriter& operator=(const SafeIniWriter&) = delete;
    ~SafeIniWriter();

    // path is UTF-8, shorter than 4096 bytes.
    bool open(const char* path);
    void section(const char* name);
    void entry(const char* key, const char* value);
    // False when anything could not be written; the old file then stays.
    bool commit();

private:
    void put(const char* text);

    int m_fd = -1;
    bool m_failed = false;
    char m_path[4096] = {};
    char m_temporary[4112] = {};
};

} // namespace platform
