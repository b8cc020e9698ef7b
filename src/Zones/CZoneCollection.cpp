/*
 * Turns zone descriptors into live zones, indexes them and sends commands to them. Initialize
 * fills two descriptor lists, and Create then builds or reuses zones from them, so it has to run
 * after Initialize. m_zones owns the zones, while the maps by id, type, name and listened variable
 * hold plain pointers into it; TakeZones therefore empties all of them together. Commands enter
 * through HandleAction or DoCommand, are looked up in m_commands and end at a zone found by type
 * or name, or in PerformFunction.
 */
#include "Zones/CZoneCollection.h"

#include "Patient/CPatientVariableCollection.h"
#include "Patient/Patient.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "Zones/ZoneFactory.h"
#include "actions/CProActionCollection.h"
#include "commonui/LocalizedText.h"
#include "commonui/MouseCapture.h"
#include "commonui/utilsOrvena.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"
#include "variables/CAssignedVariableCollection.h"

#include <utility>

CZoneCollection::CZoneCollection()
    : IActionHandler(ActionType(1)),
      m_3DInfoNames{L"FOV", L"VPS", L"Quality", L"Acoustic Display 3D", L"Acoustic Display 3D 2"},
      m_patientInfoNames{L"Age:", L"Date",  L"Gender:", L"ID:",  L"Institution Name", L"LMP:",       L"GA:",
                         L"Logo", L"Name:", L"OB Data:", L"Tech:", L"Time",             L"Info: Setup"}
{
    // The map points into the static table and copies nothing. Of two rows with one action the
    // later one would win.
    for (int row = 0; row < g_zoneCommandCount; ++row)
        m_commands[g_zoneCommandList[row].action] = &g_zoneCommandList[row];
}

CZoneCollection::~CZoneCollection()
{
    RemoveAll();
    // The shared pointer is cleared only while it still names this collection, so another one that
    // has taken its place stays wired.
    if (CZone::m_pZones == this)
        CZone::m_pZones = nullptr;
}

void CZoneCollection::Initialize()
{
    // Clearing first lets Initialize run again without adding the same descriptors twice.
    RemoveAll();
    // Other threads read the wiring; it is written only when it changes.
    if (CZone::m_pZones != this)
        CZone::m_pZones = this;
    const wchar_t* section = L"Settings\\Display";
    // A setting that is absent counts as 1, so the zones it governs are shown by default. The
    // three settings are read before the file, so they hold even when the file cannot be opened.
    m_showThumbnails = sysutil::GetProfileIntW(section, L"Thumbnails", 1) != 0;
    m_showMapScale = sysutil::GetProfileIntW(section, L"MapScale", 1) != 0;
    m_showImageParams = sysutil::GetProfileIntW(section, L"ImageParams", 1) != 0;

    kvzXMLFile file;
    if (!file.open(kvzPath::getPath(kvzPath::Settings, L"zones.xml"), false))
        return;
    CAssignedVariableCollection::SourceMap sources;
    // A collection that is null gets no entry in the map, rather than an entry holding null.
    if (CZone::m_systemvariables)
        sources[SOURCE_SYSTEM] = CZone::m_systemvariables;
    if (CZone::m_modevariables)
        for (ESource source : {SOURCE_IMAGING, SOURCE_GUI, SOURCE_MAP})
            sources[source] = CZone::m_modevariables;
    if (const CVariableCollection* patient = Patient::GetCollection())
        sources[SOURCE_PATIENT] = patient;

    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    for (kvzXMLNode node = file.getRootElement().getFirstChild(); node.isValid(); ++node) {
        auto entry = std::make_unique<ZoneVariables>();
        // An entry without an id is kept all the same.
        entry->info.Load(node);
        entry->variables.Initialize(node, sources);
        // Containers go into a list of their own so that Create can make them before the zones
        // that look them up.
        auto& list = entry->info.type == ZONE_CONTAINER ? m_containerEntries : m_zoneEntries;
        list.push_back(std::move(entry));
    }
}

// The caller holds m_mutex, as Create and RemoveAll do; otherwise a Find on another thread could
// meet half-emptied maps.
std::vector<CZoneCollection::ZonePtr> CZoneCollection::TakeZones()
{
    m_zonesByID.clear();
    m_zonesByType.clear();
    m_zonesByName.clear();
    m_zonesByVariable.clear();
    return std::exchange(m_zones, {});
}

