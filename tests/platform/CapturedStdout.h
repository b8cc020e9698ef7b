#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

// Runs f with one of the process's standard streams (stream and its file
// descriptor) sent to a scratch file and returns the bytes written there.
template <typename F>
std::string capturedStream(std::FILE* stream, int fd, F f)
{
    char path[] = "/tmp/stdoutXXXXXX";
    const int scratch = mkstemp(path);
    if (scratch < 0)
        return "<mkstemp failed>";
    unlink(path);
    std::fflush(stream);
    const int saved = dup(fd);
    dup2(scratch, fd);
    f();
    std::fflush(stream);
    dup2(saved, fd);
    close(saved);

    std::string text;
    char buffer[4096];
    off_t offset = 0;
    ssize_t n = 0;
    while ((n = pread(scratch, buffer, sizeof buffer, offset)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
    close(scratch);
    return text;
}

template <typename F>
std::string capturedStdout(F f)
{
    return capturedStream(stdout, STDOUT_FILENO, f);
}

template <typename F>
std::string capturedStderr(F f)
{
    return capturedStream(stderr, STDERR_FILENO, f);
}
