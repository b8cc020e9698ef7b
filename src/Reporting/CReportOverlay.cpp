#include "Reporting/CReportOverlay.h"

#include "Measurements/CMeasurementCollection.h"
#include "Presets/CApplication.h"
#include "Reporting/CReportThumbnailWnd.h"
#include "Reporting/CReportWnd.h"
#include "Reporting/ReportingModule.h"
#include "actions/ActionState.h"
#include "commonui/ImageFile.h"
#include "commonui/LocalizedText.h"
#include "commonui/ShowCursorHelper.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/CWaitCursor.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/MessageBox.h"
#include "widgets/CManageDllResourceState.h"
#include "widgets/print/PrintAvailability.h"

#include <algorithm>

namespace {

constexpr const wchar_t* kOverlayWindowClass = L"KvzReportOverlay";
constexpr COLORREF kOverlayDefaultColour = 0x280000;
constexpr DWORD kOverlayChildStyle = WS_CHILD | WS_VISIBLE;
constexpr DWORD kOverlayNoColumnHeader = 0x4000;
// Made without WS_EX_TRANSPARENT: in the window layer that flag lets the
// pointer fall through, and the operator picks applications in this list.
constexpr DWORD kOverlayListExStyle = WS_EX_STATICEDGE | WS_EX_NOPARENTNOTIFY | WS_EX_DLGMODALFRAME;
constexpr DWORD kOverlayListStyle = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                    kOverlayNoColumnHeader | LVS_NOSORTHEADER;
constexpr COLORREF kOverlayListText = 0xDCDCDC;
constexpr COLORREF kOverlayLabelText = 0xEEEEEE;
// The report pages are laid out for this area.
constexpr int kOverlayReportWidth = 800;
constexpr int kOverlayReportHeight = 600;

} // namespace

CReportOverlay::CReportOverlay() : IActionHandler(static_cast<ActionType>(4))
{
    std::fill(std::begin(m_colours), std::end(m_colours), kOverlayDefaultColour);
}

CReportOverlay::~CReportOverlay()
{
    DestroyWnd();
}

BOOL CReportOverlay::CreateWnd(CWnd* parent, const COLORREF colours[4], bool showBackground, int fullScreen,
                               int loadFull)
{
    m_images.Create();
    m_showBackground = showBackground;
    if (colours)
        std::copy(colours, colours + 4, m_colours);
    m_fullScreen = fullScreen;
    if (m_obTables.GetNumAuthors() == 0)
        m_obTables.Load(true);
    if (m_obRatioTables.GetNumAuthors() == 0)
        m_obRatioTables.Load(false);

    CRect rect(0, 0, kOverlayReportWidth, kOverlayReportHeight);
    if (fullScreen) {
        const CSize screen = utilsOrvena::GetMainScreenSize();
        CRect client;
        if (CWnd* main = AfxGetMainWnd())
            main->GetClientRect(&client);
        const int left = (client.Width() - screen.cx) / 2;
        const int top = (client.Height() - screen.cy) / 2;
        rect = CRect(left, top, left + screen.cx, top + screen.cy);
    }
    const bool creating = GetSafeHwnd() == nullptr;
    if (!creating) {
        MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
    } else {
        RegisterReportingWindowClass(kOverlayWindowClass);
        if (!CreateEx(0, kOverlayWindowClass, L"", WS_POPUP | WS_BORDER, rect, parent, 0))
            return false;
    }
    if (fullScreen)
        LayoutControls();
    if (creating) {
        const CString reports = GetReportPath();
        LoadTemplatesFromDisk(reports, loadFull);
        const CString user = GetUserReportPath();
        if (user.str() != reports.str())
            LoadTemplatesFromDisk(user, loadFull);
    }
    return true;
}

void CReportOverlay::PlaceChild(CWnd& child, const CRect& rect)
{
    if (child.GetSafeHwnd())
        child.MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
}

