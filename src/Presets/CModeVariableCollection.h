#pragma once

#include "Presets/CPreset.h"
#include "Presets/IVariableProvider.h"
#include "Presets/PresetAssignment.h"
#include "actions/ActionEnums.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "sysutil/KvzStateDumper.h"
#include "sysutil/SetupInfo.h"
#include "variables/CVariableCollection.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CEntity;

// The process-wide store of the imaging, gui and map variables with the
// values of the active setup: loading setups for a probe (user setup on top
// of the probe's master on top of the defaults), saving them back, the GUI
// files and screen layouts, the imaging mode, the preset's consumers, the
// setup lists and the operator's map optimisation values.
//
// Runs on the thread that drives the presets; the consumer list is the only
// thing it locks.
class CModeVariableCollection : public IVariableProvider, public KvzStateDumper, public CVariableCollection {
public:
    enum ValueHandling { StoreValues = 0, RevertValues = 1 };

    // The first collection made registers itself as the process-wide one;
    // the reference collections that saves build do not.
    explicit CModeVariableCollection(bool processWide = true);
    ~CModeVariableCollection() override;

    static CModeVariableCollection* getInstance();

    // Setups.
    bool LoadSetup(CString name, int probeId, int hwVersion);
    bool LoadPreset(const CPreset& preset, int probeId);
    bool Save(const CString& name, int appId);
    bool SaveUserFile(ESource source, CString path, int probeId, std::set<int>& probeIds, int appId);
    bool SaveMasterFile(ESource source, CString path, const std::set<int>& probeIds, int appId) const;
    static CString FindMasterSetup(int probeId, int* appId);
    bool IsDefaultSetup() const { return m_defaultSetup; }
    CString GetCurrentSetup() const { return m_currentSetup; }
    int GetAppID() const { return m_appId; }
    int GetProbeID() const { return m_probeId; }
    const CPreset& GetActivePreset() const { return m_activeAssignment.getPreset(); }
    const PresetUtility::PresetAssignment& GetActivePresetAssignmentMap() const { return m_activeAssignment; }
    const CEntity& GetActiveAssignmentMap() const { return m_activeAssignment.getSource(); }
    void Unload();
    void dump(const std::wstring& folder) const override;

    // Consumers.
    using IVariableProvider::OnChangePreset;
    virtual void OnChangePreset(const CString& name);
    void Refresh();

    // GUI files, themes, menus.
    bool LoadGUI();
    bool LoadSubGUI(imagingMode mode);
    bool IncrementGUI();
    bool SaveGUI(CString title, int probeId, int unused, int appId);
    static CString FindMasterGUI();
    static bool IsMasterGUI(const CString& title);
    std::wstring GetTheme();
    std::vector<std::wstring> GetThemes();
    bool SetTheme(const std::wstring& theme, VariableChangeSet* changed) const;
    std::wstring GetFullscreen();
    bool SetFullscreen(const std::wstring& arrangement, VariableChangeSet* changed) const;
    void GetMenuInfo(int menu, std::uint32_t& colour, int& size, int& position);
    void SetMenuInfo(int menu, std::uint32_t colour, int size, int position);
    bool GetRPMenus() const { return m_rpMenus; }
    void SetRPMenus(bool on) { m_rpMenus = on; }
    bool GetSystemMenu() const { return m_systemMenu; }
    void SetSystemMenu(bool on) { m_systemMenu = on; }
    std::uint32_t GetBkgColor() const { return m_bkgColor; }
    void SetBkgColor(std::uint32_t colour) { m_bkgColor = colour; }

    // Imaging modes.
    imagingMode GetModeID() const { return m_modeId; }
    imagingMode GetLastModeID() const { return m_lastModeId; }
    static std::wstring GetModeID(imagingMode mode);
    static imagingMode GetModeID(const std::wstring& name);
    bool SetModeID(imagingMode mode);
    imagingMode GetPresetModeID();
    imagingMode GetBaseMode();
    bool isModeSupported(imagingMode mode) const;
    bool IsModeAvailable(imagingMode mode) const;
    int GetFrameRate() const;
    int GetAutoGainMethod() const;
    int getHWVersion() const;

    // Setup lists and single setup files; these read the folders only.
    static bool IsDefaultSetup(CString name);
    static bool IsMasterSetup(const CString& name);
    static bool SetupExists(const std::wstring& name);
    static bool RemoveSetup(const std::wstring& name);
    static bool ChangeSetupApp(CString name, int appId);
    static bool GetSetupList(std::set<int>& probeIds, int appId, int third);
    static bool GetSetupList(CStringArray& names, CStringArray& shortNames, int probeId, int appId, int third,
                             bool translate);
    static void GetPresets(std::map<std::wstring, SetupInfo>& presets, std::map<std::wstring, SetupInfo>& unused);

    // Map optimisation values.
    bool LoadUserMaps();
    bool SaveRevertMapValues(ValueHandling handling, const char* variableId) const;

    // "GEN-General (AB 12mm)" shows as "General".
    static CString ShortSetupName(const CString& title);

protected:
    bool LoadGUI(CString title);
    CVariable<std::wstring>* GetLayoutVariable(imagingMode mode) const;
    std::wstring GetScreenLayout(imagingMode mode);
    void SetBaseMode(imagingMode mode);

private:
    // Writes the new file whole, or leaves the old one as it was.
    bool WriteSetupFile(ESource source, const CString& path, const std::set<int>& probeIds, int appId, bool master,
                        const CVariableCollection& reference, bool userValues) const;
    // A collection holding the source's defaults; false when they do not load.
    static bool LoadReference(CModeVariableCollection& reference, ESource source);
    void WarnInvalidSetup(const char* messageId, const CPreset& preset, const CString& reason) const;
    bool ModeAccepts(imagingMode mode) const;

    std::int32_t m_appId = 0;
    std::int32_t m_probeId = 0;
    imagingMode m_modeId = imagingMode(0);
    imagingMode m_lastModeId = imagingMode(0);
    bool m_defaultSetup = false;
    bool m_masterSetup = false;
    bool m_rpMenus = false;
    bool m_systemMenu = true;
    std::uint32_t m_bkgColor = 0;
    CString m_currentSetup;
    PresetUtility::PresetAssignment m_activeAssignment;
    bool m_processWide;

    static CModeVariableCollection* s_instance;
};
