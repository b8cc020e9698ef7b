#include "widgets/CVideoPlayer.h"

#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/IVolumeControl.h"
#include "platform/PathString.h"
#include "platform/WideFormat.h"
#include "platform/avi/FilterGraphInterfaces.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CStatic.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/SysColor.h"
#include "sysutil/kvzPath.h"
#include "widgets/CManageDllResourceState.h"
#include "widgets/CWidgetsApp.h"

#include <cmath>
#include <iterator>
#include <mutex>
#include <string>

CVideoPlayer* CVideoPlayer::s_instance = nullptr;

namespace {

constexpr unsigned kPlayerReadOutPeriod = 50;
constexpr unsigned long kPlayerIconKey = 0xFFFFFF;
constexpr long kPlayerLowestVolume = -10000;

using VR = CResizer;
// The video area follows the dialog's four edges; the controls below it
// keep their distances to the bottom and to their side.
const CResizer::CBorderInfo kVideoPlayerLayout[] = {
    {CVideoPlayer::kVideoAreaId, {VR::eFixed, 0, VR::eLeft}, {VR::eFixed, 0, VR::eTop}, {VR::eFixed, 0, VR::eRight},
     {VR::eFixed, 0, VR::eBottom}},
    {CVideoPlayer::kPositionSliderId, {VR::eFixed, 0, VR::eLeft}, {VR::eFixed, 0, VR::eBottom},
     {VR::eFixed, 0, VR::eRight}, {VR::eHeight, 0, VR::eBottom}},
    {CVideoPlayer::kTimeTextId, {VR::eFixed, 0, VR::eRight}, {VR::eFixed, 0, VR::eBottom},
     {VR::eWidth, 0, VR::eRight}, {VR::eHeight, 0, VR::eBottom}},
    {CVideoPlayer::kSoundId, {VR::eFixed, 0, VR::eRight}, {VR::eFixed, 0, VR::eBottom}, {VR::eWidth, 0, VR::eRight},
     {VR::eHeight, 0, VR::eBottom}},
    {CVideoPlayer::kVolumeSliderId, {VR::eFixed, 0, VR::eRight}, {VR::eFixed, 0, VR::eBottom},
     {VR::eWidth, 0, VR::eRight}, {VR::eHeight, 0, VR::eBottom}},
    {CVideoPlayer::kPlayPauseId, {VR::eFixed, 0, VR::eLeft}, {VR::eFixed, 0, VR::eBottom},
     {VR::eWidth, 0, VR::eLeft}, {VR::eHeight, 0, VR::eBottom}},
    {CVideoPlayer::kStopId, {VR::eFixed, CVideoPlayer::kPlayPauseId, VR::eRight}, {VR::eFixed, 0, VR::eBottom},
     {VR::eWidth, 0, VR::eLeft}, {VR::eHeight, 0, VR::eBottom}},
};

void registerVideoPlayerTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using P = CVideoPlayer;
        DialogTemplate dialog;
        dialog.cx = 320;
        dialog.cy = 262;
        dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        dialog.caption = L"Training Tutorial";
        dialog.items = {
            {L"Static", L"", P::kVideoAreaId, 7, 7, 306, 200, 0},
            {L"Button", L"", P::kPlayPauseId, 7, 212, 30, 20, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW},
            {L"Button", L"", P::kStopId, 40, 212, 30, 20, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW},
            {L"Static", L"00:00:00/00:00:00", P::kTimeTextId, 120, 217, 80, 10, WS_VISIBLE | SS_RIGHT},
            {L"Button", L"", P::kSoundId, 205, 212, 20, 20, WS_VISIBLE | BS_OWNERDRAW},
            {L"msctls_trackbar32", L"", P::kVolumeSliderId, 228, 216, 85, 12, WS_VISIBLE | WS_TABSTOP},
            {L"msctls_trackbar32", L"", P::kPositionSliderId, 7, 240, 306, 14, WS_VISIBLE | WS_TABSTOP},
        };
        platform::gui::registerDialogTemplate(CWidgetsApp::Module(), P::kTemplateId, dialog);
    });
}

