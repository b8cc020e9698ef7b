/*
 * Prepares for a crash at start-up and, when a fault arrives, writes a text log, a memory dump and
 * a list of files for a separate crash-report program, which it then starts. Installation reads
 * the profile, the process facts and the folders into static storage, since a signal handler must
 * not allocate. The fault path then works from that storage with raw system calls and fixed
 * buffers. Settings have to be complete before the handler is installed. Two flags steer a fault
 * that arrives after the first: one allows a single report, the other marks the log as being
 * written.
 */
#include "commonui/MiniDumper.h"

#include "commonui/CrashLog.h"
#include "platform/FaultHandler.h"
#include "platform/ProcessFacts.h"
#include "platform/ProgramStart.h"
#include "platform/SafeIniWriter.h"
#include "platform/SignalSafeFormat.h"
#include "platform/Utf8.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr const char* kMiniDumperSource = "src/commonui/MiniDumper";
constexpr size_t kMaxProfileText = 260;
constexpr size_t kMaxArguments = 64;
// The highest number that still fits the three digits of the "File%03d" keys.
constexpr int kMaxFileNumber = 999;

// Everything the report needs from outside, read at installation.
struct Settings {
    CrashFacts facts;
    char logFolder[4096] = {}; // ends with '/'
    MINIDUMP_TYPE dumpType = MiniDumpNormal;
    bool canStart = false;
    char program[4096] = {};
    // Room for 260 characters at up to 4 UTF-8 bytes each, plus the terminator: 1041 bytes.
    char parameters[kMaxProfileText * 4 + 1] = {};
    // Up to 64 entries from the program and its parameters, then the executable name and the
    // closing null: 66 in all.
    char* argv[kMaxArguments + 2] = {};
};

Settings g_settings;
// The report is written once per process.
volatile sig_atomic_t g_armed = 1;
// Set while the report is written, so that a fault of its own keeps what it has.
volatile sig_atomic_t g_reporting = 0;
CrashLog g_log;

// Filled by TopLevelFilter and read by writeIni. Being static, these buffers cost the handler
// neither an allocation nor stack space.
struct Paths {
    char base[512];
    char log[4608];
    char dump[4608];
    char zip[4608];
    char actionLog[4608];
    char ini[4608];
};
Paths g_paths;

// Copies all or nothing: a text that does not fit with its terminator leaves out as it was, so a
// path is never cut to a different one.
bool copyText(char* out, size_t size, const std::string& text)
{
    if (text.size() + 1 > size)
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// An empty folder stays empty, because adding a slash would turn it into the root folder.
std::string withSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// A profile text longer than the original's buffer counts as missing.
std::wstring profileText(const wchar_t* entry, const wchar_t* defaultValue)
{
    std::wstring value = sysutil::GetProfileStringW(L"System\\Path", entry, defaultValue);
    return value.size() > kMaxProfileText ? std::wstring(defaultValue) : value;
}

// The crash-report program is a plain file name in the executable's folder:
// a profile value must not start anything else.
bool isPlainFileName(const std::wstring& name)
{
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos;
}

// Splits at blanks; double quotes group a blank into one argument.
void splitArguments(Settings& s)
{
    size_t count = 0;
    s.argv[count++] = s.program;
    char* p = s.parameters;
    while (*p && count < kMaxArguments) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        char* out = p;
        s.argv[count++] = out;
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '"')
                quoted = !quoted;
            else
                *out++ = *p;
            ++p;
        }
        // Read before the terminator is written, because out may equal p and the terminator would
        // then hide that more text follows.
        const bool more = *p != '\0';
        *out = '\0';
        if (more)
            ++p;
    }
    s.argv[count++] = s.facts.executableName;
    s.argv[count] = nullptr;
}

