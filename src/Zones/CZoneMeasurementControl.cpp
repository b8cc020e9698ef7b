/*
 * Runs a panel with an application list, a package list and a grid of buttons, one for each usable
 * tool of the current package plus the command buttons. A choice in a list goes to the package
 * collection, and the collection's signals come back through slots that refill the lists and
 * rebuild the buttons. Signals of the single measurements move the active mark and renew the
 * counts in the captions. m_packages stays null until OnCreate, so the methods that use it test it
 * first. A rebuild destroys all buttons, so no button pointer may be kept across one.
 */
#include "Zones/CZoneMeasurementControl.h"

#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CPackage.h"
#include "Patient/Patient.h"
#include "Presets/CApplication.h"
#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "Zones/CAttrDlgMmts.h"
#include "Zones/CZoneCollection.h"
#include "Zones/CZoneMeasurementOverlay.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"
#include "commonui/MouseCapture.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CEntity.h"
#include "platform/CThreeDBase.h"
#include "platform/WideFormat.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CDC.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/VariableUtility.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr EVarAccess kColourReadWrite = static_cast<EVarAccess>(-1);

// The seven button colours, in the order of MmtBtnColorInfo.
struct ColourVariable {
    const char* id;
    COLORREF MmtBtnColorInfo::*field;
};
// Registration, reading and the properties dialog all walk this table. The picker array in
// ShowPropertiesDlg is matched to it by index, so a new or moved entry has to be changed there
// too.
constexpr ColourVariable kButtonColours[] = {
    {"Btn - Inner Edge", &MmtBtnColorInfo::innerEdge},
    {"Btn - Outer Edge", &MmtBtnColorInfo::outerEdge},
    {"Btn - Background", &MmtBtnColorInfo::background},
    {"Btn - Selected Text", &MmtBtnColorInfo::selectedText},
    {"Btn - Text", &MmtBtnColorInfo::text},
    {"Btn - Selected Background", &MmtBtnColorInfo::selectedBackground},
    {"Btn - Pushed Background", &MmtBtnColorInfo::pushedBackground},
};

// Commands are negative because a tool button carries the address of its descriptor as its id, and
// DescriptorOf takes any id above 0 for such an address. A new command needs a negative value as
// well.
enum CommandButton : std::intptr_t { kClear = -1, kReport = -2, kFetus = -3, kMethod = -4, kBack = -5, kClearExam = -6 };

// In a general package LoadButtons offers tools of these types only when their id names the
// application of the active preset.
bool IsSpectralTool(eMmtType type)
{
    return type == eMmtType(7) || type == eMmtType(23) || type == eMmtType(24);
}

// The button does not own the descriptor, so the result is good only as long as the package's
// descriptors live. Command buttons give null.
const CMeasurementDescriptor* DescriptorOf(const CMmtButton& button)
{
    return button.m_id > 0 ? reinterpret_cast<const CMeasurementDescriptor*>(button.m_id) : nullptr;
}

std::wstring Upper(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towupper(c)); });
    return text;
}

// The entry whose whole text is the text, without regard to case; the
// first entry when none is.
void SelectExact(CComboBox& list, const std::wstring& text)
{
    const std::wstring wanted = Upper(text);
    for (int i = 0; i < list.GetCount(); ++i) {
        if (Upper(list.GetLBText(i)) == wanted) {
            // Selecting from code sends no CBN_SELCHANGE, so callers have to run OnChangeApp or
            // OnChangePackage themselves afterwards.
            list.SetCurSel(i);
            return;
        }
    }
    list.SetCurSel(0);
}

} // namespace

CZoneMeasurementControl::CZoneMeasurementControl(const ZoneInfo& info) : CZone(info)
{
    // The slots are bound before anything is connected to them. Those for activate, deactivate and
    // destroy are connected later, for each measurement, in OnCreateMeasurementTool.
    m_slotCreate.bind(this, &CZoneMeasurementControl::OnCreateMeasurementTool);
    m_slotDestroy.bind(this, &CZoneMeasurementControl::OnDestroyMeasurementTool);
    m_slotActivate.bind(this, &CZoneMeasurementControl::OnActivateMeasurementTool);
    m_slotDeactivate.bind(this, &CZoneMeasurementControl::OnDeactivateMeasurementTool);
    m_slotPackage.bind(this, &CZoneMeasurementControl::OnChangeMmtPackage);
    m_slotApplication.bind(this, &CZoneMeasurementControl::OnChangeMmtApplication);
    m_slotFetus.bind(this, &CZoneMeasurementControl::OnChangeFetus);
    ConnectMeasurementSignals();
}

