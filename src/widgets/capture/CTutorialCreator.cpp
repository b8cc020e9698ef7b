#include "widgets/capture/CTutorialCreator.h"

#include "actions/ActionState.h"
#include "commonui/IStateChangeConsumer.h"
#include "commonui/ImageFile.h"
#include "commonui/LocalizedText.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "foundation/osUtils.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzPath.h"
#include "widgets/CLessoraDlg.h"
#include "widgets/CManageDllResourceState.h"
#include "widgets/capture/CWebCamWnd.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <mutex>
#include <new>

namespace {

constexpr const wchar_t* kTutorialSender = L"TutorialCreator";
constexpr const wchar_t* kVideosFile = L"videos.xml";
constexpr unsigned kRefreshAfterInitMs = 100;
constexpr unsigned kRefreshMs = 300;

std::mutex g_tutorialClockMutex;
std::function<SYSTEMTIME()> g_tutorialClock;
std::atomic<unsigned> g_tutorialTimerDivisor{1};

SYSTEMTIME tutorialNow()
{
    std::lock_guard lock(g_tutorialClockMutex);
    return g_tutorialClock ? g_tutorialClock() : platform::GetLocalTime();
}

void publishEnabled(const wchar_t* method, bool enabled)
{
    ActionState::Signal(ActionStateInfo(kTutorialSender, ActionStateType(3), method), enabled ? 1 : 0);
}

// "%Y-%m-%d_%H-%M-%S.mpg" of the time.
CString videoFileNameAt(const SYSTEMTIME& time)
{
    wchar_t name[64] = {};
    std::swprintf(name, std::size(name), L"%04u-%02u-%02u_%02u-%02u-%02u.mpg", unsigned(time.wYear),
                  unsigned(time.wMonth), unsigned(time.wDay), unsigned(time.wHour), unsigned(time.wMinute),
                  unsigned(time.wSecond));
    return CString(name);
}

struct PageText {
    CRect ratio;
    int pointSize;
    const wchar_t* face;
    COLORREF colour;
    UINT format;
};

} // namespace

CTutorialCreator::CTutorialCreator()
{
    publishEnabled(L"lessora_start", true);
    publishEnabled(L"lessora_stop", false);
    publishEnabled(L"lessora_record", false);
}

CTutorialCreator::~CTutorialCreator()
{
    DestroyWindow();
}

void CTutorialCreator::SetClock(std::function<SYSTEMTIME()> clock)
{
    std::lock_guard lock(g_tutorialClockMutex);
    g_tutorialClock = std::move(clock);
}

void CTutorialCreator::SetTimerDivisor(unsigned divisor)
{
    g_tutorialTimerDivisor = std::max(divisor, 1u);
}

void CTutorialCreator::StartTimer(std::uintptr_t id, unsigned milliseconds)
{
    SetTimer(id, std::max(milliseconds / g_tutorialTimerDivisor.load(), 1u));
}

int CTutorialCreator::CreateWnd()
{
    if (GetSafeHwnd())
        return 1;
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        main->GetClientRect(&m_pageRect);
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"TutorialCreator", L"", WS_POPUP, m_pageRect, nullptr, 0) ? 1
                                                                                                                : 0;
}

int CTutorialCreator::OnCreate()
{
    if (CWnd::OnCreate() == -1)
        return -1;
    m_barPicture = LoadImageFromIconStore(L"misc/lessora_bar.png");
    m_pausePictureImage = LoadImageFromIconStore(L"misc/pause_button.png");
    m_pagePicture = LoadImageFromIconStore(L"misc/title-screen-blank.png");
    return 0;
}

int CTutorialCreator::Init()
{
    CreateWnd();
    if (!CWebCamWnd::HasInstance()) {
        bool made = false;
        try {
            // The new window is the webcam instance from now on.
            made = (new CWebCamWnd(AfxGetMainWnd()))->GetSafeHwnd() != nullptr;
        } catch (const std::bad_alloc&) {
        }
        if (!made) {
            CWebCamWnd::ReleaseInstance();
            platform::gui::MessageBox(nullptr, GetStr("lessora.failed.webcam").str(), L"");
            return 0;
        }
    }
    {
        CManageDllResourceState resources;
        ISystemStateConsumer::m_onStateChangeSignal(eSystemTextInput, true);
        CLessoraDlg dialog(nullptr);
        if (dialog.DoModal() == IDOK) {
            m_line2 = dialog.m_author;
            m_line3 = dialog.m_description;
            m_line1 = dialog.m_title;
            m_author = dialog.m_author;
            m_title = dialog.m_title;
            m_take = 1;
            m_videoFileName = videoFileNameAt(tutorialNow());
        } else {
            m_videoFileName = CString();
            m_take = 0;
        }
    }
    ISystemStateConsumer::m_onStateChangeSignal(eSystemTextInput, false);
    StartTimer(kStateTimer, kRefreshAfterInitMs);
    return 1;
}

void CTutorialCreator::StartPause()
{
    ShowStartPage(kTitlePageMs);
    StartTimer(kStateTimer, kRefreshMs);
    m_recording = true;
}

void CTutorialCreator::Stop()
{
    CWebCamWnd::GetInstance()->Stop();
    if (m_recording)
        ShowEndPage(kEndPageMs);
    m_take = 0;
    m_startPage = 1;
    StartTimer(kStateTimer, kRefreshMs);
    AddVideoToTutorialsXml();
    m_videoFileName = CString();
    m_recording = false;
}

void CTutorialCreator::ToggleWebCam()
{
    CWebCamWnd::GetInstance()->TogglePlay();
}

