#include "Patient/ExportFiles.h"

#include "Patient/PatientFolders.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool copyTree(const fs::path& from, const fs::path& to, const fs::path& below,
              const std::function<void(const fs::path&)>& copied)
{
    std::error_code error;
    if (!fs::create_directory(to, error) && error)
        return false;
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, error))
        entries.push_back(entry);
    if (error)
        return false;
    for (const fs::directory_entry& entry : entries) {
        const fs::path name = entry.path().filename();
        if (name.string().rfind(".~", 0) == 0)
            continue;
        if (entry.is_directory(error)) {
            if (!copyTree(entry.path(), to / name, below / name, copied))
                return false;
            continue;
        }
        if (!fs::copy_file(entry.path(), to / name, fs::copy_options::overwrite_existing, error))
            return false;
        copied(below / name);
    }
    return true;
}

} // namespace

fs::path PendingName(const fs::path& target)
{
    return target.parent_path() / (".~" + target.filename().string() + ".part");
}

bool CopyFileWhole(const fs::path& from, const fs::path& to)
{
    const fs::path pending = PendingName(to);
    std::error_code error;
    if (!fs::copy_file(from, pending, fs::copy_options::overwrite_existing, error)) {
        fs::remove(pending, error);
        return false;
    }
    fs::rename(pending, to, error);
    if (error) {
        fs::remove(pending, error);
        return false;
    }
    return true;
}

bool CopyTreeBeside(const fs::path& from, const fs::path& into,
                    const std::function<void(const fs::path&)>& copied)
{
    const fs::path pending = PendingName(into / from.filename());
    std::error_code error;
    fs::remove_all(pending, error);
    std::vector<fs::path> files;
    if (!copyTree(from, pending, {}, [&files](const fs::path& file) { files.push_back(file); })) {
        fs::remove_all(pending, error);
        return false;
    }
    // rename refuses an existing folder that is not empty, and an empty one
    // is taken as free: try the names in turn until one is free.
    const std::string name = from.filename().string();
    for (int n = 1; n < 10000; ++n) {
        const fs::path target = into / (n == 1 ? name : name + " (" + std::to_string(n) + ")");
        if (fs::exists(target, error))
            continue;
        fs::rename(pending, target, error);
        if (!error) {
            for (const fs::path& file : files)
                copied(file);
            return true;
        }
    }
    fs::remove_all(pending, error);
    return false;
}

std::wstring SafePathComponent(const std::wstring& name)
{
    const std::wstring safe = SanitizeFolderName(name);
    if (safe.find_first_not_of(L'.') == std::wstring::npos && !safe.empty())
        return std::wstring(safe.size(), L'_');
    return safe;
}
