/*
 * Checks how a study ID is taken apart and how a study.xml is validated and repaired. The ID is
 * also the name of the study's folder, so a repair can rebuild a missing ID, date and exam type
 * from the path. The validation tests build a patient folder in a scratch folder, run the check
 * with its output captured, and then compare the printed text, the answer and the file on disk.
 * The answer alone does not tell whether fields are missing, so the tests look at the text and the
 * file as well.
 */
#include "commonui/utilsOrvena.h"

#include "foundation/CEntity.h"
#include "platform/ScratchFolder.h"
#include "platform/SystemTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(StudyIdTest, ParsesMonthDayYearAndExamType)
{
    // The order is month, day, year, exam type. Empty parts are skipped and parts after the fourth
    // are ignored, so "-03--09-2014-Abdomen-extra" reads as 03, 09, 2014, Abdomen. February 30
    // fails as a date, but the exam type is still handed out.
    const struct {
        const wchar_t* id;
        bool valid;
        int year, month, day;
        const wchar_t* examType;
    } cases[] = {
        {L"03-09-2014-Cardiac", true, 2014, 3, 9, L"Cardiac"},
        {L"-03--09-2014-Abdomen-extra", true, 2014, 3, 9, L"Abdomen"},
        {L"02-30-2014-Cardiac", false, 0, 0, 0, L"Cardiac"},
        {L"xx-09-2014-Vascular", false, 0, 0, 0, L"Vascular"},
    };
    for (const auto& c : cases) {
        // Starts as a valid date with a time of day, so a value left over from before the call
        // would be noticed: the hour must become 0, and a bad ID must make the date invalid.
        COleDateTime date(2001, 1, 1, 5, 5, 5);
        CString examType;
        EXPECT_EQ(utilsOrvena::ParseStudyID(c.id, date, examType), c.valid) << c.id;
        EXPECT_EQ(examType.str(), c.examType);
        if (c.valid) {
            EXPECT_EQ(date.GetYear(), c.year);
            EXPECT_EQ(date.GetMonth(), c.month);
            EXPECT_EQ(date.GetDay(), c.day);
            EXPECT_EQ(date.GetHour(), 0);
        } else {
            EXPECT_NE(date.GetStatus(), COleDateTime::valid) << c.id;
        }
    }
}

TEST(StudyIdTest, FewerThanFourPartsTouchNothing)
{
    COleDateTime date(2001, 1, 1, 5, 5, 5);
    CString examType(L"kept");
    EXPECT_FALSE(utilsOrvena::ParseStudyID(L"03-09-2014", date, examType));
    // Three dashes too many do not help: with the empty parts skipped, "03--09-2014-" has only
    // three parts, and both outputs keep their old values.
    EXPECT_FALSE(utilsOrvena::ParseStudyID(L"03--09-2014-", date, examType));
    EXPECT_EQ(examType.str(), L"kept");
    EXPECT_EQ(date.GetYear(), 2001);
    EXPECT_EQ(date.GetSecond(), 5);
}

// A patient folder holding one study folder with its files.
class StudyValidation : public ::testing::Test {
protected:
    // Stores study.xml under the patient folder and returns its path. The folder name matters,
    // because a repair reads the study ID from it.
    fs::path studyFile(const std::string& studyFolder, const std::string& xml)
    {
        // store takes a path relative to the scratch folder, so the root and the separator after
        // it are cut off: with a root of 6 characters, substr starts at 7, at "patients/...".
        const fs::path folder = scratch.path() / "patients" / "Doe_John" / studyFolder;
        return scratch.store((folder / "study.xml").string().substr(scratch.path().string().size() + 1), xml);
    }
    // One byte is enough, because image files are counted by name and their content is not read as
    // an image.
    void touch(const fs::path& file) { std::ofstream(file) << "x"; }

    // Runs the check and answers what it printed.
    std::string validate(const fs::path& file, bool fix, bool& answer, const std::wstring& backup = L"")
    {
        // Googletest allows one capture of stdout at a time, so it has to be ended within this
        // same call before a test validates again.
        testing::internal::CaptureStdout();
        answer = utilsOrvena::ValidateStudy(file.wstring(), fix, backup);
        return testing::internal::GetCapturedStdout();
    }

    ScratchFolder scratch;
};

TEST_F(StudyValidation, CompleteStudyIsLeftAlone)
{
    // The folder holds no images although the count says 2. A count that is not zero is left as it
    // is, so neither mode prints or writes anything.
    const std::string xml = "<study><ID>03-09-2014-Cardiac</ID><time day=\"9\" month=\"3\" year=\"2014\" hour=\"10\" minute=\"0\" second=\"0\"/>"
                            "<exam_type>Cardiac</exam_type><imagecount>2</imagecount></study>";
    const fs::path file = studyFile("03-09-2014-Cardiac", xml);
    for (bool fix : {false, true}) {
        bool answer = true;
        EXPECT_EQ(validate(file, fix, answer), "");
        EXPECT_FALSE(answer);
        // Compared byte by byte, so even rewriting the file with the same content in another
        // layout would fail.
        EXPECT_EQ(readFileBytes(file), xml);
    }
}

TEST_F(StudyValidation, CheckModeReportsWithoutWriting)
{
    const std::string xml = "<study><imagecount>0</imagecount></study>";
    const fs::path file = studyFile("03-09-2014-Cardiac", xml);
    // An image beside a count of 0 is not mentioned in check mode; only the three missing fields
    // are printed.
    touch(file.parent_path() / "a.png");
    bool answer = true;
    const std::string printed = validate(file, false, answer);
    const std::string path = file.string();
    EXPECT_EQ(printed, "\tMandatory study ID is absent in " + path + ".\n\tMandatory study date is absent in " + path
                  + ".\n\tMandatory exam type is absent in " + path + ".\n");
    // The answer is false although three fields are missing, so in this mode a caller learns of
    // them from the printed text.
    EXPECT_FALSE(answer);
    EXPECT_EQ(readFileBytes(file), xml);
}

