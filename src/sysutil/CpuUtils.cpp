#include "sysutil/CpuUtils.h"

#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

struct ProcessorTimes {
    uint64_t idle = 0;
    uint64_t kernel = 0; // includes idle, as the original platform counts it
    uint64_t user = 0;
};

ProcessorTimes g_previous;
bool g_initialized = false;

// The machine's processor times in 100-ns units from the first line of /proc/stat.
ProcessorTimes readTimes()
{
    std::ifstream stat("/proc/stat");
    std::string label;
    uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    ProcessorTimes times;
    if (!(stat >> label >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal) || label != "cpu")
        return times;
    const long ticks = sysconf(_SC_CLK_TCK);
    const uint64_t unit = ticks > 0 ? 10000000ull / static_cast<uint64_t>(ticks) : 100000ull;
    times.idle = (idle + iowait) * unit;
    times.kernel = (system + irq + softirq + steal + idle + iowait) * unit;
    times.user = (user + nice) * unit;
    return times;
}

uint64_t meminfoKilobytes(const std::string& text, const char* label)
{
    const size_t at = text.find(std::string("\n") + label + ":");
    if (at == std::string::npos)
        return 0;
    std::istringstream in(text.substr(at + std::char_traits<char>::length(label) + 2));
    uint64_t kb = 0;
    in >> kb;
    return kb;
}

} // namespace

namespace CpuUtils {

uint64_t GetFreeMemory(unsigned long& load)
{
    std::ifstream file("/proc/meminfo");
    std::string text(1, '\n');
    text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    const uint64_t total = meminfoKilobytes(text, "MemTotal");
    const uint64_t available = meminfoKilobytes(text, "MemAvailable");
    if (total == 0) {
        load = 100;
        return 0;
    }
    load = static_cast<unsigned long>((total - std::min(available, total)) * 100 / total);
    return available / 1024;
}

void InitIfNot()
{
    if (g_initialized)
        return;
    g_initialized = true;
    g_previous = readTimes();
}

int GetUsage()
{
    const ProcessorTimes now = readTimes();
    int result = -1;
    if (g_previous.idle != 0 && g_previous.kernel != 0 && g_previous.user != 0) {
        const uint64_t total = (now.kernel - g_previous.kernel) + (now.user - g_previous.user);
        const uint64_t idle = now.idle - g_previous.idle;
        result = total == 0 ? 0 : static_cast<int>((total - idle) * 100 / total);
    }
    g_previous = now;
    return result;
}

} // namespace CpuUtils
