#include "commonui/ZipExtract.h"

#include "foundation/kvzString.h"
#include "foundation/osUtils.h"
#include "platform/PathString.h"
#include "platform/Utf8.h"
#include "sysutil/kvzLogger.h"

#include <minizip/unzip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr const char* kZipExtractSourceFile = "src/commonui/ZipArchive";

unzFile zipExtractHandle(void* unzip)
{
    return static_cast<unzFile>(unzip);
}

// The entry's name relative to the target folder: native separators, no
// leading separator. False for a name that climbs out with "..".
bool relativeEntryName(std::wstring& name)
{
    name = platform::toNativeSeparators(name);
    name.erase(0, name.find_first_not_of(L'/'));
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find(L'/', start);
        if (end == std::wstring::npos)
            end = name.size();
        if (name.compare(start, end - start, L"..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool isDirectory(const std::wstring& path)
{
    struct stat info {};
    return ::stat(platform::toUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

ZipExtract::~ZipExtract()
{
    Close();
}

bool ZipExtract::Open(const wchar_t* path)
{
    Close();
    m_unzip = unzOpen(platform::toUtf8(path ? path : L"").c_str());
    return m_unzip != nullptr;
}

void ZipExtract::Close()
{
    if (m_unzip)
        unzClose(zipExtractHandle(m_unzip));
    m_unzip = nullptr;
}

// Read at the name's full length: a name cut short would put the entry's
// data under another name.
bool ZipExtract::readEntryName(std::wstring& name, bool& encrypted)
{
    unz_file_info info{};
    int result = unzGetCurrentFileInfo(zipExtractHandle(m_unzip), &info, nullptr, 0, nullptr, 0, nullptr, 0);
    std::string narrow;
    if (result == UNZ_OK) {
        narrow.assign(info.size_filename + 1, '\0');
        result = unzGetCurrentFileInfo(zipExtractHandle(m_unzip), &info, narrow.data(), static_cast<uLong>(narrow.size()),
                                       nullptr, 0, nullptr, 0);
    }
    if (result != UNZ_OK) {
        kvzLogger::kvzLogHelper(kZipExtractSourceFile, "ZipExtract::ExtractNext", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"error %d with zipfile in unzGetCurrentFileInfo\n", result);
        return false;
    }
    narrow.resize(info.size_filename);
    encrypted = (info.flag & 1) != 0;
    name = static_cast<const wchar_t*>(kvzString(narrow));
    return true;
}

bool ZipExtract::ExtractNext(const wchar_t* folder, const char* password)
{
    if (!m_unzip)
        return false;
    std::wstring name;
    bool encrypted = false;
    if (!readEntryName(name, encrypted))
        return false;
    if (!relativeEntryName(name)) {
        kvzLogger::kvzLogHelper(kZipExtractSourceFile, "ZipExtract::ExtractNext", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"entry %s leaves the target folder: skipped", name.c_str());
        unzGoToNextFile(zipExtractHandle(m_unzip));
        return false;
    }
    const size_t split = name.rfind(L'/');
    const std::wstring filePart = split == std::wstring::npos ? name : name.substr(split + 1);
    const std::wstring folderPart = name.substr(0, name.size() - filePart.size());
    const std::wstring targetFolder = std::wstring(folder ? folder : L"") + folderPart;
    const bool created = osUtils::CreateDirectoryW(targetFolder) == 1;

    if (filePart.empty())
        return (created || isDirectory(targetFolder)) && unzGoToNextFile(zipExtractHandle(m_unzip)) == UNZ_OK;

    bool answer = extractFile(targetFolder + filePart, password, encrypted);
    if (unzGoToNextFile(zipExtractHandle(m_unzip)) != UNZ_OK)
        answer = false;
    return answer;
}

// The data goes into a temporary file beside the target, which replaces the
// target only when the entry was read to its end with a good checksum.
bool ZipExtract::extractFile(const std::wstring& target, const char* password, bool encrypted)
{
    m_encrypted = encrypted;
    const bool opened = encrypted ? m_crypto.open(m_unzip, password) : unzOpenCurrentFile(zipExtractHandle(m_unzip)) == UNZ_OK;
    if (!opened) {
        if (!encrypted)
            unzCloseCurrentFile(zipExtractHandle(m_unzip));
        return false;
    }
    const std::string targetPath = platform::toUtf8(target);
    std::string temporary = targetPath + ".part";
    bool answer = copyEntryTo(temporary);
    if ((encrypted ? m_crypto.close() : unzCloseCurrentFile(zipExtractHandle(m_unzip))) != UNZ_OK)
        answer = false;
    if (temporary.empty())
        return false;
    if (answer && ::rename(temporary.c_str(), targetPath.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

int ZipExtract::readEntry()
{
    const unsigned size = static_cast<unsigned>(m_buffer.size());
    return m_encrypted ? m_crypto.read(m_buffer.data(), size) : unzReadCurrentFile(zipExtractHandle(m_unzip), m_buffer.data(), size);
}

// path is emptied when the file cannot be made. True when the entry was
// copied to its end.
bool ZipExtract::copyEntryTo(std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        path.clear();
        return false;
    }
    int count = 0;
    bool written = true;
    do {
        count = readEntry();
        if (count > 0)
            written = writeAll(fd, m_buffer.data(), static_cast<size_t>(count));
    } while (count > 0 && written);
    const bool closed = ::close(fd) == 0;
    return count == 0 && written && closed;
}