void readFacts(CrashFacts& facts)
{
    char path[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink adds no terminator, so the length it returns sets the end of the text.
    const std::string executable = length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
    const size_t slash = executable.rfind('/');
    const std::string name = slash == std::string::npos ? executable : executable.substr(slash + 1);
    copyText(facts.executablePath, sizeof facts.executablePath, executable);
    copyText(facts.executableName, sizeof facts.executableName, name.empty() ? "Unknown" : name);
    // Drops the last extension: "a.b.c" gives "a.b". A name whose only dot comes first, such as
    // ".tool", is kept whole, as is a name without a dot.
    copyText(facts.executableStem, sizeof facts.executableStem,
             name.empty() ? "Unknown" : name.substr(0, name.rfind('.') == 0 ? name.size() : name.rfind('.')));
    copyText(facts.executableFolder, sizeof facts.executableFolder,
             slash == std::string::npos ? std::string() : executable.substr(0, slash + 1));
    platform::userName(facts.userName, sizeof facts.userName);
    utsname system{};
    if (::uname(&system) == 0) {
        platform::safeFormat(facts.osName, sizeof facts.osName, "%s %s", system.sysname, system.release);
        // Reads up to three numbers and stops at other text: "5.15.0-91-generic" gives 5.15.0, and
        // "6.1" gives 6.1.0.
        unsigned parts[3] = {};
        const char* p = system.release;
        for (unsigned& part : parts) {
            while (*p >= '0' && *p <= '9')
                part = part * 10 + static_cast<unsigned>(*p++ - '0');
            if (*p == '.')
                ++p;
        }
        platform::safeFormat(facts.osVersion, sizeof facts.osVersion, "%u.%u.%u", parts[0], parts[1], parts[2]);
    }
    facts.processors = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    facts.processStart = platform::processStartTime();
    const time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Taken now because localtime_r is not async-signal-safe; the fault path computes local time
    // from this offset.
    facts.utcOffset = local.tm_gmtoff;
}

void readSettings(Settings& s)
{
    s = Settings{};
    readFacts(s.facts);
    std::wstring folder;
    if (!kvzLogger::getCurrentDirectory(folder))
        folder = kvzPath::getPath(kvzPath::Logs, L"");
    copyText(s.logFolder, sizeof s.logFolder, withSeparator(platform::toUtf8(folder)));
    s.dumpType = static_cast<MINIDUMP_TYPE>(sysutil::GetProfileIntW(L"System\\HW Options", L"DumpType", 0));

    const std::wstring handler = profileText(L"CrashHandler", L"XCrashReport.exe");
    if (!isPlainFileName(handler)) {
        kvzLogger::kvzLogHelper(kMiniDumperSource, "MiniDumper::SetUnhandledExceptionFilter", __LINE__,
                                kvzLogger::LOG_ERROR, 0)(L"crash-report program %s is not a file name: not started",
                                                         handler.c_str());
        // Leaves canStart false. The log, the dump and the file list do not depend on it and are
        // still written.
        return;
    }
    s.canStart = copyText(s.program, sizeof s.program, s.facts.executableFolder + platform::toUtf8(handler))
        && copyText(s.parameters, sizeof s.parameters, platform::toUtf8(profileText(L"CrashHandler_Params", L"")));
    if (s.canStart)
        splitArguments(s);
}

double currentTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// The name must be longer than the suffix, so a file called just ".xml" does not match. Case
// counts.
bool endsWith(const char* name, const char* suffix)
{
    const size_t n = std::strlen(name);
    const size_t m = std::strlen(suffix);
    return n > m && std::strcmp(name + n - m, suffix) == 0;
}

// Calls visit with each name of the folder in the order the folder lists
// them (getdents: opendir would allocate).
template <typename Visit>
void forEachFile(const char* folder, Visit visit)
{
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // One static buffer serves all calls, so visit must not call forEachFile again, and a name is
    // valid only during its visit. The alignment suits the 64-bit fields of the entries.
    alignas(8) static char entries[16384];
    for (long n; (n = syscall(SYS_getdents64, fd, entries, sizeof entries)) > 0;) {
        for (long at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
            at += entry->d_reclen;
            // Some file systems do not report a type, so unknown entries are passed on as well.
            if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN)
                visit(entry->d_name);
        }
    }
    ::close(fd);
}

