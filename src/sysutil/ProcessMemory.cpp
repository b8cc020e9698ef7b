#include "sysutil/ProcessMemory.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

// "VmRSS:	  1234 kB" -> bytes
bool readKilobytes(const std::string& line, const char* label, uint64_t& bytes)
{
    const std::string prefix = std::string(label) + ":";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return false;
    std::istringstream in(line.substr(prefix.size()));
    uint64_t kb = 0;
    if (in >> kb)
        bytes = kb * 1024u;
    return true;
}

bool readStatus(ProcessMemoryCounters& c)
{
    std::ifstream status("/proc/self/status");
    if (!status)
        return false;
    uint64_t data = 0;
    uint64_t stack = 0;
    for (std::string line; std::getline(status, line);) {
        readKilobytes(line, "VmHWM", c.peakWorkingSetSize) || readKilobytes(line, "VmRSS", c.workingSetSize)
            || readKilobytes(line, "VmSize", c.pagefileUsage) || readKilobytes(line, "VmPeak", c.peakPagefileUsage)
            || readKilobytes(line, "VmData", data) || readKilobytes(line, "VmStk", stack);
    }
    c.privateUsage = data + stack;
    return true;
}

// Minor and major faults are fields 10 and 12 of /proc/self/stat, counted
// after the command name, which may itself hold spaces.
bool readFaults(ProcessMemoryCounters& c)
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream in(text.substr(close + 1));
    std::string field;
    uint64_t minor = 0;
    uint64_t major = 0;
    for (int index = 3; in >> field; ++index) {
        if (index == 10)
            minor = std::stoull(field);
        if (index == 12) {
            major = std::stoull(field);
            break;
        }
    }
    c.pageFaultCount = static_cast<uint32_t>(minor + major);
    return true;
}

} // namespace

bool readProcessMemoryCounters(ProcessMemoryCounters& counters)
{
    counters = ProcessMemoryCounters{};
    const bool status = readStatus(counters);
    const bool faults = readFaults(counters);
    return status && faults;
}
