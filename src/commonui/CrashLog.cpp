/*
 * Writes a crash report as UTF-16 text through a plain file descriptor. line formats into a static
 * buffer, append converts that into m_buffer, and flush sends it to the file; write runs the
 * header, memory, context and module sections in this order and closes the file. Large work areas
 * are static and formatting goes through the platform's signal-safe functions, because after a
 * fault the stack may be nearly used up and the heap or stdio left in the middle of an operation.
 * cutShort ends a report that is still open. The shared statics allow one report at a time.
 */
#include "commonui/CrashLog.h"

#include "commonui/CMiniVersion.h"
#include "commonui/MiniDumper.h"
#include "platform/FaultHandler.h"
#include "platform/ProcessFacts.h"
#include "platform/SignalSafeFormat.h"
#include "sysutil/MemoryDumper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>

namespace {

// In UTF-16 units: line writes out above this level before it adds more, and append checks again
// for a text that would still not fit.
constexpr size_t kFlushAbove = 7168;
// Limits the stack dump to 3072 words of 8 bytes, which is 24 KB or 768 rows of four.
constexpr size_t kStackWords = 3072;
constexpr uint64_t kMegabyte = 1048576;
// What the system reports as the processor type of an x86-64 machine.
constexpr int kProcessorAmd64 = 8664;

// Holds one formatted line at a time and is overwritten by the next call of line.
char g_line[4608];
char g_time[64];

int megabytes(uint64_t bytes)
{
    // Rounds up: 1 byte and 1048576 bytes both give 1, 1048577 bytes give 2, and 0 stays 0.
    return static_cast<int>((bytes + kMegabyte - 1) / kMegabyte);
}

// The result lies in g_time and lasts until the next call, so one line can carry just one time.
const char* formatTime(const CrashTime& t)
{
    platform::safeFormat(g_time, sizeof g_time, "%d/%d/%d %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute,
                         t.second);
    return g_time;
}

const char* fileNameOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// One lookup: address goes in, end and path come out. If no mapping holds the address, end stays 0
// and path stays empty.
struct MappingSearch {
    uint64_t address = 0;
    uint64_t end = 0;
    char path[4096] = {};
};

MappingSearch g_search;

bool findMapping(const platform::Mapping& mapping, void* context)
{
    auto* search = static_cast<MappingSearch*>(context);
    // A mapping's end is exclusive. Returning true goes on to the next mapping, false stops the
    // walk.
    if (search->address < mapping.start || search->address >= mapping.end)
        return true;
    search->end = mapping.end;
    platform::safeFormat(search->path, sizeof search->path, "%s", mapping.path);
    return false;
}

// The result refers to the shared g_search, so the next lookup overwrites it; callers must take
// what they need first.
const MappingSearch& mappingOf(uint64_t address)
{
    g_search = MappingSearch{};
    g_search.address = address;
    platform::forEachMapping(findMapping, &g_search);
    return g_search;
}

CMiniVersion g_version(nullptr);

} // namespace

CrashTime CrashTime::fromUnix(double seconds, long utcOffset)
{
    // Drops the fraction and shifts to local time, so the arithmetic below needs no further zone
    // handling.
    const long long local = static_cast<long long>(seconds) + utcOffset;
    long long days = local / 86400;
    long long rest = local % 86400;
    // Division truncates towards zero, so a time before 1970 leaves a negative rest: -1 gives day
    // 0 and rest -1, corrected to day -1 and 86399, which is 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date from a day count (proleptic Gregorian calendar).
    days += 719468;
    // Days now count from 1 March of year 0, which puts the leap day at the end of a year. An era
    // is 400 years or 146097 days. For 1 January 1970 the count is 719468, which makes era 4 and
    // day 135080 of it.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365: (135080 - 92 + 3 - 0) / 365 = 369, and the
    // next line leaves day 306 of that year.
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March, and five of them in a row have 153 days: day 306 gives index 10,
    // which is January.
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    CrashTime t;
    t.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    t.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February belong to the year that began the March before, so they get one more:
    // 369 + 1600 + 1 = 1970.
    t.year = static_cast<int>(yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0));
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

