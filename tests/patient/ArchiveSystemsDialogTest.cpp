/*
 * Runs the archive systems dialog with its e-health page against stored settings, and checks what
 * it shows, enables, stores and reports. Settings are written first; runDialog then opens the
 * modal dialog and hands the page to a callback, which works the controls through Qt and closes
 * the dialog. Results are copied into locals and compared after the dialog has ended. Message
 * boxes are answered by the fixture and their texts collected, so no box waits for a user.
 */
#include "FtpServerFixture.h"
#include "PatientStoreFixture.h"

#include "Patient/CArchiveSystemsDlg.h"
#include "Patient/CEHealthPage.h"
#include "foundation/KvzTString.h"
#include "platform/gui/MessageBox.h"
#include "platform/net/DataProtection.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/sysutil.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kSection = Patient::kSettingsSection;

class ArchiveSystemsDialog : public PatientStoreTest {
protected:
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        qtTestApp();
        // The tests compare whole messages, so the texts come from a table written here and not
        // from an installed language.
        KvzTString::loadStringTable(scratch.write("strings.txt",
                                                  "ehealthpage.msg.connectionsuccess=Connection succeeded.\n"
                                                  "ehealthpage.msg.connectionfailed=Connection failed: %s (%d)\n"
                                                  "internet.ftp.incorrectpassword=The password is not valid.\n"
                                                  "patient.archivesysdlg.title=Archive Systems\n"
                                                  "archivesystemsdlg.column.ehealth=E-Health\n"));
        // Answers message boxes with OK at once; a real one would stop the test. The previous
        // answerer is kept so that it can be put back.
        m_previousAnswerer = platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The answerer holds a pointer to this fixture and the operators callback refers to locals
        // of a test, so both are taken out before those objects are gone.
        platform::gui::setMessageBoxAnswerer(m_previousAnswerer);
        CEHealthPage::SetOperatorsDialog(nullptr);
        KvzTString::unloadStringTable();
        PatientStoreTest::TearDown();
    }

    // Runs the dialog, calls whileOpen with its page once it shows and
    // returns how the dialog ended.
    int runDialog(const std::function<void(CArchiveSystemsDlg&, CEHealthPage&)>& whileOpen)
    {
        CArchiveSystemsDlg dialog;
        // DoModal blocks, so the callback is queued first and runs in the dialog's own loop. It
        // has to bring the dialog to an end, or DoModal does not return. Without a page the result
        // is -1, which differs from IDOK and IDCANCEL.
        QTimer::singleShot(0, [&] {
            CEHealthPage* page = dialog.GetEHealthPage();
            if (page)
                whileOpen(dialog, *page);
            else
                dialog.EndDialog(-1);
        });
        return dialog.DoModal();
    }

    static QWidget* control(CEHealthPage& page, UINT id)
    {
        CWnd* item = page.GetDlgItem(static_cast<int>(id));
        return item ? item->widget() : nullptr;
    }
    static void type(CEHealthPage& page, UINT id, const QString& text)
    {
        qobject_cast<QLineEdit*>(control(page, id))->setText(text);
    }
    static void click(CEHealthPage& page, UINT id)
    {
        QWidget* button = control(page, id);
        // A real mouse click goes through Qt's event handling, so a disabled button ignores it.
        // Calling its handler directly would not show that.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    void storeSettings(int enabled, const std::wstring& password, int port)
    {
        sysutil::WriteProfileInt(kSection, L"Carrowlink", enabled);
        sysutil::WriteProfileStringW(kSection, L"FTPServer", L"127.0.0.1");
        sysutil::WriteProfileStringW(kSection, L"FTPUsername", L"scanner");
        // The password is set through its own function because it is stored in protected form; the
        // other values are written as they are.
        Patient::SetFTPPassword(password);
        sysutil::WriteProfileInt(kSection, L"FTPPort", port);
        sysutil::WriteProfileInt(kSection, L"ForceOperator", 0);
    }

    std::vector<std::wstring> messages;

private:
    platform::gui::MessageBoxAnswerer m_previousAnswerer;
};

// The nine controls that follow the enable box. The box itself is left out, since it has to stay
// usable to switch them on again.
const std::vector<UINT> kSwitchedControls = {
    CEHealthPage::kUserNameId,         CEHealthPage::kServerId,          CEHealthPage::kPasswordId,
    CEHealthPage::kPortId,             CEHealthPage::kTestConnectionId,  CEHealthPage::kOperatorsId,
    CEHealthPage::kConnectionGroupId,  CEHealthPage::kOperatorsGroupId,  CEHealthPage::kForceOperatorId,
};

