#include "platform/ProcessFacts.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstring>

namespace {

// Big enough for /proc/self/status and /proc/meminfo.
char g_text[8192];

bool startsLine(const char* text, const char* at)
{
    return at == text || at[-1] == '\n';
}

uint64_t number(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    uint64_t value = 0;
    while (*p >= '0' && *p <= '9')
        value = value * 10 + static_cast<uint64_t>(*p++ - '0');
    return value;
}

// The numeric field of /proc/self/stat at index (1-based as in proc(5)).
uint64_t statField(const char* text, int index)
{
    const char* p = std::strrchr(text, ')');
    if (!p)
        return 0;
    // Field 3 follows the command name.
    int field = 2;
    while (*p) {
        if (*p == ' ') {
            ++field;
            if (field == index)
                return number(p + 1);
        }
        ++p;
    }
    return 0;
}

constexpr uint64_t kKilobyte = 1024;
// The user half of the x86-64 address space.
constexpr uint64_t kUserSpace = 0x800000000000ull;

} // namespace

namespace platform {

bool readSmallFile(const char* path, char* buffer, size_t size)
{
    if (size == 0)
        return false;
    buffer[0] = '\0';
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t filled = 0;
    while (filled + 1 < size) {
        const ssize_t n = ::read(fd, buffer + filled, size - 1 - filled);
        if (n <= 0)
            break;
        filled += static_cast<size_t>(n);
    }
    ::close(fd);
    buffer[filled] = '\0';
    return filled > 0;
}

uint64_t procField(const char* text, const char* label)
{
    const size_t length = std::strlen(label);
    for (const char* at = std::strstr(text, label); at; at = std::strstr(at + 1, label))
        if (startsLine(text, at) && at[length] == ':')
            return number(at + length + 1);
    return 0;
}

bool readSystemMemory(SystemMemory& memory)
{
    memory = SystemMemory{};
    if (!readSmallFile("/proc/meminfo", g_text, sizeof g_text))
        return false;
    memory.totalPhysical = procField(g_text, "MemTotal") * kKilobyte;
    memory.availablePhysical = procField(g_text, "MemAvailable") * kKilobyte;
    memory.totalSwap = procField(g_text, "SwapTotal") * kKilobyte;
    memory.availableSwap = procField(g_text, "SwapFree") * kKilobyte;
    if (memory.totalPhysical > 0) {
        const uint64_t used = memory.totalPhysical - (memory.availablePhysical < memory.totalPhysical
                                                          ? memory.availablePhysical
                                                          : memory.totalPhysical);
        memory.loadPercent = static_cast<uint32_t>(used * 100 / memory.totalPhysical);
    }
    memory.totalUserSpace = kUserSpace;
    uint64_t mapped = 0;
    if (readSmallFile("/proc/self/status", g_text, sizeof g_text))
        mapped = procField(g_text, "VmSize") * kKilobyte;
    memory.availableUserSpace = kUserSpace - (mapped < kUserSpace ? mapped : kUserSpace);
    return true;
}

bool readProcessMemory(ProcessMemoryFigures& figures)
{
    figures = ProcessMemoryFigures{};
    if (!readSmallFile("/proc/self/status", g_text, sizeof g_text))
        return false;
    figures.peakWorkingSet = procField(g_text, "VmHWM") * kKilobyte;
    figures.workingSet = procField(g_text, "VmRSS") * kKilobyte;
    figures.pagefile = procField(g_text, "VmSize") * kKilobyte;
    figures.peakPagefile = procField(g_text, "VmPeak") * kKilobyte;
    figures.privateBytes = (procField(g_text, "VmData") + procField(g_text, "VmStk")) * kKilobyte;
    if (readSmallFile("/proc/self/stat", g_text, sizeof g_text))
        figures.pageFaults = statField(g_text, 10) + statField(g_text, 12);
    return true;
}

int tracerPid()
{
    if (!readSmallFile("/proc/self/status", g_text, sizeof g_text))
        return 0;
    return static_cast<int>(procField(g_text, "TracerPid"));
}

double processStartTime()
{
    static char stat[65536];
    if (!readSmallFile("/proc/self/stat", g_text, sizeof g_text) || !readSmallFile("/proc/stat", stat, sizeof stat))
        return 0;
    const char* boot = std::strstr(stat, "\nbtime ");
    const long ticks = sysconf(_SC_CLK_TCK);
    if (!boot || ticks <= 0)
        return 0;
    return static_cast<double>(number(boot + 7)) + static_cast<double>(statField(g_text, 22)) / ticks;
}

bool readMemory(uint64_t address, void* out, size_t size)
{
    iovec local{out, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

namespace {

uint64_t hex(const char*& p)
{
    uint64_t value = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            value = value * 16 + static_cast<uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + static_cast<uint64_t>(c - 'a' + 10);
        else
            return value;
    }
}

// "start-end perms offset dev inode   path"
bool parseMapping(char* line, Mapping& mapping)
{
    const char* p = line;
    mapping.start = hex(p);
    if (*p++ != '-')
        return false;
    mapping.end = hex(p);
    if (*p++ != ' ')
        return false;
    mapping.readable = *p == 'r';
    p += 5;
    mapping.offset = hex(p);
    for (int blanks = 0; *p && blanks < 2; ++p)
        if (*p == ' ')
            ++blanks;
    while (*p && *p != ' ')
        ++p;
    while (*p == ' ')
        ++p;
    mapping.path = p;
    return true;
}

} // namespace

void forEachMapping(bool (*visit)(const Mapping& mapping, void* context), void* context)
{
    static char chunk[8192];
    static char line[4352];
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    size_t length = 0;
    bool more = true;
    for (ssize_t n; more && (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
        for (ssize_t i = 0; more && i < n; ++i) {
            if (chunk[i] != '\n') {
                if (length + 1 < sizeof line)
                    line[length++] = chunk[i];
                continue;
            }
            line[length] = '\0';
            length = 0;
            Mapping mapping;
            if (parseMapping(line, mapping))
                more = visit(mapping, context);
        }
    }
    ::close(fd);
}

void userName(char* out, size_t size)
{
    static char passwd[65536];
    if (size == 0)
        return;
    out[0] = '\0';
    if (!readSmallFile("/etc/passwd", passwd, sizeof passwd))
        return;
    const uid_t uid = getuid();
    for (const char* line = passwd; *line;) {
        const char* end = std::strchr(line, '\n');
        const char* nameEnd = std::strchr(line, ':');
        const char* uidField = nameEnd ? std::strchr(nameEnd + 1, ':') : nullptr;
        if (uidField && (!end || uidField < end) && number(uidField + 1) == uid) {
            const size_t length = static_cast<size_t>(nameEnd - line) < size - 1 ? static_cast<size_t>(nameEnd - line)
                                                                                  : size - 1;
            std::memcpy(out, line, length);
            out[length] = '\0';
            return;
        }
        if (!end)
            break;
        line = end + 1;
    }
}

} // namespace platform