CZoneMeasurementControl::~CZoneMeasurementControl()
{
    // Disconnecting comes first, so that signals raised while the tools are cleared no longer
    // reach a zone that is being destroyed.
    DisconnectMeasurementSignals();
    if (m_measurements)
        m_measurements->ClearTools(false);
}

void CZoneMeasurementControl::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    for (const ColourVariable& colour : kButtonColours)
        VariableUtility::AddAssignment(list, colour.id, VARTYPE_COLOR, kColourReadWrite);
    VariableUtility::AddAssignment(list, "Background Fill", VARTYPE_COLOR, kColourReadWrite);
    VariableUtility::AddAssignment(list, "Title Text", VARTYPE_COLOR, kColourReadWrite);
}

void CZoneMeasurementControl::ConnectMeasurementSignals()
{
    if (!m_measurements)
        return;
    m_measurements->m_onCreateMeasurementTool.connect(&m_slotCreate);
    CPackageCollection& packages = m_measurements->GetPackageCollection();
    packages.m_onPackageSwitched.connect(&m_slotPackage);
    packages.m_onAppChanged.connect(&m_slotApplication);
    m_measurements->m_onChangeFetus.connect(&m_slotFetus);
}

void CZoneMeasurementControl::DisconnectMeasurementSignals()
{
    // One slot can be connected to many measurements at once; disconnectAll drops them together,
    // so no list of connected measurements is needed here.
    for (MeasurementSlot* slot : {&m_slotCreate, &m_slotDestroy, &m_slotActivate, &m_slotDeactivate})
        slot->disconnectAll();
    m_slotPackage.disconnectAll();
    m_slotApplication.disconnectAll();
    m_slotFetus.disconnectAll();
}

CMmtButton* CZoneMeasurementControl::AddButton(const CString& caption, std::intptr_t id, bool light)
{
    // The vector holds pointers, so the returned button stays where it is while more are added,
    // until LoadButtons clears the vector.
    m_buttons.push_back(std::make_unique<CMmtButton>(caption, id, light));
    return m_buttons.back().get();
}

void CZoneMeasurementControl::GetZoneAttributes(MmtBtnColorInfo& colours) const
{
    // A default-constructed set supplies the fallback for each colour variable.
    const MmtBtnColorInfo defaults;
    for (const ColourVariable& colour : kButtonColours)
        colours.*colour.field = GetColorVariable(colour.id, defaults.*colour.field);
}

bool CZoneMeasurementControl::IsGeneralMode() const
{
    return m_packages && m_packages->GetPackage().IsGeneralPackage();
}

std::set<EDisplayType> CZoneMeasurementControl::OverlayDisplays() const
{
    std::set<EDisplayType> displays;
    if (!m_pZones)
        return displays;
    // index carries the search position from one call to the next; the loop ends when no further
    // overlay is found. Overlays with the same display type count once in the set.
    int index = 0;
    while (CZone* zone = m_pZones->FindType(ZONE_MEASUREMENT_OVERLAY, &index)) {
        if (const auto* overlay = dynamic_cast<const CZoneMeasurementOverlay*>(zone))
            displays.insert(overlay->GetDisplayType());
    }
    return displays;
}

