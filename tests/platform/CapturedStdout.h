#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

// Runs f with the process's standard output sent to a scratch file and
// returns the bytes it wrote there.
template <typename F>
std::string capturedStdout(F f)
{
    char path[] = "/tmp/stdoutXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return "<mkstemp failed>";
    unlink(path);
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    f();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);

    std::string text;
    char buffer[4096];
    off_t offset = 0;
    ssize_t n = 0;
    while ((n = pread(fd, buffer, sizeof buffer, offset)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
    close(fd);
    return text;
}
