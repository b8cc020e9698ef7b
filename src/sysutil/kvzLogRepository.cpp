/*
 * Writes log lines into a session folder found by month, day and session number, each to the file
 * its filter names or else to events.log. Standard output and standard error are redirected into
 * events.log and errors.log in the same folder. initialize opens the folder and files and then
 * registers for lines; write picks the target and, when the date has changed, first moves the
 * streams to a new session folder and purges old months. writeLock guards the folder and files,
 * filterLock the filter map. The destructor closes the files and gives the standard descriptors
 * back.
 */
#include "sysutil/kvzLogRepository.h"

#include "foundation/CriticalSectionLock.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/osUtils.h"
#include "platform/FileName.h"
#include "platform/PathString.h"
#include "platform/Utf8.h"
#include "platform/WideFormat.h"
#include "sysutil/LogClock.h"
#include "sysutil/kvzLoggerClass.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const wchar_t kXmlClosingTag[] = L"</action_log>\n";

void logAs(kvzLogger::LogType level, const wchar_t* message)
{
    kvzLogger::kvzLogHelper(__FILE__, "kvzLogRepository::loadFilters", __LINE__, level, 0)(L"%s", message);
}

bool isXmlTarget(const std::wstring& name)
{
    // The test is case-sensitive and matches anywhere in the name. Opening and closing both use
    // it, so a file that gets the XML header also gets the closing tag.
    return name.find(L".xml") != std::wstring::npos;
}