// The "*.xml" file of the folder created last; false when there is none.
bool findActionLog(char* out, size_t size)
{
    long long latest = -1;
    static char candidate[4608];
    forEachFile(g_settings.logFolder, [&](const char* name) {
        if (!endsWith(name, ".xml"))
            return;
        platform::safeFormat(candidate, sizeof candidate, "%s%s", g_settings.logFolder, name);
        struct statx info {};
        if (::statx(AT_FDCWD, candidate, 0, STATX_BTIME | STATX_MTIME, &info) != 0)
            return;
        // Creation time where the file system records it, otherwise the time of the last change.
        const statx_timestamp& t = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
        const long long created = t.tv_sec * 1000000000ll + t.tv_nsec;
        // Strictly later, so of two files with equal times the one listed first stays.
        if (created > latest) {
            latest = created;
            platform::safeFormat(out, size, "%s", candidate);
        }
    });
    return latest >= 0;
}

void writeIni(bool hasActionLog)
{
    platform::SafeIniWriter ini;
    if (!ini.open(g_paths.ini))
        return;
    static char value[4800];
    char key[16];
    ini.section("RegistryToAdd");
    ini.entry("Registry001", "HKCU\\Software\\Kestrava,Registry Tree");
    ini.entry("Registry002", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvena,Version Tree");
    ini.section("FilesToAdd");
    int number = 0;
    // Numbers run on across the calls: the dump is File001, the log File002, and the action log or
    // else the first system log File003.
    const auto add = [&](const char* path, const char* description) {
        platform::safeFormat(key, sizeof key, "File%03d", ++number);
        platform::safeFormat(value, sizeof value, "%s,%s", path, description);
        ini.entry(key, value);
    };
    add(g_paths.dump, "Crash Dump,DMP File");
    add(g_paths.log, "Crash Log,Text Document");
    if (hasActionLog)
        add(g_paths.actionLog, "Action Log,Text Document");
    static char logFile[4608];
    // The crash log ends in ".txt" and the action log in ".xml", so this search does not list
    // either of them twice.
    forEachFile(g_settings.logFolder, [&](const char* name) {
        if (number >= kMaxFileNumber || !endsWith(name, ".log"))
            return;
        platform::safeFormat(logFile, sizeof logFile, "%s%s", g_settings.logFolder, name);
        add(logFile, "System Log,Text Document");
    });
    ini.section("ZipFileName");
    ini.entry("Zip", g_paths.zip);
    ini.commit();
}

void onFault(int signal, siginfo_t* info, void* context)
{
    // Set only while g_log.write runs, so this is a fault inside the log writer, and the log is
    // closed off with the new signal. After a first report has begun, a fault elsewhere goes to
    // TopLevelFilter, which returns 0.
    if (g_reporting) {
        g_log.cutShort(signal);
        return;
    }
    EXCEPTION_POINTERS exception{signal, info, context};
    MiniDumper::TopLevelFilter(&exception);
}

} // namespace

MiniDumper::MiniDumper()
{
    SetUnhandledExceptionFilter();
}

void MiniDumper::SetUnhandledExceptionFilter()
{
    // Comes before the handler is installed, because the fault path only reads these settings and
    // cannot load them itself.
    readSettings(g_settings);
    // The first backtrace loads the unwinder, which allocates: not in the handler.
    void* frames[4];
    backtrace(frames, 4);
    platform::installFaultHandler(onFault);
}

