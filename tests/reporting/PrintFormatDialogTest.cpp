/*
 * Drives the print format dialog through its real controls and checks its preview rectangles, its
 * drawn pixels and the values it leaves in the profile. The fixture gives the dialog a scratch
 * profile folder and its own string table, so nothing is stored unless a test writes it first. The
 * usual path is to open the dialog modeless, click controls by id, send the OK or Cancel command
 * and read the profile back. The last test goes through the modal loop instead and watches which
 * resource module is current.
 */
#include "platformgui/QtTestApp.h"

#include "ReportRig.h"
#include "Reporting/CFormatDlg.h"
#include "Reporting/ReportingModule.h"
#include "foundation/KvzTString.h"
#include "platform/ProfileStore.h"
#include "platform/ResourceModules.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/CButton.h"
#include "sysutil/sysutil.h"

#include <QAbstractButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr const wchar_t* kReportingSection = L"Settings\\Reporting";
// Read back where the dialog may not have written.
constexpr int kNotStored = -7;

class PrintFormatDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        platform::ProfileStore::setFolder(scratch.path() / "profile");
        KvzTString::loadStringTable(scratch.write("strings.txt", "reporting.formatdlg.title=Print Format\n"
                                                                 "reporting.formatdlg.newpagebutton=Graphs on a new page\n"));
    }
    void TearDown() override
    {
        // Both settings are made through static calls and outlive the fixture, so they are undone
        // here, while the scratch folder they point into still exists.
        KvzTString::unloadStringTable();
        platform::ProfileStore::setFolder({});
    }

    // Gives kNotStored when the value is missing, which keeps "never written" apart from a stored
    // 0, the number of both the one-by-two format and an unchecked new page box.
    static int stored(const wchar_t* value) { return sysutil::GetProfileIntW(kReportingSection, value, kNotStored); }

    // Opens the dialog modeless, as the graph page shows it.
    void open(CFormatDlg& dialog) { ASSERT_TRUE(dialog.CreateModeless()); }

    static void click(CFormatDlg& dialog, UINT id)
    {
        qobject_cast<QAbstractButton*>(dialog.GetDlgItem(static_cast<int>(id))->widget())->click();
    }

    ScratchFolder scratch;
};

// The first rectangle is the page, the other six its frames row by row. Each frame is 60 by 50
// with 10 between neighbours and 10 to the page edge: the columns start at 30 and 100, the rows at
// 110, 170 and 230.
std::vector<CRect> twoByThree()
{
    return {CRect(20, 100, 170, 290), CRect(30, 110, 90, 160),  CRect(100, 110, 160, 160), CRect(30, 170, 90, 220),
            CRect(100, 170, 160, 220), CRect(30, 230, 90, 280), CRect(100, 230, 160, 280)};
}

} // namespace

TEST_F(PrintFormatDialog, WithNothingStoredTwoByThreeIsCheckedAndPreviewed)
{
    CFormatDlg dialog;
    open(dialog);
    EXPECT_EQ(dialog.IsDlgButtonChecked(CFormatDlg::kTwoByThreeId), BST_CHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(CFormatDlg::kOneByTwoId), BST_UNCHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(CFormatDlg::kNewPageId), BST_CHECKED);
    EXPECT_EQ(dialog.GetDlgItem(CFormatDlg::kNewPageId)->GetWindowText(), L"Graphs on a new page");
    EXPECT_EQ(dialog.PreviewRects(), twoByThree());

    // Right and bottom of a CRect lie just outside it, so (169, 289) is the page's last pixel and
    // (159, 279) that of the last frame. The points (25, 105) and (95, 135) fall in the margin and
    // in the gap between the columns, where the page fill shows.
    const auto shot = grabbed(dialog, RGB(0, 0, 0));
    EXPECT_EQ(shot->at(20, 100), RGB(0, 0, 0));
    EXPECT_EQ(shot->at(169, 289), RGB(0, 0, 0));
    EXPECT_EQ(shot->at(25, 105), RGB(250, 250, 250));
    EXPECT_EQ(shot->at(30, 110), RGB(180, 180, 180));
    EXPECT_EQ(shot->at(159, 279), RGB(180, 180, 180));
    EXPECT_EQ(shot->at(95, 135), RGB(250, 250, 250));
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    EXPECT_EQ(stored(L"Print Format"), 1);
    EXPECT_EQ(stored(L"Graph NewPage"), 1);
}

TEST_F(PrintFormatDialog, AFormatItDoesNotKnowChecksNeitherAndIsKeptOnOK)
{
    sysutil::WriteProfileInt(kReportingSection, L"Print Format", 5);
    CFormatDlg dialog;
    open(dialog);
    EXPECT_EQ(dialog.IsDlgButtonChecked(CFormatDlg::kOneByTwoId), BST_UNCHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(CFormatDlg::kTwoByThreeId), BST_UNCHECKED);
    // Only the page itself is left. The pixel (30, 110), where the first frame of either known
    // layout begins, has the page fill.
    EXPECT_EQ(dialog.PreviewRects(), std::vector<CRect>{CRect(20, 100, 170, 290)});
    const auto shot = grabbed(dialog, RGB(0, 0, 0));
    EXPECT_EQ(shot->at(30, 110), RGB(250, 250, 250));
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    EXPECT_EQ(stored(L"Print Format"), 5);
}