// The icon store's picture of that name (folders separated by '\').
CString playerIcon(const CString& folder, const wchar_t* name)
{
    std::wstring path = platform::toNativeSeparators(folder.str());
    if (!path.empty() && path.back() != L'/')
        path += L'/';
    return CString(path + platform::toNativeSeparators(name));
}

// A COLORREF (0x00BBGGRR) as an opaque ARGB colour.
unsigned playerArgb(COLORREF colour)
{
    return 0xFF000000u | (static_cast<unsigned>(GetRValue(colour)) << 16)
         | (static_cast<unsigned>(GetGValue(colour)) << 8) | GetBValue(colour);
}

} // namespace

CVideoPlayer::CVideoPlayer()
    : CDialog(kTemplateId, nullptr), m_master(IVolumeControl::create(IVolumeControl::Master))
{
    registerVideoPlayerTemplate();
}

CVideoPlayer::~CVideoPlayer()
{
    if (GetSafeHwnd())
        DestroyWindow();
    if (s_instance == this)
        s_instance = nullptr;
}

CVideoPlayer* CVideoPlayer::GetInstance()
{
    if (!s_instance) {
        CManageDllResourceState resources;
        s_instance = new CVideoPlayer;
        s_instance->Create(kTemplateId, nullptr);
    }
    return s_instance;
}

void CVideoPlayer::DestroyInstance()
{
    delete std::exchange(s_instance, nullptr);
}

CString CVideoPlayer::TimeText(double seconds)
{
    const auto whole = static_cast<unsigned>(std::max(0.0, seconds));
    return CString(platform::wformat(L"%02u:%02u:%02u", whole / 3600 % 60, whole / 60 % 60, whole % 60));
}

CRect CVideoPlayer::FitVideo(const CRect& area, float aspect)
{
    const int width = area.Width();
    const int height = area.Height();
    if (width <= 0 || height <= 0 || aspect <= 0.0f)
        return area;
    const float areaAspect = static_cast<float>(height) / static_cast<float>(width);
    if (aspect < areaAspect) {
        const auto shown = static_cast<int>(static_cast<float>(width) * aspect);
        const int top = area.top + (height - shown) / 2;
        return CRect(area.left, top, area.right, top + shown);
    }
    const auto shown = static_cast<int>(static_cast<float>(height) / aspect);
    const int left = area.left + (width - shown) / 2;
    return CRect(left, area.top, left + shown, area.bottom);
}

void CVideoPlayer::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kPositionSliderId, m_positionSlider);
    DDX_Control(exchange, kVolumeSliderId, m_volumeSlider);
    DDX_Control(exchange, kSoundId, m_soundButton);
    DDX_Control(exchange, kStopId, m_stopButton);
    DDX_Control(exchange, kPlayPauseId, m_playPauseButton);
    DDX_Text(exchange, kTimeTextId, m_time);
}

BOOL CVideoPlayer::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_background = GetSysColor(COLOR_BACKGROUND);
    m_brush = CBrush(m_background);
    const CString icons =
        utilsOrvena::GetRegistryPath(L"icons", kvzPath::getPath(kvzPath::Settings, L"icons").c_str());
    m_playPauseButton.SetType(CRoundButton2::Check);
    m_playPauseButton.SetIcon(playerIcon(icons, L"misc\\play.bmp"), CRoundButton2::IconOnly, kPlayerIconKey);
    m_playPauseButton.SetIcon(playerIcon(icons, L"misc\\pause.bmp"), CRoundButton2::IconOnly, kPlayerIconKey, true);
    m_stopButton.SetIcon(playerIcon(icons, L"misc\\stop.bmp"), CRoundButton2::IconOnly, kPlayerIconKey);
    m_soundButton.SetIcon(playerIcon(icons, L"misc\\sound.png"), CRoundButton2::IconOnly, kPlayerIconKey);
    for (CRoundButton2* button : {&m_playPauseButton, &m_stopButton, &m_soundButton})
        button->GetButtonStyle()->background = playerArgb(m_background);
    m_stopButton.SetFocus();
    CRect client;
    GetClientRect(&client);
    m_resizer.Init(GetSafeHwnd(), &client, kVideoPlayerLayout, static_cast<int>(std::size(kVideoPlayerLayout)), 0);
    return false;
}

