#include "studyreview/CStudyreviewWnd.h"

#include "Reporting/CImageViewWnd.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/WindowClass.h"
#include "screendvr/VideoPlayer.h"
#include "studyreview/CStudyreviewApp.h"
#include "studyreview/CStudyreviewThumbnailWnd.h"
#include "studyreview/StudyreviewResourceState.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"
#include "utility/FileSize.h"
#include "widgets/disc/CStarDiscBurn.h"

#include <QSize>
#include <QString>

#include <algorithm>

namespace {

constexpr unsigned long kReviewDefaultColour = 0x00280000;
constexpr const wchar_t* kReviewWindowClass = L"KvzStudyreview";
constexpr DWORD kReviewChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
constexpr DWORD kReviewListStyle =
    WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
constexpr DWORD kReviewListExStyle = 0x25;
constexpr DWORD kReviewListExtendedStyle = LVS_EX_LABELTIP | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES;
constexpr COLORREF kReviewListText = 0xFFFFFF;

// The layout box: its texts (the first from the string table) and layouts.
struct ReviewLayoutEntry {
    const wchar_t* text;
    int layout;
};
constexpr ReviewLayoutEntry kReviewLayouts[] = {
    {nullptr, 1}, {L"2 x 2", 2}, {L"3 x 3", 3}, {L"4 x 4", 4}, {L"5 x 5", 5}, {L"6 x 6", 6},
};

} // namespace

CStudyreviewWnd::CStudyreviewWnd() : IActionHandler(static_cast<ActionType>(3))
{
    std::fill(std::begin(m_colors), std::end(m_colors), kReviewDefaultColour);
}

CStudyreviewWnd::~CStudyreviewWnd()
{
    // Destroyed here, while the derived part still runs OnDestroy.
    if (GetSafeHwnd())
        DestroyWindow();
    m_studyFilter.clear();
    m_font.DeleteObject();
    m_pFullScreenView.reset();
    m_pImageView.reset();
    m_pThumbnails.reset();
}

void CStudyreviewWnd::registerWindowClass()
{
    WNDCLASSW windowClass;
    if (GetClassInfoW(nullptr, kReviewWindowClass, &windowClass))
        return;
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_PARENTDC | CS_GLOBALCLASS;
    windowClass.hInstance = CStudyreviewApp::Module();
    windowClass.lpszClassName = kReviewWindowClass;
    // The black stock brush.
    windowClass.hbrBackground = 4;
    RegisterClassW(windowClass);
}

bool CStudyreviewWnd::createThumbnail(CString videoPath, CString thumbnailPath, CSize size)
{
    return kvz::VideoPlayer::createThumbnail(QString::fromStdWString(videoPath.str()),
                                             QString::fromStdWString(thumbnailPath.str()), QSize(size.cx, size.cy));
}

int CStudyreviewWnd::CreateWnd(CWnd* parent, const unsigned long colors[4])
{
    m_images.Create();
    CImageCollection::setCreateThumbnailFn(
        [](CString video, CString thumbnail, CSize size) { return createThumbnail(video, thumbnail, size); });
    std::copy(colors, colors + 4, m_colors);
    const CRect rect = utilsOrvena::CalculateDialogRect();
    registerWindowClass();
    const BOOL created = CreateEx(WS_EX_TOPMOST, kReviewWindowClass, L"", WS_POPUP | WS_VISIBLE, rect, parent, 0);
    m_font.DeleteObject();
    m_font.CreatePointFont(100, L"Arial");
    m_pThumbnails = std::make_unique<CStudyreviewThumbnailWnd>();
    m_pImageView = std::make_unique<CImageViewWnd>(false, &m_images);
    if (created) {
        m_images.m_fileQueue = &m_fileQueue;
        m_pThumbnails->setImageCollection(&m_images);
        m_pThumbnails->SetImageView(m_pImageView.get());
        SetupGUI();
    }
    if (m_pBurner) {
        m_pBurner->m_queue = &m_fileQueue;
        m_pBurner->m_generateReports = m_exportReportPdf;
        CStarDiscBurn::m_hParentWnd = GetSafeHwnd();
        EnableCommands(1);
    } else {
        EnableCommands(0);
    }
    m_notifyOnClose = 0;
    return created ? 1 : 0;
}

CRect CStudyreviewWnd::RatioToPixel(const CRect& ratio, const CSize& size)
{
    // Integer arithmetic in 64 bits, truncating toward zero.
    const auto share = [](int perMille, int extent) {
        return static_cast<int>(static_cast<long long>(perMille) * extent / 1000);
    };
    return CRect(share(ratio.left, size.cx), share(ratio.top, size.cy), share(ratio.right, size.cx),
                 share(ratio.bottom, size.cy));
}

void CStudyreviewWnd::createList(CListCtrl& list, const CRect& rect, UINT id)
{
    list.CreateEx(kReviewListExStyle, L"SysListView32", nullptr, kReviewListStyle, rect, this, id);
    list.SetExtendedStyle(kReviewListExtendedStyle);
    list.SetBkColor(m_colors[1]);
    list.SetTextColor(kReviewListText);
}

void CStudyreviewWnd::setUpPatientList()
{
    CRect client;
    m_patientList.GetClientRect(&client);
    const CString heading = GetStr("studyreview.patientnamecol");
    LVCOLUMNW column;
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = heading;
    column.cx = client.Width();
    m_patientList.InsertColumn(0, &column);
}

