/*
 * Operates the CGPSProbeWarn dialog the way a user would: fills its twelve fields, watches the
 * calibrate button and closes it with OK or Cancel. An accepted dialog adds a probe entry to an
 * XML file in the settings folder, which GpsCalibrationFiles then reads back. Since DoModal
 * blocks, the steps are queued beforehand and run inside its event loop. Message boxes are
 * answered by the fixture and collected for the tests to examine.
 */
#include "ZoneDialogDriver.h"
#include "ZoneFixture.h"

#include "Zones/CGPSProbeWarn.h"
#include "Zones/GpsCalibrationFiles.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using zones_test::whileZoneDialogRuns;
using zones_test::ZoneTest;

namespace {

class ProbeCalibrationWarningTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        // The settings path leads into the scratch folder, so a test starts without a calibration
        // file and leaves the user's own one alone.
        kvzPath::setPath(kvzPath::UserSettings, folder.wide(L"/UserSettings/"));
        std::filesystem::create_directories(folder.path() / "UserSettings");
        // Each box is recorded and answered with OK at once, as a real one would block the test.
        platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The answerer captures this fixture, so it is taken out before the fixture is destroyed;
        // a later box would otherwise call into a dead object.
        platform::gui::setMessageBoxAnswerer({});
        kvzPath::clear();
        ZoneTest::TearDown();
    }

    // The edit fields have consecutive control ids from kFirstEdit on, so index runs from 0 to
    // kEditCount - 1.
    static void type(CGPSProbeWarn& dialog, int index, const wchar_t* text)
    {
        dialog.GetDlgItem(static_cast<int>(CGPSProbeWarn::kFirstEdit) + index)->SetWindowText(text);
    }
    // Fills the fields with 1.5, 2.5 and so on up to 12.5. The values are all different, so a
    // mix-up of fields shows when they are read back.
    static void typeAll(CGPSProbeWarn& dialog)
    {
        for (int i = 0; i < CGPSProbeWarn::kEditCount; ++i)
            type(dialog, i, std::to_wstring(i + 1).append(L".5").c_str());
    }
    static bool calibrateEnabled(CGPSProbeWarn& dialog) { return dialog.GetDlgItem(IDOK)->IsWindowEnabled(); }

    std::vector<platform::gui::MessageBoxRequest> boxes;
};

}  // namespace

TEST_F(ProbeCalibrationWarningTest, NumberCheck)
{
    struct Case {
        const wchar_t* text;
        double value;
    };
    // The value 999 stands for "no number", so a typed 999 cannot be told from a bad text. Leading
    // blanks are accepted, while anything after the number, even a blank, is not.
    const Case cases[] = {{L"1.5", 1.5}, {L"-2", -2}, {L"1.5a", 999}, {L"", 999}, {L"999", 999}, {L" 3", 3}, {L"3 ", 999}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.value, CGPSProbeWarn::NumberOf(c.text)) << std::wstring(c.text).size();
    EXPECT_DOUBLE_EQ(999, CGPSProbeWarn::NumberOf(nullptr));
}

