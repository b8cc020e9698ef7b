#include "Reporting/CImageViewWnd.h"

#include "Reporting/ImageItemKind.h"
#include "commonui/ImageFile.h"
#include "commonui/utilsOrvena.h"
#include "platform/FileName.h"
#include "platform/PathString.h"
#include "platform/Window.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/sysutil.h"
#include "widgets/CImageCollection.h"
#include "widgets/CMCIControlBar.h"
#include "widgets/StyleRepository.h"

#include <filesystem>

namespace {

// x and y, or a width and a height, in the low and high words of one
// parameter, each cut to 16 bits.
std::uintptr_t imageViewPackWords(int low, int high)
{
    return (static_cast<std::uintptr_t>(low) & 0xFFFFu) | ((static_cast<std::uintptr_t>(high) & 0xFFFFu) << 16);
}

HWND imageViewMainWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

} // namespace

CImageViewWnd::CImageViewWnd(bool fullScreen, CImageCollection* collection)
    : m_fullScreen(fullScreen), m_collection(collection)
{
    // Without a press on the grid first, a press on the single view gives
    // back the selection the viewer opened with.
    m_savedIndex = m_collection ? m_collection->m_selected : 0;
    if (m_collection) {
        m_thumbnailConnection = m_collection->Register([this](int index) { thumbnailUpdated(index); });
        m_rangeFunction = m_collection->GetRangeFunction(this);
    }
    m_useFfmpeg = sysutil::GetProfileIntW(L"Settings\\Capture", L"UseFfmpeg", 0) != 0;
}

CImageViewWnd::~CImageViewWnd()
{
    closeVideo();
    DestroyWindow();
}

void CImageViewWnd::Connect2CloseSignal(const CloseSignal::slot_type& slot)
{
    m_closeSignal.connect(slot, boost::signals2::at_back);
}

void CImageViewWnd::notifyCoveredArea(int x, int y, int width, int height)
{
    if (HWND main = imageViewMainWindow())
        platform::sendMessage(main, kCoveredAreaMessage, imageViewPackWords(x, y),
                              static_cast<LPARAM>(imageViewPackWords(width, height)));
}

LRESULT CImageViewWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 0;
    case WM_PARENTNOTIFY:
        OnParentNotify(static_cast<UINT>(wParam), lParam);
        return 0;
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    case kCloseVideoMessage:
        return OnCloseMCIWnd();
    case kCloseViewerMessage:
        return OnCloseViewer();
    case kUpdateSelectionMessage:
        return OnUpdateSelection();
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

int CImageViewWnd::OnCreate()
{
    if (CWnd::OnCreate() == -1)
        return -1;
    m_movieIcon = LoadImageFromIconStore(L"misc/movie_icon_lrg.png");
    m_volumeIcon = LoadImageFromIconStore(L"misc/volume_icon_lrg.png");
    m_rawIcon = LoadImageFromIconStore(L"misc/raw_icon_lrg.png");
    if (!m_fullScreen)
        return 0;
    if (m_collection) {
        if (Gdiplus::Bitmap* bitmap = m_collection->GetBitmap(m_collection->m_selected)) {
            const int width = static_cast<int>(bitmap->GetWidth());
            const int height = static_cast<int>(bitmap->GetHeight());
            const CPoint origin = utilsOrvena::CalculateSystemOrigin(CSize(width, height));
            notifyCoveredArea(origin.x, origin.y, width, height);
        }
    }
    CRect client;
    GetClientRect(&client);
    createFullScreenButton(m_nextButton, CRect(client.right - 100, client.top + 50, client.right - 50, client.top + 100),
                           kNextButtonId, 12);
    createFullScreenButton(m_prevButton, CRect(client.right - 200, client.top + 50, client.right - 150, client.top + 100),
                           kPrevButtonId, 11);
    UpdatePrevNextButtons();
    return 0;
}

void CImageViewWnd::createFullScreenButton(CRoundButton2& button, const CRect& rect, UINT id, int style)
{
    button.Create(L"", WS_CHILD | WS_CLIPSIBLINGS, rect, this, id);
    button.LoadStyle(StyleRepository::GetInstance().GetStyle(style), 1.0);
    button.SetType(CRoundButton2::Push);
    button.BringWindowToTop();
    button.ShowWindow(SW_SHOWNA);
}

void CImageViewWnd::OnDestroy()
{
    if (m_fullScreen)
        notifyCoveredArea(0, 0, 0, 0);
    CWnd::OnDestroy();
}

void CImageViewWnd::SetLayout(int layout)
{
    if (layout < 1)
        return;
    if (layout != 1)
        m_previousLayout = layout;
    if (m_layout == 1)
        closeVideo();
    m_layout = layout;
    const int selected = m_collection ? m_collection->m_selected : 0;
    // From the single view a press goes back to the item shown now, unless
    // a grid press saved another one on the way here.
    if (layout == 1 && !m_savedByPress)
        m_savedIndex = selected;
    m_savedByPress = false;
    bool videoOpened = false;
    if (m_collection && m_collection->GetCount() > 0 && layout == 1) {
        const CString path = m_collection->GetPath(selected);
        if (imageItemKind(path) == ImageItemKind::Video) {
            prepareVideo(path);
            videoOpened = true;
        }
    }
    if (GetSafeHwnd() && !videoOpened)
        Invalidate();
    if (m_rangeFunction)
        m_rangeFunction(selected, selected + layout * layout);
}

