#include "commonui/ZipCompress.h"

#include "foundation/kvzString.h"
#include "platform/Utf8.h"
#include "sysutil/kvzLogger.h"

#include <minizip/zip.h>

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

constexpr const char* kZipSource = "src/commonui/ZipArchive";

kvzLogger::kvzLogHelper logError(const char* function, int line)
{
    return kvzLogger::kvzLogHelper(kZipSource, function, line, kvzLogger::LOG_ERROR, 0);
}

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

zipFile handle(void* zip)
{
    return static_cast<zipFile>(zip);
}

} // namespace

ZipCompress::~ZipCompress()
{
    Close();
}

bool ZipCompress::Create(const wchar_t* path)
{
    Close();
    m_archivePath = path ? path : L"";
    m_zip = zipOpen(platform::toUtf8(m_archivePath).c_str(), APPEND_STATUS_CREATE);
    return m_zip != nullptr;
}

void ZipCompress::SetBasePath(const std::wstring& base)
{
    m_basePath = base;
}

void ZipCompress::Close()
{
    if (!m_zip)
        return;
    const int result = zipClose(handle(m_zip), nullptr);
    if (result != ZIP_OK)
        logError("ZipCompress::Close", __LINE__)(L"%d", result);
    m_zip = nullptr;
}

bool ZipCompress::FileTime(const wchar_t* file, unsigned long& dosDateTime)
{
    struct stat info {};
    if (!file || ::stat(platform::toUtf8(file).c_str(), &info) != 0)
        return false;
    std::tm local{};
    if (!localtime_r(&info.st_mtime, &local))
        return false;
    // The MS-DOS calendar starts in 1980.
    if (local.tm_year < 80)
        local = std::tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};
    const unsigned long date = static_cast<unsigned long>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5)
                                                          | local.tm_mday);
    const unsigned long time = static_cast<unsigned long>((local.tm_hour << 11) | (local.tm_min << 5)
                                                          | (local.tm_sec / 2));
    dosDateTime = (date << 16) | time;
    return true;
}

bool ZipCompress::AddFile(const wchar_t* file)
{
    if (!m_zip || !file)
        return false;
    zip_fileinfo info{};
    unsigned long dosDateTime = 0;
    if (FileTime(file, dosDateTime))
        info.dosDate = dosDateTime;

    std::wstring name = file;
    if (!m_basePath.empty() && name.compare(0, m_basePath.size(), m_basePath) == 0)
        name.erase(0, m_basePath.size());
    const kvzString entryName(name);
    const int opened = zipOpenNewFileInZip(handle(m_zip), entryName, &info, nullptr, 0, nullptr, 0, nullptr,
                                           Z_DEFLATED, Z_BEST_COMPRESSION);
    if (opened != ZIP_OK) {
        logError("ZipCompress::AddFile", __LINE__)(L"%d", opened);
        logError("ZipCompress::AddFile", __LINE__)(L"%d", -1);
        return false;
    }
    const bool copied = copyInto(file);
    const int closed = zipCloseFileInZip(handle(m_zip));
    if (closed != ZIP_OK) {
        logError("ZipCompress::AddFile", __LINE__)(L"%d", closed);
        return false;
    }
    return copied;
}

// Copies the file's bytes into the open entry; an entry left empty or short
// is still closed by the caller so the archive stays usable.
bool ZipCompress::copyInto(const wchar_t* file)
{
    std::unique_ptr<FILE, FileCloser> input(std::fopen(platform::toUtf8(file).c_str(), "rb"));
    if (!input) {
        logError("ZipCompress::AddFile", __LINE__)(L"%d", -1);
        logError("ZipCompress::AddFile", __LINE__)(L"%d", -1);
        return false;
    }
    bool error = false;
    size_t count = 0;
    do {
        count = std::fread(m_buffer.data(), 1, m_buffer.size(), input.get());
        if (count < m_buffer.size() && !std::feof(input.get())) {
            logError("ZipCompress::AddFile", __LINE__)(L"%d", -1);
            error = true;
        }
        if (count > 0) {
            const int written = zipWriteInFileInZip(handle(m_zip), m_buffer.data(), static_cast<unsigned>(count));
            if (written < 0) {
                logError("ZipCompress::AddFile", __LINE__)(L"%d", written);
                error = true;
            }
        }
    } while (!error && count > 0);
    input.reset();
    if (error)
        logError("ZipCompress::AddFile", __LINE__)(L"%d", -1);
    return !error;
}