TEST_F(StudyValidation, MissingStudyFileIsReportedNotWritten)
{
    const fs::path file = scratch.path() / "patients/Doe_John/03-09-2014-Cardiac/study.xml";
    fs::create_directories(file.parent_path());
    bool answer = false;
    const std::string printed = validate(file, false, answer);
    // Unlike missing fields, a missing study.xml in a study folder makes the check answer true.
    EXPECT_TRUE(answer);
    EXPECT_NE(printed.find("\tStudy file " + file.string() + " is missing.\n"), std::string::npos) << printed;
    EXPECT_FALSE(fs::exists(file));

    // This path does not exist either and the repair is switched on, yet the answer is false: it
    // names no study.xml inside a study folder.
    EXPECT_FALSE(utilsOrvena::ValidateStudy(scratch.wide(L"/patients/other.xml"), true, L""));
}

TEST_F(StudyValidation, RepairFillsFieldsFromTheFolderAndBacksUpThePatient)
{
    // ID, date, exam type and count are absent, while the two instance IDs are there to show that
    // the repair removes them.
    const std::string xml = "<study><SeriesInstanceID>1.2.3</SeriesInstanceID><InstanceID>4.5</InstanceID></study>";
    const fs::path file = studyFile("03-09-2014-Cardiac", xml);
    for (const char* name : {"a.PNG", "b.jpg", "c.avi", "d.rf", "notes.txt"})
        touch(file.parent_path() / name);
    // A folder with an image's name is not counted, and neither is notes.txt. That leaves four
    // files, with a.PNG counted despite its capitals.
    fs::create_directories(file.parent_path() / "folder.png");
    fs::create_directories(scratch.path() / "backup");

    bool answer = false;
    const SYSTEMTIME before = platform::GetLocalTime();
    const std::string printed = validate(file, true, answer, scratch.wide(L"/backup"));
    EXPECT_TRUE(answer);
    // Each line is searched for separately, so neither their order nor other output matters.
    for (const std::string& line : std::vector<std::string>{"\t\tSet study ID to 03-09-2014-Cardiac: success\n",
                                   "\t\tSet study date to 3/9/2014: success\n",
                                   "\t\tSet exam type to Cardiac: success\n",
                                   "\t\tAuto fixing image count to 4 for " + file.string() + "\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "\nin\n" << printed;

    // Read back from disk, so the checks cover what was saved and not what was printed.
    CEntity study(file.wstring().c_str(), 0);
    EXPECT_EQ(study.GetValueString(L"ID"), L"03-09-2014-Cardiac");
    EXPECT_EQ(study.GetValueString(L"exam_type"), L"Cardiac");
    EXPECT_EQ(study.GetValueInt(L"imagecount", 0), 4);
    const COleDateTime time = study.GetValueDateTime(L"time");
    EXPECT_EQ(time.GetYear(), 2014);
    EXPECT_EQ(time.GetMonth(), 3);
    EXPECT_EQ(time.GetDay(), 9);
    // The date comes from the ID, but the time of day is the clock's at the moment of repair. One
    // minute of delay is allowed, and the remainder handles midnight: 23:59 is minute 1439, and
    // (1439 + 1) % 1440 is 0.
    const int minuteOfDay = time.GetHour() * 60 + time.GetMinute();
    const int minuteBefore = before.wHour * 60 + before.wMinute;
    EXPECT_TRUE(minuteOfDay == minuteBefore || minuteOfDay == (minuteBefore + 1) % 1440);
    EXPECT_EQ(study.GetValueString(L"SeriesInstanceID"), L"");
    EXPECT_EQ(study.GetValueString(L"InstanceID"), L"");

    // The backup holds the patient folder as it was before the repair.
    EXPECT_EQ(readFileBytes(scratch.path() / "backup/Doe_John/03-09-2014-Cardiac/study.xml"), xml);
    EXPECT_TRUE(fs::exists(scratch.path() / "backup/Doe_John/03-09-2014-Cardiac/a.PNG"));
}

TEST_F(StudyValidation, RepairWithoutAStudyIdFallsBackToGenericAndToday)
{
    // The folder name has fewer than four parts, so it can serve as the ID but yields no date or
    // exam type. The count of 0 is right for a folder without images.
    const fs::path file = studyFile("unnamed", "<study><imagecount>0</imagecount></study>");
    bool answer = false;
    const SYSTEMTIME before = platform::GetLocalTime();
    // The backup folder does not exist. The repair goes ahead all the same, and the folder is not
    // created.
    const std::string printed = validate(file, true, answer, scratch.wide(L"/no-backup"));
    const SYSTEMTIME after = platform::GetLocalTime();
    EXPECT_TRUE(answer);
    EXPECT_EQ(printed.find("Auto fixing image count"), std::string::npos);
    CEntity study(file.wstring().c_str(), 0);
    EXPECT_EQ(study.GetValueString(L"ID"), L"unnamed");
    EXPECT_EQ(study.GetValueString(L"exam_type"), L"Generic");
    // Today: the day the repair began or, past midnight, the next.
    const COleDateTime time = study.GetValueDateTime(L"time");
    const auto onDay = [&](const SYSTEMTIME& day) { return time.GetYear() == day.wYear && time.GetDay() == day.wDay; };
    EXPECT_TRUE(onDay(before) || onDay(after)) << time.GetYear() << " day " << time.GetDay();
    EXPECT_FALSE(fs::exists(scratch.path() / "no-backup"));
}

} // namespace
