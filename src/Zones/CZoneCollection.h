#pragma once

#include "Display/DestroyWnd.h"
#include "Zones/CZone.h"
#include "Zones/ZoneCommandEntry.h"
#include "Zones/ZoneVariables.h"
#include "actions/IActionHandler.h"
#include "imgchain/EDisplayType.h"
#include "platform/CRect.h"
#include "platform/CSize.h"

#include <map>
#include <memory>
#include <initializer_list>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CVariableBase;


// The owner of every zone of the screen and the handler of the zone
// actions (action type 1). It reads zones.xml into descriptors, makes the
// zones whose "Exists" is true, lays them out again on every Create, finds
// them by id, type or name, updates the zones that listen to a changed
// variable and runs the zone command table. GUI thread, except the Find
// operations, which any thread may call while the layout changes.
class CZoneCollection : public IActionHandler {
public:
    using ZonePtr = std::unique_ptr<CZone, DestroyWnd>;

    CZoneCollection();
    ~CZoneCollection() override;
    CZoneCollection(const CZoneCollection&) = delete;
    CZoneCollection& operator=(const CZoneCollection&) = delete;

    // Reads zones.xml of the Settings folder; a missing file leaves no
    // descriptors and no message.
    void Initialize();
    // Lays the zones out from the descriptors, keeping the windows of the
    // zones that still exist by id. Always true.
    bool Create();
    // Destroys every zone and every descriptor.
    void RemoveAll();

    // The first zone added under the id or descriptor name; null when there
    // is none, it does not exist, or the text is null.
    CZone* FindID(const char* id);
    CZone* FindName(const wchar_t* name);
    // Without index the first zone of the type; with it the zone at *index
    // among those of the type, advancing *index on success. Null past the
    // last one or at a zone that does not exist.
    CZone* FindType(EZoneType type, int* index = nullptr);
    // The window of the first zone of the type, read under the lock, for
    // threads that only post to it; null when there is none.
    HWND FindTypeWindow(EZoneType type);

    void UpdateAll();
    // Updates each zone listening to the variable once per set.
    void UpdateAssigned(const CVariableBase* variable, std::set<const CZone*>& updated);

    // Runs one zone command; false for an action without a row, a missing
    // target or a function that does not apply.
    bool DoCommand(EZoneAction action, int value, int count);

    void MoveInfoZones(bool first, bool hide);
    std::vector<CRect> GetPatientInfoZoneRects();
    void GetBoundsRect(CRect& rect);
    void GetAvailableDisplays(std::set<EDisplayType>& displays);
    int getActiveDisplay();
    bool IsBiopsyOn();
    bool IsEpiduralOn();
    bool IsCineScrollAllowed();
    bool IsLineActive(bool doppler);
    bool IsPanoViewModeActive();
    bool IsSteeringOn();
    bool IsZoomOn();
    void ConnectMeasurementSignals() {}
    void DisconnectMeasurementSignals();

    // The descriptors of zones.xml: containers, and all the others.
    const std::vector<std::unique_ptr<ZoneVariables>>& GetZoneEntries() const { return m_zoneEntries; }
    const std::vector<std::unique_ptr<ZoneVariables>>& GetContainerEntries() const { return m_containerEntries; }
    bool ShowsThumbnails() const { return m_showThumbnails; }
    bool ShowsMapScale() const { return m_showMapScale; }
    bool ShowsImageParams() const { return m_showImageParams; }

    // One row per zone action but 146, then the closing row of action 398.
    static const ZoneCommandEntry g_zoneCommandList[];
    static const int g_zoneCommandCount;

protected:
    void HandleAction(int action, int value, int count) override;
    // The commands the collection runs itself.
    bool PerformFunction(int action, long value);

private:
    using OldZones = std::map<std::string, ZonePtr>;

    void CreateZonesFrom(std::vector<std::unique_ptr<ZoneVariables>>& list, OldZones& old, const CPoint& origin);
    bool CreateZone(ZoneVariables* entry, const CPoint& origin);
    void AddZone(ZonePtr zone);
    // Empties the maps and hands the zones out, in the order they were added.
    std::vector<ZonePtr> TakeZones();
    static void DestroyZones(std::vector<ZonePtr>& zones);
    // Runs the command code count times on a zone.
    static void RunOn(CZone* zone, const ZoneCommandEntry& row, int value, int count);
    bool ToggleColorMode(int action);
    bool GoToActive(bool value, std::initializer_list<int> modes);
    bool ToggleFlashFreeze();
    bool TurnWheel(int delta);
    int ModeID() const;

    std::vector<ZonePtr> m_zones;
    std::vector<std::unique_ptr<ZoneVariables>> m_zoneEntries;
    std::vector<std::unique_ptr<ZoneVariables>> m_containerEntries;
    std::map<EZoneAction, const ZoneCommandEntry*> m_commands;
    std::multimap<std::string, CZone*> m_zonesByID;
    std::multimap<EZoneType, CZone*> m_zonesByType;
    std::multimap<std::wstring, CZone*> m_zonesByName;
    std::multimap<const CVariableBase*, CZone*> m_zonesByVariable;
    // Guards the maps and the zone list; recursive, so a Find inside Create
    // on the same thread goes through.
    std::recursive_mutex m_mutex;
    std::vector<std::wstring> m_3DInfoNames;
    std::vector<std::wstring> m_patientInfoNames;
    bool m_showThumbnails = true;
    bool m_showMapScale = true;
    bool m_showImageParams = true;
};