void CStudyreviewWnd::setUpStudyList()
{
    CRect client;
    m_studyList.GetClientRect(&client);
    const double width = client.Width();
    const CString date = GetStr("studyreview.examdatefld");
    const CString type = GetStr("studyreview.examtypefld");
    const struct {
        const wchar_t* text;
        int width;
    } columns[] = {
        {date, sysutil::round(width * 0.45)},
        {type, sysutil::round(width * 0.40)},
        {L"#", sysutil::round(width * 0.15)},
        {L"", 0},
    };
    for (int i = 0; i < 4; ++i) {
        LVCOLUMNW column;
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = columns[i].text;
        column.cx = columns[i].width;
        m_studyList.InsertColumn(i, &column);
    }
}

void CStudyreviewWnd::setUpLayoutBox(int& layout)
{
    // Above the group box around it.
    m_layoutCombo.BringWindowToTop();
    const CString single = GetStr("studyreview.layoutoption");
    for (const ReviewLayoutEntry& entry : kReviewLayouts) {
        const int index = m_layoutCombo.AddString(entry.text ? entry.text : static_cast<const wchar_t*>(single));
        m_layoutCombo.SetItemData(index, static_cast<std::uintptr_t>(entry.layout));
    }
    // The box starts without a selection; a stored layout it lacks leaves it so.
    m_layoutCombo.SetCurSel(-1);
    layout = sysutil::GetProfileIntW(L"Settings", L"PR_Layout", 1);
    for (int i = 0; i < m_layoutCombo.GetCount(); ++i)
        if (static_cast<int>(m_layoutCombo.GetItemData(i)) == layout)
            m_layoutCombo.SetCurSel(i);
}

void CStudyreviewWnd::setUpQueueGroup(const CRect& rect)
{
    // The free share of the volume that holds the patient store.
    const std::wstring store = kvzPath::getPath(kvzPath::PatientInfo, L"");
    const kvz::FileSize total = kvz::FileSize::diskSize(store);
    const kvz::FileSize free = kvz::FileSize::freeSpace(store);
    if (!store.empty() && total.isValid() && free.isValid() && total.totalBytes() > 0) {
        const double share = utilsOrvena::ui64ToDouble(free.totalBytes()) /
                             utilsOrvena::ui64ToDouble(total.totalBytes()) * 100.0;
        m_imageGroup.m_line1 = GetStr("studyreview.availablespace", share);
    } else {
        m_imageGroup.m_line1 = GetStr("studyreview.unabletocheck");
    }
    m_imageGroup.m_line2 = GetStr("studyreview.queuesize");
    m_imageGroup.m_bkColor = m_colors[1];
    m_imageGroup.Create(GetStr("studyreview.imgmgtgroup"), kReviewChildStyle, rect, this, kImageGroupId);
}

void CStudyreviewWnd::SetupGUI()
{
    CRect window;
    GetWindowRect(&window);
    const CSize size(window.Width(), window.Height());
    const auto pixels = [&size](int left, int top, int right, int bottom) {
        return RatioToPixel(CRect(left, top, right, bottom), size);
    };

    m_patientInfo.SetColors(m_colors);
    m_patientInfo.CreateEx(0, nullptr, L"PatientInfo", kReviewChildStyle, pixels(0, 0, 1000, 100), this,
                           kPatientInfoId);
    {
        const studyreview::CManageDllResourceState resources;
        m_btnClose.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(size.cx - 21, 0, size.cx, 21),
                          &m_patientInfo, kCloseButtonId);
        m_btnClose.LoadBitmaps(1005, 1007, 1006, 0);
    }

    createList(m_patientList, pixels(0, 115, 200, 300), kPatientListId);
    setUpPatientList();
    createList(m_studyList, pixels(0, 305, 200, 500), kStudyListId);
    setUpStudyList();

    m_layoutGroup.m_line2 = CString();
    m_layoutGroup.m_bkColor = m_colors[1];
    m_layoutGroup.Create(GetStr("studyreview.layoutoptionstitle"), kReviewChildStyle, pixels(0, 505, 200, 585), this,
                         kLayoutGroupId);
    int layout = 1;
    if (m_layoutCombo.Create(kReviewChildStyle | CBS_DROPDOWNLIST, pixels(20, 540, 180, 1000), this, kLayoutComboId))
        setUpLayoutBox(layout);

    const struct {
        CButton& button;
        const char* key;
        CRect rect;
        UINT id;
    } buttons[] = {
        {m_btnTransfer, "studyreview.transferbutton", pixels(10, 665, 95, 695), kTransferButtonId},
        {m_btnClear, "studyreview.clearbutton", pixels(105, 665, 190, 695), kClearButtonId},
        {m_btnDelete, "studyreview.deletebutton", pixels(10, 715, 95, 745), kDeleteButtonId},
        {m_btnFullScreen, "studyreview.fullscreenbutton", pixels(105, 715, 190, 745), kFullScreenButtonId},
    };
    for (const auto& entry : buttons) {
        entry.button.Create(GetStr(entry.key), WS_CHILD | WS_VISIBLE, entry.rect, this, entry.id);
        entry.button.SetFont(&m_font, true);
    }

    setUpQueueGroup(pixels(0, 590, 200, 760));
    m_pThumbnails->CreateEx(0, nullptr, L"Thumbs", kReviewChildStyle, pixels(0, 850, 1000, 1000), this,
                            kThumbnailsId);
    m_pImageView->CreateEx(0, nullptr, L"ImageView", kReviewChildStyle, pixels(200, 100, 1000, 780), this,
                           kImageViewId);
    m_pImageView->CreateMciControl(this, pixels(250, 781, 1000, 820), true);
    m_pImageView->SetLayout(layout);
}
