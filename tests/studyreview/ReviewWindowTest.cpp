/*
 * Checks the review window as a whole: how the layout choice is stored, how the full screen view
 * comes and goes, where the controls lie, what the main window is told and what the queue group
 * says about disk space. Layout and patient path are read while the window opens, so the tests
 * that need special values set them first and call open() themselves. Messages to the main window
 * are recorded by the rig and looked up with sentOf(). Some effects arrive only through the event
 * loop, and those tests wait with runQtUntil().
 */
#include "ReviewRig.h"

#include "Reporting/CImageViewWnd.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/CursorClip.h"
#include "platform/gui/InputMessages.h"
#include "studyreview/CStudyreviewThumbnailWnd.h"
#include "sysutil/sysutil.h"
#include "utility/FileSize.h"

#include <QWidget>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class ReviewWindow : public ::testing::Test {
protected:
    void openWithLayout(int layout)
    {
        // Written before the window opens, because that is when it reads the stored layout.
        sysutil::WriteProfileInt(L"Settings", L"PR_Layout", layout);
        rig.open();
    }
    std::wstring shownLayout() const
    {
        const int selected = rig.review->LayoutCombo().GetCurSel();
        return selected < 0 ? L"" : rig.review->LayoutCombo().GetLBText(selected);
    }
    // -1 stands for a layout that was never stored.
    static int storedLayout() { return sysutil::GetProfileIntW(L"Settings", L"PR_Layout", -1); }
    CRect placement(const CWnd& child) const { return child.GetWindowPlacementRect(); }

    ReviewRig rig;
};

TEST_F(ReviewWindow, TheLayoutBoxShowsTheStoredLayoutAndStoresTheChosenOne)
{
    openWithLayout(4);
    EXPECT_EQ(shownLayout(), L"4 x 4");
    EXPECT_EQ(rig.review->ImageView()->GetLayout(), 4);
    EXPECT_EQ(rig.review->LayoutCombo().GetLBText(0), L"Single");
    // Setting the selection from code sends no notification, so the change message that a user's
    // choice would cause follows by hand. Entry 1 is layout 2, since the entries count from 0.
    rig.review->LayoutCombo().SetCurSel(1);
    rig.review->SendMessage(WM_COMMAND, MAKEWPARAM(CStudyreviewWnd::kLayoutComboId, CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(rig.review->LayoutCombo().GetSafeHwnd()));
    EXPECT_EQ(storedLayout(), 2);
    EXPECT_EQ(rig.review->ImageView()->GetLayout(), 2);

    // The view asks for a layout when a press switches it.
    rig.review->SendMessage(CImageViewWnd::kLayoutRequestMessage, 5);
    EXPECT_EQ(shownLayout(), L"5 x 5");
    EXPECT_EQ(rig.review->ImageView()->GetLayout(), 5);
    EXPECT_EQ(storedLayout(), 5);
}

TEST_F(ReviewWindow, ALayoutOutsideTheBoxSelectsNothingAndReachesTheView)
{
    // The box ends at 6 x 6, so 7 has no entry to select, but the view still receives it.
    openWithLayout(7);
    EXPECT_EQ(shownLayout(), L"");
    EXPECT_EQ(rig.review->ImageView()->GetLayout(), 7);
}

TEST_F(ReviewWindow, CloseVideoLeavesTheSingleViewForTheSmallestGrid)
{
    openWithLayout(3);
    rig.review->CloseVideo();
    EXPECT_EQ(shownLayout(), L"3 x 3");
    EXPECT_EQ(storedLayout(), 3);
    // Only the view is switched and the box still says 3 x 3. CloseVideo must therefore go by the
    // view's layout to arrive at 2 x 2.
    rig.review->ImageView()->SetLayout(1);
    rig.review->CloseVideo();
    EXPECT_EQ(shownLayout(), L"2 x 2");
    EXPECT_EQ(rig.review->ImageView()->GetLayout(), 2);
    EXPECT_EQ(storedLayout(), 2);
}

TEST_F(ReviewWindow, TheFullScreenViewCoversTheScreenAndGoesAfterItsOwnCloseHandling)
{
    rig.open();
    const auto patient = rig.patient("p1", ReviewRig::person("Doe", "P1"));
    ReviewRig::study(patient, "s1", ReviewRig::studyRecord("s1", {2026, 3, 1}), 2);
    rig.review->SetCurrentPatient(ReviewRig::folderText(patient).c_str(), 0, 0);
    // The view tells the area its own buttons cover with the same message.
    const auto coveredMessages = [&] {
        std::vector<HostMessage> zeros;
        // The same message also carries an origin and a size, as when the window gets the focus.
        // Only those with both values 0 are meant here.
        for (const HostMessage& m : rig.main->sentOf(CStudyreviewWnd::kFocusMessage))
            if (m.wParam == 0 && m.lParam == 0)
                zeros.push_back(m);
        return zeros;
    };

    rig.review->SendMessage(WM_COMMAND, MAKEWPARAM(CStudyreviewWnd::kFullScreenButtonId, BN_CLICKED), 0);
    CImageViewWnd* view = rig.review->FullScreenView();
    ASSERT_NE(view, nullptr);
    const CSize screen = platform::gui::primaryScreenSize();
    EXPECT_EQ(placement(*view), CRect(0, 0, screen.cx, screen.cy));
    EXPECT_EQ(view->GetLayout(), 1);
    // The message comes through the event loop, after the button's SendMessage has returned.
    ASSERT_TRUE(runQtUntil([&] { return !coveredMessages().empty(); }));
    EXPECT_EQ(coveredMessages().size(), 1u);

    // A press closes the view; the window lets it finish before deleting it.
    const CRect client = placement(*view);
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.Width() / 2, client.Height() / 2));
    // The view must not be deleted inside its own handling of the press, so the window drops it
    // later. From here on the pointer taken above may no longer be used.
    ASSERT_TRUE(runQtUntil([&] { return rig.review->FullScreenView() == nullptr; }));
    ASSERT_TRUE(runQtUntil([&] { return coveredMessages().size() >= 2; }));
}

