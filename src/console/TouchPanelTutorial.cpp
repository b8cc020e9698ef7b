#include "console/TouchPanelTutorial.h"

#include "Presets/CModeVariableCollection.h"
#include "commonui/LocalizedText.h"
#include "console/CShockwaveFlash.h"
#include "console/ConsoleFactory.h"
#include "console/OrvenaParams.h"
#include "console/TouchButton.h"
#include "foundation/kvzXMLFile.h"
#include "platform/ProgramStart.h"
#include "sysutil/kvzPath.h"
#include "widgets/CVideoPlayer.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

constexpr int kVideoButtonStyle = 7;
constexpr int kNoVideosButtonStyle = 9;
constexpr int kTutorialTopMargin = 40;
constexpr int kFlashInset = 50;

const TouchPanelRegistration g_tutorialRegistration(CTouchPanelTutorial::kPanelType,
                                                    &MakeTouchPage<CTouchPanelTutorial>);

// The file name's extension with its dot, as written; empty without one.
std::wstring extensionOf(const std::wstring& path)
{
    const std::size_t name = path.find_last_of(L"/\\");
    const std::size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (name != std::wstring::npos && dot < name))
        return {};
    return path.substr(dot);
}

// The desktop's opener of documents, looked for along PATH.
std::string documentOpener()
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty()) {
            const std::string candidate = folder + "/xdg-open";
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

} // namespace

CTouchPanelTutorial::CTouchPanelTutorial() : m_flash(std::make_unique<CShockwaveFlash>()) {}

CTouchPanelTutorial::~CTouchPanelTutorial()
{
    if (m_flash->GetSafeHwnd())
        m_flash->DestroyWindow();
}

CShockwaveFlash* CTouchPanelTutorial::GetFlash() const
{
    return m_flash->GetSafeHwnd() ? m_flash.get() : nullptr;
}

void CTouchPanelTutorial::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    if (show && CConsole::GetParams().modeVariables)
        BuildButtons();
}

void CTouchPanelTutorial::BuildButtons()
{
    DeleteButtons();
    const int application = CConsole::GetParams().modeVariables->GetAppID();
    kvzXMLFile videos;
    if (videos.open(kvzPath::getPath(kvzPath::Videos, L"videos.xml"), false)) {
        for (kvzXMLNode entry = videos.getRootElement().getFirstChild(); entry.isValid(); ++entry) {
            int app = 0;
            if (!entry.getAttributeInt(app, L"app") || app != application)
                continue;
            const std::wstring location = entry.getAttribute(L"location", L"").substr(0, kLocationLength);
            addButton(CString(entry.getAttribute(L"title", L"")), static_cast<UINT>(m_buttons.size()),
                      kVideoButtonStyle, CString(location));
        }
    }
    if (m_buttons.empty())
        addButton(GetStr("touchscreen.tutorial.novideos"), 0, kNoVideosButtonStyle, CString());
    LayOutOnDynamicGrid(kTutorialTopMargin);
}

void CTouchPanelTutorial::addButton(const CString& caption, UINT id, int style, const CString& name)
{
    ButtonPtr button(new CTouchButton);
    button->Create(caption.str().c_str(), WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 100, 60), this, id);
    button->SetStyle(style);
    button->SetRadioGroup(kRadioGroup);
    button->SetName(name);
    m_buttons.push_back(std::move(button));
}

LRESULT CTouchPanelTutorial::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    const auto sender = reinterpret_cast<HWND>(lParam);
    if (!sender)
        return result;
    CTouchButton* pressed = buttonOf(sender);
    if (pressed && !pressed->GetName().IsEmpty()) {
        Play(pressed->GetName().str().c_str(), pressed->GetWindowText().c_str());
        return result;
    }
    const bool close = GetCloseButton() && GetCloseButton()->GetSafeHwnd() == sender;
    if (close)
        closeFlash();
    if (close || pressed)
        Show(0, false, nullptr, true);
    return result;
}

void CTouchPanelTutorial::Play(const wchar_t* path, const wchar_t* title)
{
    const std::wstring extension = extensionOf(path);
    if (extension == L".ppt" || extension == L".pptx") {
        openPresentation(path);
        Show(0, false, nullptr, true);
    } else if (extension == L".swf") {
        playFlash(path);
    } else {
        const std::wstring shownTitle = title && *title ? title : path;
        if (CVideoPlayer* player = CVideoPlayer::GetInstance())
            player->Open(CString(path), true, CString(shownTitle));
        Show(0, false, nullptr, true);
    }
}

// The document goes to the opener as one argument; no shell reads it.
void CTouchPanelTutorial::openPresentation(const wchar_t* path)
{
    const std::string opener = documentOpener();
    if (opener.empty())
        return;
    std::string document = std::filesystem::path(path).string();
    std::string program = opener;
    char* const argv[] = {program.data(), document.data(), nullptr};
    platform::startProgram(opener.c_str(), argv);
}

bool CTouchPanelTutorial::CreateFlash(CShockwaveFlash& flash, const CRect& rect)
{
    return flash.Create(CShockwaveFlash::kClassId, L"flashviewer", WS_CHILD | WS_VISIBLE, rect, this, kFlashId);
}

void CTouchPanelTutorial::playFlash(const wchar_t* path)
{
    CRect area;
    GetClientRect(&area);
    area = CRect(area.left + kFlashInset, area.top + kFlashInset, area.right - kFlashInset, area.bottom - kFlashInset);
    if (!CreateFlash(*m_flash, area))
        return;
    for (const ButtonPtr& button : m_buttons)
        button->ShowWindow(SW_HIDE);
    m_flash->LoadMovie(0, CString(path));
    m_flash->SetFocus();
}

void CTouchPanelTutorial::closeFlash()
{
    if (!m_flash->GetSafeHwnd())
        return;
    m_flash->Stop();
    m_flash->DestroyWindow();
}