int CVideoPlayer::Open(const CString& path, bool autoplay, const CString& title)
{
    if (s_instance != this || !GetSafeHwnd()) {
        DestroyInstance();
        return 0;
    }
    SetWindowText(title.str());
    // A second clip takes the place of the first; the master volume saved
    // for the first stays the one to give back.
    CloseClip();
    m_graph = platform::avi::IGraphBuilder::create();
    if (!m_graph) {
        // Nothing could play: not an open player.
        DestroyInstance();
        return 0;
    }
    if (FAILED(m_graph->RenderFile(path.str()))) {
        platform::gui::MessageBox(GetSafeHwnd(),
                                  GetStr("videoplayer.msg.rendererror", platform::findFileName(path.str()).c_str()).str(),
                                  GetWindowText(), MB_ICONWARNING);
        DestroyInstance();
        return 0;
    }
    m_control = m_graph->mediaControl();
    m_videoWindow = m_graph->videoWindow();
    if (m_videoWindow) {
        m_videoWindow->put_Owner(GetSafeHwnd());
        m_videoWindow->put_WindowStyle(static_cast<long>(WS_CHILD | WS_CLIPSIBLINGS));
        long width = 0;
        long height = 0;
        if (SUCCEEDED(m_videoWindow->GetVideoSize(&width, &height)) && width > 0)
            m_aspect = static_cast<float>(height) / static_cast<float>(width);
        UpdateVideoRect();
    }
    SetTopMost(true);
    ShowWindow(SW_SHOWNORMAL);

    m_position = m_graph->mediaPosition();
    m_duration = 0.0;
    if (m_position)
        m_position->get_Duration(&m_duration);
    m_positionSlider.SetRange(0, static_cast<int>(m_duration));
    m_positionSlider.SetPos(0);
    m_length = TimeText(m_duration);
    m_time = CString(L"00:00:00/") + m_length;

    m_audio = m_graph->basicAudio();
    long volume = 0;
    if (m_audio)
        m_audio->get_Volume(&volume);
    m_volumeSlider.SetRange(static_cast<int>(kPlayerLowestVolume), 0);
    m_volumeSlider.SetPos(static_cast<int>(volume));

    if (m_master && m_master->isValid() && !m_volumeSaved) {
        m_savedVolume = m_master->getVolume();
        m_volumeSaved = true;
        m_master->setVolume(m_master->getMax());
    }
    m_playPauseButton.SetCheck(false);
    UpdateData(false);
    if (autoplay) {
        m_playPauseButton.SetCheck(true);
        OnPlayPause();
    }
    TellHost(kClipOpened, -1);
    return 1;
}

void CVideoPlayer::CloseClip()
{
    if (GetSafeHwnd())
        KillTimer(kReadOutTimer);
    if (m_control)
        m_control->Stop();
    if (m_videoWindow) {
        m_videoWindow->put_Visible(false);
        m_videoWindow->put_Owner(nullptr);
    }
    m_videoWindow = nullptr;
    m_position = nullptr;
    m_control = nullptr;
    m_audio = nullptr;
    m_graph.reset();
}

BOOL CVideoPlayer::DestroyWindow()
{
    if (!GetSafeHwnd())
        return false;
    CloseClip();
    if (m_master && m_volumeSaved) {
        m_master->setVolume(m_savedVolume);
        m_volumeSaved = false;
    }
    TellHost(kClipClosed, -1);
    return CDialog::DestroyWindow();
}

void CVideoPlayer::PostNcDestroy()
{
    if (m_deleteWithWindow)
        delete this;
}

