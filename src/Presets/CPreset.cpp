#include "Presets/CPreset.h"

#include "Presets/PresetFiles.h"
#include "commonui/LocalizedText.h"
#include "foundation/CEntity.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/FileName.h"
#include "platform/PathString.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/GdiplusBitmap.h"
#include "sysutil/KvzProbeFactory.h"
#include "sysutil/kvzPath.h"

#include <cwchar>
#include <filesystem>
#include <mutex>
#include <system_error>

std::map<CString, CString, CPreset::OrdinalLess> CPreset::m_iconMap;

namespace {

std::mutex iconMapLock;

bool isGeneral(const CPreset& preset)
{
    return preset.getShortName().CompareNoCase(L"General") == 0;
}

// The probe ids of a "probe" attribute: every piece after a comma read as a
// leading integer, so an empty text gives the single id 0.
std::set<std::int32_t> probeIds(const std::wstring& text)
{
    std::set<std::int32_t> ids;
    std::size_t start = 0;
    for (;;) {
        ids.insert(presetfiles::leadingInt(text.substr(start)));
        const std::size_t comma = text.find(L',', start);
        if (comma == std::wstring::npos)
            return ids;
        start = comma + 1;
    }
}

// The chain is tracked by the file's canonical path, so "a.xml" and
// "./a.xml" count as one file.
std::wstring chainKey(const CString& path)
{
    std::error_code ignored;
    return platform::fromPath(std::filesystem::weakly_canonical(platform::toPath(path.str()), ignored));
}

} // namespace

CPreset::CPreset()
{
}

CPreset::CPreset(const CPreset& other)
    : m_type(other.m_type),
      m_setup(other.m_setup),
      m_lookupName(other.m_lookupName),
      m_parentName(other.m_parentName),
      m_parent(other.m_parent ? std::make_unique<CPreset>(*other.m_parent) : nullptr)
{
    setPath(other.m_path);
}

CPreset::CPreset(const CString& pathOrName, const SetupInfo& setup, SourceType type) : m_type(type), m_setup(setup)
{
    setPath(pathOrName);
}

CPreset::CPreset(const CString& pathOrName, SourceType scope)
{
    std::set<std::wstring> chain;
    resolve(pathOrName, scope, chain);
}

CPreset::~CPreset() = default;

CPreset& CPreset::operator=(const CPreset& other)
{
    if (this == &other)
        return *this;
    setPath(other.m_path);
    m_type = other.m_type;
    m_setup = other.m_setup;
    m_lookupName = other.m_lookupName;
    m_parent = other.m_parent ? std::make_unique<CPreset>(*other.m_parent) : nullptr;
    m_parentName = other.m_parentName;
    return *this;
}

bool CPreset::resolve(const CString& pathOrName, SourceType scope, std::set<std::wstring>& chain)
{
    m_setup.m_master = m_setup.m_app = m_setup.m_factory = m_setup.m_research = 0;

    const std::wstring& name = pathOrName.str();
    const bool hasExtension = name.size() >= 4 && CString(name.substr(name.size() - 4)).CompareNoCase(L".xml") == 0;
    const std::wstring extension = hasExtension ? L"" : L".xml";

    std::wstring candidate = name;
    if (!presetfiles::fileExists(candidate)) {
        const std::wstring user = kvzPath::getPath(kvzPath::UserImaging, L"") + name + extension;
        const std::wstring factory = kvzPath::getPath(kvzPath::Imaging, L"") + name + extension;
        if (scope == Factory)
            candidate = factory;
        else if (scope == User || presetfiles::fileExists(user))
            candidate = user;
        else
            candidate = factory;
    }
    if (!presetfiles::fileExists(candidate))
        return true;
    if (!chain.insert(chainKey(CString(candidate))).second)
        return false;

    setPath(CString(candidate));
    const std::wstring fileName = presetfiles::fileName(m_path.str());
    if (presetfiles::fileExists(kvzPath::getPath(kvzPath::UserImaging, L"") + fileName))
        m_type = User;
    else if (presetfiles::fileExists(kvzPath::getPath(kvzPath::Imaging, L"") + fileName))
        m_type = Factory;
    readRoot(chain);
    return true;
}

void CPreset::readRoot(std::set<std::wstring>& chain)
{
    const CEntity root(m_path, 0);
    if (!root.IsValid())
        return;
    m_setup.m_probes = probeIds(root.GetAttribute(L"probe"));
    m_setup.m_app = root.GetAttributeInt(L"app", 0);
    m_setup.m_master = root.GetAttributeInt(L"master", 0);
    m_setup.m_factory = root.GetAttributeInt(L"factory", 0);
    m_setup.m_research = root.GetAttributeInt(L"research", 0);
    m_lookupName = root.GetAttribute(L"lookup");
    m_parentName = root.GetAttribute(L"parent");
    if (m_parentName.IsEmpty())
        return;
    // A chain that comes back to one of its files ends before that file.
    auto parent = std::make_unique<CPreset>();
    if (parent->resolve(m_parentName, Factory, chain))
        m_parent = std::move(parent);
}

void CPreset::setPath(const CString& path)
{
    std::wstring text = path.str();
    if (!text.empty()) {
        text = platform::toNativeSeparators(text);
        // A leading double separator (a network path) is kept.
        for (std::size_t at = text.find(L"//", 1); at != std::wstring::npos; at = text.find(L"//", at))
            text.erase(at, 1);
    }
    m_path = CString(text);

    CString name(presetfiles::fileName(text));
    const int dot = name.ReverseFind(L'.');
    if (dot >= 0) {
        const CString extension = name.Mid(dot);
        name.Replace(extension, L"");
    }
    m_longName = name;
    // "GEN-General (Suffix)" is shown as "General".
    const int bracket = name.Find(L'(');
    if (bracket >= 0) {
        name = name.Left(bracket);
        name.TrimRight();
    }
    const int dash = name.Find(L'-');
    if (dash >= 0)
        name = name.Mid(dash + 1);
    m_shortName = name;
}