void CImageViewWnd::UpdateSelection()
{
    const int selected = m_collection ? m_collection->m_selected : 0;
    const CString path = m_collection ? m_collection->GetPath(selected) : CString();
    if (imageItemKind(path) == ImageItemKind::Video && m_layout == 1) {
        prepareVideo(path);
    } else {
        closeVideo();
        if (GetSafeHwnd())
            Invalidate();
    }
    if (m_rangeFunction)
        m_rangeFunction(selected, selected + m_layout * m_layout);
    UpdatePrevNextButtons();
}

void CImageViewWnd::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_fullScreen || m_exitOnClick) {
        PostMessage(kCloseViewerMessage);
    } else if (m_collection && m_layout == 1) {
        if (!HandleSpecialFileTypes(m_collection->GetPath(m_collection->m_selected))) {
            closeVideo();
            m_collection->m_selected = m_savedIndex;
            if (CWnd* parent = GetParent())
                parent->SendMessage(kLayoutRequestMessage, static_cast<WPARAM>(m_previousLayout));
        }
    } else if (m_collection) {
        const int index = GetImageIndex(point);
        if (index == -1)
            return;
        if (!HandleSpecialFileTypes(m_collection->GetPath(index))) {
            m_savedIndex = m_collection->m_selected;
            m_savedByPress = true;
            m_collection->m_selected = index;
            if (CWnd* parent = GetParent())
                parent->SendMessage(kLayoutRequestMessage, 1);
        }
    }
    CWnd::OnLButtonDown(flags, point);
}

bool CImageViewWnd::onPrevNextButton(CPoint point) const
{
    for (const CRoundButton2* button : {&m_prevButton, &m_nextButton}) {
        if (!button->GetSafeHwnd())
            continue;
        CRect place = button->GetWindowPlacementRect();
        if (place.PtInRect(point))
            return true;
    }
    return false;
}

void CImageViewWnd::OnParentNotify(UINT message, LPARAM lParam)
{
    if (message != WM_LBUTTONDOWN)
        return;
    // The previous and next buttons move through the items; they do not
    // close the full-screen viewer.
    if (onPrevNextButton(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))))
        return;
    PostMessage(m_fullScreen || m_exitOnClick ? kCloseViewerMessage : kCloseVideoMessage);
}

BOOL CImageViewWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const BOOL result = static_cast<BOOL>(CWnd::WindowProc(WM_COMMAND, wParam, lParam));
    if (!m_fullScreen || !m_collection)
        return result;
    const int count = m_collection->GetCount();
    const int selected = m_collection->m_selected;
    const HWND from = reinterpret_cast<HWND>(lParam);
    bool moved = false;
    if (from && from == m_prevButton.GetSafeHwnd() && count >= 2 && selected > 0)
        moved = m_collection->SelectPrevImage();
    else if (from && from == m_nextButton.GetSafeHwnd() && count >= 2 && selected < count - 1)
        moved = m_collection->SelectNextImage();
    if (moved)
        UpdateSelection();
    return result;
}

LRESULT CImageViewWnd::OnCloseMCIWnd()
{
    closeVideo();
    if (m_collection)
        m_collection->m_selected = m_savedIndex;
    SetLayout(m_previousLayout);
    return 0;
}

LRESULT CImageViewWnd::OnCloseViewer()
{
    closeVideo();
    m_controlBar.reset();
    DestroyWindow();
    // A slot may delete this viewer: nothing of it is used afterwards.
    m_closeSignal(true);
    return 0;
}

LRESULT CImageViewWnd::OnUpdateSelection()
{
    UpdateSelection();
    return 0;
}

bool CImageViewWnd::HandleSpecialFileTypes(const CString& path)
{
    const ImageItemKind kind = imageItemKind(path);
    const HWND main = imageViewMainWindow();
    if (kind == ImageItemKind::Report) {
        if (main)
            platform::sendMessage(main, kHostCommandMessage, kOpenReportCommand, 0);
        return true;
    }
    if (kind != ImageItemKind::Volume && kind != ImageItemKind::Raw)
        return false;
    const CString folder = imageItemDataFolder(path);
    std::error_code error;
    if (!std::filesystem::exists(platform::toPath(platform::toNativeSeparators(folder.str() + L"\\attributes.xml")), error))
        return false;
    auto text = std::make_unique<CString>(folder);
    const WPARAM command = kind == ImageItemKind::Volume ? kOpenVolumeCommand : kOpenRawDataCommand;
    // The receiver owns the text once the message is queued.
    if (main && platform::postMessage(main, kHostCommandMessage, command, reinterpret_cast<LPARAM>(text.get())))
        text.release();
    return true;
}

void CImageViewWnd::UpdatePrevNextButtons()
{
    if (!m_fullScreen || !m_collection || !m_prevButton.GetSafeHwnd() || !m_nextButton.GetSafeHwnd())
        return;
    const int count = m_collection->GetCount();
    const int selected = m_collection->m_selected;
    m_nextButton.EnableWindow(count > 1 && selected < count - 1);
    m_prevButton.EnableWindow(count >= 2 && selected > 0);
}

void CImageViewWnd::thumbnailUpdated(int index)
{
    const int selected = m_collection->m_selected;
    if (index >= selected && index < selected + m_layout * m_layout && GetSafeHwnd())
        Invalidate();
}
