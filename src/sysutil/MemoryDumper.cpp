#include "sysutil/MemoryDumper.h"

#include "platform/Utf8.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

constexpr int kMaxFrames = 128;
constexpr size_t kMaxPath = 4096;

// The crash handler's file, made ready at installation: the handler itself
// must not allocate.
char g_crashFile[kMaxPath];
MINIDUMP_TYPE g_crashType = MiniDumpNormal;

void put(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// Decimal or hexadecimal without printf, which is not safe in a signal handler.
void putNumber(int fd, unsigned long long value, unsigned base)
{
    char digits[32];
    char* p = digits + sizeof digits;
    *--p = '\0';
    do {
        *--p = "0123456789abcdef"[value % base];
        value /= base;
    } while (value);
    if (base == 16)
        put(fd, "0x");
    put(fd, p);
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    default: return "signal";
    }
}

void writeReport(const char* path, EXCEPTION_POINTERS* exception, MINIDUMP_TYPE type)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_SYNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    put(fd, "Crash report\nprocess: ");
    putNumber(fd, static_cast<unsigned long long>(getpid()), 10);
    put(fd, "\nthread: ");
    putNumber(fd, static_cast<unsigned long long>(gettid()), 10);
    put(fd, "\ndump type: ");
    putNumber(fd, static_cast<unsigned long long>(type), 10);
    if (exception) {
        put(fd, "\nsignal: ");
        putNumber(fd, static_cast<unsigned long long>(exception->signal), 10);
        put(fd, " (");
        put(fd, signalName(exception->signal));
        put(fd, ")");
        if (exception->info) {
            put(fd, "\naddress: ");
            putNumber(fd, reinterpret_cast<unsigned long long>(exception->info->si_addr), 16);
        }
    } else {
        put(fd, "\nsignal: none (requested)");
    }
    put(fd, "\nbacktrace:\n");
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
    put(fd, "end of report\n");
    ::close(fd);
}

void crashHandler(int signal, siginfo_t* info, void* context)
{
    EXCEPTION_POINTERS exception{signal, info, context};
    writeReport(g_crashFile, &exception, g_crashType);
    // Back to the default action, so the process ends as the signal meant.
    ::signal(signal, SIG_DFL);
    raise(signal);
}

} // namespace

namespace MemoryDumper {

void GenerateMiniDump(const wchar_t* file, EXCEPTION_POINTERS* exception, MINIDUMP_TYPE type)
{
    if (!file)
        return;
    GenerateMiniDump(platform::toUtf8(file).c_str(), exception, type);
}

void GenerateMiniDump(const char* file, EXCEPTION_POINTERS* exception, MINIDUMP_TYPE type)
{
    if (file && *file)
        writeReport(file, exception, type);
}

void InstallCrashHandler(const wchar_t* file, MINIDUMP_TYPE type)
{
    const std::string path = platform::toUtf8(file ? file : L"");
    if (path.empty() || path.size() >= kMaxPath)
        return;
    // The first backtrace loads the unwinder, which allocates: do it here,
    // not in the handler.
    void* frames[4];
    backtrace(frames, 4);
    std::memcpy(g_crashFile, path.c_str(), path.size() + 1);
    g_crashType = type;
    struct sigaction action {};
    action.sa_sigaction = crashHandler;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(signal, &action, nullptr);
}

} // namespace MemoryDumper
