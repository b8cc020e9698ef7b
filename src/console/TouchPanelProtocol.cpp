/*
 * Fills a page with one radio button per protocol suite and hands the name of a pressed one to the
 * touch overlay. Show runs rebuild, which deletes the old buttons, collects the factory and then
 * the user suites, filters them and calls addButton for each one left. The buttons are created
 * with an empty rectangle, so the grid layout at the end of rebuild has to follow the last
 * addButton.
 */
#include "console/TouchPanelProtocol.h"

#include "Presets/CProtocol.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleFactory.h"
#include "console/TouchButton.h"
#include "console/TouchOverlay.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"
#include "widgets/CShellPidl.h"

#include <set>
#include <string>

namespace {

constexpr int kProtocolPanelType = 20;
constexpr int kProtocolButtonStyle = 9;
constexpr int kTopMargin = 40;
constexpr unsigned long kProtocolIconColorKey = 0xFFFFFF;

const TouchPanelRegistration g_protocolRegistration(kProtocolPanelType, &MakeTouchPage<CTouchPanelProtocol>);

} // namespace

void CTouchPanelProtocol::Show(int show, bool force, CBitmap* background, bool notify)
{
    CTouchPanel::Show(show, force, background, notify);
    if (show)
        rebuild();
}

void CTouchPanelProtocol::rebuild()
{
    const CShellPidl active(kvzPath::getPath(kvzPath::ActiveProtocol, L"").c_str(), nullptr);
    DeleteButtons();
    const std::wstring factoryFolder = kvzPath::getPath(kvzPath::Protocols, L"");
    const std::wstring userFolder = kvzPath::getPath(kvzPath::UserProtocols, L"");
    struct Source {
        bool user;
        const wchar_t* section;
    };
    const Source sources[] = {{false, L"Settings\\Protocols\\Factory"}, {true, L"Settings\\Protocols\\User"}};
    for (const Source& source : sources) {
        // A user folder that is the factory folder would list every suite twice.
        if (source.user && userFolder == factoryFolder)
            continue;
        // A multiset keeps suites that compare equal, so two folders whose suites sort alike both
        // get a button.
        std::multiset<PresetUtility::CProtocol> suites;
        PresetUtility::GetProtocols(suites, false, source.user);
        for (const PresetUtility::CProtocol& suite : suites) {
            const std::wstring folder = suite.getFolderName().str();
            // The profile value is looked up by folder name and defaults to 1, so a suite without
            // an entry is shown and 0 hides it. Each source has its own section, so hiding a
            // factory suite leaves a user suite of the same folder name alone.
            if (!suite.supportsConsoleVersion(utilsOrvena::GetConsoleType()) ||
                sysutil::GetProfileIntW(source.section, folder.c_str(), 1) == 0)
                continue;
            const bool checked =
                CShellPidl(kvzPath::getPath(kvzPath::Protocols, folder).c_str(), nullptr) == active;
            addButton(suite.getName(), suite.getFolderName(), suite.getIconPath(), checked);
        }
    }
    // With no suite left, an unchecked button without name or icon carries the message through the
    // same layout.
    if (m_buttons.empty())
        addButton(GetStr("touchscreen.protocol.noprotocols"), CString(), CString(), false);
    LayOutOnDynamicGrid(kTopMargin);
}

void CTouchPanelProtocol::addButton(const CString& caption, const CString& name, const CString& icon, bool checked)
{
    ButtonPtr button(new CTouchButton);
    // The count before the push serves as the control id: the first button gets 0, the second 1.
    button->Create(caption.str().c_str(), WS_CHILD, CRect(0, 0, 0, 0), this, static_cast<UINT>(m_buttons.size()));
    button->SetStyle(kProtocolButtonStyle);
    button->SetRadioGroup(kRadioGroup);
    button->SetName(name);
    if (!icon.IsEmpty())
        button->SetIcon(icon, CRoundButton2::IconTop, kProtocolIconColorKey);
    button->SetCheck(checked);
    m_buttons.push_back(std::move(button));
}

LRESULT CTouchPanelProtocol::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CTouchPanel::OnCommand(wParam, lParam);
    const auto sender = reinterpret_cast<HWND>(lParam);
    for (const ButtonPtr& button : m_buttons)
        if (sender && button->GetSafeHwnd() == sender) {
            // The sender is matched by window handle, and the loop ends as soon as the suite is
            // handed over.
            CTouchOverlay::getInstance()->LoadProtocol(button->GetName());
            break;
        }
    return result;
}
