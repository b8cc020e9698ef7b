#include "OverlayRig.h"

#include "platform/gui/BalloonTipWindow.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {

std::vector<int> saveDialogApps(CSaveTemplateDlg& dialog)
{
    std::vector<int> apps;
    for (int i = 0; i < dialog.m_appBox.GetCount(); ++i)
        apps.push_back(static_cast<int>(dialog.m_appBox.GetItemData(i)));
    return apps;
}

} // namespace

TEST(TemplateSaveDialog, OkWithoutTitleOrApplicationPointsAtWhatIsMissingAndStaysOpen)
{
    struct Case {
        const char* what;
        int app;
        const wchar_t* typed;
        const wchar_t* tip;
    };
    OverlayRig rig;
    for (const Case& c : {Case{"nothing", -1, L"", L"Type a title"}, Case{"blanks", 3, L"   ", L"Type a title"},
                          Case{"no application", -1, L"Liver", L"Pick an application"}}) {
        SCOPED_TRACE(c.what);
        CSaveTemplateDlg dialog(nullptr);
        dialog.m_app = c.app;
        dialog.m_pMeasurements = &rig.collection;
        ASSERT_TRUE(dialog.CreateModeless(nullptr));
        dialog.ShowWindow(SW_SHOW);
        dialog.GetDlgItem(static_cast<int>(CSaveTemplateDlg::kTitleEditId))->SetWindowText(c.typed);
        dialog.OnOK();
        ASSERT_NE(dialog.GetToolTipWindow(), nullptr);
        EXPECT_EQ(dialog.GetToolTipWindow()->text(), c.tip);
        EXPECT_EQ(dialog.GetToolTipWindow()->title(), L"Missing");
        EXPECT_TRUE(dialog.IsWindowVisible());
        dialog.DestroyWindow();
    }
}

TEST(TemplateSaveDialog, TheApplicationBoxNeedsTheMeasurementCollection)
{
    OverlayRig rig;
    CSaveTemplateDlg bare(nullptr);
    ASSERT_TRUE(bare.CreateModeless(nullptr));
    EXPECT_EQ(bare.m_appBox.GetCount(), 0);
    EXPECT_EQ(bare.GetWindowText(), L"Save template");
    bare.DestroyWindow();

    CSaveTemplateDlg dialog(nullptr);
    dialog.m_pMeasurements = &rig.collection;
    dialog.m_app = 4;
    dialog.m_title = CString(L"Carotid");
    ASSERT_TRUE(dialog.CreateModeless(nullptr));
    std::vector<int> apps = saveDialogApps(dialog);
    std::sort(apps.begin(), apps.end());
    EXPECT_EQ(apps, (std::vector<int>{3, 4, 5, 6, 7, 8}));
    ASSERT_GE(dialog.m_appBox.GetCurSel(), 0);
    EXPECT_EQ(dialog.m_appBox.GetItemData(dialog.m_appBox.GetCurSel()), 4);
    EXPECT_EQ(dialog.GetDlgItem(static_cast<int>(CSaveTemplateDlg::kTitleEditId))->GetWindowText(), L"Carotid");
    dialog.DestroyWindow();
}

TEST(TemplateSaveDialog, ItsButtonsEndTheRunWithTheirResults)
{
    OverlayRig rig;
    struct Case {
        UINT button;
        int result;
    };
    for (const Case& c : {Case{CSaveTemplateDlg::kDiscardId, -1}, Case{IDCANCEL, IDCANCEL}, Case{IDOK, IDOK}}) {
        CSaveTemplateDlg dialog(nullptr);
        dialog.m_pMeasurements = &rig.collection;
        dialog.m_app = 3;
        dialog.m_title = CString(L"  Liver ");
        answerSaveTemplate([&c](CSaveTemplateDlg& shown) {
            qobject_cast<QAbstractButton*>(shown.GetDlgItem(static_cast<int>(c.button))->widget())->click();
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        if (c.result == IDOK) {
            EXPECT_EQ(dialog.m_title.str(), L"Liver");
        }
    }
}
