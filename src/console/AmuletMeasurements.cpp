#include "console/Amulet.h"
#include "console/AmuletShared.h"

#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementDescriptor.h"
#include "Measurements/CPackage.h"
#include "Measurements/CPackageCollection.h"
#include "Presets/CApplication.h"
#include "Presets/CSystemVariableCollection.h"
#include "Reporting/CReportOverlay.h"
#include "Zones/CZoneCollection.h"
#include "platform/WideFormat.h"
#include "platform/Window.h"
#include "platform/gui/MessageBox.h"

#include <string>

namespace {

constexpr WPARAM kReportCommand = 28;
constexpr const wchar_t* kClearExamQuestion =
    L"This will delete all measurements in the exam.\nDo you want to continue?";

CMeasurementCollection* measurementCollection() { return amulet::Host().measurementCollection; }

// The package of the collection with that id; false when it has none.
bool findPackage(const CPackageCollection& packages, int id, CPackage& found)
{
    for (int i = 0; i < packages.GetPackageCount(); ++i) {
        const CPackage package = packages.GetPackage(i);
        if (package.GetID() == id) {
            found = package;
            return true;
        }
    }
    return false;
}

} // namespace

void CAmulet::ConnectMeasurementSlots()
{
    CMeasurementCollection* collection = measurementCollection();
    if (!collection)
        return;
    collection->m_onCreateMeasurementTool.connect(&m_slotCreateTool);
    collection->m_onClearTools.connect(&m_slotClearTools);
    collection->m_packages.m_onPackageSwitched.connect(&m_slotPackage);
    collection->m_packages.m_onAppChanged.connect(&m_slotApplication);
    collection->m_onChangeFetus.connect(&m_slotFetus);
}

void CAmulet::DisconnectMeasurementSlots()
{
    m_slotCreateTool.disconnectAll();
    m_slotClearTools.disconnectAll();
    m_slotPackage.disconnectAll();
    m_slotApplication.disconnectAll();
    m_slotFetus.disconnectAll();
    m_slotActivateTool.disconnectAll();
    m_slotDeactivateTool.disconnectAll();
    m_slotDestroyTool.disconnectAll();
}

void CAmulet::PostMeasurementRefresh(WPARAM header, LPARAM body)
{
    HWND window = GetSafeHwnd();
    if (!window)
        return;
    MSG waiting;
    while (platform::removePostedMessage(window, kLoadMeasurements, waiting)) {
        header |= waiting.wParam;
        body |= waiting.lParam;
    }
    platform::postMessage(window, kLoadMeasurements, header, body);
}

void CAmulet::OnCreateMeasurementTool(CMeasurement* tool)
{
    PostMeasurementRefresh(0, 1);
    if (!tool)
        return;
    tool->m_activateSignal.connect(&m_slotActivateTool);
    tool->m_deactivateSignal.connect(&m_slotDeactivateTool);
    tool->m_destroySignal.connect(&m_slotDestroyTool);
}

void CAmulet::OnClearMeasurementTools(bool starting)
{
    if (starting) {
        // The tools the clear deletes post nothing; its end posts once.
        m_slotDestroyTool.bind(this, &CAmulet::OnNullMeasurementCallback);
        return;
    }
    m_slotDestroyTool.bind(this, &CAmulet::OnDestroyMeasurementTool);
    PostMeasurementRefresh(0, 1);
}

void CAmulet::OnChangeMmtPackage(const CPackage&) { PostMeasurementRefresh(1, 1); }

void CAmulet::OnChangeMmtApplication(int) { PostMeasurementRefresh(1, 1); }

void CAmulet::OnChangeFetus(int) { PostMeasurementRefresh(1, 1); }

void CAmulet::OnActivateMeasurementTool(CMeasurement*) { PostMeasurementRefresh(0, 1); }

void CAmulet::OnDeactivateMeasurementTool(CMeasurement*) { PostMeasurementRefresh(0, 1); }

void CAmulet::OnDestroyMeasurementTool(CMeasurement*) { PostMeasurementRefresh(0, 1); }

LRESULT CAmulet::OnLoadMeasurements(WPARAM wParam, LPARAM lParam)
{
    LoadMeasurementConfig(wParam != 0, lParam != 0, true);
    return 0;
}

