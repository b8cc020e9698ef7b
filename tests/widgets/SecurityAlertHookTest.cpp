#include "widgets/web/CWebBrowser2.h"

#include "platform/gui/CDialog.h"
#include "platformgui/QtTestApp.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A dialog that keeps the commands it is given.
class RecordingDialog : public CDialog {
public:
    std::vector<std::pair<UINT, LPARAM>> commands;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.emplace_back(LOWORD(static_cast<LPARAM>(wParam)), lParam);
        return true;
    }
};

DialogTemplate alertTemplate(const std::wstring& caption, const std::wstring& noText)
{
    DialogTemplate dialog;
    dialog.cx = 200;
    dialog.cy = 80;
    dialog.caption = caption;
    dialog.items.push_back({L"Static", L"The certificate is not trusted. Continue?", 100, 5, 5, 190, 20});
    dialog.items.push_back({L"Button", L"&Yes", 6, 40, 50, 50, 14});
    dialog.items.push_back({L"Button", noText, 7, 110, 50, 50, 14});
    return dialog;
}

// Makes the dialog with the hook installed; the commands it was given.
std::vector<std::pair<UINT, LPARAM>> commandsOnCreation(const std::wstring& caption, const std::wstring& noText,
                                                        LPARAM* noButton)
{
    qtTestApp();
    CWebBrowser2::Hook();
    RecordingDialog dialog;
    EXPECT_TRUE(dialog.CreateIndirect(alertTemplate(caption, noText), nullptr));
    CWebBrowser2::Unhook();
    if (CWnd* button = dialog.GetDlgItem(7))
        *noButton = reinterpret_cast<LPARAM>(button->GetSafeHwnd());
    return dialog.commands;
}

} // namespace

TEST(SecurityAlertHook, PressesNoOnASecurityAlertInAnyCase)
{
    for (const wchar_t* caption : {L"Security Alert", L"security alert", L"SECURITY ALERT"}) {
        LPARAM noButton = 0;
        const auto commands = commandsOnCreation(caption, L"&No", &noButton);
        ASSERT_EQ(commands.size(), 1u) << caption;
        EXPECT_EQ(commands[0].first, 7u);
        EXPECT_EQ(commands[0].second, noButton);
    }
}

TEST(SecurityAlertHook, LeavesOtherDialogsAlone)
{
    LPARAM noButton = 0;
    EXPECT_TRUE(commandsOnCreation(L"Security Alerts", L"&No", &noButton).empty());
    EXPECT_TRUE(commandsOnCreation(L"Save changes", L"&No", &noButton).empty());
    // Without a "&No" button the alert is left to the operator.
    EXPECT_TRUE(commandsOnCreation(L"Security Alert", L"No", &noButton).empty());
}

TEST(SecurityAlertHook, AnswersOneOnlyWhenItPressedTheButton)
{
    qtTestApp();
    CWebBrowser2::Hook();
    RecordingDialog alert;
    RecordingDialog other;
    ASSERT_TRUE(alert.CreateIndirect(alertTemplate(L"Security Alert", L"&No"), nullptr));
    ASSERT_TRUE(other.CreateIndirect(alertTemplate(L"Other", L"&No"), nullptr));
    CWPRETSTRUCT call;
    call.message = WM_INITDIALOG;
    call.hwnd = alert.GetSafeHwnd();
    EXPECT_EQ(CWebBrowser2::CallWndRetProc(0, 0, reinterpret_cast<LPARAM>(&call)), 1);
    EXPECT_EQ(CWebBrowser2::m_childWnds.size(), 3u);
    // Negative codes and other messages pass on untouched.
    EXPECT_EQ(CWebBrowser2::CallWndRetProc(-1, 0, reinterpret_cast<LPARAM>(&call)), 0);
    call.message = WM_COMMAND;
    EXPECT_EQ(CWebBrowser2::CallWndRetProc(0, 0, reinterpret_cast<LPARAM>(&call)), 0);
    call.message = WM_INITDIALOG;
    call.hwnd = other.GetSafeHwnd();
    EXPECT_EQ(CWebBrowser2::CallWndRetProc(0, 0, reinterpret_cast<LPARAM>(&call)), 0);
    CWebBrowser2::Unhook();
    EXPECT_EQ(CWebBrowser2::hWndRetHook, nullptr);
}
