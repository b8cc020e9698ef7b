#pragma once

#include "console/AmuletButton.h"
#include "console/AmuletControl.h"
#include "console/AmuletPageConfig.h"
#include "actions/cSigSlot.h"
#include "imgchain/EDisplayType.h"
#include "Presets/CAnnotation.h"
#include "Presets/CItemGroup.h"
#include "sysutil/EnumInfo.h"
#include "sysutil/StringEnumHelper.h"

#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CMeasurement;
class CMeasurementDescriptor;
class CPackage;

// The page logic of the Amulet LCD module: turns the system's state into
// header and body buttons, lays them out on the module's pages, writes them
// into its variables, shows the page that fits the configuration, and turns
// touch codes and knob turns back into actions.
class CAmulet : public CAmuletControl {
public:
    // The tab of the LCD; 1 to 8 are the imaging-mode tabs.
    enum TabMode : int {
        TabExamManagement = 163,
        TabPresets = 255,
        TabCine = 254,
        TabParams = 253,
        TabPatientReview = 252,
        Tab3D1 = 100,
        Tab3D2 = 101,
        Tab3DSculpt = 102,
        Tab3DPresets = 103,
        Tab3DAdvanced = 104,
        TabRVReport = 105,
        TabRVGraph = 106,
        TabRVAnatomy = 107,
        TabTRUS = 108,
        TabECG = 110,
        TabCine2 = 251,
        TabEnd = 256,
    };
    // The configuration LoadConfig loads.
    enum DisplayConfig : int {
        ConfigParams = 0,
        ConfigAnnotations = 1,
        ConfigMeasurements = 2,
        ConfigStartUp = 3,
        ConfigShutDown = 4,
        ConfigProbes = 5,
        ConfigPatient = 6,
        ConfigPictograms = 7,
    };
    static constexpr int kPageFlipHeader = 20;
    static constexpr int kPageFlipBody = 21;
    static constexpr int kPageText = 33;
    static constexpr int kPageDisabled = 43;
    static constexpr int kHideId = 10001;
    // Posted by the measurement slots: (rebuild the header, rebuild the body).
    static constexpr UINT kLoadMeasurements = WM_USER + 8;
    // The measurement body's command ids.
    enum MeasurementCommand : int {
        MmtClear = 12002,
        MmtWorksheet = 12003,
        MmtCalcs = 12004,
        MmtGeneric = 12005,
        MmtSelectApp = 12006,
        MmtFetus = 12007,
        MmtClearExam = 12008,
        MmtBack = 12009,
        MmtApplication = 12010,
    };
    // A tool's body id: this base plus its row in the page's tool table.
    static constexpr int kToolHandleBase = 0x10000;

    static const EnumInfo<TabMode> g_info[];

    CAmulet();
    ~CAmulet() override;

    void ClosePort() override;
    bool loadConfigFile();
    int LoadConfig(int config);
    void SetImagingMode(int imagingMode);
    int SetSelModeID(int tab);
    void OnImageFreeze(bool frozen);
    bool OnKnob(int knob, bool right);
    void EnableLCD();
    void DisableLCD();

    int Tab() const { return m_tab; }
    int Config() const { return m_config; }
    bool Frozen() const { return m_frozen; }
    bool Enabled() const { return m_enabled; }
    int ShownPage() const { return m_currentPage; }
    const std::vector<AmuletPageConfig>& PageConfigs() const { return m_pageConfigs; }
    // The tab of the imaging mode; a name of amulet.xml's "mode" gives its
    // tab, or -1.
    static int GetTabMode(int imagingMode, bool frozen);
    int TabOfModeName(const std::wstring& name, bool frozen) const;

protected:
    int OpenPort(int port, int flowControl, int startSuspended) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnTouchScreen(int code);
    void OnTimer(std::uintptr_t id) override;

    int AddButton(int type, const std::wstring& key, const std::wstring& label, int id = -1, int param = -1,
                  bool selected = false, int attribute = 128, bool noLimit = false, int index = -1);
    static void AddExtendedChar(std::wstring& text, wchar_t c);
    int GenerateHeaderPages();
    int GenerateBodyPages();
    void DisplayButtons(bool header, bool body);
    void RemoveHeaderButtons();
    void RemoveBodyButtons();

    _paramSelection* GetParamSelection(int tab, bool frozen);
    int AddParamSelection(int tab, bool frozen, const int* flags);
    void SaveParamSelection();
    void RemoveParamSelection();

