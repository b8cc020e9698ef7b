#include "commonui/utilsOrvena.h"

#include "platform/DriveTable.h"
#include "platform/FileName.h"
#include "platform/FindData.h"
#include "platform/ShellFileOperation.h"
#include "sysutil/kvzLogger.h"

#include <cerrno>
#include <cwctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kOrvenaFilesSource = "src/commonui/commonui";
// The original handed paths to the shell in buffers of 260 characters.
constexpr size_t kMaxShellPath = 259;

void replaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Native separators, doubled ones made single (passes times), and one
// trailing separator removed.
std::wstring preparedPath(std::wstring path, int passes)
{
    replaceAll(path, L"\\", L"/");
    for (int i = 0; i < passes; ++i)
        replaceAll(path, L"//", L"/");
    if (!path.empty() && path.back() == L'/')
        path.pop_back();
    return path;
}

// The shell operation on prepared paths; 0 or the error code.
int shellOperation(unsigned operation, const std::wstring& from, const std::wstring* to, unsigned flags)
{
    if (from.size() >= kMaxShellPath || (to && to->size() >= kMaxShellPath))
        return ENAMETOOLONG;
    return platform::shellFileOperation(operation, from, to, flags);
}

wint_t upper(wchar_t ch)
{
    return std::towupper(static_cast<wint_t>(ch));
}

int64_t directorySize(const fs::path& folder)
{
    int64_t total = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const fs::file_status status = entry.symlink_status(error);
        if (error || fs::is_symlink(status))
            continue;
        if (fs::is_directory(status)) {
            // Files count whatever their names' bytes; hidden folders do not.
            const std::string name = entry.path().filename().native();
            if (name.empty() || name.front() != '.')
                total += directorySize(entry.path());
            continue;
        }
        const uintmax_t size = fs::is_regular_file(status) ? entry.file_size(error) : 0;
        if (!error)
            total += static_cast<int64_t>(size);
    }
    return total;
}

} // namespace

int64_t utilsOrvena::GetDirectorySize(const CString& folder)
{
    return directorySize(platform::toPath(folder.str()));
}

void utilsOrvena::RemoveDirectoryW(const wchar_t* path, int absolute)
{
    // An empty relative path would name the current folder itself.
    if (!path || !*path)
        return;
    std::error_code error;
    const std::wstring full = absolute ? std::wstring(path) : platform::fromPath(fs::current_path(error)) + L"/" + path;
    const std::wstring prepared = preparedPath(full, 2);
    if (prepared.empty() || !fs::exists(fs::symlink_status(platform::toPath(prepared), error)))
        return;
    if (const int failure = shellOperation(FO_DELETE, prepared, nullptr, FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI))
        kvzLogger::kvzLogHelper(kOrvenaFilesSource, "utilsOrvena::RemoveDirectoryW", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"%d", failure);
}

int utilsOrvena::SHFileOperationW(unsigned operation, const wchar_t* from, const wchar_t* to, int silent,
                                  unsigned short flags, HWND, const wchar_t*, void*)
{
    const std::wstring source = preparedPath(from ? from : L"", 1);
    const std::wstring target = to ? preparedPath(to, 1) : std::wstring();
    const unsigned shellFlags = flags | (silent ? 0x614u : unsigned{FOF_SIMPLEPROGRESS});
    const int failure = shellOperation(operation, source, to ? &target : nullptr, shellFlags);
    if (failure == 0)
        return 1;
    kvzLogger::kvzLogHelper(kOrvenaFilesSource, "utilsOrvena::SHFileOperationW", __LINE__, kvzLogger::LOG_ERROR, 0)(
        L"%d", failure);
    return 0;
}

int utilsOrvena::GetFileData(const wchar_t* file, WIN32_FIND_DATAW* data)
{
    WIN32_FIND_DATAW found{};
    if (!file || !data || !platform::findData(file, found))
        return 0;
    *data = found;
    return 1;
}

bool utilsOrvena::FindFirstRemovableDrive(CString& drive, const CString& preferred)
{
    std::wstring candidate;
    for (const platform::Drive& each : platform::DriveTable::drives()) {
        const wint_t letter = upper(each.letter);
        if (letter == L'C' || letter == L'D' || letter == L'A' || letter == L'B')
            continue;
        if (each.type == DRIVE_REMOVABLE || each.type == DRIVE_RAMDISK) {
            drive = each.root;
            return true;
        }
        if (each.type != DRIVE_FIXED)
            continue;
        if (platform::DriveTable::isOnUsbBus(each)) {
            drive = each.root;
            return true;
        }
        if (candidate.empty() && !preferred.IsEmpty() && letter == upper(preferred.GetAt(0)))
            candidate = each.root;
    }
    if (candidate.empty())
        return false;
    drive = candidate;
    return true;
}

bool utilsOrvena::IsUsbBus(wchar_t driveLetter)
{
    platform::Drive drive;
    return platform::DriveTable::find(driveLetter, drive) && platform::DriveTable::isOnUsbBus(drive);
}
