#pragma once

#include "Measurements/CPackage.h"
#include "actions/cSigSlot.h"
#include "foundation/kvzXMLFile.h"
#include "imgchain/EDisplayType.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class CMeasurement;
class CMeasurementDescriptor;

// Every measurement package of every clinical application, read from the
// measurements file, with the active application and package. Switching
// packages finishes the tool in progress and starts the package's next tool
// through the measurement collection, which registers itself as the host.
class CPackageCollection {
public:
    // What switching packages needs of the measurement collection.
    class Host {
    public:
        virtual ~Host() = default;
        virtual bool FinalizeActiveMeasurement() = 0;
        virtual CMeasurement* CreateMmt(CMeasurementDescriptor& descriptor) = 0;
        virtual CMeasurement* GetLastMeasurementInPackage(int packageId) const = 0;
        virtual CMeasurementDescriptor* GetNextMmt(CMeasurement* tool) const = 0;
    };

    // (mode group, application id)
    using GroupKey = std::pair<int, int>;

    CPackageCollection() = default;
    CPackageCollection(const CPackageCollection&) = delete;
    CPackageCollection& operator=(const CPackageCollection&) = delete;
    virtual ~CPackageCollection();

    void setHost(Host* host) { m_host = host; }

    void Load();
    void LoadDefaultPackage();
    void SetApp(int application);
    bool SwitchPackage(int id);
    bool LoadVolumePackage();

    CPackage GetPackage() const;
    CPackage GetPackage(int index) const;
    CPackage GetPackageById(int id) const;
    CPackage GetPackageByName(const std::wstring& name, int application) const;
    int GetPackageCount() const { return static_cast<int>(m_packages.size()); }
    bool PackageExists(int application) const;
    bool PackageHidden(const std::wstring& name) const;
    bool IfActivePackage() const { return m_active != nullptr; }
    void ClearActivePackage() { m_active = nullptr; }
    int GetApp() const { return m_application; }
    void ClearPackageTracker() { m_tracker.clear(); }
    CMeasurementDescriptor* GetNextMmtInActivePkg() const;
    CMeasurementDescriptor* findMeasurement(const std::wstring& toolId, const std::wstring& packageName) const;
    int GenerateMeasurementReport(const std::wstring& folder) const;

    static int GetDisplayType(int mode, bool modeFlag);
    static int ModeGroup(int mode);
    static int ModeGroup(const std::wstring& modeText);

    cSignal<void, const CPackage&> m_onPackageSwitched;
    cSignal<void, int> m_onAppChanged;
    cSignal<void> m_onPackagesLoaded;

private:
    void DeletePackages();
    // The current imaging mode, -1 before a mode variable collection is known.
    static int CurrentMode();
    GroupKey CurrentKey() const { return {ModeGroup(CurrentMode()), m_application}; }
    void StartTool();
    void SendPackageLabel() const;

    std::vector<CPackage*> m_packages;
    CPackage* m_active = nullptr;
    int m_application = 0;
    std::map<GroupKey, CPackage*> m_tracker;
    kvzXMLFile m_file;
    Host* m_host = nullptr;
};
