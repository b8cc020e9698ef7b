#include "platform/FileName.h"
#include "platform/ShellFileOperation.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

int code(const std::error_code& error)
{
    return error ? (error.category() == std::generic_category() || error.category() == std::system_category()
                        ? error.value()
                        : EIO)
                 : 0;
}

fs::path destinationOf(const fs::path& from, const fs::path& to)
{
    std::error_code ignored;
    return fs::is_directory(to, ignored) ? to / from.filename() : to;
}

// A folder copied into itself would never end.
bool insideOf(const fs::path& path, const fs::path& folder)
{
    const fs::path a = fs::weakly_canonical(path);
    const fs::path b = fs::weakly_canonical(folder);
    auto mismatch = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return mismatch.first == b.end();
}

int copyTree(const fs::path& from, const fs::path& destination)
{
    if (insideOf(destination, from))
        return EINVAL;
    std::error_code error;
    if (destination.has_parent_path())
        fs::create_directories(destination.parent_path(), error);
    if (error)
        return code(error);
    fs::copy(from, destination,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks,
             error);
    return code(error);
}

int moveTree(const fs::path& from, const fs::path& destination)
{
    if (insideOf(destination, from))
        return EINVAL;
    std::error_code error;
    if (destination.has_parent_path())
        fs::create_directories(destination.parent_path(), error);
    fs::rename(from, destination, error);
    if (!error)
        return 0;
    // Another file system, or a folder to merge into: copy, then remove.
    if (const int copied = copyTree(from, destination))
        return copied;
    fs::remove_all(from, error);
    return code(error);
}

} // namespace

namespace platform {

int shellFileOperation(unsigned operation, const std::wstring& fromText, const std::wstring* toText, unsigned)
{
    const fs::path from = toPath(fromText);
    std::error_code error;
    if (fromText.empty() || !fs::exists(fs::symlink_status(from, error)))
        return ENOENT;
    if (operation == FO_DELETE) {
        fs::remove_all(from, error);
        return code(error);
    }
    if (!toText || toText->empty())
        return EINVAL;
    const fs::path to = toPath(*toText);
    switch (operation) {
    case FO_COPY:
        return copyTree(from, destinationOf(from, to));
    case FO_MOVE:
        return moveTree(from, destinationOf(from, to));
    case FO_RENAME:
        if (fs::exists(fs::symlink_status(to, error)))
            return EEXIST;
        fs::rename(from, to, error);
        return code(error);
    default:
        return EINVAL;
    }
}

} // namespace platform
