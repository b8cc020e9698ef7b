#pragma once

#include "foundation/CriticalSection.h"
#include "platform/SystemTime.h"
#include "sysutil/ILogConsumer.h"
#include "sysutil/LogInput.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>

// The standard log consumer: lays out the log folders
// (base/YYYY-MM/DD/Session NNN/), sends the process's standard output and
// standard error to events.log and errors.log of the session folder while it
// runs, writes every line that no filter diverts to events.log, and sends the
// lines the filter file chooses to other files of the session folder.
class kvzLogRepository : public ILogConsumer {
public:
    kvzLogRepository();
    ~kvzLogRepository() override;
    kvzLogRepository(const kvzLogRepository&) = delete;
    kvzLogRepository& operator=(const kvzLogRepository&) = delete;

    void initialize(const wchar_t* folder, int months);

    bool accept(const LogInput& source) override;
    void write(const LogInput& source, const wchar_t* line) override;
    void loadFilters(const wchar_t* path) override;

    std::wstring sessionFolder() const;

    // The first day of the month, months before utcNow, at 00:00 UTC.
    static SYSTEMTIME purgeCutoff(const SYSTEMTIME& utcNow, int months);
    // Whether a folder name is a month folder's (YYYY-MM).
    static bool isMonthFolderName(const std::wstring& name);

private:
    struct FileCloser {
        void operator()(std::FILE* file) const;
    };
    using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

    // A standard stream redirected into the session folder; the descriptor
    // it had before is kept and given back when the repository closes.
    struct StandardFile {
        std::wstring name;
        std::FILE* stream = nullptr;
        int fd = -1;
        int saved = -1;          // the descriptor before the first redirection; -1 when it was closed
        bool redirected = false;
    };

    // Where findTarget sends a line.
    struct Target {
        enum Kind { Drop, Events, Named } kind = Events;
        std::wstring name;
    };

    void openSession();
    void purgeOldFolders();
    void openStandardFiles();
    void reopenStandard(StandardFile& file);
    void restoreStandard(StandardFile& file);
    static void giveBack(const StandardFile& file);
    void reopenTargetFiles();
    void closeTargetFiles();
    FilePtr openTarget(const std::wstring& name) const;
    Target findTarget(const LogInput& source);
    void addFilter(const LogInput& source, const std::wstring& target);
    void switchDate(const SYSTEMTIME& now);
    void writeToStandardStreams(const std::wstring& text);
    std::FILE* streamOf(const Target& target);

    StandardFile events;
    StandardFile errors;
    std::map<LogInput, std::wstring> filters;
    std::map<std::wstring, FilePtr> files;
    std::wstring baseFolder;
    int32_t months = 6;
    std::wstring m_sessionFolder;
    mutable CriticalSection writeLock;
    CriticalSection filterLock;
    SYSTEMTIME lastDate{};
};