CString CPreset::getPath(bool own) const
{
    if (own || !m_parent)
        return m_path;
    return m_parent->getPath(false);
}

PresetType CPreset::getPresetType() const
{
    if (m_setup.m_research != 0)
        return PRESET_RESEARCH;
    return m_setup.m_factory != 0 ? PRESET_FACTORY : PRESET_USER;
}

bool CPreset::operator==(const CPreset& other) const
{
    return m_longName.CompareNoCase(other.m_longName) == 0;
}

bool CPreset::operator>(const CPreset& other) const
{
    const bool general = isGeneral(*this);
    if (general != isGeneral(other))
        return general;
    return m_longName.CompareNoCase(other.m_longName) < 0;
}

bool CPreset::exists() const
{
    return presetfiles::fileExists(m_path.str()) && (!m_parent || m_parent->exists());
}

bool CPreset::deleteFile()
{
    presetfiles::makeWritable(m_path.str());
    std::error_code error;
    return std::filesystem::remove(platform::toPath(m_path.str()), error) && !error;
}

bool CPreset::rename(const CString& newName)
{
    std::wstring target = newName.str();
    if (platform::isRelativePath(target)) {
        // The name is typed by the operator: it must stay inside the user folder.
        for (const auto& part : platform::toPath(platform::toNativeSeparators(target)))
            if (part == "..")
                return false;
        target = kvzPath::getPath(kvzPath::UserImaging, L"") + target + L".xml";
    }
    // Renaming onto an existing preset would silently replace it.
    if (target.empty() || presetfiles::fileExists(target))
        return false;
    presetfiles::makeWritable(m_path.str());
    std::error_code error;
    std::filesystem::rename(platform::toPath(m_path.str()), platform::toPath(target), error);
    if (error)
        return false;
    setPath(CString(target));
    return true;
}

bool CPreset::isValid(int probeId, int moduleVersion, CString& message) const
{
    if (m_setup.m_master != 0 && m_setup.m_factory == 0) {
        message = GetStr("variables.settings.usermasterpreset");
        return false;
    }
    auto [valid, text] = IsPresetValid(probeId, moduleVersion, getPath(false));
    message = text;
    return valid;
}

bool CPreset::isValid(int probeId, int moduleVersion) const
{
    CString ignored;
    return isValid(probeId, moduleVersion, ignored);
}

std::pair<bool, CString> CPreset::IsPresetValid(int probeId, int moduleVersion, const CString& path)
{
    if (!presetfiles::fileExists(path.str()))
        return {false, GetStr("variables.settings.missingpresetmsg")};
    kvzXMLFile file;
    if (!file.open(path.str(), true))
        return {false, CString(L"Set file invalid")};
    const kvzXMLNode root = file.getRootElement();
    SetupInfo setup;
    if (!root.isValid() || !setup.Load(root))
        return {false, GetStr("variables.settings.invalidpresetmsg")};
    if (probeId >= 0 && !setup.m_probes.count(probeId))
        return {false, GetStr("variables.settings.presetmissingprobemsg", probeId)};

    const std::set<std::int32_t> toCheck = probeId >= 0 ? std::set<std::int32_t>{probeId} : setup.m_probes;
    std::set<std::int32_t> known;
    KvzProbeFactory factory(LOAD_ALL, moduleVersion);
    if (factory.firstProbe())
        while (auto probe = factory.getNextProbe())
            known.insert(probe->getId());
    for (const std::int32_t id : toCheck)
        if (!known.count(id))
            return {false, GetStr("variables.settings.missingprobemsg", probeId)};
    return {true, GetStr("variables.settings.validpresetmsg")};
}

void CPreset::loadIconMap()
{
    const CEntity root = presetfiles::documentRoot(kvzPath::getPath(kvzPath::Settings, L"presets.xml"));
    for (CEntity entry = root.GetFirstChildEntity(); entry.IsValid(); entry.GetNextSiblingEntity())
        m_iconMap[CString(entry.GetAttribute(L"keyname"))] = CString(entry.GetAttribute(L"icon"));
}

CString CPreset::getPresetIconPath(const CString& presetName)
{
    CString lowered(presetName);
    lowered.MakeLower();
    std::lock_guard<std::mutex> guard(iconMapLock);
    if (m_iconMap.empty())
        loadIconMap();
    for (const auto& [key, icon] : m_iconMap)
        if (lowered.Find(key) >= 0)
            return CString(kvzPath::getPath(kvzPath::Icons, L"applications") + L"/") + icon;
    return CString();
}

std::unique_ptr<CBitmap> CPreset::getPresetIcon(const CString& presetName)
{
    const CString path = getPresetIconPath(presetName);
    if (path.IsEmpty())
        return nullptr;
    auto bitmap = std::make_unique<CBitmap>();
    const Gdiplus::Bitmap picture(path.str());
    HBITMAP handle = nullptr;
    if (picture.GetLastStatus() == Gdiplus::Ok && picture.GetHBITMAP(Gdiplus::Color(0xFF000000), &handle) == Gdiplus::Ok)
        bitmap->Attach(handle);
    return bitmap;
}
