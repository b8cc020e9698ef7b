#pragma once

#include "foundation/CEntity.h"
#include "platform/Utf8.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "TestData.h"

namespace entitytest {

inline std::wstring fixture(const std::string& name)
{
    return platform::fromUtf8((kvztest::dataFolder() / "foundation" / "entity").string() + "/" + name);
}

inline std::string narrow(const std::wstring& text)
{
    return platform::toUtf8(text);
}

inline std::string readFile(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(narrow(path)), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct PeerResult {
    int status = -1;
    std::string out;
};

// Runs a program (no shell) and collects its standard output; standard error
// is dropped.
inline PeerResult runPeer(const std::vector<std::string>& argv)
{
    PeerResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return result;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        const int devNull = ::open("/dev/null", O_WRONLY);
        dup2(devNull, STDERR_FILENO);
        close(pipeFds[0]);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.out.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A document parsed from text, kept in a scratch file.
inline CEntity parse(const std::wstring& path, const std::string& text)
{
    std::ofstream(std::filesystem::path(narrow(path)), std::ios::binary) << text;
    return CEntity(path.c_str(), 0);
}

} // namespace entitytest
