#pragma once

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs save in a child process that may not write to the folder (the
// superuser gives up its rights there first) and returns its exit code: 0
// when save answered true. The folder's parents must stay readable.
inline int saveWithoutWriteRights(const std::filesystem::path& folder, const std::function<bool()>& save)
{
    ::chmod(folder.c_str(), 0555);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        ::_exit(save() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(folder.c_str(), 0755);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