// Entries are matched by pointer and not by container id. When Create has already put a new
// container under the same id, the slot names the new one and survives the removal of the old.
void CZoneCollection::DestroyZones(std::vector<ZonePtr>& zones)
{
    // Containers leave the window table with their windows, so that no zone
    // made later finds a container that is gone.
    if (CZone::m_containers)
        for (const ZonePtr& zone : zones)
            if (zone && zone->GetType() == ZONE_CONTAINER)
                std::erase_if(*CZone::m_containers, [&zone](const auto& item) { return item.second == zone.get(); });
    zones.clear();
}

// Old zones are set aside by id, both descriptor lists claim what they can reuse, and the rest is
// destroyed at the end. The lock is held throughout, so a Find on another thread waits for the
// finished layout.
bool CZoneCollection::Create()
{
    const CPoint origin = utilsOrvena::CalculateSystemOrigin(CSize(-1, -1));
    // The mouse is released first, since the zone that holds it may be moved or destroyed below.
    MouseCapture::Unlock();
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    OldZones old;
    // Of two zones with one id the later is kept; the earlier goes with the list.
    std::vector<ZonePtr> previous = TakeZones();
    for (ZonePtr& zone : previous) {
        if (!zone)
            continue;
        ZonePtr& slot = old[zone->GetID()];
        std::swap(slot, zone);
    }
    CreateZonesFrom(m_containerEntries, old, origin);
    CreateZonesFrom(m_zoneEntries, old, origin);
    // What is still in the map was claimed by no descriptor whose "Exists" is true, so it joins
    // the duplicates and is destroyed with them.
    for (auto& [id, zone] : old)
        if (zone)
            previous.push_back(std::move(zone));
    old.clear();
    DestroyZones(previous);
    int index = 0;
    // Zones made in this pass may lie above a reused annotation window, so the annotation zones
    // are raised once all the others are in place.
    while (CZone* annotation = FindType(ZONE_ANNOTATION, &index)) {
        annotation->BringWindowToTop();
        annotation->ReregisterDisplays();
    }
    return true;
}

void CZoneCollection::CreateZonesFrom(std::vector<std::unique_ptr<ZoneVariables>>& list, OldZones& old,
                                      const CPoint& origin)
{
    for (const std::unique_ptr<ZoneVariables>& entry : list) {
        // A descriptor without an "Exists" variable is treated like one whose value is false.
        const CVariable<bool>* exists = entry->variables.ReadBoolean("Exists");
        if (!exists || !exists->GetValue())
            continue;
        const auto kept = old.find(entry->info.id);
        if (kept == old.end() || !kept->second) {
            CreateZone(entry.get(), origin);
            continue;
        }
        ZonePtr zone = std::move(kept->second);
        // The id is used up here: a second descriptor with the same id finds nothing to reuse and
        // gets a new zone.
        old.erase(kept);
        CZone* raw = zone.get();
        raw->SetSystemOrigin(origin);
        AddZone(std::move(zone));
        raw->ReregisterDisplays();
    }
}

bool CZoneCollection::CreateZone(ZoneVariables* entry, const CPoint& origin)
{
    const EZoneType type = entry->info.type;
    // A zone type switched off in the settings is left out on purpose, so this reports success and
    // not failure.
    if ((type == ZONE_THUMBNAIL && !m_showThumbnails) || (type == ZONE_GRAY_MAP && !m_showMapScale) ||
        ((type == ZONE_NUMBER || type == ZONE_STRING) && !m_showImageParams))
        return true;
    ZonePtr zone = ZoneFactory::CreateZoneObject(entry->info);
    if (!zone)
        return false;
    zone->SetSystemOrigin(origin);
    zone->SetDisplayName(TranslateStr(CString(entry->info.name)).str().c_str());
    // Permissions are set before the zone's Create, which is handed these same variables.
    if (entry->variables.NeedsPermissions()) {
        std::vector<varAssignments> list;
        zone->GetVariablesToAssign(list);
        entry->variables.SetPermissions(list);
    }
    if (!zone->Create(&entry->variables))
        return false; // the pointer destroys the zone
    AddZone(std::move(zone));
    return true;
}

void CZoneCollection::AddZone(ZonePtr zone)
{
    CZone* raw = zone.get();
    // The zone is brought up to date before its name, type and listened variables are read as map
    // keys. Those keys are not refreshed until the next Create.
    raw->Update(true);
    m_zones.push_back(std::move(zone));
    m_zonesByID.emplace(raw->GetID(), raw);
    m_zonesByType.emplace(raw->GetType(), raw);
    m_zonesByName.emplace(raw->GetName(true), raw);
    for (const CVariableBase* variable : raw->GetListenVariables())
        m_zonesByVariable.emplace(variable, raw);
    // A container added under a number already in the table replaces the earlier pointer; one
    // without a "Container ID" goes under -1.
    if (raw->GetType() == ZONE_CONTAINER && CZone::m_containers)
        (*CZone::m_containers)[raw->GetIntVariable("Container ID", -1, -1, nullptr, nullptr)] = raw;
}