int CZoneMeasurementControl::OnCreate()
{
    // Returning -1 makes the creation of the window fail. Without a measurement collection there
    // would be nothing to list.
    if (CZone::OnCreate() == -1 || !m_measurements)
        return -1;
    if (m_modevariables)
        m_modevariables->AddConsumer(this);
    m_packages = &m_measurements->GetPackageCollection();
    // The font is a member because the lists go on using it after SetFont, which takes no
    // ownership.
    m_controlFont.CreatePointFont(100, L"Verdana Bold");
    CRect client;
    GetClientRect(&client);
    const int width = GetZoneRect().Width();
    const bool stacked = width < 250;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST;
    // Below 250 pixels the lists stand one under the other. Otherwise they share a row: in a
    // client 300 wide the application list ends at 149 and the package list starts at 150.
    const int appRight = stacked ? client.right - client.left - 2 : (client.right - client.left - 2) / 2;
    m_appCombo.Create(style, CRect(client.left + 1, client.top + 20, appRight, client.top + 40), this, kAppListId);
    m_appCombo.SetFont(&m_controlFont);
    LoadApplications();
    // LoadApplications selects nothing when the current application is not in the list; the first
    // entry then stands in, so that OnChangeApp has something to set.
    if (m_appCombo.GetCurSel() < 0 && m_appCombo.GetCount() > 0)
        m_appCombo.SetCurSel(0);
    if (stacked) {
        CRect appClient;
        m_appCombo.GetClientRect(&appClient);
        const int h = appClient.Height();
        m_packageCombo.Create(style, CRect(client.left + 1, h + 40, client.right - client.left - 2, h + 60), this,
                              kPackageListId);
    } else {
        m_packageCombo.Create(style, CRect((client.right - client.left) / 2, client.top + 20, client.right - 1,
                                           client.top + 40),
                              this, kPackageListId);
    }
    m_packageCombo.SetFont(&m_controlFont);
    // Both lists must exist by now, because the application change can come back through
    // OnChangeMmtApplication, which fills the package list and the buttons.
    OnChangeApp();
    // The preset comes last, as it may name a package that replaces the selection made above.
    if (m_modevariables)
        OnChangePreset(m_modevariables->GetActivePresetAssignmentMap());
    return 0;
}

void CZoneMeasurementControl::LoadApplications()
{
    m_appCombo.ResetContent();
    if (!m_packages)
        return;
    for (int id = 1; id <= 42; ++id) {
        const CApplication application(static_cast<clinicalApps>(id));
        if (!m_packages->PackageExists(id) || !application.isAvailable())
            continue;
        const int item = m_appCombo.AddString(application.getName());
        // The item keeps the application's id, since the position in the list says nothing about
        // it once unavailable applications are left out.
        m_appCombo.SetItemData(item, static_cast<std::uintptr_t>(id));
        if (id == m_packages->GetApp())
            m_appCombo.SetCurSel(item);
    }
}

// With switchPackage the entry that ends up selected also becomes the current package; without it
// only the list is refilled. The active package is selected when it is listed, otherwise the first
// entry. An empty list switches nothing.
bool CZoneMeasurementControl::LoadPackages(bool switchPackage)
{
    m_packageCombo.ResetContent();
    if (!m_packages)
        return true;
    const std::set<EDisplayType> displays = OverlayDisplays();
    const CPackage active = m_packages->GetPackage();
    int activeItem = -1;
    for (int i = 0; i < m_packages->GetPackageCount(); ++i) {
        const CPackage package = m_packages->GetPackage(i);
        if (package.GetApp() != m_packages->GetApp() || !package.SupportsDisplay(displays) || !package.IsVisible())
            continue;
        const int item = m_packageCombo.AddString(package.GetName().c_str());
        m_packageCombo.SetItemData(item, static_cast<std::uintptr_t>(package.GetID()));
        if (package.GetID() == active.GetID())
            activeItem = item;
    }
    if (m_packageCombo.GetCount() > 0) {
        m_packageCombo.SetCurSel(activeItem >= 0 ? activeItem : 0);
        // The switch is the last step because the package signal can lead back into this method
        // through OnChangeMmtPackage and refill the list. That inner call passes false, which ends
        // the round.
        if (switchPackage)
            m_packages->SwitchPackage(static_cast<int>(m_packageCombo.GetItemData(m_packageCombo.GetCurSel())));
    }
    return true;
}

// A count of 3 turns the name HR into "3 HR" and marks the button; 0 gives the bare name without a
// mark. The name must be passed in fresh each time: taken from the caption, it would gather one
// count after another.
void CZoneMeasurementControl::SetCaption(CMmtButton& button, const CString& name, unsigned int count)
{
    button.m_caption = count > 0 ? CString(platform::wformat(L"%d ", int(count)) + name.str()) : name;
    button.m_marked = count > 0;
}