bool equalsNoCase(const std::wstring& a, const wchar_t* b)
{
    const std::wstring other(b);
    return a.size() == other.size()
        && std::equal(a.begin(), a.end(), other.begin(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// A filter's target is a file name inside the session folder, nothing more.
bool isPlainFileName(const std::wstring& name)
{
    return !name.empty() && name != L"." && name != L".."
        && name.find_first_of(L"/\\") == std::wstring::npos;
}

void writeText(std::FILE* stream, const std::wstring& text)
{
    // A standard file that could not be opened has a null stream, and its text is dropped here.
    if (!stream)
        return;
    const std::string bytes = platform::toUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

// The size of the first connected display, as the kernel's display drivers
// list its modes ("1920x1080"); 0 x 0 when none is connected.
std::pair<int, int> displaySize()
{
    std::error_code ec;
    // With the error code overload a missing directory gives an empty loop, so the size falls back
    // to 0 x 0.
    for (const fs::directory_entry& entry : fs::directory_iterator("/sys/class/drm", ec)) {
        std::ifstream status(entry.path() / "status");
        std::string state;
        if (!(status >> state) || state != "connected")
            continue;
        std::ifstream modes(entry.path() / "modes");
        int width = 0;
        int height = 0;
        char x = 0;
        if (modes >> width >> x >> height && x == 'x')
            return {width, height};
    }
    return {0, 0};
}

std::wstring xmlHeader()
{
    const auto [width, height] = displaySize();
    return platform::wformat(L"<?xml version=\"1.0\" ?>\n<action_log res_width=\"%d\" res_height=\"%d\">\n", width,
                             height);
}

bool sameDate(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

bool isEmptyFolder(const fs::path& path)
{
    std::error_code ec;
    // A folder that cannot be read counts as not empty, so openSession passes over it.
    return fs::is_directory(path, ec) && fs::is_empty(path, ec) && !ec;
}

} // namespace

void kvzLogRepository::FileCloser::operator()(std::FILE* file) const
{
    std::fclose(file);
}

kvzLogRepository::kvzLogRepository() = default;

kvzLogRepository::~kvzLogRepository()
{
    // Deregistering comes first, so the logger is told to stop before the streams that write uses
    // are closed.
    kvzLoggerClass::deregisterLogConsumer(this);
    CriticalSectionLock lock(writeLock);
    closeTargetFiles();
    restoreStandard(events);
    restoreStandard(errors);
}

void kvzLogRepository::initialize(const wchar_t* folder, int monthsToKeep)
{
    {
        CriticalSectionLock lock(writeLock);
        baseFolder = platform::toNativeSeparators(folder ? folder : L"");
        // openSession appends the month name straight to the base folder, so the separator has to
        // be there already.
        if (!baseFolder.empty() && baseFolder.back() != platform::kPathSeparator)
            baseFolder += platform::kPathSeparator;
        months = monthsToKeep;
        openSession();
        purgeOldFolders();
        // openSession has to come first because it sets the folder these files go into. Its own
        // calls to reopenStandard did nothing on a first start, as the file names are set only
        // here.
        openStandardFiles();
        // Gives the first write a date to compare with; without it that write would look like a
        // date change.
        lastDate = LogClock::localTime();
    }
    kvzLoggerClass::registerLogConsumer(this);
}

bool kvzLogRepository::accept(const LogInput&)
{
    return true;
}

std::wstring kvzLogRepository::sessionFolder() const
{
    // The folder is copied out under the lock because a date switch on another thread can replace
    // it.
    CriticalSectionLock lock(writeLock);
    return m_sessionFolder;
}

void kvzLogRepository::openSession()
{
    const SYSTEMTIME now = LogClock::localTime();
    const std::wstring month = baseFolder + platform::wformat(L"%d-%02d", now.wYear, now.wMonth);
    osUtils::CreateDirectoryW(month);
    const std::wstring day = month + platform::wformat(L"/%02d", now.wDay);
    osUtils::CreateDirectoryW(day);

    // The day folder itself serves when all 999 session numbers are taken.
    m_sessionFolder = day + L"/";
    for (int number = 1; number <= 999; ++number) {
        const std::wstring candidate = day + platform::wformat(L"/Session %03d", number);
        std::error_code ec;
        // Takes the first number that is unused or whose folder is empty: if 001 holds files and
        // 002 is empty, 002 is used again.
        if (!fs::exists(platform::toPath(candidate), ec)) {
            osUtils::CreateDirectoryW(candidate);
        } else if (!isEmptyFolder(platform::toPath(candidate))) {
            continue;
        }
        m_sessionFolder = candidate + L"/";
        break;
    }
    // The streams are reopened only after m_sessionFolder is settled, since their paths are built
    // from it.
    reopenStandard(events);
    reopenStandard(errors);
    reopenTargetFiles();
}

SYSTEMTIME kvzLogRepository::purgeCutoff(const SYSTEMTIME& utcNow, int monthsBack)
{
    // A negative count is treated as 0, which puts the cutoff at the start of the current month.
    monthsBack = std::max(monthsBack, 0);
    int year = utcNow.wYear - monthsBack / 12;
    int month = utcNow.wMonth;
    const int remainder = monthsBack % 12;
    // Borrows a year when the remaining months reach back past January. From month 2 with 14
    // months back, the year drops by 1, the remainder is 2, and the borrow gives month 14 - 2 = 12
    // of the year before that.
    if (month <= remainder) {
        year -= 1;
        month += 12;
    }
    month -= remainder;
    SYSTEMTIME cutoff{};
    cutoff.wYear = static_cast<uint16_t>(year);
    cutoff.wMonth = static_cast<uint16_t>(month);
    cutoff.wDay = 1;
    return cutoff;
}

bool kvzLogRepository::isMonthFolderName(const std::wstring& name)
{
    // Matches the form openSession gives a month folder: four digits, a hyphen, two digits. The
    // month number is not range-checked, so 99 passes too.
    if (name.size() != 7 || name[4] != L'-')
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (i != 4 && (name[i] < L'0' || name[i] > L'9'))
            return false;
    }
    return true;
}

// Only month folders go: anything else that lies under the base folder is
// not the logger's to delete. Linux keeps no reliable creation time, so a
// folder's age is its modification time.
void kvzLogRepository::purgeOldFolders()
{
    const SYSTEMTIME cutoff = purgeCutoff(LogClock::utcTime(), months);
    std::tm parts{};
    // tm counts years from 1900 and months from 0. timegm reads the fields as UTC, in step with
    // the UTC time the cutoff came from.
    parts.tm_year = cutoff.wYear - 1900;
    parts.tm_mon = cutoff.wMonth - 1;
    parts.tm_mday = 1;
    const time_t cutoffSeconds = timegm(&parts);

    if (baseFolder.empty())
        return;
    std::error_code ec;
    fs::directory_iterator it(platform::toPath(baseFolder), ec);
    if (ec)
        return;
    // Paths are collected first and removed afterwards, so the directory is not changed while the
    // iterator walks it.
    std::vector<fs::path> doomed;
    for (const fs::directory_entry& entry : it) {
        // is_directory follows links, so links are ruled out separately: a link named like a month
        // is left alone.
        if (!entry.is_directory(ec) || entry.is_symlink(ec))
            continue;
        if (!isMonthFolderName(platform::fromPath(entry.path().filename())))
            continue;
        struct stat info {};
        // A directory's modification time moves when an entry directly inside it is added or
        // removed, so a month folder ages from its last change of day folders, not from the last
        // line logged.
        if (::lstat(entry.path().c_str(), &info) == 0 && info.st_mtime < cutoffSeconds)
            doomed.push_back(entry.path());
    }
    for (const fs::path& path : doomed)
        fs::remove_all(path, ec);
}

void kvzLogRepository::openStandardFiles()
{
    events.name = L"events.log";
    events.fd = STDOUT_FILENO;
    errors.name = L"errors.log";
    errors.fd = STDERR_FILENO;
    reopenStandard(events);
    reopenStandard(errors);
}

void kvzLogRepository::reopenStandard(StandardFile& file)
{
    if (file.name.empty())
        return;
    std::FILE* stream = file.fd == STDOUT_FILENO ? stdout : stderr;
    // Text still buffered belongs to the old destination, so it is flushed before the descriptor
    // is pointed elsewhere.
    std::fflush(stream);
    if (!file.redirected) {
        // The original descriptor is saved on the first redirection only; on a later date switch
        // it already points at a log file. The copy is numbered 3 or higher to stay clear of the
        // standard descriptors. If the original was closed, saved is -1 and giveBack falls back to
        // /dev/null.
        file.saved = fcntl(file.fd, F_DUPFD_CLOEXEC, 3);
        file.redirected = true;
    }
    const std::string path = platform::toUtf8(m_sessionFolder + file.name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        // The lines are lost, but the process's own output goes back where
        // it went before the logger started.
        giveBack(file);
        // With no stream, write and writeToStandardStreams skip this file until a later reopen
        // succeeds.
        file.stream = nullptr;
        return;
    }
    dup2(fd, file.fd);
    ::close(fd);
    file.stream = stream;
}

// Puts the descriptor back where it pointed before the logger. One that was
// closed then points at /dev/null, so that no file opened later takes its
// number and receives the process's output.
void kvzLogRepository::giveBack(const StandardFile& file)
{
    if (!file.redirected)
        return;
    if (file.saved >= 0) {
        dup2(file.saved, file.fd);
        return;
    }
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, file.fd);
        ::close(null);
    }
}

void kvzLogRepository::restoreStandard(StandardFile& file)
{
    // The flush has to precede giveBack, or the last buffered lines would go to the process's
    // original output instead of the log.
    if (file.stream)
        std::fflush(file.stream);
    giveBack(file);
    if (file.saved >= 0)
        ::close(file.saved);
    // Back to the starting state, so a later reopen saves the original descriptor afresh.
    file.saved = -1;
    file.redirected = false;
    file.stream = nullptr;
}

kvzLogRepository::FilePtr kvzLogRepository::openTarget(const std::wstring& name) const
{
    // A refused name yields no file. addFilter still records the null entry, and write then
    // discards the lines meant for it.
    if (!isPlainFileName(name))
        return nullptr;
    FilePtr file(std::fopen(platform::toUtf8(m_sessionFolder + name).c_str(), "w+"));
    if (file && isXmlTarget(name))
        writeText(file.get(), xmlHeader());
    return file;
}

void kvzLogRepository::closeTargetFiles()
{
    // The files are closed but their names stay in the map, which is how reopenTargetFiles knows
    // what to open in the new folder.
    for (auto& [name, file] : files) {
        if (file && isXmlTarget(name))
            writeText(file.get(), kXmlClosingTag);
        file.reset();
    }
}

void kvzLogRepository::reopenTargetFiles()
{
    // The old files must get their closing tag before they are replaced by files in the new
    // session folder.
    closeTargetFiles();
    for (auto& [name, file] : files)
        file = openTarget(name);
}

kvzLogRepository::Target kvzLogRepository::findTarget(const LogInput& source)
{
    CriticalSectionLock lock(filterLock);
    // The most specific filter wins: the exact source, then its generalised form, then "*" with
    // the same type. A line that matches none goes to events.log.
    auto it = filters.find(source);
    if (it == filters.end())
        it = filters.find(source.GeneralizeProject());
    if (it == filters.end())
        it = filters.find(LogInput("*", source.GetType()));
    if (it == filters.end())
        return Target{Target::Events, {}};
    if (equalsNoCase(it->second, L"null"))
        return Target{Target::Drop, {}};
    return Target{Target::Named, it->second};
}

std::FILE* kvzLogRepository::streamOf(const Target& target)
{
    if (target.kind == Target::Named) {
        const auto it = files.find(target.name);
        // A named target that has no entry in the map falls back to events.log, unlike one whose
        // entry is null.
        if (it != files.end())
            return it->second.get();
    }
    return events.stream;
}

void kvzLogRepository::write(const LogInput& source, const wchar_t* line)
{
    // The target is returned as a copy and filterLock is released before writeLock is taken, so
    // this method does not hold both at once.
    const Target target = findTarget(source);
    if (target.kind == Target::Drop || !line)
        return;
    const std::string bytes = platform::toUtf8(line);

    // The date switch reopens every stream, so it runs under the same lock
    // as the writes of other threads.
    CriticalSectionLock lock(writeLock);
    // The file for this target could not be opened, so the line is dropped instead of being mixed
    // into events.log. This comes before the date check, so such a line does not start a date
    // switch.
    if (target.kind == Target::Named) {
        const auto it = files.find(target.name);
        if (it != files.end() && !it->second)
            return;
    }
    const SYSTEMTIME now = LogClock::localTime();
    if (!sameDate(now, lastDate))
        switchDate(now);
    // Updated only after switchDate, whose second message still needs the previous date.
    lastDate = now;

    // Looked up after the date switch, because the switch closes the earlier files and a pointer
    // taken before it would dangle.
    std::FILE* out = streamOf(target);
    if (!out)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fflush(out);
}

void kvzLogRepository::writeToStandardStreams(const std::wstring& text)
{
    writeText(events.stream, text);
    writeText(errors.stream, text);
}

void kvzLogRepository::switchDate(const SYSTEMTIME& now)
{
    writeToStandardStreams(platform::wformat(
        L"%02d:%02d:%02d.%03d|Date change detected, log continues on %02d/%02d/%04d (MM/DD/YYYY)...\n", now.wHour,
        now.wMinute, now.wSecond, now.wMilliseconds, now.wMonth, now.wDay, now.wYear));
    // The reopening sits between the two messages: the first ends the old files and names the new
    // date, the second starts the new files and names the old one.
    openSession();
    purgeOldFolders();
    writeToStandardStreams(platform::wformat(
        L"%02d:%02d:%02d.%03d|Date change occurred, log continued from %02d/%02d/%04d (MM/DD/YYYY)...\n",
        now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, lastDate.wMonth, lastDate.wDay, lastDate.wYear));
}

void kvzLogRepository::addFilter(const LogInput& source, const std::wstring& target)
{
    if (!equalsNoCase(target, L"null")) {
        // The file entry is made before the filter that points to it, so a concurrent write cannot
        // find the filter without its file. Filters that share a target share one open file, which
        // is not truncated again.
        CriticalSectionLock lock(writeLock);
        if (files.find(target) == files.end())
            files.emplace(target, openTarget(target));
    }
    CriticalSectionLock lock(filterLock);
    // A later filter for the same source and type replaces the earlier one.
    filters.insert_or_assign(source, target);
}

void kvzLogRepository::loadFilters(const wchar_t* path)
{
    kvzXMLFile xml;
    if (!path || !xml.open(path, true)) {
        logAs(kvzLogger::LOG_ERROR, L"loadFilters - Could not open filter file");
        return;
    }
    {
        // The old filters go only once the new file has opened, so a failed load keeps them. From
        // here until the entries are added, unmatched lines go to events.log, and they stay there
        // if the file holds no filters. Target files already open remain open.
        CriticalSectionLock lock(filterLock);
        filters.clear();
    }
    std::vector<kvzXMLNode> entries;
    xml.getRootElement().getChildrenByName(entries, L"filefilter", true);
    if (entries.empty()) {
        logAs(kvzLogger::LOG_WARN, L"loadFilters - Could not find any file filters");
        return;
    }
    for (const kvzXMLNode& entry : entries) {
        if (!entry.isValid()) {
            logAs(kvzLogger::LOG_ERROR, L"loadFilters - XML reader returned NULL node");
            continue;
        }
        const std::string source = entry.getAttributeANSI(L"source", "");
        std::wstring level = entry.getAttribute(L"level", L"");
        std::transform(level.begin(), level.end(), level.begin(), [](wchar_t c) { return std::towupper(c); });
        // An empty file name is still added as a target; openTarget refuses it, so the matching
        // lines are dropped.
        const std::wstring file = entry.getAttribute(L"file", L"");
        for (int value = kvzLogger::LOG_FATAL; value <= kvzLogger::LOG_ACTION; ++value) {
            const auto type = static_cast<kvzLogger::LogType>(value);
            const std::wstring name = kvzLoggerClass::getTypeName(type);
            // An empty name would be found in any level text and so match every entry.
            if (name.empty())
                continue;
            // The search is for a substring, so one level attribute can list several types, and
            // "*" takes every named type in the range. An empty level matches none.
            if (level == L"*" || level.find(name) != std::wstring::npos)
                addFilter(LogInput(source, type), file);
        }
    }
}
