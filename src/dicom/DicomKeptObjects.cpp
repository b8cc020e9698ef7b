#include "dicom/DicomKeptObjects.h"

#include "dicom/DicomTempFolder.h"
#include "platform/FileName.h"
#include "sysutil/kvzLogger.h"

#include <filesystem>
#include <system_error>

DicomKeptObjects::DicomKeptObjects(const std::wstring& root)
    : m_folder(platform::fromPath((platform::toPath(root) / kFolderName).lexically_normal()))
{
}

bool DicomKeptObjects::Holds(const std::wstring& object) const
{
    return !object.empty()
        && platform::toPath(object).lexically_normal().parent_path() == platform::toPath(m_folder);
}

std::wstring DicomKeptObjects::Move(const std::wstring& object) const
{
    namespace fs = std::filesystem;
    const fs::path source = platform::toPath(object);
    const fs::path folder = platform::toPath(m_folder);
    const fs::path target = folder / source.filename();
    std::error_code error;
    fs::create_directories(folder, error);
    fs::rename(source, target, error);
    if (!error)
        return platform::fromPath(target);
    // Another file system: copied under a passing name first, so that the
    // kept folder never holds half an object under its real name.
    fs::path partial = target;
    partial += ".part";
    error.clear();
    fs::copy_file(source, partial, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::rename(partial, target, error);
    if (error) {
        fs::remove(partial, error);
        kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"DICOM object %s could not be kept for its queue\n", object.c_str());
        return object;
    }
    fs::remove(source, error);
    return platform::fromPath(target);
}

std::vector<std::wstring> DicomKeptObjects::Keep(const std::vector<std::wstring>& objects) const
{
    std::vector<std::wstring> kept;
    kept.reserve(objects.size());
    for (const std::wstring& object : objects)
        kept.push_back(DicomTempFolder::HoldsObject(object) ? Move(object) : object);
    return kept;
}

void DicomKeptObjects::Release(const std::wstring& object) const
{
    if (!Holds(object))
        return;
    std::error_code error;
    std::filesystem::remove(platform::toPath(object), error);
}

void DicomKeptObjects::Discard(const std::vector<std::wstring>& objects)
{
    for (const std::wstring& object : objects) {
        if (!DicomTempFolder::HoldsObject(object))
            continue;
        std::error_code error;
        std::filesystem::remove(platform::toPath(object), error);
    }
}
