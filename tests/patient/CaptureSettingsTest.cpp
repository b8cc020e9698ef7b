/*
 * Checks how the capture settings shape a picture's file name, how the old file name setting is
 * moved to the capture section, and what the study validation prints and repairs. SetUp fixes the
 * clock and makes P7 the current patient, so names such as P7_03-07-2013_09-08-05 are predictable.
 * The stage name is static state shared between tests, so it is switched off around each one.
 */
#include "PatientStoreFixture.h"

#include "commonui/CStageName.h"
#include "platform/CapturedStdout.h"
#include "sysutil/LogLineCapture.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr const wchar_t* kCapture = L"Settings\\Capture";

class CaptureSettingsTest : public PatientStoreTest {
protected:
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        COleDateTime::SetClock(fixedNow);
        CStageName::SetEnabled(false);
        CPatientVariableCollection* collection = new CPatientVariableCollection();
        Patient::SetCollection(std::unique_ptr<CPatientVariableCollection>(collection));
        // This study entity is never saved; only the patient record of P7 is on disk.
        collection->SetPatientStudy(savePatient(L"P7", L"P7"), CEntity(L"study"));
    }
    void TearDown() override
    {
        CStageName::SetEnabled(false);
        CStageName::m_currentLabel = CString();
        PatientStoreTest::TearDown();
    }
};

TEST_F(CaptureSettingsTest, NamesFollowTheFormatAndTheStage)
{
    // Formats 0, 1 and 2 give the time, patient ID and time, and patient ID, date and time. Format
    // 3 falls back to the time and logs a balloon, while 9 with a stage gives the stage label
    // alone and logs none.
    const struct {
        int format;
        bool stage;
        std::wstring name;
        bool balloon;
    } cases[] = {
        {0, false, L"09-08-05", false},
        {1, false, L"P7_09-08-05", false},
        {2, false, L"P7_03-07-2013_09-08-05", false},
        {3, false, L"09-08-05", true},
        {0, true, L"09-08-05_Liver", false},
        {9, true, L"Liver", false},
    };
    CStageName::m_currentLabel = CString(L"Liver");
    for (const auto& c : cases) {
        sysutil::WriteProfileInt(kCapture, L"FileNameFormat", c.format);
        CStageName::SetEnabled(c.stage);
        std::wstring name;
        const auto lines = LogLineCapture::during([&] { name = Patient::GetFileName(); });
        EXPECT_EQ(name, c.name) << c.format;
        EXPECT_EQ(linesWith(lines, L"balloon.filenameformat").size(), c.balloon ? 1u : 0u) << c.format;
    }
    sysutil::WriteProfileInt(kCapture, L"FileNameFormat", 0);
    // The 0 here outweighs the enabled stage: the label is still Liver, yet the name has no stage.
    sysutil::WriteProfileInt(kCapture, L"FileNameAppendStage", 0);
    CStageName::SetEnabled(true);
    EXPECT_EQ(Patient::GetFileName(), L"09-08-05");
}

TEST_F(CaptureSettingsTest, TheOldSettingMovesByItsTable)
{
    // An old value of 4 splits into format 0 with the stage appended; 5 and 6 both give format 1.
    // Values outside the table, such as 8 and -2, write nothing, but the old setting is deleted
    // even then.
    const struct {
        int old;
        std::optional<int> format;
        std::optional<int> appendStage;
    } cases[] = {
        {0, 0, {}}, {3, 3, {}}, {4, 0, 1}, {5, 1, 1}, {6, 1, 1}, {7, 2, 1}, {8, {}, {}}, {-2, {}, {}},
    };
    for (const auto& c : cases) {
        sysutil::DeleteProfileValue(kCapture, L"FileNameFormat");
        sysutil::DeleteProfileValue(kCapture, L"FileNameAppendStage");
        sysutil::WriteProfileInt(Patient::kSettingsSection, L"FileNameFormat", c.old);
        Patient::MigrateReg();
        // -100 is in no case of the table, so reading it back means that the value is absent.
        EXPECT_EQ(sysutil::GetProfileIntW(kCapture, L"FileNameFormat", -100), c.format.value_or(-100)) << c.old;
        EXPECT_EQ(sysutil::GetProfileIntW(kCapture, L"FileNameAppendStage", -100), c.appendStage.value_or(-100))
            << c.old;
        EXPECT_EQ(sysutil::GetProfileIntW(Patient::kSettingsSection, L"FileNameFormat", -100), -100) << c.old;
    }
    // Absent: nothing moves and nothing is deleted.
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"FileNameFormat", -1);
    sysutil::DeleteProfileValue(kCapture, L"FileNameFormat");
    Patient::MigrateReg();
    EXPECT_EQ(sysutil::GetProfileIntW(Patient::kSettingsSection, L"FileNameFormat", -100), -1);
    EXPECT_EQ(sysutil::GetProfileIntW(kCapture, L"FileNameFormat", -100), -100);
}

TEST_F(CaptureSettingsTest, TheValidationWalkVisitsEveryStudyRecord)
{
    scratch.write("patients/P7/05-01-2014-OB/study.xml", "<study><exam_type>OB</exam_type></study>");
    // Two folders below P8, to show that the walk goes deeper than the usual patient and study
    // levels.
    scratch.write("patients/P8/x/y/study.xml", "<study/>");
    scratch.write("patients/P8/notes.txt", "not a study");
    const std::string out = capturedStdout([&] { Patient::ValidateStudies(root() + L"P7", true, L""); });
    EXPECT_NE(out.find("Validating studies in " + scratch.path().string() + "/patients/P7 [auto fix 1]...\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("05-01-2014-OB/study.xml"), std::string::npos) << out;
    // Fixed: the record now has its ID from the folder name.
    const CEntity fixed(scratch.wide(L"/patients/P7/05-01-2014-OB/study.xml").c_str(), 0);
    EXPECT_EQ(fixed.GetValueString(L"ID"), L"05-01-2014-OB");

    const std::string deep = capturedStdout([&] { Patient::ValidateStudies(root() + L"P8", false, L""); });
    EXPECT_NE(deep.find("[auto fix 0]"), std::string::npos);
    EXPECT_NE(deep.find("x/y/study.xml"), std::string::npos) << deep;
    EXPECT_EQ(deep.find("notes.txt"), std::string::npos) << deep;
}

} // namespace
