/*
 * Checks the panel that shows one patient's name, ID and birth date, from the record on disk to
 * the painted pixels. The record tests write a patient folder through the rig, pass its path to
 * LoadPatient and compare the three texts. What reaches the screen is judged on the panel's back
 * buffer: painted() forces a paint, and lightPixels() then counts bright pixels inside a line's
 * rectangle. The locale is a process-wide setting, so the fixture sets it before the panel exists
 * and resets it afterwards.
 */
#include "ReviewRig.h"

#include "platform/UserLocale.h"

#include <gtest/gtest.h>

namespace {

// The window colours hold red in the lowest byte, while QRgb holds blue there, so the bytes have
// to change places. 0x00400000 becomes red 0, green 0, blue 64.
QRgb qtColour(unsigned long colour)
{
    return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                static_cast<int>(colour >> 16 & 0xFF));
}

// Pixels of the light text colour inside the rectangle.
int lightPixels(const QImage& image, const CRect& rect)
{
    int count = 0;
    // Right and bottom are exclusive. The clamping keeps pixel() inside the image, even for a
    // rectangle larger than the buffer. The review colours are all far darker than the grey limit
    // of 200, so the background adds nothing to the count.
    for (int y = std::max(rect.top, 0); y < std::min<int>(rect.bottom, image.height()); ++y)
        for (int x = std::max(rect.left, 0); x < std::min<int>(rect.right, image.width()); ++x)
            count += qGray(image.pixel(x, y)) > 200;
    return count;
}

class PatientInfoPanel : public ::testing::Test {
protected:
    PatientInfoPanel()
    {
        UserLocale::SetLocale("en_US");
        panel.SetColors(kReviewColours);
        // The rectangles expected further down belong to this size of 1000 by 100.
        panel.CreateEx(0, nullptr, L"PatientInfo", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1000, 100), &*rig.main, 108);
    }
    ~PatientInfoPanel() override { UserLocale::SetLocale(""); }

    const QImage& painted()
    {
        panel.Invalidate();
        // A grab paints the widget whether or not a screen shows it.
        panel.widget()->grab();
        return panel.backBuffer();
    }

    // Declared before the panel, so the panel is destroyed first, while its parent window still
    // exists.
    ReviewRig rig;
    CPatientInfoWnd panel;
};

TEST_F(PatientInfoPanel, ShowsTheThreeLinesOfTheRecord)
{
    const auto folder = rig.patient(
        "p1", ReviewRig::person("Doe^Jane", "P-77", ReviewRig::timeElement("DOB", {1980, 5, 17, 0, 0, 0})));
    panel.LoadPatient(ReviewRig::folderText(folder).c_str());
    EXPECT_EQ(panel.NameText(), CString(L"Name: Doe^Jane"));
    EXPECT_EQ(panel.IdText(), CString(L"ID: P-77"));
    EXPECT_EQ(panel.DobText(), CString((L"Born: " + UserLocale::FormatDate(1980, 5, 17)).c_str()));
    const QImage& image = painted();
    EXPECT_GT(lightPixels(image, panel.NameRect()), 20);
    EXPECT_GT(lightPixels(image, panel.DobRect()), 20);
    EXPECT_GT(lightPixels(image, panel.IdRect()), 20);
}

TEST_F(PatientInfoPanel, LeavesOutWhatTheRecordLacks)
{
    // No name, and a birth date without date attributes.
    const auto folder = rig.patient("p1", ReviewRig::person("", "P-77", "<DOB hour=\"1\"/>"));
    panel.LoadPatient(ReviewRig::folderText(folder).c_str());
    EXPECT_EQ(panel.NameText(), CString());
    EXPECT_EQ(panel.IdText(), CString(L"ID: P-77"));
    EXPECT_EQ(panel.DobText(), CString());
    // Without a name, GetPatientName falls back to the bare ID, without the "ID: " that the
    // panel's own line carries.
    EXPECT_EQ(panel.GetPatientName(ReviewRig::folderText(folder).c_str()), CString(L"P-77"));
    const QImage& image = painted();
    EXPECT_EQ(lightPixels(image, panel.NameRect()), 0);
    EXPECT_EQ(lightPixels(image, panel.DobRect()), 0);
    EXPECT_GT(lightPixels(image, panel.IdRect()), 20);
}