void CReportOverlay::LayoutControls()
{
    CRect window;
    GetWindowRect(&window);
    const int w = window.Width();
    const int h = window.Height();

    const CRect thumbs(0, 620, w, h - 5);
    if (!m_pThumbnails) {
        m_pThumbnails = std::make_unique<CReportThumbnailWnd>();
        m_pThumbnails->setImageCollection(&m_images);
    }
    if (m_pThumbnails->GetSafeHwnd())
        PlaceChild(*m_pThumbnails, thumbs);
    else
        m_pThumbnails->CreateEx(0, nullptr, L"Thumbs", kOverlayChildStyle | WS_CLIPSIBLINGS, thumbs, this,
                                kThumbnailsId);

    const CRect selectAll(810, 555, 890, 574);
    if (m_selectAll.GetSafeHwnd())
        PlaceChild(m_selectAll, selectAll);
    else
        m_selectAll.Create(GetStr("report.selectallbutton").str().c_str(), kOverlayChildStyle, selectAll, this,
                           kSelectAllId);
    const CRect clearAll(810, 580, 890, 599);
    if (m_clearAll.GetSafeHwnd())
        PlaceChild(m_clearAll, clearAll);
    else
        m_clearAll.Create(GetStr("report.clearallbutton").str().c_str(), kOverlayChildStyle, clearAll, this,
                          kClearAllId);

    const CRect list(805, 0, w - 20, 500);
    if (m_appList.GetSafeHwnd()) {
        PlaceChild(m_appList, list);
    } else if (m_appList.CreateEx(kOverlayListExStyle, L"SysListView32", nullptr, kOverlayListStyle, list, this,
                                  kAppListId)) {
        LVCOLUMNW column;
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.fmt = LVCFMT_LEFT;
        column.cx = list.Width();
        column.pszText = L"Apps";
        m_appList.InsertColumn(0, &column);
        m_appList.SetExtendedStyle(LVS_EX_LABELTIP | LVS_EX_FULLROWSELECT);
        m_appList.SetBkColor(0);
        m_appList.SetTextBkColor(0);
        m_appList.SetTextColor(kOverlayListText);
    }

    const CRect exit(w - 22, 0, w, 21);
    if (m_exitButton.GetSafeHwnd()) {
        PlaceChild(m_exitButton, exit);
    } else {
        const CManageDllResourceState resources(ReportingModule());
        m_exitButton.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, exit, this, kExitButtonId);
        m_exitButton.LoadBitmaps(kExitBitmapUp, kExitBitmapDown, kExitBitmapFocus);
    }

    if (!m_background)
        m_background = LoadImageFromIconStore(L"misc/background.png");
}

void CReportOverlay::DestroyWnd()
{
    if (GetSafeHwnd())
        DestroyWindow();
    RemoveTemplates();
    DropCurrent(false);
    if (m_pThumbnails) {
        if (m_pThumbnails->GetSafeHwnd())
            m_pThumbnails->DestroyWindow();
        m_pThumbnails.reset();
    }
    m_obTables.Clear();
    m_obRatioTables.Clear();
}

int CReportOverlay::IsOpen() const
{
    return GetSafeHwnd() && IsWindowVisible() ? 1 : 0;
}