TEST_F(ArchiveSystemsDialog, OpensOnItsOneTabWithTheStoredValuesAndThePasswordMasked)
{
    storeSettings(1, L"s3cret-Pass", 2121);
    int tabs = 0;
    int selected = -1;
    bool pageVisible = false;
    std::wstring title;
    QString server, port, shownPassword;
    bool enabledChecked = false;
    int drawnDifferently = 0;
    EXPECT_EQ(IDCANCEL, runDialog([&](CArchiveSystemsDlg& dialog, CEHealthPage& page) {
        tabs = dialog.m_tabCtrl.GetItemCount();
        selected = dialog.m_tabCtrl.GetCurSel();
        pageVisible = page.IsWindowVisible();
        title = dialog.m_title.str();
        server = qobject_cast<QLineEdit*>(control(page, CEHealthPage::kServerId))->text();
        port = qobject_cast<QLineEdit*>(control(page, CEHealthPage::kPortId))->text();
        // displayText gives what the field paints, mask characters included, while text would give
        // the password itself.
        shownPassword = qobject_cast<QLineEdit*>(control(page, CEHealthPage::kPasswordId))->displayText();
        enabledChecked = qobject_cast<QCheckBox*>(control(page, CEHealthPage::kEnableId))->isChecked();
        // The check box draws its state: clearing it changes its pixels.
        QWidget* box = control(page, CEHealthPage::kEnableId);
        // The picture is taken before and after a click, so a box that changes its state without
        // redrawing would fail.
        const QImage checkedLook = box->grab().toImage();
        click(page, CEHealthPage::kEnableId);
        drawnDifferently = checkedLook != box->grab().toImage();
        dialog.EndDialog(IDCANCEL);
    }));
    EXPECT_EQ(1, tabs);
    EXPECT_EQ(0, selected);
    EXPECT_TRUE(pageVisible);
    EXPECT_EQ(L"Archive Systems", title);
    EXPECT_EQ("127.0.0.1", server);
    EXPECT_EQ("2121", port);
    EXPECT_FALSE(shownPassword.contains("s3cret"));
    // The mask has one character for each of the password's 11, so the value was loaded and not
    // left empty.
    EXPECT_EQ(11, shownPassword.size());
    EXPECT_TRUE(enabledChecked);
    EXPECT_TRUE(drawnDifferently);
}