    // The parameter configuration: the tabs in the header, the selected
    // tab's page of amulet.xml in the body.
    void LoadParamsConfig(bool header, bool body, bool display);
    void OnParButtonPressed(int area, const std::wstring& key, int id, int param);
    bool OnParamKnob(int knob, bool right);
    // The measurement configuration: the application's packages as tabs,
    // the active package's tools and the measurement commands in the body.
    void LoadMeasurementConfig(bool header, bool body, bool display);
    LRESULT OnLoadMeasurements(WPARAM wParam, LPARAM lParam);
    void OnMmtButtonPressed(int area, int id, int param);
    bool OnMmtKnob();
    void LoadAnnotationConfig();
    void OnAnnButtonPressed(int area, int id, int param);
    void LoadPresetsConfig();
    void OnPresetButtonPressed(int slot);
    // Presets tab chosen: false when the probe selector's probe is not the
    // active one (the tab is left or the selector's preset recalled).
    bool EnterPresetsTab();
    void Load3DInitPage();
    void On3DButtonPressed(const std::wstring& key, int id);
    bool OnKnob3DButton(int knob, bool right);
    LRESULT OnReloadParams(WPARAM wParam, LPARAM lParam);
    void LoadPictoConfig();
    void OnPicButtonPressed(int id);
    bool OnPictoKnob(int knob, bool right);
    void LoadPatientConfig();
    void OnPtButtonPressed(int command);
    void LoadProbesConfig();
    void OnPrbButtonPressed(int probeId, int connector);
    // Whether the selector's probes differ from those on the probes page.
    bool ProbesChanged() const;
    // The page of amulet.xml that the body shows; null for none.
    const AmuletPageConfig* CurrentPageConfig() const;

    const std::vector<AmuletHeaderPage>& HeaderPages() const { return m_headerPages; }
    const std::vector<AmuletBodyPage>& BodyPages() const { return m_bodyPages; }
    int HeaderPage() const { return m_headerPage; }
    int BodyPage() const { return m_bodyPage; }

    // The module page that shows the configuration; -1 for none.
    int ChooseModulePage() const;

private:
    // The row of a tool on the measurement body: its package and its place
    // in the package.
    struct ToolRow {
        int package;
        int index;
    };

    void OnCreateMeasurementTool(CMeasurement* tool);
    void OnClearMeasurementTools(bool starting);
    void OnChangeMmtPackage(const CPackage& package);
    void OnChangeMmtApplication(int application);
    void OnChangeFetus(int fetus);
    void OnActivateMeasurementTool(CMeasurement* tool);
    void OnDeactivateMeasurementTool(CMeasurement* tool);
    void OnDestroyMeasurementTool(CMeasurement* tool);
    void OnNullMeasurementCallback(CMeasurement*) {}
    // Replaces the refresh messages waiting for this window by one that
    // asks for everything they and this call asked for.
    void PostMeasurementRefresh(WPARAM header, LPARAM body);
    void ConnectMeasurementSlots();
    void DisconnectMeasurementSlots();
    // The display types of the live measurement overlays; none without zones.
    static std::set<EDisplayType> MeasurementDisplays();
    void AddMeasurementTools(const CPackage& active, const std::set<EDisplayType>& displays);
    void AddMeasurementCommands(const CPackage& active);
    void ShowApplicationChoice();
    void ChooseApplication(int application);
    CMeasurementDescriptor* ToolOfHandle(int id) const;
    // Shows the last header page that holds a button with that label.
    void ShowHeaderPageWith(const std::wstring& label);

    // True when the 3-D preset page wrote the pages itself.
    bool LoadParamsHeader();
    void AddLiveTabs();
    void LoadParamsBody();
    void Load3DPages();
    void OnParBodyPressed(int id, int param);
    // Moves the page number one page on (forward) or back, wrapping.
    static int FlipPage(int page, int count, bool forward);
    void WriteSlot(const AmuletButton& button, int variable, const wchar_t* flipKey, bool header);

    StringEnumHelper m_tabNames;
    AmuletButtonList m_headerButtons;
    AmuletButtonList m_bodyButtons;
    AmuletButtonList m_fixedButtons;
    std::vector<AmuletHeaderPage> m_headerPages;
    std::vector<AmuletBodyPage> m_bodyPages;
    int m_headerPage = 1;
    int m_bodyPage = 1;
    int m_imagingMode = 0;
    int m_tab = 1;
    int m_previousTab = 1;
    int m_config = -1;
    bool m_frozen = false;
    bool m_enabled = true;
    int m_currentPage = kPageText;
    int m_subState = 0;
    int m_application = -1;
    bool m_probeChoicePending = false;
    std::wstring m_measurementTabLabel;
    std::wstring m_annotationTabLabel;
    int m_annotationBodyPage = 1;
    std::vector<AmuletPageConfig> m_pageConfigs;
    int m_pageConfig = -1;
    int m_chosenProbe = -1;
    std::wstring m_setupName;
    std::vector<int> m_probesShown;
    CItemGroup<CAnnotation, CAnnotation> m_annotations;
    std::list<_paramSelection> m_selections;
    int m_rememberedApplication = -1;
    int m_rememberedPackage = -1;
    std::vector<ToolRow> m_toolRows;
    cSlot<CAmulet, void, CMeasurement*> m_slotCreateTool;
    cSlot<CAmulet, void, bool> m_slotClearTools;
    cSlot<CAmulet, void, const CPackage&> m_slotPackage;
    cSlot<CAmulet, void, int> m_slotApplication;
    cSlot<CAmulet, void, int> m_slotFetus;
    cSlot<CAmulet, void, CMeasurement*> m_slotActivateTool;
    cSlot<CAmulet, void, CMeasurement*> m_slotDeactivateTool;
    cSlot<CAmulet, void, CMeasurement*> m_slotDestroyTool;
};