// The current fetus counts from 0, the number of them from 1: index 1 of 3 gives "Fetus (B/C)".
// Without a measurement collection it reads A/A.
CString CZoneMeasurementControl::FetusCaption() const
{
    const int current = m_measurements ? m_measurements->GetCurrentFetus() : 0;
    const int count = m_measurements ? m_measurements->GetFetusCount() : 1;
    return CString(platform::wformat(L"Fetus (%c/%c)", wchar_t(L'A' + current), wchar_t(L'A' + count - 1)));
}

bool CZoneMeasurementControl::LoadButtons()
{
    m_buttons.clear();
    if (!m_packages || !m_measurements)
        return LayoutButtons();
    const std::set<EDisplayType> displays = OverlayDisplays();
    const CPackage package = m_packages->GetPackage();
    std::wstring token;
    std::wstring application;
    if (package.IsGeneralPackage() && m_modevariables) {
        application = CApplication(m_modevariables->GetActivePreset()).getName();
        // The token is the preset's name in capitals between underscores, without spaces: Small
        // Parts becomes _SMALLPARTS_, and Generic becomes _GENERAL_. It stays empty outside a
        // general package or without mode variables.
        token = Upper(platform::wformat(L"_%s_", application.c_str()));
        if (token == L"_GENERIC_")
            token = L"_GENERAL_";
        token.erase(std::remove(token.begin(), token.end(), L' '), token.end());
    }
    for (int i = 0; i < package.GetMmtCount(); ++i) {
        CMeasurementDescriptor* tool = package.GetMeasurement(i);
        if (!tool || !tool->supportsDisplay(displays, false) || !tool->isVisible())
            continue;
        if (package.IsGeneralPackage() && IsSpectralTool(tool->getType())) {
            // The search heeds case, so the tool's id must hold the token in capitals. With an
            // empty token all tools of these types are left out.
            if (token.empty() || tool->getId().find(token) == std::wstring::npos)
                continue;
            std::wstring name = tool->getName();
            const std::wstring suffix = platform::wformat(L" (%s)", application.c_str());
            if (const auto at = name.find(suffix); at != std::wstring::npos) {
                name.erase(at, suffix.size());
                // This renames the descriptor itself, not just the button, so the shorter name
                // stays after the buttons are gone. The next rebuild finds no suffix and leaves
                // the name alone.
                tool->setName(name);
            }
        }
        CMmtButton* button = AddButton(CString(tool->getName()), reinterpret_cast<std::intptr_t>(tool), false);
        SetCaption(*button, CString(tool->getName()),
                   m_measurements->GetMmtCount(tool->getId(), tool->supportsAutoTrace()));
    }
    // With a single fetus there is nothing to step through, so the button is left out.
    if (package.SupportsFetuses() && m_measurements->GetFetusCount() > 1)
        AddButton(FetusCaption(), kFetus, true);
    AddButton(CString(L"Clear"), kClear, true);
    AddButton(CString(L"Clear Exam"), kClearExam, true);
    AddButton(CString(L"Method"), kMethod, true);
    AddButton(CString(L"Report"), kReport, true);
    if (package.IsGenVolumePackage())
        AddButton(CString(L"Back..."), kBack, false);
    return LayoutButtons();
}

bool CZoneMeasurementControl::LayoutButtons()
{
    const CRect zone = m_clientRect;
    // While the zone is hidden its client rectangle is empty. The layout is then noted as pending
    // and SetupWindow makes up for it when the zone is next shown.
    if (zone.IsRectEmpty()) {
        m_layoutPending = true;
        return false;
    }
    MmtBtnColorInfo colours;
    GetZoneAttributes(colours);
    // The grid starts under the package list, which is the lower of the two when stacked and level
    // with the other when side by side. The window rectangle is in screen coordinates, hence the
    // conversion.
    int listBottom = 0;
    if (m_packageCombo.GetSafeHwnd()) {
        CRect list;
        m_packageCombo.GetWindowRect(&list);
        ScreenToClient(&list);
        listBottom = list.bottom;
    }
    const int width = zone.Width();
    const int height = zone.bottom - zone.top;
    const int n = static_cast<int>(m_buttons.size());
    // With a width of 360, a height of 400 and the list ending at 50 there are 4 columns and 10
    // rows, each button 83 by 29 with gaps of 5. A 41st button would not fit, so the columns are
    // recut at 50 pixels: 7 of them, with buttons 45 wide.
    int columns = width / 90;
    const int rows = (height - listBottom) / 35;
    if (columns * rows < n)
        columns = width / 50;
    // Too narrow, or no room below the lists: the buttons stay unplaced.
    if (columns > 0 && rows > 0) {
        const int buttonWidth = (width - 5 * columns - 5) / columns;
        const int buttonHeight = (height - 5 * rows - listBottom - 5) / rows;
        for (int i = 0; i < n; ++i) {
            CMmtButton& button = *m_buttons[static_cast<std::size_t>(i)];
            const int left = 5 + (buttonWidth + 5) * (i % columns);
            const int top = listBottom + 5 + (buttonHeight + 5) * (i / columns);
            button.m_rect = CRect(left, top, left + buttonWidth, top + buttonHeight);
            button.m_colours = colours;
        }
    }
    m_layoutPending = false;
    if (GetSafeHwnd())
        RedrawWindow();
    return true;
}