TEST_F(ArchiveSystemsDialog, TheSwitchEnablesExactlyTheConnectionAndOperatorControls)
{
    storeSettings(1, L"pw", 21);
    std::vector<bool> whileOn, afterClearing, afterSetting;
    int operatorsRuns = 0;
    CEHealthPage::SetOperatorsDialog([&](CWnd*) { ++operatorsRuns; });
    runDialog([&](CArchiveSystemsDlg& dialog, CEHealthPage& page) {
        for (UINT id : kSwitchedControls)
            whileOn.push_back(control(page, id)->isEnabled());
        click(page, CEHealthPage::kEnableId);
        for (UINT id : kSwitchedControls)
            afterClearing.push_back(control(page, id)->isEnabled());
        // Disabled, neither the test nor the operators dialog can start.
        click(page, CEHealthPage::kTestConnectionId);
        click(page, CEHealthPage::kOperatorsId);
        click(page, CEHealthPage::kEnableId);
        for (UINT id : kSwitchedControls)
            afterSetting.push_back(control(page, id)->isEnabled());
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(std::vector<bool>(kSwitchedControls.size(), true), whileOn);
    EXPECT_EQ(std::vector<bool>(kSwitchedControls.size(), false), afterClearing);
    EXPECT_EQ(std::vector<bool>(kSwitchedControls.size(), true), afterSetting);
    // The clicks made while the controls were disabled must have had no effect: no connection
    // result and no run of the operators dialog.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(0, operatorsRuns);
}

TEST_F(ArchiveSystemsDialog, OkStoresTheSixValuesWithThePasswordProtectedAndCancelNothing)
{
    storeSettings(0, L"old", 21);
    // The same edits are used for both runs and just the closing key differs, so a difference in
    // the settings comes from Escape or Return alone.
    auto edit = [&](CArchiveSystemsDlg& dialog, CEHealthPage& page, Qt::Key key) {
        click(page, CEHealthPage::kEnableId);
        type(page, CEHealthPage::kServerId, "ftp.example.org");
        type(page, CEHealthPage::kUserNameId, "clinic");
        type(page, CEHealthPage::kPasswordId, "n3w-Secret");
        // A port above 65535 is accepted and stored as typed.
        type(page, CEHealthPage::kPortId, "70000");
        click(page, CEHealthPage::kForceOperatorId);
        QTest::keyClick(dialog.widget(), key);
    };
    EXPECT_EQ(IDCANCEL, runDialog([&](CArchiveSystemsDlg& d, CEHealthPage& p) { edit(d, p, Qt::Key_Escape); }));
    // The default of -1 tells the stored 0 from a missing setting.
    EXPECT_EQ(0, sysutil::GetProfileIntW(kSection, L"Carrowlink", -1));
    EXPECT_EQ(L"127.0.0.1", sysutil::GetProfileStringW(kSection, L"FTPServer", L""));
    EXPECT_EQ(L"old", Patient::GetFTPPassword());
    EXPECT_EQ(21, sysutil::GetProfileIntW(kSection, L"FTPPort", -1));

    EXPECT_EQ(IDOK, runDialog([&](CArchiveSystemsDlg& d, CEHealthPage& p) { edit(d, p, Qt::Key_Return); }));
    EXPECT_EQ(1, sysutil::GetProfileIntW(kSection, L"Carrowlink", -1));
    EXPECT_EQ(L"ftp.example.org", sysutil::GetProfileStringW(kSection, L"FTPServer", L""));
    EXPECT_EQ(L"clinic", sysutil::GetProfileStringW(kSection, L"FTPUsername", L""));
    EXPECT_EQ(70000, sysutil::GetProfileIntW(kSection, L"FTPPort", -1));
    EXPECT_EQ(1, sysutil::GetProfileIntW(kSection, L"ForceOperator", -1));
    // Reads the raw setting, past the function that decodes it, to see that the plain password
    // does not appear in it.
    const std::wstring stored = sysutil::GetProfileStringW(kSection, L"FTPPassword", L"");
    EXPECT_EQ(std::wstring::npos, stored.find(L"n3w-Secret"));
    EXPECT_EQ(L"n3w-Secret", Patient::GetFTPPassword());
}

TEST_F(ArchiveSystemsDialog, APortThatIsNoNumberStoresNothing)
{
    storeSettings(1, L"pw", 21);
    runDialog([&](CArchiveSystemsDlg& dialog, CEHealthPage& page) {
        // A valid new server is typed along with the bad port. It must not be stored either, so
        // the port is checked before anything is written.
        type(page, CEHealthPage::kServerId, "other.example.org");
        type(page, CEHealthPage::kPortId, "21a");
        // Nothing else closes the dialog here, so Return has to end it even though the port was
        // refused.
        QTest::keyClick(dialog.widget(), Qt::Key_Return);
    });
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(L"Please enter an integer.", messages[0]);
    EXPECT_EQ(L"127.0.0.1", sysutil::GetProfileStringW(kSection, L"FTPServer", L""));
    EXPECT_EQ(21, sysutil::GetProfileIntW(kSection, L"FTPPort", -1));
}

TEST_F(ArchiveSystemsDialog, TestConnectionReportsSuccessAndAWrongPasswordWithoutStoringAnything)
{
    FtpServer server(scratch.path() / "ftp");
    ASSERT_TRUE(server.ready());
    // The port is taken with its low 16 bits, so one 65536 above reaches it.
    const int typedPort = server.port() + 65536;
    // The stored port is 21 and the stored password does not fit, so success can only come from
    // the values typed into the page.
    storeSettings(1, L"wrong", 21);
    runDialog([&](CArchiveSystemsDlg& dialog, CEHealthPage& page) {
        // A server on port 2121, say, is typed as 67657, whose low 16 bits are 2121 again.
        type(page, CEHealthPage::kPortId, QString::number(typedPort));
        click(page, CEHealthPage::kTestConnectionId);
        // The first test used the loaded password and failed. Correcting the field alone is enough
        // for the second, without an OK in between.
        type(page, CEHealthPage::kPasswordId, FtpServer::kPassword);
        click(page, CEHealthPage::kTestConnectionId);
        dialog.EndDialog(IDCANCEL);
    });
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ(L"Connection failed: The password is not valid. (12014)", messages[0]);
    EXPECT_EQ(L"Connection succeeded.", messages[1]);
    // Both stored values are unchanged, as the test reads the fields and the dialog was cancelled.
    EXPECT_EQ(21, sysutil::GetProfileIntW(kSection, L"FTPPort", -1));
    EXPECT_EQ(L"wrong", Patient::GetFTPPassword());
}

TEST_F(ArchiveSystemsDialog, OperatorsRunsTheOperatorsDialogOverThePage)
{
    storeSettings(1, L"pw", 21);
    std::vector<CWnd*> parents;
    CEHealthPage::SetOperatorsDialog([&](CWnd* parent) { parents.push_back(parent); });
    CEHealthPage* shown = nullptr;
    runDialog([&](CArchiveSystemsDlg& dialog, CEHealthPage& page) {
        // The page is gone once runDialog returns, so this pointer serves just for comparing
        // addresses and must not be followed.
        shown = &page;
        click(page, CEHealthPage::kOperatorsId);
        dialog.EndDialog(IDCANCEL);
    });
    ASSERT_EQ(1u, parents.size());
    EXPECT_EQ(shown, parents[0]);
}

} // namespace
