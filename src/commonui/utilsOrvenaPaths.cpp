#include "commonui/utilsOrvena.h"

#include "foundation/osUtils.h"
#include "platform/FileName.h"
#include "platform/PathString.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <climits>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace {

constexpr const char* kUtilsOrvenaPathsSourceFile = "src/commonui/commonui";

std::wstring text(const wchar_t* value)
{
    return value ? value : L"";
}

bool exists(const std::wstring& path)
{
    std::error_code ignored;
    return !path.empty() && std::filesystem::exists(platform::toPath(path), ignored);
}

bool endsWithSeparator(const std::wstring& path)
{
    return !path.empty() && platform::isPathSeparator(path.back());
}

std::wstring withoutTrailingSeparators(std::wstring path)
{
    while (endsWithSeparator(path))
        path.pop_back();
    return path;
}

// Native separators, and a doubled one made single (one pass, so three in a
// row become two).
std::wstring normalizedObjectPath(const wchar_t* objectPath)
{
    CString path(platform::toNativeSeparators(text(objectPath)));
    path.Replace(L"//", L"/");
    return path.str();
}

// The folder of an object that holds the description, looked for at the
// given depth and one folder higher.
std::wstring descriptionFolder(const wchar_t* objectPath, int depth, const wchar_t* description)
{
    std::wstring folder = normalizedObjectPath(objectPath);
    for (int i = 0; i < depth; ++i)
        folder = platform::removeFileSpec(folder);
    if (!exists(withoutTrailingSeparators(folder) + L"/" + description))
        folder = platform::removeFileSpec(folder);
    return withoutTrailingSeparators(folder);
}

std::wstring executablePath()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return platform::fromPath(std::string(buffer, static_cast<std::size_t>(length)));
}

// Texts of layout files name resources as URLs too; on this system the
// three slashes lead to an absolute path.
void dropFileScheme(CString& path)
{
    path.Replace(L"file:///", L"/");
}

} // namespace

CString utilsOrvena::GetApplicationFilePath()
{
    const std::wstring path = executablePath();
    return path.empty() ? CString(kvzPath::getPath(kvzPath::DefaultRoot, L"orvena.exe")) : CString(path);
}

CString utilsOrvena::GetApplicationPath()
{
    std::wstring path = executablePath();
    path = path.empty() ? kvzPath::getPath(kvzPath::DefaultRoot, L"") : platform::removeFileSpec(path);
    if (!endsWithSeparator(path))
        path += platform::kPathSeparator;
    return CString(path);
}

CString utilsOrvena::GetRegistryPath(const wchar_t* name, const wchar_t* defaultPath)
{
    std::wstring path = sysutil::GetProfileStringW(L"System\\Path", name, text(defaultPath).c_str());
    if (path.empty())
        return CString(defaultPath);
    if (!endsWithSeparator(path))
        path += platform::kPathSeparator;
    return CString(path);
}

std::wstring utilsOrvena::GetImage(const wchar_t* name)
{
    return kvzPath::getPath(kvzPath::Icons, text(name));
}

CString utilsOrvena::GetPatientRootPath()
{
    return CString(kvzPath::getPath(kvzPath::PatientInfo, L""));
}

CString utilsOrvena::GetObjectPath(const wchar_t* objectPath)
{
    return CString(normalizedObjectPath(objectPath) + L".xml");
}

CString utilsOrvena::GetPatientPath(const wchar_t* objectPath)
{
    return CString(descriptionFolder(objectPath, 2, L"patient.xml") + L"/patient.xml");
}

CString utilsOrvena::GetStudyPath(const wchar_t* objectPath)
{
    const std::wstring folder = descriptionFolder(objectPath, 1, L"study.xml");
    kvzLogger::checkPath(kUtilsOrvenaPathsSourceFile, "utilsOrvena::GetStudyPath", __LINE__, folder.c_str());
    return CString(folder + L"/study.xml");
}