TEST_F(PatientInfoPanel, ReadsTheSameRecordWithOrWithoutTheTrailingSeparator)
{
    const auto folder = rig.patient("p1", ReviewRig::person("Doe^Jane", "P-77"));
    // Both spellings must lead to the same patient.xml, because callers pass folders with and
    // without the final slash.
    for (const std::wstring& path : {folder.wstring(), folder.wstring() + L"/"}) {
        panel.LoadPatient(path.c_str());
        EXPECT_EQ(panel.NameText(), CString(L"Name: Doe^Jane"));
        EXPECT_EQ(panel.GetPatientName(path.c_str()), CString(L"Doe^Jane"));
    }
}

TEST_F(PatientInfoPanel, AFolderWithoutRecordEmptiesThePanelAndStaysWithoutOne)
{
    // A full record goes in first, so the empty texts below prove that loading clears old values
    // and not just that they started out empty.
    panel.LoadPatient(ReviewRig::folderText(rig.patient("p1", ReviewRig::person("Doe^Jane", "P-77"))).c_str());
    const auto empty = rig.patient("p2", "");
    panel.LoadPatient(ReviewRig::folderText(empty).c_str());
    EXPECT_EQ(panel.NameText(), CString());
    EXPECT_EQ(panel.IdText(), CString());
    EXPECT_EQ(panel.DobText(), CString());
    EXPECT_EQ(panel.GetPatientName(ReviewRig::folderText(empty).c_str()), CString());
    // Looking for the record must not create one.
    EXPECT_FALSE(std::filesystem::exists(empty / "patient.xml"));
    EXPECT_EQ(lightPixels(painted(), CRect(0, 0, 1000, 100)), 0);
}

TEST_F(PatientInfoPanel, LaysOutItsLinesInSharesOfItsSizeOverAFourColourGradient)
{
    EXPECT_EQ(panel.NameRect(), CRect(10, 0, 400, 33));
    EXPECT_EQ(panel.DobRect(), CRect(10, 34, 400, 66));
    EXPECT_EQ(panel.IdRect(), CRect(10, 67, 400, 99));
    // The rectangles stay as made.
    panel.MoveWindow(0, 0, 500, 50);
    // At 500 by 50 the rectangles still have the values from creation; they are not derived again
    // on a resize.
    EXPECT_EQ(panel.IdRect(), CRect(10, 67, 400, 99));
    panel.MoveWindow(0, 0, 1000, 100);

    // Each half runs from its top colour to its bottom colour.
    const QImage& image = painted();
    // Three steps per channel leave room for the rounding of the gradient.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
               std::abs(qBlue(a) - qBlue(b)) <= 3;
    };
    // The text rectangles end at 400, so this column shows nothing but the gradient.
    const int x = 900;
    EXPECT_TRUE(near(image.pixel(x, 0), qtColour(kReviewColours[0]))) << std::hex << image.pixel(x, 0);
    // With a height of 100 the upper half covers rows 0 to 49 and the lower half rows 50 to 99, so
    // these four rows are the ends of the two runs.
    EXPECT_TRUE(near(image.pixel(x, 49), qtColour(kReviewColours[1]))) << std::hex << image.pixel(x, 49);
    EXPECT_TRUE(near(image.pixel(x, 50), qtColour(kReviewColours[2]))) << std::hex << image.pixel(x, 50);
    EXPECT_TRUE(near(image.pixel(x, 99), qtColour(kReviewColours[3]))) << std::hex << image.pixel(x, 99);
    // Halfway down, the upper run is near (24, 16, 40) and the lower one near (32, 24, 0). The
    // difference in blue is well beyond the tolerance.
    EXPECT_FALSE(near(image.pixel(x, 25), image.pixel(x, 75)));
}

} // namespace