TEST_F(PrintFormatDialog, OneByTwoGivesTwoFramesAndAnUncheckedNewPageStoresZero)
{
    CFormatDlg dialog;
    open(dialog);
    click(dialog, CFormatDlg::kOneByTwoId);
    EXPECT_EQ(dialog.GetFormat(), CFormatDlg::kOneByTwo);
    EXPECT_EQ(dialog.IsDlgButtonChecked(CFormatDlg::kOneByTwoId), BST_CHECKED);
    EXPECT_EQ(dialog.IsDlgButtonChecked(CFormatDlg::kTwoByThreeId), BST_UNCHECKED);
    EXPECT_EQ(dialog.PreviewRects(),
              (std::vector<CRect>{CRect(20, 100, 170, 290), CRect(30, 110, 160, 190), CRect(30, 200, 160, 280)}));
    // At x = 95 the two-by-three layout has its column gap, so a frame pixel at (95, 110) proves
    // the wide frame. The one at (95, 160) is inside that frame and has the page fill: frames are
    // outlines.
    const auto shot = grabbed(dialog, RGB(0, 0, 0));
    EXPECT_EQ(shot->at(95, 110), RGB(180, 180, 180));
    EXPECT_EQ(shot->at(95, 160), RGB(250, 250, 250));
    // The box starts out checked, so one click clears it.
    click(dialog, CFormatDlg::kNewPageId);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    EXPECT_EQ(stored(L"Print Format"), 0);
    EXPECT_EQ(stored(L"Graph NewPage"), 0);
}

TEST_F(PrintFormatDialog, CancelWritesNothing)
{
    CFormatDlg dialog;
    open(dialog);
    // Both choices are changed from their defaults before Cancel.
    click(dialog, CFormatDlg::kOneByTwoId);
    click(dialog, CFormatDlg::kNewPageId);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    EXPECT_EQ(stored(L"Print Format"), kNotStored);
    EXPECT_EQ(stored(L"Graph NewPage"), kNotStored);
}

TEST_F(PrintFormatDialog, TheTitleIsRaisedLightGreyBoldText)
{
    CFormatDlg dialog;
    open(dialog);
    CLabel& title = dialog.GetTitleLabel();
    ASSERT_TRUE(title.GetSafeHwnd());
    EXPECT_EQ(title.GetDlgCtrlID(), CFormatDlg::kTitleId);
    EXPECT_EQ(title.GetWindowText(), L"Print Format");
    CRect client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(title.GetWindowPlacementRect(), CRect(10, 14, client.right - 10, 80));
    // The colour passed in differs from both colours counted below, so it can't be mistaken for
    // the black ones.
    const auto shot = grabbed(title, RGB(1, 2, 3));
    EXPECT_GT(shot->count(RGB(192, 192, 192)), 0);
    EXPECT_GT(shot->count(RGB(0, 0, 0)), 0);
    // Against the same label at 9 points: the title's text stands twice as high.
    CLabel small;
    ASSERT_TRUE(small.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 14, client.right - 10, 80), &dialog, 0xFFFF));
    small.SetText3DHiliteColor(RGB(0, 0, 0)).SetTextColor(RGB(192, 192, 192)).SetFontBold(true).SetTransparent(true);
    small.SetFont3D(true, CLabel::Raised).SetFontName(L"Arial", 0).SetFontSize(9).SetText(L"Print Format");
    const auto smallShot = grabbed(small, RGB(1, 2, 3));
    // The box's edges are both drawn rows, hence the + 1; a label with nothing drawn has height 0.
    const auto textHeight = [](const DrawingProbe& probe) {
        const auto box = probe.drawnBox();
        return box ? static_cast<int>(box->bottom - box->top + 1) : 0;
    };
    // Two pixels of slack: a small text 9 high asks for a title of at least 16. The check after it
    // rules out an empty small label, against which any title would pass.
    EXPECT_GE(textHeight(*shot), 2 * textHeight(*smallShot) - 2);
    EXPECT_GT(textHeight(*smallShot), 0);
}

TEST_F(PrintFormatDialog, RunsModallyOnTheReportingResources)
{
    const HINSTANCE before = platform::resources::currentModule();
    CFormatDlg dialog;
    HINSTANCE during = nullptr;
    // Queued beforehand because DoModal blocks; the timer fires once the dialog's loop runs, and
    // its OK command is what ends that loop.
    QTimer::singleShot(0, [&] {
        during = platform::resources::currentModule();
        click(dialog, CFormatDlg::kOneByTwoId);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(during, ReportingModule());
    // The reporting module is current only while the dialog runs; the earlier one must be back
    // afterwards.
    EXPECT_EQ(platform::resources::currentModule(), before);
    EXPECT_EQ(stored(L"Print Format"), 0);
}