void CReportOverlay::ShowImageButtons(int show)
{
    if (!m_selectAll.GetSafeHwnd() || !m_clearAll.GetSafeHwnd())
        return;
    m_selectAll.ShowWindow(show ? SW_SHOW : SW_HIDE);
    m_clearAll.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CReportOverlay::EnableImageButtons(int enable)
{
    if (!m_selectAll.GetSafeHwnd() || !m_clearAll.GetSafeHwnd())
        return;
    m_selectAll.EnableWindow(enable != 0);
    m_clearAll.EnableWindow(enable != 0);
}

void CReportOverlay::ShowAppList(int show)
{
    if (m_appList.GetSafeHwnd())
        m_appList.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

std::vector<CRect> CReportOverlay::GetPatientInfoRects() const
{
    if (!IsOpen() || !m_pReport)
        return {};
    return m_pReport->GetPatientInfoRects();
}

void CReportOverlay::SetStudyPath(const CString& path, int loadImages)
{
    CString folder = path;
    folder.Replace(L"study.xml", L"");
    m_studyPath = folder;
    if (!loadImages)
        return;
    m_images.LoadImages(m_studyPath, false);
    if (m_images.GetCount() > 0)
        EnableImageButtons(1);
    if (m_pThumbnails && m_pThumbnails->GetSafeHwnd())
        m_pThumbnails->Refresh();
}

void CReportOverlay::SetPatientEntity(const CEntity& patient)
{
    m_patient = patient;
    if (!m_pReport)
        return;
    m_pReport->SetExamPathFromStudyPath(m_studyPath);
    m_pReport->LoadXMLData(m_patient);
}

void CReportOverlay::GetSelectedImages(CStringArray& images) const
{
    for (int i = 0; i < m_images.GetCount(); ++i)
        if (m_images.GetImageCheck(i))
            images.Add(m_images.GetPath(i));
}

void CReportOverlay::SelectAllThumbnails(int check)
{
    if (!m_pThumbnails || !m_pThumbnails->GetSafeHwnd())
        return;
    for (int i = 0; i < m_images.GetCount(); ++i)
        m_images.SetImageCheck(i, check);
    m_pThumbnails->Invalidate();
}

bool CReportOverlay::IsObApp(int app) const
{
    return CApplication(static_cast<clinicalApps>(app)).isOb();
}

CString CReportOverlay::GetAppName(int app) const
{
    return CString(CApplication(static_cast<clinicalApps>(app)).getName());
}

int CReportOverlay::ActiveApp() const
{
    return m_pMeasurements ? m_pMeasurements->GetPackageCollection().GetApp() : 6;
}

void CReportOverlay::SetCurAppID(int app)
{
    if (CApplication(static_cast<clinicalApps>(app)).isAvailable()) {
        m_curAppID = app;
        return;
    }
    if (m_curAppID == -1 && m_pMeasurements)
        m_curAppID = m_pMeasurements->GetPackageCollection().GetApp();
}

void CReportOverlay::LoadApps(int selected)
{
    if (m_appList.GetSafeHwnd())
        m_appList.DeleteAllItems();
    if (!m_pMeasurements || !m_appList.GetSafeHwnd())
        return;
    for (int app = firstClinicalApp; app <= lastClinicalApp; ++app) {
        const CApplication application(static_cast<clinicalApps>(app));
        if (!m_pMeasurements->GetPackageCollection().PackageExists(app) || !application.isAvailable())
            continue;
        const int item = m_appList.InsertItem(app, application.getName());
        m_appList.SetItemParam(item, app);
        if (app == selected) {
            m_listSetByProgram = 1;
            m_appList.SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
        }
    }
}

void CReportOverlay::AppListAdd(int app)
{
    if (!m_appList.GetSafeHwnd())
        return;
    const int item = m_appList.InsertItem(0, GetAppName(app).str().c_str());
    m_appList.SetItemParam(item, app);
    ShowAppList(m_appList.GetItemCount() >= 2 ? 1 : 0);
}

void CReportOverlay::AppListReset()
{
    if (m_appList.GetSafeHwnd())
        m_appList.DeleteAllItems();
}

void CReportOverlay::OnAppListChanged(const NMLISTVIEW& change)
{
    PublishButtonStates();
    if (m_listSetByProgram) {
        m_listSetByProgram = 0;
        return;
    }
    const int item = m_appList.GetNextItem(-1, LVNI_SELECTED);
    if (!(change.uNewState & LVIS_SELECTED) || item < 0)
        return;
    const int app = static_cast<int>(m_appList.GetItemParam(item));
    if (m_pMeasurements)
        m_pMeasurements->GetPackageCollection().SetApp(app);
    const CWaitCursor wait;
    ReloadReport(app, m_detailedView, true);
}

BOOL CReportOverlay::OnOverlayCommand(UINT id)
{
    switch (id) {
    case kSelectAllId:
        SelectAllThumbnails(1);
        return true;
    case kClearAllId:
        SelectAllThumbnails(0);
        return true;
    case kFindCommandId:
        if (m_pReport) {
            CWnd* focus = GetFocus();
            if (focus && m_pReport->GetControl(focus->GetSafeHwnd()))
                platform::gui::MessageBox(GetSafeHwnd(), GetStr("reporting.overlay.foundmsg").str(), L"", MB_OK);
        }
        return true;
    case kExitButtonId:
        OnBtnExit();
        return true;
    default:
        return false;
    }
}

void CReportOverlay::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, RGB(0, 0, 0));
    if (m_showBackground && m_background) {
        const int width = static_cast<int>(m_background->GetWidth());
        const int height = static_cast<int>(m_background->GetHeight());
        Gdiplus::Graphics graphics(&dc);
        graphics.DrawImage(m_background.get(), -(width - kOverlayReportWidth) / 2,
                           -(height - kOverlayReportHeight) / 2);
    }
    dc.SetTextColor(kOverlayLabelText);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(810, 535, GetStr("report.thumbnailslabel").str());
}

void CReportOverlay::OnDestroy()
{
    RemoveTemplates();
    if (m_fullScreen) {
        if (m_selectAll.GetSafeHwnd())
            m_selectAll.DestroyWindow();
        if (m_clearAll.GetSafeHwnd())
            m_clearAll.DestroyWindow();
        if (m_appList.GetSafeHwnd())
            m_appList.DestroyWindow();
    }
    m_patient = CEntity();
    CWnd::OnDestroy();
}

void CReportOverlay::OnShowWindow(BOOL show)
{
    if (m_pMeasurements && IsObApp(m_curAppID))
        m_fetusAtOpen = m_pMeasurements->GetCurrentFetus();
    ActionState::Signal(ActionStateInfo(m_name, ActionStateType(1)), show ? 1 : 0);
    ActionState::Signal(ActionStateInfo(m_name, ActionStateType(3), L"printDefault"),
                        kvz::print::isDefaultPrinterOffline() ? 0 : 1);
    PublishButtonStates();
}

LRESULT CReportOverlay::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SHOWWINDOW)
        OnShowWindow(static_cast<BOOL>(wParam));
    if (message == WM_NOTIFY && lParam) {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        if (header.code == LVN_ITEMCHANGED && header.idFrom == kAppListId) {
            OnAppListChanged(reinterpret_cast<const NMLISTVIEW&>(header));
            return 0;
        }
    }
    if (message == WM_COMMAND && HIWORD(static_cast<LPARAM>(wParam)) == BN_CLICKED &&
        OnOverlayCommand(LOWORD(static_cast<LPARAM>(wParam))))
        return 0;
    return CWnd::WindowProc(message, wParam, lParam);
}