std::set<EDisplayType> CAmulet::MeasurementDisplays()
{
    std::set<EDisplayType> displays;
    if (CZoneCollection* zones = amulet::Host().zoneCollection)
        zones->GetAvailableDisplays(displays);
    return displays;
}

void CAmulet::LoadMeasurementConfig(bool header, bool body, bool display)
{
    CMeasurementCollection* collection = measurementCollection();
    if (!IsOpen() || !collection || m_config != ConfigMeasurements)
        return;
    if (const CSystemVariableCollection* system = amulet::Host().systemVariables;
        system && !system->IsUserModeMeasurements())
        return;
    CPackageCollection& packages = collection->GetPackageCollection();
    const CPackage active = packages.GetPackage();
    const int application = packages.GetApp();
    m_headerPage = 1;
    m_bodyPage = 1;
    const std::set<EDisplayType> displays = MeasurementDisplays();
    if (!active.IsGeneralPackage() && m_subState == 0) {
        m_rememberedApplication = application;
        m_rememberedPackage = active.GetID();
    }

    if (header) {
        m_headerPages.clear();
        bool added = false;
        for (int i = 0; i < packages.GetPackageCount(); ++i) {
            const CPackage package = packages.GetPackage(i);
            if (package.GetApp() != application || !package.SupportsDisplay(displays))
                continue;
            AddButton(AmuletHeaderButton, L"", package.GetName(), package.GetID(), -1,
                      package.GetName() == active.GetName());
            added = true;
        }
        if (added)
            m_measurementTabLabel = active.GetName();
        GenerateHeaderPages();
    }
    ShowHeaderPageWith(m_measurementTabLabel);

    if (body) {
        m_bodyPages.clear();
        AddMeasurementTools(active, displays);
        AddMeasurementCommands(active);
        GenerateBodyPages();
    }
    if (display)
        DisplayButtons(header, body);
}

void CAmulet::AddMeasurementTools(const CPackage& active, const std::set<EDisplayType>& displays)
{
    const CMeasurementCollection* collection = measurementCollection();
    const CMeasurement* activeTool = collection->GetActiveMmt();
    m_toolRows.clear();
    for (int e = 0; e < active.GetMmtCount(); ++e) {
        const CMeasurementDescriptor* tool = active.GetMeasurement(e);
        if (!tool || !tool->supportsDisplay(displays, false))
            continue;
        std::wstring label;
        if (const unsigned count = collection->GetMmtCount(tool->getId(), false); count > 0)
            label = platform::wformat(L"(%d) ", static_cast<int>(count));
        label += tool->getName();
        if (tool->getSubTypes().size() >= 2) {
            label += L' ';
            AddExtendedChar(label, L'\u00AB');
            label += L'|';
            AddExtendedChar(label, L'\u00BB');
        }
        const int handle = kToolHandleBase + static_cast<int>(m_toolRows.size());
        m_toolRows.push_back({active.GetID(), e});
        AddButton(AmuletBodyButton, L"mmt" + tool->getName(), label, handle, -1,
                  activeTool && activeTool->GetID() == tool->getId());
    }
}

void CAmulet::AddMeasurementCommands(const CPackage& active)
{
    const CMeasurementCollection* collection = measurementCollection();
    if (active.SupportsFetuses() && collection->GetFetusCount() > 1) {
        const std::wstring fetus = platform::wformat(L"Fetus %c/%c", wchar_t(L'A' + collection->GetCurrentFetus()),
                                                     wchar_t(L'A' + collection->GetFetusCount() - 1));
        AddButton(AmuletFixedButton, L"", fetus, MmtFetus, -1, false, 1);
    }
    AddButton(AmuletFixedButton, L"", L"Clear", MmtClear, -1, false, 3);
    AddButton(AmuletFixedButton, L"", L"Worksheet", MmtWorksheet, -1, false, 1);
    if (active.IsGeneralPackage())
        AddButton(AmuletFixedButton, L"", L"Calcs", MmtCalcs, -1, false, 1);
    else
        AddButton(AmuletFixedButton, L"", L"Generic", MmtGeneric, -1, false, 1);
    AddButton(AmuletFixedButton, L"", L"Select App", MmtSelectApp, -1, false, 1);
}