void CrashLog::line(const char* format, ...)
{
    if (m_count > kFlushAbove)
        flush();
    va_list args;
    va_start(args, format);
    const size_t length = platform::safeFormatV(g_line, sizeof g_line, format, args);
    va_end(args);
    append(g_line, length);
}

void CrashLog::append(const char* utf8, size_t length)
{
    // A long path may not fit behind what is buffered: write out first.
    if (m_count + length > sizeof m_buffer / sizeof m_buffer[0])
        flush();
    // Text in UTF-8 never needs more UTF-16 units than it has bytes, so the check above on the
    // byte length is enough to make it fit.
    m_count += platform::safeUtf8ToUtf16(utf8, length, m_buffer + m_count,
                                         sizeof m_buffer / sizeof m_buffer[0] - m_count);
}

void CrashLog::flush()
{
    // UTF-16LE: this machine is little-endian, so the units go out as they are.
    const char* bytes = reinterpret_cast<const char*>(m_buffer);
    size_t left = m_count * sizeof(char16_t);
    while (left > 0) {
        // write may take fewer bytes than offered, so the loop goes on with the rest. On an error
        // the rest is dropped, and the buffer is emptied all the same so that later lines have
        // room.
        const ssize_t n = ::write(m_fd, bytes, left);
        if (n <= 0)
            break;
        bytes += n;
        left -= static_cast<size_t>(n);
    }
    m_count = 0;
}

bool CrashLog::write(const char* path, const char* baseName, const EXCEPTION_POINTERS& exception,
                     const CrashFacts& facts, double now)
{
    // O_TRUNC replaces an earlier report, O_SYNC has the data handed to the disk before write
    // returns, since the process may end at any moment, and O_NOFOLLOW refuses a path that ends in
    // a symbolic link.
    m_fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_SYNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (m_fd < 0)
        return false;
    m_count = 0;
    // The byte order mark goes straight into the buffer as one unit and tells readers that the
    // text is UTF-16LE.
    m_buffer[m_count++] = 0xFEFF;
    writeHeader(exception, facts, now);
    writeMemory();
    writeContext(exception);
    writeModules(facts);
    line("\r\n===== [end of %s.log] =====\r\n", baseName);
    flush();
    ::close(m_fd);
    // Marks that no report is open, which cutShort tests.
    m_fd = -1;
    return true;
}

// Keeps what the interrupted report had buffered and puts the closing line behind it. Without an
// open report it does nothing.
void CrashLog::cutShort(int signal)
{
    if (m_fd < 0)
        return;
    line("\r\n===== [report cut short by signal %d] =====\r\n", signal);
    flush();
    ::close(m_fd);
    m_fd = -1;
}

