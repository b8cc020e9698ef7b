#include "platformgui/QtTestApp.h"

#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "sysutil/sysutil.h"
#include "widgets/CGetStringDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QLineEdit* entryField(CGetStringDlg& dialog)
{
    return qobject_cast<QLineEdit*>(dialog.GetDlgItem(CGetStringDlg::kEditId)->widget());
}

bool okEnabled(CGetStringDlg& dialog)
{
    return dialog.GetDlgItem(IDOK)->IsWindowEnabled();
}

class StringEntryDialogTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
};

} // namespace

TEST_F(StringEntryDialogTest, OkFollowsTheTextUnlessEmptyIsAllowed)
{
    for (bool allowEmpty : {false, true}) {
        CGetStringDlg dialog(L"Rename", L"New name:", L"", nullptr);
        dialog.SetAllowZeroLength(allowEmpty);
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(dialog.GetWindowText(), L"Rename");
            EXPECT_EQ(dialog.GetDlgItem(CGetStringDlg::kPromptId)->GetWindowText(), L"New name:");
            EXPECT_EQ(okEnabled(dialog), allowEmpty);
            QTest::keyClicks(entryField(dialog), "ab");
            EXPECT_TRUE(okEnabled(dialog));
            QTest::keyClick(entryField(dialog), Qt::Key_Backspace);
            QTest::keyClick(entryField(dialog), Qt::Key_Backspace);
            EXPECT_EQ(okEnabled(dialog), allowEmpty);
            QTest::keyClicks(entryField(dialog), std::string(120, 'x').c_str());
            qobject_cast<QPushButton*>(dialog.GetDlgItem(IDOK)->widget())->click();
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // The field takes 100 characters.
        EXPECT_EQ(dialog.GetData(), CString(std::wstring(100, L'x')));
    }
}

TEST_F(StringEntryDialogTest, PasswordModeEchoesStarsAndKeepsTheText)
{
    CGetStringDlg dialog(L"Password", L"Password:", L"", nullptr);
    dialog.SetPwEnabled(true);
    QTimer::singleShot(0, [&] {
        QTest::keyClicks(entryField(dialog), "s3cret");
        EXPECT_EQ(entryField(dialog)->displayText(), QString("******"));
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetData(), CString(L"s3cret"));

    CGetStringDlg initial(L"Name", L"Name:", L"kept", nullptr);
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(entryField(initial)->displayText(), QString("kept"));
        EXPECT_TRUE(okEnabled(initial));
        initial.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(initial.DoModal(), IDCANCEL);
}

TEST_F(StringEntryDialogTest, PasswordFlagIsStoredButNeverReported)
{
    ScratchFolder folder;
    platform::ProfileStore::setFolder(folder.path());
    CGetStringDlg dialog(L"", L"", L"", nullptr);
    dialog.SetPwEnteredIsValid(true);
    EXPECT_EQ(sysutil::GetProfileIntW(L"Settings", L"PWEntered", -1), 1);
    EXPECT_FALSE(dialog.GetPwEntered());
    dialog.SetPwEnteredIsValid(false);
    EXPECT_EQ(sysutil::GetProfileIntW(L"Settings", L"PWEntered", -1), 0);
    platform::ProfileStore::setFolder({});
}