TEST_F(ProbeCalibrationWarningTest, CalibrateWaitsForTwelveNumbers)
{
    CGPSProbeWarn dialog;
    dialog.m_serial = 4711;
    whileZoneDialogRuns<CGPSProbeWarn>(
        [](CGPSProbeWarn& d) {
            // A fresh dialog shows 999.0, which counts as no number, so the button starts out
            // disabled.
            EXPECT_EQ(L"999.0", d.GetDlgItem(CGPSProbeWarn::kFirstEdit + 11)->GetWindowText());
            EXPECT_EQ(L"4711", d.GetDlgItem(CGPSProbeWarn::kSerial)->GetWindowText());
            EXPECT_FALSE(calibrateEnabled(d));
            typeAll(d);
            EXPECT_TRUE(calibrateEnabled(d));
            // One bad field out of twelve is enough to disable the button, and a zero is a valid
            // number that enables it again.
            for (const wchar_t* bad : {L"1.5a", L"", L"999"}) {
                type(d, 7, bad);
                EXPECT_FALSE(calibrateEnabled(d)) << std::wstring(bad).size();
            }
            type(d, 7, L"0");
            EXPECT_TRUE(calibrateEnabled(d));
        },
        IDCANCEL);
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(0, dialog.m_result);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "UserSettings/TovixGPSProbeCalibration.xml"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProbeCalibrationWarningTest, SavingAppendsAProbeAfterTheStoredOnes)
{
    const auto file = folder.path() / "UserSettings/TovixGPSProbeCalibration.xml";
    // Each save uses a new dialog, so the second one can know the first probe only from the file.
    auto save = [&](int serial, const wchar_t* firstValue) {
        CGPSProbeWarn dialog;
        dialog.m_serial = serial;
        whileZoneDialogRuns<CGPSProbeWarn>(
            [firstValue](CGPSProbeWarn& d) {
                typeAll(d);
                type(d, 0, firstValue);
            },
            IDOK);
        EXPECT_EQ(IDOK, dialog.DoModal());
        EXPECT_EQ(1, dialog.m_result);
    };
    // Without a file a new one is started.
    save(9, L"1");
    const std::string first = readFileBytes(file);
    ASSERT_NE(std::string::npos, first.find("<probe_params>")) << first;
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), boxes[0].type & MB_ICONMASK);
    EXPECT_NE(std::wstring::npos, boxes[0].text.find(L"zones.gps.warndlg.warnmessage"));

    save(12, L"-0.25");
    const std::string text = readFileBytes(file);
    // Everything up to the end of the earlier entry stays as it was.
    const auto earlierEnd = first.rfind("</probe>") + std::string("</probe>").size();
    EXPECT_EQ(first.substr(0, earlierEnd), text.substr(0, earlierEnd));
    const auto added = text.find("<probe sn_sensor=\"12\">");
    ASSERT_NE(std::string::npos, added) << text;
    EXPECT_GT(added, earlierEnd);
    EXPECT_NE(std::string::npos, text.find("<valueX>-0.25</valueX>")) << text;

    // The zone reads back what was typed, and the earlier sensor still.
    const auto stored = GpsCalibrationFiles::storedOffsets(12);
    // The first six fields are the offsets and the next six the base. So 6.5 from the sixth field
    // is offsets.r, 7.5 from the seventh is base.x and 12.5 from the last is base.r.
    EXPECT_TRUE(stored.found);
    EXPECT_TRUE(stored.baseFound);
    EXPECT_DOUBLE_EQ(-0.25, stored.offsets.x);
    EXPECT_DOUBLE_EQ(6.5, stored.offsets.r);
    EXPECT_DOUBLE_EQ(7.5, stored.base.x);
    EXPECT_DOUBLE_EQ(12.5, stored.base.r);
    EXPECT_DOUBLE_EQ(1, GpsCalibrationFiles::storedOffsets(9).offsets.x);
}

TEST_F(ProbeCalibrationWarningTest, AFailedSaveKeepsTheDialogOpen)
{
    // The folder is missing, so the file can be neither read nor written.
    kvzPath::setPath(kvzPath::UserSettings, folder.wide(L"/missing/"));
    CGPSProbeWarn dialog;
    dialog.m_serial = 12;
    // The timer fires once DoModal runs its event loop. The lambda may capture locals by reference
    // because they live until DoModal returns.
    QTimer::singleShot(0, [&] {
        auto* d = zones_test::openZoneDialog<CGPSProbeWarn>();
        ASSERT_NE(d, nullptr);
        typeAll(*d);
        // SendMessage returns after the command has been handled, so the checks below see the
        // outcome of the failed save.
        d->SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_NE(nullptr, zones_test::openZoneDialog<CGPSProbeWarn>());
        EXPECT_EQ(0, d->m_result);
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), boxes[0].type & MB_ICONMASK);
        // The dialog is still open at this point, and without this cancel DoModal would not
        // return.
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(0, dialog.m_result);
}