void CrashLog::writeHeader(const EXCEPTION_POINTERS& exception, const CrashFacts& facts, double now)
{
    const platform::FaultDescription fault = platform::describeFault(exception.signal, exception.info,
                                                                     exception.context);
    const platform::ThreadRegisters registers = platform::registersOf(exception.context);
    // Used up by the next line, before another lookup can overwrite the shared result. An
    // instruction pointer outside the known mappings is reported as module Unknown.
    const MappingSearch& module = mappingOf(registers.rip);
    line("%s caused %s (0x%08x) \r\nin module %s at %04x:%016llx.\r\n\r\n", facts.executableStem,
         MiniDumper::DescribeException(fault.code), fault.code, module.path[0] ? fileNameOf(module.path) : "Unknown",
         unsigned{registers.cs}, static_cast<unsigned long long>(registers.rip));

    line("Process start time: %s.\r\n", formatTime(CrashTime::fromUnix(facts.processStart, facts.utcOffset)));
    line("Process end time: %s.\r\n", formatTime(CrashTime::fromUnix(now, facts.utcOffset)));
    // A clock set back since the start would give a negative span, which must not be converted to
    // an unsigned number; it counts as 0.
    const double elapsed = now > facts.processStart ? now - facts.processStart : 0;
    // In steps of 100 ns: 1.5 seconds give 15000000, and divided by 10000 that makes 1500 ms.
    const unsigned long long units = static_cast<unsigned long long>(elapsed * 1e7);
    line("Process run time: %llu 10ths of a \xC2\xB5s.\r\n", units);
    const unsigned long long ms = units / 10000;
    // Each unit is cut by the next larger one: 90061001 ms are 1 day, 1 hour, 1 minute, 1 second
    // and 1 millisecond.
    line("Process run time: %llu days, %llu hours, %llu minutes, %llu seconds, %llu milliseconds.\r\n",
         ms / 86400000, ms / 3600000 % 24, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    line("\r\n");

    // Just an access violation has a target address and a direction to report.
    if (fault.accessViolation) {
        line("%s location %016llx caused an access violation.\r\n", fault.write ? "Write to" : "Read from",
             static_cast<unsigned long long>(fault.address));
        line("\r\n");
    }
    line("Error occurred at %s.\r\n", formatTime(CrashTime::fromUnix(now, facts.utcOffset)));
    line("%s, run by %s.\r\n", facts.executablePath[0] ? facts.executablePath : "Unknown",
         facts.userName[0] ? facts.userName : "Unknown");
    line("Operating system:  %s (%s).\r\n", facts.osName, facts.osVersion);
    line("%d processor(s), type %d.\r\n", facts.processors, kProcessorAmd64);
    line("\r\n");
}

// Sizes pass through megabytes, which rounds up, so a small but nonzero amount shows as 1 and not
// as 0.
void CrashLog::writeMemory()
{
    platform::SystemMemory system;
    platform::readSystemMemory(system);
    line("System Memory Details.\r\n");
    line("%d%% memory in use.\r\n", static_cast<int>(system.loadPercent));
    line("%d MBytes physical memory.\r\n", megabytes(system.totalPhysical));
    line("%d MBytes physical memory free.\r\n", megabytes(system.availablePhysical));
    line("%d MBytes paging file.\r\n", megabytes(system.totalSwap));
    line("%d MBytes paging file free.\r\n", megabytes(system.availableSwap));
    line("%d MBytes user address space.\r\n", megabytes(system.totalUserSpace));
    line("%d MBytes user address space free.\r\n", megabytes(system.availableUserSpace));
    line("\r\n");

    platform::ProcessMemoryFigures process;
    platform::readProcessMemory(process);
    line("Process Memory Details.\r\n");
    line("%d page faults.\r\n", static_cast<int>(process.pageFaults));
    line("%d MBytes Peak Working Set.\r\n", megabytes(process.peakWorkingSet));
    line("%d MBytes Current Working Set.\r\n", megabytes(process.workingSet));
    line("%d MBytes Peak Paged Pool Usage.\r\n", megabytes(process.peakPagedPool));
    line("%d MBytes Current Paged Pool Usage.\r\n", megabytes(process.pagedPool));
    line("%d MBytes Peak Non-Paged Pool Usage.\r\n", megabytes(process.peakNonPagedPool));
    line("%d MBytes Current Non-Paged Pool Usage.\r\n", megabytes(process.nonPagedPool));
    line("%d MBytes Peak Pagefile Usage.\r\n", megabytes(process.peakPagefile));
    line("%d MBytes Current Pagefile Usage.\r\n", megabytes(process.pagefile));
    line("%d MBytes Private Memory Usage.\r\n", megabytes(process.privateBytes));
}

void CrashLog::writeContext(const EXCEPTION_POINTERS& exception)
{
    const platform::ThreadRegisters r = platform::registersOf(exception.context);
    using ull = unsigned long long;
    line("\r\nContext:\r\n");
    line("RDI:    0x%016llx  RSI: 0x%016llx  RAX:   0x%016llx\r\n", ull{r.rdi}, ull{r.rsi}, ull{r.rax});
    line("RBX:    0x%016llx  RCX: 0x%016llx  RDX:   0x%016llx\r\n", ull{r.rbx}, ull{r.rcx}, ull{r.rdx});
    line("RIP:    0x%016llx  RBP: 0x%016llx  SegCs: 0x%08x\r\n", ull{r.rip}, ull{r.rbp}, unsigned{r.cs});
    line("EFlags: 0x%08x  RSP: 0x%016llx  SegSs: 0x%08x\r\n", static_cast<unsigned>(r.eflags), ull{r.rsp},
         unsigned{r.ss});

    line("\r\nBytes at CS:RIP:\r\n");
    for (uint64_t i = 0; i < 16; ++i) {
        unsigned char byte = 0;
        if (platform::readMemory(r.rip + i, &byte, 1))
            line("%02x ", unsigned{byte});
        else
            line("?? ");
    }
    writeStack(r.rsp);
}

void CrashLog::writeStack(uint64_t stackPointer)
{
    line("\r\n\r\nStack:\r\n");
    // The dump runs upwards from the stack pointer to the end of the mapping that holds it. A
    // pointer that is 0 or outside the mappings gives 0 here, and no row is printed.
    const uint64_t top = stackPointer ? mappingOf(stackPointer).end : 0;
    uint64_t address = stackPointer;
    size_t words = 0;
    while (address < top && words < kStackWords) {
        uint64_t values[4] = {};
        size_t count = 0;
        // Collects up to four words and stops early at the mapping's end, at the word limit or at
        // the first word that cannot be read.
        while (count < 4 && address + count * 8 < top && words + count < kStackWords
               && platform::readMemory(address + count * 8, &values[count], 8))
            ++count;
        if (count == 0)
            break;
        char text[160];
        size_t at = platform::safeFormat(text, sizeof text, "0x%016llx: ", static_cast<unsigned long long>(address));
        // A missing word becomes 17 blanks, as wide as 16 digits and a space, so the character
        // column stays aligned in a short row.
        for (size_t i = 0; i < 4; ++i)
            at += i < count ? platform::safeFormat(text + at, sizeof text - at, "%016llx ",
                                                   static_cast<unsigned long long>(values[i]))
                            : platform::safeFormat(text + at, sizeof text - at, "%17s", "");
        line("%s", text);
        // The line's bytes as characters; control characters show as '.'.
        char characters[4 * 8 * 2 + 1] = {};
        // At most 64 places are filled, two for each of 32 bytes, so the array's last zero ends
        // the string. The characters follow memory order while the words are printed as numbers: a
        // word ending in 41 shows its A first.
        size_t c = 0;
        const auto* bytes = reinterpret_cast<const unsigned char*>(values);
        for (size_t i = 0; i < count * 8; ++i) {
            const unsigned char b = bytes[i];
            if (b < 32 || b == 127) {
                characters[c++] = '.';
            } else if (b < 128) {
                characters[c++] = static_cast<char>(b);
            } else {
                // Latin-1 in UTF-8, so the log shows the byte's own character.
                characters[c++] = static_cast<char>(0xC0 | (b >> 6));
                // Byte 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9, the two bytes of that
                // letter in UTF-8.
                characters[c++] = static_cast<char>(0x80 | (b & 0x3F));
            }
        }
        line("%s\r\n", characters);
        address += count * 8;
        words += count;
        // A short row met one of the stops above, so nothing beyond it is tried.
        if (count < 4)
            break;
    }
    line("\r\n");
}

// The module walk: an image starts where a file is mapped from offset 0 and
// begins with the ELF signature; its later mappings of the same file extend it.
struct CrashLog::ModuleWalk {
    // The mapping callback has no object of its own, so the log it writes to travels in the walk.
    CrashLog* log = nullptr;
    long utcOffset = 0;
    int number = 0;
    // Start of the latest image; a new one must begin above it.
    uint64_t lastBase = 0;
    // Whether base, end and path describe an image that is still waiting to be written.
    bool open = false;
    uint64_t base = 0, end = 0;
    char path[4096] = {};
};

namespace {
// Static because of its 4096-byte path, which a nearly used up stack might not hold.
CrashLog::ModuleWalk g_walk;
}

// An image is written when the next one begins, because its end is not known earlier. Mappings of
// one file at 0x1000 to 0x2000 and 0x2000 to 0x5000 give base 0x1000 and end 0x5000.
bool CrashLog::visitModule(const platform::Mapping& mapping, void* context)
{
    auto* walk = static_cast<ModuleWalk*>(context);
    if (walk->open && std::strcmp(mapping.path, walk->path) == 0) {
        walk->end = mapping.end;
        return true;
    }
    char magic[4] = {};
    // The cheap tests come first, so memory is read just for a readable mapping of a named file
    // from offset 0; names such as [stack] do not begin with a slash. The signature is split in
    // two literals because the E would otherwise be taken as another hex digit.
    const bool image = mapping.path[0] == '/' && mapping.offset == 0 && mapping.readable
        && mapping.start > walk->lastBase && platform::readMemory(mapping.start, magic, 4)
        && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
    if (!image)
        return true;
    if (walk->open)
        walk->log->writeModule(*walk);
    walk->open = true;
    walk->base = mapping.start;
    walk->end = mapping.end;
    walk->lastBase = mapping.start;
    platform::safeFormat(walk->path, sizeof walk->path, "%s", mapping.path);
    return true;
}

void CrashLog::writeModules(const CrashFacts& facts)
{
    g_walk = ModuleWalk{};
    g_walk.log = this;
    g_walk.utcOffset = facts.utcOffset;
    platform::forEachMapping(visitModule, &g_walk);
    // The last image has no successor to set off its writing.
    if (g_walk.open)
        writeModule(g_walk);
}

// ELF images carry no checksum; the time stamp is the file's modification
// time, in seconds since 1970 as the original's link time was.
void CrashLog::writeModule(ModuleWalk& walk)
{
    using ull = unsigned long long;
    struct stat info {};
    // The file may be gone since it was mapped; stamp and size are then printed as 0 and the time
    // is left empty.
    const bool found = ::stat(walk.path, &info) == 0;
    line("Module %d\r\n", ++walk.number);
    line("%s\r\n", walk.path);
    // The size is the span from the first mapping's start to the last one's end, gaps included.
    line("Image Base: 0x%016llx  Image Size: 0x%016llx\r\n", ull{walk.base}, ull{walk.end - walk.base});
    line("Checksum:   0x%08x  Time Stamp: 0x%08x\r\n", 0u, found ? static_cast<unsigned>(info.st_mtime) : 0u);
    line("File Size:  %-10d  File Time:  %s\r\n", found ? static_cast<int>(info.st_size) : 0,
         found ? formatTime(CrashTime::fromUnix(static_cast<double>(info.st_mtime), walk.utcOffset)) : "");
    g_version = CMiniVersion(walk.path);
    char company[520], product[520], description[520];
    g_version.GetCompanyName(company, sizeof company);
    g_version.GetProductName(product, sizeof product);
    g_version.GetFileDescription(description, sizeof description);
    // Zeroed first, so a number that is not filled in prints as 0.
    uint16_t f[4] = {}, p[4] = {};
    g_version.GetFileVersion(f[0], f[1], f[2], f[3]);
    g_version.GetProductVersion(p[0], p[1], p[2], p[3]);
    line("Version Information:\r\n");
    line("   Company:    %s\r\n", company);
    line("   Product:    %s\r\n", product);
    line("   FileDesc:   %s\r\n", description);
    line("   FileVer:    %d.%d.%d.%d\r\n", f[0], f[1], f[2], f[3]);
    line("   ProdVer:    %d.%d.%d.%d\r\n", p[0], p[1], p[2], p[3]);
    line("\r\n");
}