void CVideoPlayer::OnClose()
{
    // The close box: the object goes with its window, once the handler
    // that destroys it has returned to the layer.
    if (s_instance == this)
        s_instance = nullptr;
    m_deleteWithWindow = true;
    DestroyWindow();
}

void CVideoPlayer::TellHost(WPARAM code, LPARAM value)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(kHostMessage, code, value);
}

BOOL CVideoPlayer::OnCommand(WPARAM, LPARAM lParam)
{
    if (!m_control)
        return true;
    const auto button = reinterpret_cast<HWND>(lParam);
    if (button && button == m_stopButton.GetSafeHwnd())
        OnStop();
    else if (button && button == m_playPauseButton.GetSafeHwnd())
        OnPlayPause();
    return true;
}

void CVideoPlayer::OnStop()
{
    m_control->Stop();
    if (m_position)
        m_position->put_CurrentPosition(0.0);
    m_time = CString(L"00:00:00/") + m_length;
    m_positionSlider.SetPos(0);
    m_playPauseButton.SetCheck(false);
    KillTimer(kReadOutTimer);
    UpdateData(false);
}

void CVideoPlayer::OnPlayPause()
{
    if (!m_control)
        return;
    if (m_playPauseButton.GetCheck()) {
        m_control->Run();
        SetTimer(kReadOutTimer, kPlayerReadOutPeriod);
    } else {
        m_control->Pause();
        KillTimer(kReadOutTimer);
    }
}

void CVideoPlayer::OnTimer(std::uintptr_t id)
{
    if (id != kReadOutTimer) {
        CDialog::OnTimer(id);
        return;
    }
    double seconds = 0.0;
    if (m_position && SUCCEEDED(m_position->get_CurrentPosition(&seconds)))
        ShowPosition(seconds);
}

void CVideoPlayer::ShowPosition(double seconds)
{
    m_time = TimeText(seconds) + L"/" + m_length;
    m_positionSlider.SetPos(static_cast<int>(seconds));
    UpdateData(false);
}

void CVideoPlayer::OnHScroll(HWND slider)
{
    if (!slider)
        return;
    if (slider == m_volumeSlider.GetSafeHwnd()) {
        if (m_audio)
            m_audio->put_Volume(m_volumeSlider.GetPos());
    } else if (slider == m_positionSlider.GetSafeHwnd()) {
        if (m_position)
            m_position->put_CurrentPosition(m_positionSlider.GetPos());
    } else {
        return;
    }
    m_stopButton.SetFocus();
    TellHost(kSliderMoved, 0);
}

void CVideoPlayer::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    m_resizer.Move();
    UpdateVideoRect();
    if (m_stopButton.GetSafeHwnd())
        m_stopButton.SetFocus();
}

void CVideoPlayer::UpdateVideoRect()
{
    CWnd* area = GetSafeHwnd() ? GetDlgItem(kVideoAreaId) : nullptr;
    if (!area || !m_videoWindow)
        return;
    CRect place;
    area->GetWindowRect(&place);
    ScreenToClient(&place);
    const CRect shown = FitVideo(place, m_aspect);
    m_videoWindow->SetWindowPosition(shown.left, shown.top, shown.Width(), shown.Height());
}

LRESULT CVideoPlayer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HSCROLL: {
        OnHScroll(reinterpret_cast<HWND>(lParam));
        break;
    }
    case WM_MOVE: {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        UpdateVideoRect();
        return result;
    }
    case WM_SYSCOMMAND: {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_SIZE || command == SC_MOVE || command == SC_MAXIMIZE || command == SC_RESTORE) {
            Invalidate();
            UpdateWindow();
        }
        return result;
    }
    case WM_CTLCOLOR: {
        if (auto* dc = reinterpret_cast<CDC*>(wParam)) {
            dc->SetTextColor(GetSysColor(COLOR_WINDOW));
            dc->SetBkColor(m_background);
        }
        return reinterpret_cast<LRESULT>(&m_brush);
    }
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
