/*
 * Pins how master IDs turn into folder names and paths, how study IDs and generated patient IDs
 * are built, and how a patient's studies are listed. The path functions work below the folder that
 * root() gives, and the listing test reads study folders saved there. Tests whose result depends
 * on the current time set the clock to fixedNow first, so their expected texts are constants.
 */
#include "PatientStoreFixture.h"

#include "platform/ProfileStore.h"
#include "sysutil/sysutil.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

using FolderNamesTest = PatientStoreTest;

TEST_F(FolderNamesTest, ForbiddenCharactersBecomeUnderscoresTrimmedAtTheEnds)
{
    // Forbidden characters and the tab become underscores first, then underscores are cut from
    // both ends: "/a:b*c/" turns into "_a_b_c_" and then "a_b_c". Spaces are not trimmed, so " x?"
    // keeps its leading one. An ID made up of forbidden characters ends up empty.
    const struct {
        std::wstring masterId;
        std::wstring folder;
    } cases[] = {
        {L"/a:b*c/", L"a_b_c"},
        {L" x?", L" x"},
        {L"a/b:c", L"a_b_c"},
        {L"__a__", L"a"},
        {L"tab\there", L"tab_here"},
        {L"<>:\"/\\|?*", L""},
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SanitizeFolderName(c.masterId), c.folder) << c.masterId;
        EXPECT_EQ(MakeFolderName(c.masterId), c.folder) << c.masterId;
    }
}

TEST_F(FolderNamesTest, NoMasterIdNamesTheRootItsParentOrAReservedEntry)
{
    for (const wchar_t* masterId : {L"???", L"", L".", L"..", L"/../", L".~default", L"index.mdb",
                                    L"examinfo_lists.xml", L".~PandavoTempPath", L".~DicomObjects"})
        EXPECT_EQ(CreatePatientPath(masterId, true), L"") << masterId;
    EXPECT_EQ(CreatePatientPath(L"/a:b*c/", false), root() + L"a_b_c");
    // With true the path ends in a slash, with false it does not.
    EXPECT_EQ(CreatePatientPath(L"P1", true), root() + L"P1/");
}

TEST_F(FolderNamesTest, StudyIdHoldsMonthDayFullYearAndExamType)
{
    EXPECT_EQ(StudyID(COleDateTime(1999, 12, 31, 23, 0, 0), L"OB"), L"12-31-1999-OB");
    COleDateTime::SetClock(fixedNow);
    // A time that is not valid is replaced by the clock's date.
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(StudyID(invalid, L"Abdomen"), L"03-07-2013-Abdomen");

    CEntity study(L"study");
    study.SetValueDateTime(L"time", COleDateTime(2014, 3, 15, 10, 0, 0), 1, 1, 0);
    EXPECT_EQ(CreateStudyPath(L"/p", L"OB", study, nullptr), L"/p/03-15-2014-OB");
    EXPECT_EQ(CreateStudyPath(L"/p", L"OB", study, L"/study.xml"), L"/p/03-15-2014-OB/study.xml");
}

TEST_F(FolderNamesTest, GeneratedMasterIdsFollowTheSetting)
{
    COleDateTime::SetClock(fixedNow);
    // The day comes first here, while StudyID puts the month first.
    EXPECT_EQ(Patient::GeneratePatientID(), L"PID_07-03-2013_09-08-05-042");

    sysutil::WriteProfileInt(Patient::kSettingsSection, L"UseGuidPid", 1);
    const std::wstring guid = Patient::GeneratePatientID();
    // Letters must be upper case except in the third group, where they must be lower case.
    const std::wregex format(L"\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    EXPECT_TRUE(std::regex_match(guid, format)) << guid;
    EXPECT_NE(Patient::GeneratePatientID(), guid);
}

TEST_F(FolderNamesTest, StudiesAreListedByTimeAndPickedByIndex)
{
    const std::wstring patient = root() + L"P1";
    const std::wstring later = saveStudy(patient, COleDateTime(2014, 5, 1, 8, 0, 0), L"OB");
    const std::wstring earlier = saveStudy(patient, COleDateTime(2012, 1, 2, 8, 0, 0), L"Abdomen");
    // Neither folder may be listed: one has no study.xml, the other a time with year 0.
    scratch.write("patients/P1/no-record/readme.txt", "x");
    scratch.write("patients/P1/bad-time/study.xml", "<study><time year=\"0\"/></study>");

    EXPECT_EQ(GetStudyByIndex(patient, 0), earlier + L"/");
    EXPECT_EQ(GetStudyByIndex(patient, 1), later + L"/");
    // An index of -1 picks the latest study; one past the end gives an empty text.
    EXPECT_EQ(GetStudyByIndex(patient, -1), later + L"/");
    EXPECT_EQ(GetStudyByIndex(patient, 2), L"");
    EXPECT_EQ(GetStudyByIndex(root() + L"nobody", -1), L"");

    // Two studies of one time are both listed.
    const std::wstring sameTime = saveStudy(patient, COleDateTime(2014, 5, 1, 8, 0, 0), L"Cardiac");
    std::multimap<COleDateTime, std::wstring> studies;
    GetStudies(patient, studies);
    ASSERT_EQ(studies.size(), 3u);
    std::set<std::wstring> together;
    // The order of studies with equal times is left open, so they are compared as a set.
    const auto range = studies.equal_range(COleDateTime(2014, 5, 1, 8, 0, 0));
    for (auto it = range.first; it != range.second; ++it)
        together.insert(it->second);
    EXPECT_EQ(together, (std::set<std::wstring>{later + L"/", sameTime + L"/"}));
    EXPECT_EQ(studies.begin()->second, earlier + L"/");
    EXPECT_EQ(GetStudyByIndex(patient, 3), L"");
    EXPECT_EQ(FormatIndexDate(COleDateTime(2014, 5, 1, 8, 0, 0)), L"05/01/2014");
    COleDateTime null;
    null.SetStatus(COleDateTime::null);
    EXPECT_EQ(FormatIndexDate(null), L"00:00");
}

} // namespace