TEST_F(ReviewWindow, FocusTellsTheImagingOriginAndScreenSizeAndDestructionIsTold)
{
    rig.open();
    rig.review->SendMessage(WM_SETFOCUS);
    const auto told = rig.main->sentOf(CStudyreviewWnd::kFocusMessage);
    // Exactly one message: opening the window had not sent any of this kind.
    ASSERT_EQ(told.size(), 1u);
    const CSize size = utilsOrvena::GetMainScreenSize();
    const CPoint origin = utilsOrvena::CalculateSystemOrigin(size);
    // The origin is packed into wParam and the size into lParam, with the horizontal value in the
    // low word.
    EXPECT_EQ(told[0].wParam, static_cast<WPARAM>(MAKEWPARAM(origin.x, origin.y)));
    EXPECT_EQ(told[0].lParam, MAKELPARAM(size.cx, size.cy));

    // Destroys the window while the main window is still there to record the message.
    rig.review.reset();
    EXPECT_EQ(rig.main->sentOf(CStudyreviewWnd::kDestroyedMessage).size(), 1u);
    // Closing the window is not the same as clearing the queue, and must not be reported as such.
    EXPECT_TRUE(rig.main->sentOf(CStudyreviewWnd::kQueueClearedMessage).empty());
}

TEST(ReviewGeometry, PerMilleRectanglesTruncateTowardZero)
{
    // The ratios are thousandths of the size. In the first case 115 of 768 gives 88.32 and so 88,
    // and 200 of 1024 gives 204.8 and so 204. In the third, -1 of 999 gives -0.999 and becomes 0,
    // where rounding down would give -1.
    const struct {
        CRect ratio;
        CSize size;
        CRect pixels;
    } cases[] = {
        {{0, 115, 200, 300}, {1024, 768}, {0, 88, 204, 230}},
        {{999, 999, 1000, 1000}, {1, 1}, {0, 0, 1, 1}},
        {{-1, -999, 1, 999}, {999, 999}, {0, -998, 0, 998}},
        {{250, 781, 1000, 820}, {1280, 1024}, {320, 799, 1280, 839}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CStudyreviewWnd::RatioToPixel(c.ratio, c.size), c.pixels) << c.ratio.left << "," << c.ratio.top;
}

TEST_F(ReviewWindow, TheControlsLieWhereTheirShareOfTheWindowSays)
{
    rig.open();
    CRect window;
    rig.review->GetWindowRect(&window);
    // The pixel values below hold for this size only, so the test stops if the window has another.
    ASSERT_EQ(window.Width(), 1024);
    ASSERT_EQ(window.Height(), 768);
    EXPECT_EQ(placement(rig.review->PatientList()), CRect(0, 88, 204, 230));
    EXPECT_EQ(placement(rig.review->StudyList()), CRect(0, 234, 204, 384));
    EXPECT_EQ(placement(rig.review->PatientInfo()), CRect(0, 0, 1024, 76));
    EXPECT_EQ(placement(*rig.review->ImageView()), CRect(204, 76, 1024, 599));
    EXPECT_EQ(placement(*rig.review->Thumbnails()), CRect(0, 652, 1024, 768));
    // The button lies on the patient panel, in a square of 21 pixels at its right upper corner.
    EXPECT_EQ(rig.review->CloseButton().GetParent(), &rig.review->PatientInfo());
    EXPECT_EQ(placement(rig.review->CloseButton()), CRect(1024 - 21, 0, 1024, 21));
    // Its bitmaps from the library's resources: the cross on a dark face, darker while pressed.
    CBitmapButton& close = rig.review->CloseButton();
    // Paints first, so that the button's present state is what gets read, and drops the alpha byte
    // so that plain colour values can be compared.
    const auto shown = [&close](int x, int y) {
        close.Invalidate();
        close.widget()->grab();
        return close.backBuffer().pixel(x, y) & 0xFFFFFF;
    };
    EXPECT_EQ(shown(1, 1), 0x303050u);
    EXPECT_EQ(shown(10, 10), 0xF0F0F0u);
    // Puts the button into its pressed look without a click, so no command is sent.
    close.SetState(true);
    EXPECT_EQ(shown(1, 1), 0x101028u);
    // The study list's columns: 45, 40 and 15 per cent, the folder hidden.
    CRect client;
    rig.review->StudyList().GetClientRect(&client);
    // Taken from the client width, which is what the columns can actually use.
    EXPECT_EQ(rig.review->StudyList().GetColumnWidth(0), sysutil::round(client.Width() * 0.45));
    EXPECT_EQ(rig.review->StudyList().GetColumnWidth(3), 0);
    EXPECT_EQ(rig.review->StudyList().GetExtendedStyle(), 0x4024u);
    EXPECT_EQ(rig.review->StudyList().GetBkColor(), kReviewColours[1]);
}

TEST_F(ReviewWindow, TheQueueGroupShowsTheFreeShareOfThePatientStoresVolume)
{
    // The free space moves with whatever else writes to the volume: the
    // window's reading lies between one taken before it opens and one after.
    const std::wstring store = kvzPath::getPath(kvzPath::PatientInfo, L"");
    // The free part of the volume in per cent, computed from the same path that the window is
    // given.
    const auto share = [&] {
        return utilsOrvena::ui64ToDouble(kvz::FileSize::freeSpace(store).totalBytes()) /
               utilsOrvena::ui64ToDouble(kvz::FileSize::diskSize(store).totalBytes()) * 100.0;
    };
    const double before = share();
    rig.open();
    const double after = share();
    const CString line = rig.review->ImageGroup().m_line1;
    ASSERT_EQ(line.Left(5), CString(L"Free "));
    // Skips the five characters of "Free " and reads the number behind them.
    const double shown = std::stod(line.Mid(5).str()); // two decimals
    // Two decimals can differ from the true value by up to 0.005, so the range is widened by that
    // much at both ends.
    EXPECT_GE(shown, std::min(before, after) - 0.005) << before << " before, " << after << " after";
    EXPECT_LE(shown, std::max(before, after) + 0.005) << before << " before, " << after << " after";
    EXPECT_EQ(rig.review->ImageGroup().m_line2, CString(L"Queue empty"));
    EXPECT_EQ(rig.review->ImageGroup().GetWindowText(), L"Images");
}

TEST_F(ReviewWindow, AVolumeThatCannotBeReadIsSaidSo)
{
    // Neither folder is ever created. The path is replaced after the rig has set its own and
    // before the window opens and reads the disk space.
    kvzPath::setPath(kvzPath::PatientInfo, (rig.scratch.path() / "missing" / "store").wstring() + L"/");
    rig.open();
    EXPECT_EQ(rig.review->ImageGroup().m_line1, CString(L"Unable to check"));
}

} // namespace
