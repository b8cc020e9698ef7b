#include "dicom/DicomTempFolder.h"

#include "platform/FileName.h"

#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

// The objects' folder, removed at the end of the program: by then the
// services that sent them have ended.
class DicomObjectsFolder {
public:
    ~DicomObjectsFolder()
    {
        if (m_folder.empty())
            return;
        std::error_code error;
        std::filesystem::remove_all(platform::toPath(m_folder), error);
    }
    std::wstring get()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::error_code error;
        if (m_folder.empty() || !std::filesystem::is_directory(platform::toPath(m_folder), error))
            m_folder = DicomTempFolder::Make("kvzdicom");
        return m_folder;
    }
    std::wstring current()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_folder;
    }

private:
    std::mutex m_mutex;
    std::wstring m_folder;
};

DicomObjectsFolder dicomObjectsFolder;

} // namespace

std::wstring DicomTempFolder::Make(const char* prefix)
{
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        return {};
    const std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder with mode 0700.
    if (!mkdtemp(buffer.data()))
        return {};
    return platform::fromPath(std::filesystem::path(buffer.data()));
}

std::wstring DicomTempFolder::Objects()
{
    return dicomObjectsFolder.get();
}

bool DicomTempFolder::HoldsObject(const std::wstring& path)
{
    const std::wstring folder = dicomObjectsFolder.current();
    if (folder.empty() || path.empty())
        return false;
    return platform::toPath(path).lexically_normal().parent_path() == platform::toPath(folder).lexically_normal();
}