void CTutorialCreator::Destroy()
{
    m_take = 0;
    m_startPage = 1;
}

std::wstring CTutorialCreator::GetVideoFilePath()
{
    if (!m_take || m_videoFileName.IsEmpty())
        return {};
    osUtils::CreateDirectoryW(kvzPath::getPath(kvzPath::Videos, L""));
    return kvzPath::getPath(kvzPath::Videos, m_videoFileName.str());
}

void CTutorialCreator::Show(int milliseconds, int pageKind)
{
    m_pageKind = pageKind;
    StartTimer(kPageTimer, static_cast<unsigned>(std::max(milliseconds, 0)));
    ShowWindow(SW_SHOW);
}

void CTutorialCreator::ShowLessoraBar()
{
    if (!m_barPicture)
        return;
    m_barMode = 0;
    // At the page's bottom edge with no height: out of sight.
    MoveWindow(0, m_pageRect.Height(), m_pageRect.Width(), 0, true);
    ShowWindow(SW_SHOW);
}

void CTutorialCreator::ShowStartPage(int milliseconds)
{
    if (!m_startPage)
        return;
    CWebCamWnd::GetInstance()->Pause();
    MoveWindow(m_pageRect.left, m_pageRect.top, m_pageRect.Width(), m_pageRect.Height(), true);
    Show(milliseconds, 0);
    m_startPage = 0;
}

void CTutorialCreator::ShowEndPage(int milliseconds)
{
    m_line2 = GetStr("lessora.endscreen1");
    m_line1 = GetStr("lessora.endscreen2");
    m_line3 = CString();
    m_barMode = 0;
    MoveWindow(m_pageRect.left, m_pageRect.top, m_pageRect.Width(), m_pageRect.Height(), true);
    Invalidate();
    Show(milliseconds, 1);
}

CRect CTutorialCreator::RatioToPixel(const CRect& ratio, const CSize& size)
{
    return CRect(ratio.left * size.cx / 1000, ratio.top * size.cy / 1000, ratio.right * size.cx / 1000,
                 ratio.bottom * size.cy / 1000);
}

void CTutorialCreator::OnTimer(std::uintptr_t id)
{
    KillTimer(id);
    if (id == kPageTimer && m_pageKind == 1) {
        m_pageKind = 0;
        ShowWindow(SW_HIDE);
    } else if (id == kPageTimer) {
        ShowLessoraBar();
        CWebCamWnd::GetInstance()->Play();
    } else if (id == kStateTimer) {
        PublishStates();
        Invalidate();
    }
    CWnd::OnTimer(id);
}

void CTutorialCreator::PublishStates()
{
    publishEnabled(L"lessora_record", !m_recording);
    m_pausePicture = m_recording ? 0 : 1;
    publishEnabled(L"lessora_start", !m_take);
    publishEnabled(L"lessora_stop", m_take != 0);
    if (!m_take)
        publishEnabled(L"lessora_record", false);
}

void CTutorialCreator::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, RGB(0, 0, 0));
    if (m_pagePicture) {
        Gdiplus::Graphics graphics(&dc);
        graphics.DrawImage(m_pagePicture.get(),
                           Gdiplus::Rect{m_pageRect.left, m_pageRect.top, m_pageRect.Width(), m_pageRect.Height()}, 0,
                           0, static_cast<int>(m_pagePicture->GetWidth()),
                           static_cast<int>(m_pagePicture->GetHeight()), Gdiplus::UnitPixel);
    }
    dc.SetBkMode(TRANSPARENT);
    const CSize size(client.Width(), client.Height());
    const PageText texts[] = {
        {CRect(500, 400, 900, 500), 280, L"Palatino Bold", RGB(0, 107, 163), DT_WORDBREAK},
        {CRect(500, 505, 900, 550), 200, L"Palatino Bold", RGB(0, 0, 0), DT_SINGLELINE | DT_TOP | DT_LEFT},
        {CRect(500, 555, 900, 950), 160, L"Palatino", RGB(154, 154, 154), DT_WORDBREAK},
    };
    const CString* lines[] = {&m_line1, &m_line2, &m_line3};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        CFont font;
        font.CreatePointFont(texts[i].pointSize, texts[i].face);
        CFont* previous = dc.SelectObject(&font);
        dc.SetTextColor(texts[i].colour);
        dc.DrawText(lines[i]->str(), RatioToPixel(texts[i].ratio, size), texts[i].format);
        dc.SelectObject(previous);
    }
}

void CTutorialCreator::AddVideoToTutorialsXml()
{
    if (m_videoFileName.IsEmpty())
        return;
    osUtils::CreateDirectoryW(kvzPath::getPath(kvzPath::Videos, L""));
    const std::wstring path = kvzPath::getPath(kvzPath::Videos, kVideosFile);
    kvzXMLFile file;
    if (!file.open(path, false))
        file.newDocument(L"videos", false);
    kvzXMLNode root = file.getRootElement();
    if (!root.isValid())
        return;
    std::wstring title = m_title.str();
    for (int counter = 1; file.findElementByAttribute(L"title", L"title", title.c_str()).isValid(); ++counter)
        title = m_title.str() + std::to_wstring(counter);
    kvzXMLNode entry = root.createElement(L"title", nullptr);
    entry.setAttribute(L"title", title.c_str());
    entry.setAttribute(L"creator", m_author.str().c_str());
    entry.setAttributeInt(L"app", kTutorialApp);
    entry.setAttribute(L"location", kvzPath::getPath(kvzPath::Videos, m_videoFileName.str()).c_str());
    file.save(path.c_str());
}