// Returns 1 only when the crash-report program was started. A second call, a log that could not be
// written, an attached tracer or a failed start gives 0. A null exception is accepted and logged
// as an empty one.
int MiniDumper::TopLevelFilter(EXCEPTION_POINTERS* exception)
{
    if (!g_armed)
        return 0;
    // Cleared before any other work, so a fault raised by the reporting itself does not begin a
    // second report.
    g_armed = 0;
    const Settings& s = g_settings;
    // Read once, so that the file names and the log carry the same moment.
    const double now = currentTime();
    const CrashTime t = CrashTime::fromUnix(now, s.facts.utcOffset);
    FormatBaseName(g_paths.base, sizeof g_paths.base, s.facts.executableStem, t.year, t.month, t.day, t.hour,
                   t.minute, t.second);
    platform::safeFormat(g_paths.log, sizeof g_paths.log, "%s%s.txt", s.logFolder, g_paths.base);
    platform::safeFormat(g_paths.dump, sizeof g_paths.dump, "%s%s.dmp", s.logFolder, g_paths.base);
    platform::safeFormat(g_paths.zip, sizeof g_paths.zip, "%s%s.zip", s.logFolder, g_paths.base);
    platform::safeFormat(g_paths.ini, sizeof g_paths.ini, "%scrashreport.ini", s.facts.executableFolder);
    const bool hasActionLog = findActionLog(g_paths.actionLog, sizeof g_paths.actionLog);

    EXCEPTION_POINTERS none{};
    const EXCEPTION_POINTERS& fault = exception ? *exception : none;
    g_reporting = 1;
    const bool logged = g_log.write(g_paths.log, g_paths.base, fault, s.facts, now);
    g_reporting = 0;
    if (!logged) {
        const char message[] = "Error creating exception report\r\n";
        ssize_t ignored = ::write(STDERR_FILENO, message, sizeof message - 1);
        (void)ignored;
        return 0;
    }
    MemoryDumper::GenerateMiniDump(g_paths.dump, exception, s.dumpType);
    // With a tracer such as a debugger attached, the log and dump are kept, but no file list is
    // written and no program started.
    if (platform::tracerPid() != 0)
        return 0;
    writeIni(hasActionLog);
    return s.canStart && platform::startProgram(s.program, s.argv) ? 1 : 0;
}

void MiniDumper::FormatBaseName(char* out, size_t size, const char* executableName, int year, int month, int day,
                                int hour, int minute, int second)
{
    // Order is month, day, year, then the time with its seconds rounded down to an even number:
    // 14:07:37 ends the name with "140736". Integer division does the rounding, 37 / 2 * 2 = 36.
    platform::safeFormat(out, size, "%s_%02d%02d%04d_%02d%02d%02d", executableName, month, day, year, hour, minute,
                         second / 2 * 2);
}

// Searches the table in order and returns a static text, so nothing is allocated and the caller
// frees nothing. A code not in the table gets the general text, never null.
const char* MiniDumper::DescribeException(uint32_t code)
{
    static const struct {
        uint32_t code;
        const char* text;
    } kTexts[] = {
        {0x40010005, "a Control-C"},
        {0x40010008, "a Control-Break"},
        {0x80000002, "a Datatype Misalignment"},
        {0x80000003, "a Breakpoint"},
        {0xC0000005, "an Access Violation"},
        {0xC0000006, "an In Page Error"},
        {0xC0000017, "a No Memory"},
        {0xC000001D, "an Illegal Instruction"},
        {0xC0000025, "a Noncontinuable Exception"},
        {0xC0000026, "an Invalid Disposition"},
        {0xC000008C, "a Array Bounds Exceeded"},
        {0xC000008D, "a Float Denormal Operand"},
        {0xC000008E, "a Float Divide by Zero"},
        {0xC000008F, "a Float Inexact Result"},
        {0xC0000090, "a Float Invalid Operation"},
        {0xC0000091, "a Float Overflow"},
        {0xC0000092, "a Float Stack Check"},
        {0xC0000093, "a Float Underflow"},
        {0xC0000094, "an Integer Divide by Zero"},
        {0xC0000095, "an Integer Overflow"},
        {0xC0000096, "a Privileged Instruction"},
        {0xC00000FD, "a Stack Overflow"},
        {0xC0000142, "a DLL Initialization Failed"},
        {0xE06D7363, "a Microsoft C++ Exception"},
    };
    for (const auto& entry : kTexts)
        if (entry.code == code)
            return entry.text;
    return "an Unknown exception type";
}