CMeasurementDescriptor* CAmulet::ToolOfHandle(int id) const
{
    const int row = id - kToolHandleBase;
    if (row < 0 || row >= static_cast<int>(m_toolRows.size()))
        return nullptr;
    CPackage package;
    if (!findPackage(measurementCollection()->GetPackageCollection(), m_toolRows[static_cast<std::size_t>(row)].package,
                     package))
        return nullptr;
    return package.GetMeasurement(m_toolRows[static_cast<std::size_t>(row)].index);
}

void CAmulet::ShowApplicationChoice()
{
    const CPackageCollection& packages = measurementCollection()->GetPackageCollection();
    m_subState = 4;
    m_headerPage = 1;
    m_headerPages.clear();
    AddButton(AmuletHeaderButton, L"", L"Select Application", -1, -1, false, 1, true);
    GenerateHeaderPages();
    m_bodyPages.clear();
    for (int id = firstClinicalApp; id <= lastClinicalApp; ++id) {
        const CApplication choice(static_cast<clinicalApps>(id));
        if (packages.PackageExists(id) && choice.isAvailable())
            AddButton(AmuletBodyButton, L"", choice.getName(), MmtApplication, id, id == packages.GetApp());
    }
    AddButton(AmuletFixedButton, L"", L"Clear Exam", MmtClearExam, -1, false, 1);
    AddButton(AmuletFixedButton, L"", L"Back...", MmtBack, -1, false, 1);
    GenerateBodyPages();
    DisplayButtons(true, true);
}

void CAmulet::ChooseApplication(int application)
{
    CPackageCollection& packages = measurementCollection()->GetPackageCollection();
    m_subState = 0;
    packages.SetApp(application);
    const std::set<EDisplayType> displays = MeasurementDisplays();
    for (int i = 0; i < packages.GetPackageCount(); ++i) {
        const CPackage package = packages.GetPackage(i);
        if (package.GetApp() == packages.GetApp() && package.SupportsDisplay(displays)) {
            packages.SwitchPackage(package.GetID());
            return;
        }
    }
}

void CAmulet::OnMmtButtonPressed(int area, int id, int param)
{
    CMeasurementCollection* collection = measurementCollection();
    if (id == -1 || !collection)
        return;
    CPackageCollection& packages = collection->GetPackageCollection();
    if (area == 1) {
        CPackage package;
        if (findPackage(packages, id, package))
            packages.SwitchPackage(id);
        return;
    }
    switch (id) {
    case 0:
        break;
    case MmtClear:
        collection->Clear();
        break;
    case MmtWorksheet:
        if (CReportOverlay* report = amulet::Host().reportOverlay; report && report->GetSafeHwnd() && report->IsOpen())
            report->CloseReport();
        else if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(amulet::kHostCommand, kReportCommand, 0);
        LoadConfig(ConfigParams);
        break;
    case MmtCalcs:
        m_subState = 0;
        if (m_rememberedApplication != -1 && m_rememberedPackage != -1) {
            packages.SetApp(m_rememberedApplication);
            packages.SwitchPackage(m_rememberedPackage);
            LoadMeasurementConfig(true, true, true);
        }
        break;
    case MmtGeneric:
        m_subState = 0;
        packages.SetApp(CPackage::kGeneralApplication);
        packages.SwitchPackage(0);
        LoadMeasurementConfig(true, true, true);
        break;
    case MmtSelectApp:
        ShowApplicationChoice();
        break;
    case MmtFetus:
        collection->NextFetus();
        LoadMeasurementConfig(false, true, true);
        break;
    case MmtClearExam: {
        DisableLCD();
        CWnd* main = AfxGetMainWnd();
        if (platform::gui::MessageBox(main ? main->GetSafeHwnd() : nullptr, kClearExamQuestion, L"",
                                      MB_YESNO | MB_ICONQUESTION) == IDYES)
            collection->Load();
        EnableLCD();
        break;
    }
    case MmtBack:
        m_subState = 0;
        LoadMeasurementConfig(true, true, true);
        break;
    case MmtApplication:
        ChooseApplication(param);
        break;
    default:
        if (CMeasurementDescriptor* tool = ToolOfHandle(id))
            collection->CreateMmt(*tool);
        break;
    }
}

bool CAmulet::OnMmtKnob()
{
    CMeasurementCollection* collection = measurementCollection();
    if (!amulet::Host().zoneCollection || !collection)
        return false;
    collection->ChangeActiveType(MeasurementDisplays(), false);
    return true;
}