void CZoneCollection::RemoveAll()
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    std::vector<ZonePtr> zones = TakeZones();
    DestroyZones(zones);
    m_zoneEntries.clear();
    m_containerEntries.clear();
}

CZone* CZoneCollection::FindID(const char* id)
{
    if (!id)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    const auto found = m_zonesByID.find(id);
    return found != m_zonesByID.end() && found->second->Exists() ? found->second : nullptr;
}

CZone* CZoneCollection::FindName(const wchar_t* name)
{
    if (!name)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    const auto found = m_zonesByName.find(name);
    return found != m_zonesByName.end() && found->second->Exists() ? found->second : nullptr;
}

CZone* CZoneCollection::FindType(EZoneType type, int* index)
{
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    const int position = index ? *index : 0;
    if (position < 0)
        return nullptr;
    // Equal keys of a multimap keep the order in which they were inserted, so the position counts
    // zones in the order they were added. With two zones and *index at 0, successive calls return
    // the first and the second and leave *index at 2; the third call returns null.
    auto [first, last] = m_zonesByType.equal_range(type);
    for (int step = 0; first != last && step < position; ++step)
        ++first;
    if (first == last || !first->second->Exists())
        return nullptr;
    if (index)
        ++*index;
    return first->second;
}

HWND CZoneCollection::FindTypeWindow(EZoneType type)
{
    // The lock spans both the search and the reading of the handle, so the zone cannot be
    // destroyed by Create or RemoveAll in between. FindType locks again, which the recursive mutex
    // allows.
    std::lock_guard<std::recursive_mutex> guard(m_mutex);
    CZone* zone = FindType(type);
    return zone ? zone->GetSafeHwnd() : nullptr;
}

void CZoneCollection::UpdateAll()
{
    for (const ZonePtr& zone : m_zones)
        zone->Update(false);
}

void CZoneCollection::UpdateAssigned(const CVariableBase* variable, std::set<const CZone*>& updated)
{
    auto [first, last] = m_zonesByVariable.equal_range(variable);
    for (; first != last; ++first)
        first->second->UpdateIfAssigned(variable, updated);
}

void CZoneCollection::HandleAction(int action, int value, int count)
{
    DoCommand(EZoneAction(action), value, count);
}

void CZoneCollection::RunOn(CZone* zone, const ZoneCommandEntry& row, int value, int count)
{
    for (int time = 0; time < count; ++time)
        zone->DoAction(row.code, value);
}

bool CZoneCollection::DoCommand(EZoneAction action, int value, int count)
{
    // A count of zero or less still runs the command once.
    count = std::max(count, 1);
    constexpr EZoneAction hideThumbnail = EZoneAction(228);
    // While a thumbnail image path is set, another action first sends this one. The nested call
    // carries the hiding action itself, so the test fails there and the recursion stops after one
    // level.
    if (action != hideThumbnail && !utilsOrvena::ThumbnailImagePath.IsEmpty())
        DoCommand(hideThumbnail, 0, 0);
    const auto found = m_commands.find(action);
    if (found == m_commands.end())
        return false;
    const ZoneCommandEntry& row = *found->second;
    const wchar_t* name = CProActionCollection::MapAction(ActionType(1), action);
    kvzLogger::logAction(CProActionCollection::MapActionType(ActionType(1)), name ? name : L"",
                         static_cast<unsigned>(count), value);
    switch (row.kind) {
    case ZoneCommandEntry::ToType: {
        if ((row.flags & ZoneCommandEntry::AllOfType) == 0) {
            CZone* zone = FindType(row.zoneType);
            if (zone)
                RunOn(zone, row, value, count);
            return zone != nullptr;
        }
        bool reached = false;
        int index = 0;
        // FindType advances the index on success, so the loop ends after the last zone of the type
        // or at the first that does not exist.
        while (CZone* zone = FindType(row.zoneType, &index)) {
            RunOn(zone, row, value, count);
            reached = true;
        }
        return reached;
    }
    case ZoneCommandEntry::ToName: {
        CZone* zone = FindName(row.zoneName);
        if (zone)
            RunOn(zone, row, value, count);
        return zone != nullptr;
    }
    case ZoneCommandEntry::Function:
        // The count is not passed on, so a function runs once however often the command was
        // repeated.
        return PerformFunction(action, value);
    default:
        return false;
    }
}
