/*
 * Answers questions about clinical applications from one table that is filled on first use and
 * shared by the whole process. An object holds just a number; each getter turns it into a row
 * through row() and findRow(), and findRow() triggers the one-time load. Numbers outside 1 to 42
 * become 43 on construction, so later lookups need no range check. The static setters change the
 * availability held in the table, so existing objects see the change too.
 */
#include "Presets/CApplication.h"

#include "Presets/CPreset.h"
#include "Presets/PresetFiles.h"
#include "foundation/CEntity.h"
#include "sysutil/StringEnumHelper.h"
#include "sysutil/kvzPath.h"

#include <mutex>

std::map<std::uint32_t, CApplication::appInfo> CApplication::m_Apps;

namespace {

// How applications.xml names the system types (case matters).
const StringEnumHelper& systemTypeNames()
{
    static const StringEnumHelper table = [] {
        StringEnumHelper names;
        names.AddEnumValue(L"Standard", appTypeStandard);
        names.AddEnumValue(L"Clinical", appTypeClinical);
        names.AddEnumValue(L"Research", appTypeResearch);
        names.AddEnumValue(L"OEM", appTypeOEM);
        names.AddEnumValue(L"OB", appTypeOB);
        names.AddEnumValue(L"GYN", appTypeGYN);
        names.AddEnumValue(L"Vet", appTypeVet);
        names.AddEnumValue(L"Cardiac", appTypeCardiac);
        names.AddEnumValue(L"Preclinical", appTypePreclinical);
        return names;
    }();
    return table;
}

// Guards loadTable(): threads that arrive during the first load wait until it has finished, so
// none sees a half-filled table.
std::once_flag tableLoaded;

} // namespace

bool CApplication::initStatic()
{
    std::call_once(tableLoaded, loadTable);
    return true;
}

void CApplication::loadTable()
{
    // A missing file is not retried: every application stays unknown.
    const CEntity root = presetfiles::documentRoot(kvzPath::getPath(kvzPath::Settings, L"applications.xml"));
    if (!root.IsValid())
        return;
    for (CEntity element = root.GetFirstChildEntity(); element.IsValid(); element.GetNextSiblingEntity()) {
        const int id = element.GetAttributeInt(L"id", 0);
        // A missing id reads as 0, so such elements are dropped as well.
        if (id == 0)
            continue;
        appInfo info;
        info.id = static_cast<clinicalApps>(id);
        for (CEntity type = element.GetFirstChildEntity(); type.IsValid(); type.GetNextSiblingEntity()) {
            const int value = systemTypeNames().MapName(type.GetText().c_str());
            // A negative result from the name lookup adds no type; the application itself is still
            // kept.
            if (value >= 0)
                info.systemTypes.insert(static_cast<_appTypes>(value));
        }
        info.shortname = element.GetAttribute(L"shortname");
        info.icon = element.GetAttribute(L"icon");
        info.name = element.GetAttribute(L"name");
        info.available = static_cast<std::uint32_t>(element.GetAttributeInt(L"available", 0));
        // Assignment replaces the whole row, so with a repeated id the last element wins.
        m_Apps[static_cast<std::uint32_t>(id)] = info;
    }
    // Written after the file's rows, so an element with id 43 cannot give the "none" application a
    // name or make it available.
    appInfo none;
    none.id = noClinicalApp;
    m_Apps[noClinicalApp] = none;
}

const CApplication::appInfo& CApplication::row(std::uint32_t number)
{
    // Static, because callers receive a reference, and the getters return text pointers taken from
    // it.
    static const appInfo empty;
    const appInfo* found = findRow(number);
    return found ? *found : empty;
}

CApplication::appInfo* CApplication::findRow(std::uint32_t number)
{
    initStatic();
    // Uses find() and not operator[], so asking for an unknown number adds no row and leaves the
    // map unchanged for other readers.
    const auto it = m_Apps.find(number);
    return it == m_Apps.end() ? nullptr : &it->second;
}

CApplication::CApplication(const CString& text) : m_app(noClinicalApp)
{
    initStatic();
    // An empty text would match every application that lacks a name.
    if (text.IsEmpty())
        return;
    // Walks upwards, so when two applications share a text the lowest number is taken. Name and
    // short name are tested together for each number: a short name match at 4 wins over a full
    // name match at 9.
    for (std::uint32_t number = firstClinicalApp; number <= lastClinicalApp; ++number) {
        const appInfo& info = row(number);
        if (info.name == text || info.shortname == text) {
            m_app = isValid(info.id) ? info.id : noClinicalApp;
            return;
        }
    }
}

CApplication::CApplication(const CPreset& preset)
    : CApplication(static_cast<clinicalApps>(preset.getApplicationId()))
{
}

// For example 42 is kept, while 0 and 50 both become 43.
CApplication::CApplication(clinicalApps number) : m_app(isValid(number) ? number : noClinicalApp)
{
    initStatic();
}

const wchar_t* CApplication::getName() const
{
    return row(m_app).name;
}

const wchar_t* CApplication::getShortname() const
{
    return row(m_app).shortname;
}

CString CApplication::getBitmapPath() const
{
    // Without an icon the result is the folder path ending in a slash.
    return CString(kvzPath::getPath(kvzPath::Icons, L"applications") + L"/") + row(m_app).icon;
}

std::uint32_t CApplication::isAvailable() const
{
    return row(m_app).available;
}

bool CApplication::hasType(_appTypes type) const
{
    return row(m_app).systemTypes.count(type) != 0;
}

void CApplication::setSystemType(_appTypes type)
{
    // Overwrites the availability read from the file and any earlier setAvailability() call, so
    // single exceptions must be set afterwards. An application listing OB and GYN gets 1 for
    // appTypeOB and 0 for appTypeCardiac.
    for (std::uint32_t number = firstClinicalApp; number <= lastClinicalApp; ++number)
        if (appInfo* info = findRow(number))
            info->available = info->systemTypes.count(type) ? 1 : 0;
}

void CApplication::setAvailability(clinicalApps number, bool available)
{
    if (!isValid(number))
        return;
    appInfo* info = findRow(static_cast<std::uint32_t>(number));
    if (info && info->id == number)
        info->available = available ? 1 : 0;
}