CString utilsOrvena::GetProtocolSavePath(const wchar_t* fileName, const wchar_t* suite)
{
    std::wstring suiteName = text(suite);
    if (!suite) {
        const std::wstring active = withoutTrailingSeparators(kvzPath::getPath(kvzPath::ActiveProtocol, L""));
        suiteName = active.substr(active.find_last_of(L"/\\") + 1);
    }
    const std::wstring folder = withoutTrailingSeparators(kvzPath::getPath(kvzPath::UserProtocols, suiteName));
    if (!exists(folder))
        osUtils::CreateDirectoryW(folder);
    return CString(folder + L"/" + text(fileName));
}

CString utilsOrvena::GetProtocolFile(const wchar_t* fileName)
{
    const CString userCopy = GetProtocolSavePath(fileName, nullptr);
    return exists(userCopy.str()) ? userCopy : GetFactoryProtocolFile(fileName);
}

CString utilsOrvena::GetFactoryProtocolFile(const wchar_t* fileName)
{
    const std::wstring suiteCopy = kvzPath::getPath(kvzPath::ActiveProtocol, text(fileName));
    return exists(suiteCopy) ? CString(suiteCopy) : GetBaseProtocolFile(fileName);
}

CString utilsOrvena::GetBaseProtocolFile(const wchar_t* fileName)
{
    for (const int folder : {kvzPath::BaseProtocol, kvzPath::CommonBaseProtocol, kvzPath::Settings}) {
        const std::wstring candidate = kvzPath::getPath(folder, text(fileName));
        if (exists(candidate))
            return CString(candidate);
    }
    // The two optional files are often absent on purpose.
    const CString name(fileName);
    if (name.CompareNoCase(L"worksheet.xml") != 0 && name.CompareNoCase(L"measurements-custom.xml") != 0)
        kvzLogger::kvzLogHelper(kUtilsOrvenaPathsSourceFile, "utilsOrvena::GetBaseProtocolFile", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Neither the Base Protocol Suite (%s) nor Factory Settings Folder (%s) contain %s.",
            kvzPath::getPath(kvzPath::BaseProtocol, L"").c_str(), kvzPath::getPath(kvzPath::Settings, L"").c_str(),
            name.str().c_str());
    return CString();
}

CString utilsOrvena::ParsePath(const wchar_t* basePath, const wchar_t* path)
{
    CString relative(path);
    relative.Trim();
    if (relative.IsEmpty() || !platform::isRelativePath(relative.str()))
        return relative;

    const std::wstring base = text(basePath);
    const std::size_t lastSeparator = base.find_last_of(L"/\\");
    CString baseFolder(lastSeparator == std::wstring::npos ? std::wstring() : base.substr(0, lastSeparator + 1));

    if (relative.GetLength() > 1 && relative.GetAt(1) == L'.') {
        CString joined = baseFolder + relative;
        joined.Replace(L'\\', L'/');
        dropFileScheme(joined);
        return joined;
    }

    baseFolder.Replace(L'\\', L'/');
    dropFileScheme(baseFolder);
    relative.Replace(L'\\', L'/');
    const std::wstring candidates[] = {
        (baseFolder + relative).str(),
        (baseFolder + L"res/" + relative).str(),
        kvzPath::getPath(kvzPath::Protocols, relative.str()),
        kvzPath::getPath(kvzPath::Protocols, L"res/" + relative.str()),
        kvzPath::getPath(kvzPath::UserSettings, relative.str()),
    };
    for (const auto& candidate : candidates)
        if (exists(candidate))
            return CString(candidate);
    kvzLogger::kvzLogHelper(kUtilsOrvenaPathsSourceFile, "utilsOrvena::ParsePath", __LINE__, kvzLogger::LOG_WARN, 0)(
        L"Layout File - File %s not found.", relative.str().c_str());
    return CString();
}

bool utilsOrvena::CheckFileIsWritable(const wchar_t* file)
{
    namespace fs = std::filesystem;
    const fs::path path = platform::toPath(text(file));
    std::error_code error;
    const auto readOnly = [&] {
        const fs::file_status status = fs::status(path, error);
        return fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none;
    };
    if (readOnly())
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
    return !readOnly();
}