void CZoneMeasurementControl::Draw(CDC* dc)
{
    CFont* previous = dc->SelectObject(&m_controlFont);
    const CRect zone = m_clientRect;
    dc->FillSolidRect(zone, 0x140000);
    CBrush frame(RGB(255, 255, 255));
    dc->FrameRect(zone, &frame);
    dc->SetTextColor(RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    for (auto [list, label] : {std::pair{&m_appCombo, L"Apps"}, {&m_packageCombo, L"Packages"}}) {
        if (!list->GetSafeHwnd())
            continue;
        CRect rect;
        list->GetWindowRect(&rect);
        ScreenToClient(&rect);
        // The label uses the list's own rectangle moved up by 20 pixels, into the gap that
        // OnCreate leaves above each list.
        rect.OffsetRect(0, -20);
        dc->DrawText(label, &rect, DT_CENTER | DT_VCENTER);
    }
    for (const auto& button : m_buttons)
        button->Draw(dc);
    dc->SelectObject(previous);
}

void CZoneMeasurementControl::MouseMove(CPoint point)
{
    // The hover flags do more than change the look: MouseChangeVariableValueRelease picks its
    // button by them.
    for (auto& button : m_buttons)
        button->m_hover = button->m_rect.PtInRect(point);
    if (GetSafeHwnd())
        RedrawWindow();
    for (CComboBox* list : {&m_appCombo, &m_packageCombo}) {
        if (!list->GetSafeHwnd())
            continue;
        CRect rect;
        list->GetWindowRect(&rect);
        ScreenToClient(&rect);
        // Over either list the mouse is let go, since a capture held by this zone would keep the
        // clicks from the list.
        if (rect.PtInRect(point))
            ReleaseMouse();
    }
}

void CZoneMeasurementControl::MouseChangeVariableValueRelease(CPoint)
{
    // The release point is not used. The button that counts is the one the last MouseMove marked,
    // so a release without a marked button does nothing.
    const auto hovered = std::find_if(m_buttons.begin(), m_buttons.end(), [](const auto& b) { return b->m_hover; });
    if (hovered == m_buttons.end() || !m_measurements)
        return;
    CMmtButton& button = **hovered;
    switch (button.m_id) {
    case kReport:
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(kMainWindowCommand, kOpenReport, 0);
        return;
    case kClear:
        DoAction(1, 0);
        return;
    case kMethod:
        if (m_pZones)
            m_measurements->ChangeActiveType(OverlayDisplays(), false);
        return;
    case kClearExam:
        // Anything but Yes leaves the measurements as they are.
        if (platform::gui::MessageBox(GetSafeHwnd(), GetStr("measurements.deleteallprompt").str(), L"",
                                      MB_YESNO | MB_ICONQUESTION) == IDYES)
            m_measurements->Load();
        return;
    default:
        break;
    }
    // The commands handled above return before this, so they leave the active mark alone. From
    // here on button may be destroyed by a rebuild that NextFetus or the package change sets off,
    // so no branch touches it after such a call.
    for (auto& b : m_buttons)
        b->m_active = false;
    if (button.m_id == kFetus) {
        // The fetus change rebuilds the buttons: the new fetus button takes the caption.
        m_measurements->NextFetus();
        for (auto& fetus : m_buttons)
            if (fetus->m_id == kFetus)
                fetus->m_caption = FetusCaption();
    } else if (button.m_id == kBack) {
        if (m_packages && m_packages->GetPackage().IsGenVolumePackage()) {
            m_packages->SetApp(6);
            // The list is refilled for the new application first; OnChangePackage then switches to
            // its selected entry and rebuilds the buttons.
            LoadPackages(true);
            OnChangePackage();
        }
    } else if (auto* descriptor = const_cast<CMeasurementDescriptor*>(DescriptorOf(button))) {
        m_measurements->CreateMmt(*descriptor);
    }
}

// Codes without a case are ignored, and so is the second argument. Where displays is handed to
// Activate, it stays empty if there is no zone collection.
void CZoneMeasurementControl::DoAction(int code, long)
{
    if (!m_measurements)
        return;
    std::set<EDisplayType> displays;
    switch (code) {
    case 0:
        m_measurements->DeleteLastMeasurement(CString(Patient::GetStudy().GetPath()), true);
        break;
    case 1:
        // The active measurement is finalized before the tools are cleared. Code 6 clears without
        // this step and passes true to ClearTools.
        m_measurements->FinalizeActiveMeasurement();
        m_measurements->ClearTools(false);
        if (m_pZones)
            m_pZones->GetAvailableDisplays(displays);
        m_measurements->Activate(displays);
        break;
    case 2:
        if (m_pZones)
            m_measurements->ChangeActiveType(OverlayDisplays(), false);
        break;
    case 3:
        if (CMeasurement* active = m_measurements->GetActiveMmt())
            active->Finish();
        break;
    case 4:
        m_measurements->FinalizeActiveMeasurement();
        UpdateZone(false);
        break;
    case 5:
        if (CMeasurement* last = m_measurements->GetLastMeasurement(L"", false))
            last->GoBack();
        break;
    case 6:
        m_measurements->ClearTools(true);
        if (m_pZones)
            m_pZones->GetAvailableDisplays(displays);
        m_measurements->Activate(displays);
        break;
    case 7:
        // Unlike code 5, this acts on one measurement type only, and a false from GoBack leads to
        // its removal. After Delete or delete the pointer must not be used again.
        if (CMeasurement* last = m_measurements->GetLastMeasurement(L"", false);
            last && last->GetType() == eMmtType(19) && !last->GoBack()) {
            if (last->CanDelete())
                last->Delete();
            else
                delete last;
        }
        break;
    case 8:
        m_measurements->Load();
        break;
    default:
        break;
    }
}

void CZoneMeasurementControl::OnChangeApp()
{
    // Without a selection nothing is set. The package list and the buttons are not touched here;
    // they follow in OnChangeMmtApplication when the collection signals the change.
    const int item = m_appCombo.GetCurSel();
    if (m_packages && item >= 0)
        m_packages->SetApp(static_cast<int>(m_appCombo.GetItemData(item)));
}

void CZoneMeasurementControl::OnChangePackage()
{
    if (!m_packages)
        return;
    const int item = m_packageCombo.GetCurSel();
    // With nothing selected the switch falls back to package id 6. The buttons are rebuilt
    // directly, whether or not the switch raises a signal.
    m_packages->SwitchPackage(item >= 0 ? static_cast<int>(m_packageCombo.GetItemData(item)) : 6);
    LoadButtons();
}

LRESULT CZoneMeasurementControl::OnRefresh(int application)
{
    // -1 applies the current selection of the list again, 0 keeps the application, and any other
    // value is selected if it is listed and otherwise ignored. In each case the active measurement
    // is finalized and the zone updated.
    if (application == -1) {
        OnChangeApp();
    } else if (application != 0) {
        for (int i = 0; i < m_appCombo.GetCount(); ++i) {
            if (static_cast<int>(m_appCombo.GetItemData(i)) == application) {
                m_appCombo.SetCurSel(i);
                OnChangeApp();
                break;
            }
        }
    }
    DoAction(4, 0);
    return 0;
}

LRESULT CZoneMeasurementControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRefreshMessage)
        return OnRefresh(static_cast<int>(wParam));
    // For a notification from a control the high word of wParam holds the code and the low word
    // the control's id. Messages not handled here go on to the base class.
    if (message == WM_COMMAND && HIWORD(static_cast<LPARAM>(wParam)) == CBN_SELCHANGE) {
        if (LOWORD(static_cast<LPARAM>(wParam)) == kAppListId) {
            OnChangeApp();
            return 0;
        }
        if (LOWORD(static_cast<LPARAM>(wParam)) == kPackageListId) {
            OnChangePackage();
            return 0;
        }
    }
    return CZone::WindowProc(message, wParam, lParam);
}

