/*
 * Finds the protocol suites on disk and turns their descriptions into CProtocol objects.
 * GetProtocols lists the suite folders, reads the first description in each and hands it to a
 * CProtocol, whose load() takes the name, icon and console version from the attributes and the
 * folder name from the document's own path. GetLayouts walks the factory folders in the same way
 * but collects file paths only.
 */
#include "Presets/CProtocol.h"

#include "Presets/PresetFiles.h"
#include "foundation/CEntity.h"
#include "platform/PathString.h"
#include "sysutil/kvzPath.h"

namespace PresetUtility {

namespace {

constexpr const wchar_t* kDescriptionFile = L"protocols.xml";

// Gives -1 for a character that is no hex digit, which urlUnescape uses to tell an escape from a
// plain percent sign.
int hexValue(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    if (ch >= L'a' && ch <= L'f')
        return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F')
        return ch - L'A' + 10;
    return -1;
}

// Document paths may arrive as URLs: "%20" and the like become characters.
std::wstring urlUnescape(const std::wstring& text)
{
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present, so "50%" and "%zz" pass through unchanged. "%20" gives 2 *
        // 16 + 0 = 32, a space; the extra step of two then skips the digits.
        if (text[i] == L'%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<wchar_t>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

CEntity firstDescription(const std::wstring& file)
{
    return presetfiles::documentRoot(file).GetFirstChildEntity();
}

std::vector<presetfiles::FolderEntry> suiteFolders(int folder)
{
    std::vector<presetfiles::FolderEntry> suites;
    for (presetfiles::FolderEntry& entry : presetfiles::listFolder(kvzPath::getPath(folder, L"")))
        if (entry.directory)
            suites.push_back(std::move(entry));
    return suites;
}

} // namespace

CProtocol::CProtocol(const CEntity& description)
{
    load(description);
}

CProtocol::CProtocol(const std::wstring& folderName)
{
    load(firstDescription(kvzPath::getPath(kvzPath::Protocols, folderName + L"/" + kDescriptionFile)));
}

void CProtocol::load(const CEntity& description)
{
    // An invalid description leaves the members at their defaults: empty texts and the console
    // version "Unknown".
    if (!description.IsValid())
        return;
    m_name = CString(description.GetAttribute(L"name"));
    // The folder comes from the document's path, so both constructors get it alike: a path ending
    // in "My%20Suite/protocols.xml" gives "My Suite".
    const std::wstring folder = platform::removeFileSpec(urlUnescape(description.GetPath()));
    m_folderName = CString(presetfiles::fileName(folder));

    const std::wstring icon = description.GetAttribute(L"icon");
    // An existing icon file in the user's save path wins over the one in the suite folder. An
    // empty icon attribute skips that choice, and the fallback path is not checked for existence.
    const CString userIcon = utilsOrvena::GetProtocolSavePath(icon.c_str(), m_folderName);
    if (!icon.empty() && presetfiles::fileExists(userIcon.str()))
        m_iconPath = userIcon;
    else
        m_iconPath = CString(kvzPath::getPath(kvzPath::Protocols, m_folderName.str()) + L"/" + icon);
    m_consoleVersion = description.GetAttribute(L"consoleVersion", L"Unknown");
}

bool CProtocol::supportsConsoleVersion(EConsoleType type) const
{
    const std::wstring name = utilsOrvena::MapConsoleName(type);
    // A type without a name is no console: an empty name would be found in
    // any text.
    return !name.empty() && m_consoleVersion.find(name) != std::wstring::npos;
}

bool CProtocol::operator==(const CProtocol& other) const
{
    // Compares all four fields, whereas the ordering operators look at the name alone. Two suites
    // of one name can therefore be unequal with neither less than the other.
    return m_name == other.m_name && m_folderName == other.m_folderName && m_iconPath == other.m_iconPath &&
           m_consoleVersion == other.m_consoleVersion;
}

void GetProtocols(std::multiset<CProtocol>& protocols, bool /*unused*/, bool user)
{
    for (const presetfiles::FolderEntry& suite : suiteFolders(user ? kvzPath::UserProtocols : kvzPath::Protocols)) {
        const CEntity description = firstDescription(suite.path + L"/" + kDescriptionFile);
        // Folders without a valid description are passed over, so no nameless suite enters the
        // set.
        if (description.IsValid())
            protocols.insert(CProtocol(description));
    }
}

void GetLayouts(std::multiset<CString, CStringLess>& layouts, bool /*unused*/)
{
    for (const presetfiles::FolderEntry& suite : suiteFolders(kvzPath::Protocols)) {
        const std::wstring path = suite.path + L"/layouts.xml";
        if (presetfiles::fileExists(path))
            layouts.insert(CString(path));
    }
}

} // namespace PresetUtility