// Null means that no button stands for the tool, as when it belongs to another package than the
// one shown. Command buttons have no descriptor and are passed over.
CMmtButton* CZoneMeasurementControl::ButtonOfTool(const std::wstring& toolId) const
{
    for (const auto& button : m_buttons) {
        const CMeasurementDescriptor* descriptor = DescriptorOf(*button);
        if (descriptor && descriptor->getId() == toolId)
            return button.get();
    }
    return nullptr;
}

void CZoneMeasurementControl::MarkOnlyActive(const std::wstring& toolId)
{
    CMmtButton* button = ButtonOfTool(toolId);
    // A tool without a button leaves the present mark where it is.
    if (!button)
        return;
    for (auto& b : m_buttons)
        b->m_active = false;
    button->m_active = true;
}

void CZoneMeasurementControl::RefreshToolButton(CMeasurement* measurement, bool autoTrace)
{
    if (!measurement || !m_measurements)
        return;
    // The tool's own name, as the button was made with; a measurement being
    // destroyed can no longer name its method.
    if (CMmtButton* button = ButtonOfTool(measurement->GetID()))
        SetCaption(*button, CString(measurement->GetName()), m_measurements->GetMmtCount(measurement->GetID(), autoTrace));
}

void CZoneMeasurementControl::OnCreateMeasurementTool(CMeasurement* measurement)
{
    if (!measurement)
        return;
    if (m_systemvariables && m_systemvariables->IsUserModeMeasurements() &&
        measurement->getDescriptor().getSubTypes().size() >= 2) {
        const CString text =
            GetStr("balloon.measurementtypechanged.msg", measurement->GetName().c_str(), measurement->GetToolName().str().c_str());
        // The text goes in as an argument of %s, so a percent sign in a tool's name is not read as
        // a format.
        BalloonMessageService("", "", 0, false, BalloonMessageService::eInformation)(
            4000, GetStr("balloon.measurements.header").str().c_str(), L"%s", text.str().c_str());
    }
    MarkOnlyActive(measurement->GetID());
    // From here on this measurement reports its own changes: activation moves the mark, while
    // deactivation and destruction renew the count on its button.
    measurement->m_activateSignal.connect(&m_slotActivate);
    measurement->m_deactivateSignal.connect(&m_slotDeactivate);
    measurement->m_destroySignal.connect(&m_slotDestroy);
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneMeasurementControl::OnActivateMeasurementTool(CMeasurement* measurement)
{
    if (measurement)
        MarkOnlyActive(measurement->GetID());
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneMeasurementControl::OnDeactivateMeasurementTool(CMeasurement* measurement)
{
    for (auto& b : m_buttons)
        b->m_active = false;
    // The null test comes before the descriptor is asked. For a null measurement RefreshToolButton
    // does nothing, so only the marks are cleared.
    RefreshToolButton(measurement, measurement && measurement->getDescriptor().supportsAutoTrace());
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneMeasurementControl::OnDestroyMeasurementTool(CMeasurement* measurement)
{
    RefreshToolButton(measurement, false);
    if (GetSafeHwnd())
        Invalidate();
}

void CZoneMeasurementControl::OnChangeMmtPackage(const CPackage&)
{
    // The switch has already taken place, so the list only follows it; passing true would switch
    // again from inside the switch signal.
    LoadPackages(false);
    LoadButtons();
}

void CZoneMeasurementControl::OnChangeMmtApplication(int application)
{
    // The application may have been changed elsewhere, so the list is brought into line.
    // OnChangeApp is not called, as it would set the application again.
    for (int i = 0; i < m_appCombo.GetCount(); ++i) {
        if (static_cast<int>(m_appCombo.GetItemData(i)) == application) {
            m_appCombo.SetCurSel(i);
            break;
        }
    }
    LoadPackages(true);
    LoadButtons();
}

void CZoneMeasurementControl::OnChangeFetus(int)
{
    // The rebuild asks for the count of each tool again and makes the fetus button anew.
    LoadPackages(true);
    LoadButtons();
}

void CZoneMeasurementControl::UpdateZone(bool force)
{
    const bool wasShown = m_shown;
    // All of these must hold for the panel to show: developer mode, the given console type, the
    // measurement user mode and no active 3D viewer. The value is set before SetupWindow runs,
    // which shows or hides the window by it.
    m_shown = utilsOrvena::DevMode && utilsOrvena::GetConsoleType() == EConsoleType(-1) && m_systemvariables &&
              m_systemvariables->IsUserModeMeasurements() && !(m_3D && m_3D->IsViewerActive());
    CZone::UpdateZone(force);
    if (m_shown != wasShown) {
        SetupWindow();
        if (GetSafeHwnd())
            RedrawWindow();
    }
}

// The result tells whether the zone is shown. Without a window there is nothing to set up and the
// flag alone is returned.
bool CZoneMeasurementControl::SetupWindow()
{
    if (!GetSafeHwnd())
        return m_shown;
    const CRect requested = GetCRectVariable("zd Rectangle (req)", CRect());
    if (m_shown) {
        SetWindowPos(nullptr, 0, 0, requested.Width(), requested.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
        BringWindowToTop();
        // The client rectangle is read after the resize, and the pending layout follows it; in the
        // other order LayoutButtons would still see the empty rectangle.
        GetClientRect(&m_clientRect);
        UpdateActiveRgn(&m_activeRgn);
        if (m_layoutPending)
            LayoutButtons();
        return true;
    }
    // Shrinking to 0 by 0 empties the client rectangle, so buttons loaded while hidden are left
    // pending until the next show.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW);
    GetClientRect(&m_clientRect);
    if (!m_clientRect.IsRectNull())
        UpdateActiveRgn(&m_activeRgn);
    // A hidden window should not keep the keyboard, so the focus goes to the parent.
    if (CWnd* parent = GetParent())
        parent->SetFocus();
    for (auto& button : m_buttons) {
        // A hover flag left over from before would let the next release press a button the mouse
        // is no longer on.
        button->m_hover = false;
        button->m_active = false;
    }
    return false;
}

void CZoneMeasurementControl::OnChangePreset(const PresetUtility::PresetAssignment& preset)
{
    if (!m_packages)
        return;
    LoadApplications();
    const CEntity element = preset.getSource().Query(L"measurements");
    const std::wstring name = element.IsValid() ? element.GetAttribute(L"name", L"") : std::wstring();
    // A preset that names no package refreshes the application list and leaves the rest unchanged.
    if (name.empty())
        return;
    for (int i = 0; i < m_packages->GetPackageCount(); ++i) {
        const CPackage package = m_packages->GetPackage(i);
        if (package.GetName() != name)
            continue;
        // The application comes before the package, because changing it refills the package list
        // that the second selection searches. If the named package is not listed there,
        // SelectExact takes the first entry.
        SelectExact(m_appCombo, CApplication(static_cast<clinicalApps>(package.GetApp())).getName());
        OnChangeApp();
        SelectExact(m_packageCombo, package.GetName());
        OnChangePackage();
        return;
    }
}

int CZoneMeasurementControl::ShowPropertiesDlg()
{
    CAttrDlgMmts dialog;
    MmtBtnColorInfo colours;
    GetZoneAttributes(colours);
    // The pickers stand in the order of kButtonColours, since both loops pair them by index.
    CColourPicker* pickers[] = {&dialog.m_innerEdge,    &dialog.m_outerEdge, &dialog.m_background,
                                &dialog.m_selectedText, &dialog.m_text,      &dialog.m_selectedBackground,
                                &dialog.m_pushedBackground};
    for (std::size_t i = 0; i < std::size(kButtonColours); ++i)
        pickers[i]->SetColour(colours.*kButtonColours[i].field);
    const int result = static_cast<int>(dialog.DoModal());
    // The variables are written only on OK, so a cancelled dialog changes nothing.
    if (result == IDOK) {
        for (std::size_t i = 0; i < std::size(kButtonColours); ++i)
            UpdateVariable(kButtonColours[i].id, pickers[i]->GetColour(), nullptr);
    }
    return result;
}
