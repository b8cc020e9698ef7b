/*
 * Checks how an exam schedule, an XML file in a shared folder, becomes the rows and item folders
 * of the worklist, and how the search panel offers that import. The fixture points the settings at
 * a shadow folder and answers message boxes from a queue. A test writes a schedule, obtains the
 * provider and imports, then reads through the provider or straight from TolvaneWorklist_Index. An
 * import replaces the earlier items instead of adding to them.
 */
#include "IndexFixture.h"

#include "Patient/CTolvaneSearchDlg.h"
#include "Patient/CTolvaneWorklistProvider.h"
#include "Patient/TolvaneSchedule.h"
#include "Patient/WorklistSources.h"
#include "platform/Utf8.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/sysutil.h"

#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <utime.h>

namespace {

class TolvaneWorklistTest : public IndexTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because shadow() lies in the scratch folder and the settings
        // are written on top of its setup.
        IndexTest::SetUp();
        COleDateTime::SetClock(fixedNow);
        std::filesystem::create_directories(shadow());
        sysutil::WriteProfileStringW(Patient::kSettingsSection, L"ShadowPath", platform::fromUtf8(shadow().string()).c_str());
        sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableExamSharing", 1);
        // Plays the user: the text is recorded and the next queued answer returned. With the queue
        // empty the answer is IDNO, so an unexpected question neither blocks the test nor agrees
        // to an import.
        platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& request) {
            questions.push_back(request.text);
            if (answers.empty())
                return IDNO;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        // The answerer captured this, so it is removed while the fixture still exists. The
        // providers are shared beyond the test body and are released before the base class tears
        // down.
        platform::gui::setMessageBoxAnswerer(nullptr);
        ReleaseWorklistProviders();
        IndexTest::TearDown();
    }

    std::filesystem::path shadow() const { return scratch.path() / "shadow"; }

    // A schedule of the exams (each the attributes and child elements of
    // one element), last written 5 March 2015 14:07:09 local time.
    void writeSchedule(const std::string& exams)
    {
        const auto file = shadow() / "Schedule.xml";
        // The stream is a temporary and closes at the end of this statement. The last write thus
        // comes before utime; a later one would overwrite the time set there.
        std::ofstream(file) << "<?xml version=\"1.0\"?>\n<worklist>" << exams << "</worklist>\n";
        std::tm local{};
        // std::tm counts years from 1900 and months from 0, so 115 and 2 mean March 2015. With
        // tm_isdst at -1, mktime works out daylight saving itself.
        local.tm_year = 115;
        local.tm_mon = 2;
        local.tm_mday = 5;
        local.tm_hour = 14;
        local.tm_min = 7;
        local.tm_sec = 9;
        local.tm_isdst = -1;
        const utimbuf times{std::mktime(&local), std::mktime(&local)};
        ASSERT_EQ(0, utime(file.c_str(), &times));
    }

    std::size_t entries(const std::filesystem::path& folder) const
    {
        std::size_t count = 0;
        std::error_code error;
        // Errors land in the error code instead of being thrown, so a folder that does not exist
        // counts as 0 entries.
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            ++count;
        return count;
    }

    std::deque<int> answers;
    std::vector<std::wstring> questions;
};

constexpr const char* kTwoExams =
    "<exam Patient_ID='T1' Patient_Name='Doe, Jane' Accession_ID='AC1' Exam_Type='OB'>"
    "<LMP year='2012' month='12' day='1'/><DOB year='1980' month='4' day='2'/>"
    "<Start_Date year='2013' month='3' day='7' hour='10' minute='30' second='0'/></exam>"
    "<exam Patient_ID='T2' Patient_LastName='Roe' Patient_FirstName='Ann' Accession_ID='AC2' Exam_Type='ob'/>";

} // namespace

// When a first or last name is given, the full name is composed from the parts and the text in
// full is ignored; Ann and Roe are joined by two blanks because the middle name between them is
// empty. With full alone, a comma means the last name comes first. Without a comma the first word
// is the first name and the last word the last name, so Jane alone serves as both.
TEST(TolvaneNamesTest, NamesOfAnExam)
{
    const struct {
        const wchar_t* first;
        const wchar_t* middle;
        const wchar_t* last;
        const wchar_t* full;
        TolvaneNames names;
    } cases[] = {
        {L"", L"", L"", L"Doe, Jane", {L"Jane", L"", L"Doe", L"Doe, Jane"}},
        {L"", L"", L"", L"Jane Mary Doe", {L"Jane", L"Mary", L"Doe", L"Jane Mary Doe"}},
        {L"", L"", L"", L"Jane", {L"Jane", L"", L"Jane", L"Jane"}},
        {L"", L"", L"", L"Jane  Doe", {L"Jane", L"Doe", L"Doe", L"Jane  Doe"}},
        {L"Ann", L"", L"Roe", L"ignored", {L"Ann", L"", L"Roe", L"Ann  Roe"}},
        {L"", L"", L"Roe", L"", {L"", L"", L"Roe", L"Roe"}},
    };
    for (const auto& c : cases) {
        const TolvaneNames names = TolvaneExamNames(c.first, c.middle, c.last, c.full);
        EXPECT_EQ(c.names.first, names.first) << platform::toUtf8(c.full);
        EXPECT_EQ(c.names.middle, names.middle) << platform::toUtf8(c.full);
        EXPECT_EQ(c.names.last, names.last) << platform::toUtf8(c.full);
        EXPECT_EQ(c.names.full, names.full) << platform::toUtf8(c.full);
    }
    // The match is exact and depends on case: OB gives its own type, while ob falls to Pelvic like
    // the other texts.
    for (const auto& [scheduled, type] : {std::pair{L"OB", L"OB 1st Trimester"}, std::pair{L"ob", L"Pelvic"},
                                          std::pair{L"Gyn", L"Pelvic"}, std::pair{L"", L"Pelvic"}})
        EXPECT_EQ(std::wstring(type), TolvaneExamType(scheduled)) << platform::toUtf8(scheduled);
}

// T1 carries dates and T2 none, which shows the defaults: T2's studytime is day zero, 1899-12-30,
// and its study has no ob_info.
TEST_F(TolvaneWorklistTest, TheScheduleBecomesTheWorklist)
{
    writeSchedule(kTwoExams);
    const auto provider = std::dynamic_pointer_cast<CTolvaneWorklistProvider>(GetWorklistProvider());
    ASSERT_TRUE(provider);
    EXPECT_EQ(2, ImportTolvaneSchedule());
    EXPECT_TRUE(std::filesystem::exists(shadow() / ".backup/Schedule_20150305_140709.xml"));
    EXPECT_EQ("T1|Jane|Doe|OB 1st Trimester|2013-03-07|OB\nT2|Ann|Roe|Pelvic|1899-12-30|ob\n",
              sqlite("SELECT pid,fname,lname,exam_type,studytime,proc_description FROM TolvaneWorklist_Index "
                     "ORDER BY pid"));
    ASSERT_EQ(2, provider->GetCount());
    // The order of the rows is not relied on, so T1 is looked up; with two rows the other one is 1
    // - first.
    const int first = provider->GetValue(0, IndexValue(L"pid")).text() == L"T1" ? 0 : 1;
    CEntity patient, study;
    provider->FillRecords(first, patient, study, 0);
    EXPECT_EQ(L"F", patient.GetValueString(L"Sex", L""));
    EXPECT_EQ(L"Doe, Jane", patient.GetValueString(L"Name", L""));
    EXPECT_EQ(L"T1", patient.GetValueString(L"ID", L""));
    EXPECT_EQ(COleDateTime(1980, 4, 2, 0, 0, 0), patient.GetValueDateTime(L"DOB"));
    EXPECT_FALSE(patient.GetValueEntity(L"DOB", false).HasAttribute(L"hour")) << "dates are date-only";
    EXPECT_EQ(L"AC1", study.GetValueString(L"AccessionID", L""));
    EXPECT_EQ(1, study.GetValueEntity(L"AccessionID", false).GetAttributeInt(L"fixed", 0));
    EXPECT_EQ(L"OB 1st Trimester", study.GetValueString(L"selected_application", L""));
    EXPECT_EQ(L"OB", study.GetValueString(L"exam_type_imported", L""));
    EXPECT_EQ(L"LMP", study.GetValueString(L"ob_info/ga_and_edd_derived_from", L""));
    EXPECT_EQ(COleDateTime(2012, 12, 1, 0, 0, 0), study.GetValueDateTime(L"ob_info/lmp"));
    EXPECT_FALSE(study.GetValueEntity(L"Start_Date", false).HasAttribute(L"hour"));
    CEntity secondPatient, secondStudy;
    provider->FillRecords(1 - first, secondPatient, secondStudy, 0);
    EXPECT_FALSE(secondStudy.GetValueEntity(L"ob_info", false).IsValid());

    // The same file again: its copy stays the one copy, the items are new.
    EXPECT_EQ(2, ImportTolvaneSchedule());
    // The copy is named after the file's time, so an unchanged time gives the same name again. The
    // item folders number 2 and not 4 below, since those of the first import are gone.
    EXPECT_EQ(1u, entries(shadow() / ".backup"));
    EXPECT_EQ("2\n", sqlite("SELECT count(*) FROM TolvaneWorklist_Index"));
    EXPECT_EQ(2u, entries(scratch.path() / "patients/.Tolvaneworklist_lut"));

    // Without a schedule the worklist is emptied.
    std::filesystem::remove(shadow() / "Schedule.xml");
    EXPECT_EQ(0, ImportTolvaneSchedule());
    EXPECT_EQ("0\n", sqlite("SELECT count(*) FROM TolvaneWorklist_Index"));
    EXPECT_EQ(0, provider->GetCount());
}

// All the items are made in one quick run under the clock the fixture sets, so folder names or
// instance IDs made from the time alone would collide and items would overwrite each other.
TEST_F(TolvaneWorklistTest, ExamsImportedInOneLoopKeepFoldersOfTheirOwn)
{
    std::string exams;
    for (int i = 0; i < 50; ++i)
        exams += "<exam Patient_ID='P" + std::to_string(i) + "' Patient_Name='Doe'/>";
    writeSchedule(exams);
    ASSERT_TRUE(GetWorklistProvider());
    EXPECT_EQ(50, ImportTolvaneSchedule());
    EXPECT_EQ(50u, entries(scratch.path() / "patients/.Tolvaneworklist_lut"));
    EXPECT_EQ("50\n", sqlite("SELECT count(DISTINCT instanceid) FROM TolvaneWorklist_Index"));
}

// Both prefixes must match: A with R finds A1 and A_, but not A2, whose last name is Doe. The
// underscore is taken literally; as a wildcard, A_ would find three rows instead of one.
TEST_F(TolvaneWorklistTest, AQueryJoinsItsPrefixes)
{
    writeSchedule("<exam Patient_ID='A1' Patient_LastName='Roe'/><exam Patient_ID='A2' Patient_LastName='Doe'/>"
                  "<exam Patient_ID='B1' Patient_LastName='Roe'/><exam Patient_ID='A_' Patient_LastName='Roe'/>");
    const auto provider = GetWorklistProvider();
    ASSERT_TRUE(provider);
    ASSERT_EQ(4, ImportTolvaneSchedule());
    const struct {
        const wchar_t* pid;
        const wchar_t* lname;
        int count;
    } cases[] = {{L"A", L"R", 2}, {L"A_", L"", 1}, {L"", L"Roe", 3}, {L"x' OR '1'='1", L"", 0}};
    for (const auto& c : cases) {
        CEntity query = queryOf(c.pid);
        query.SetValue(L"lname", CEntityValue(c.lname));
        provider->Query(query);
        ASSERT_TRUE(runQtUntil([&] { return !provider->IsProcessing(); }));
        EXPECT_EQ(c.count, provider->GetCount()) << platform::toUtf8(c.pid);
    }
}

TEST_F(TolvaneWorklistTest, ThePanelAsksAtOnce)
{
    writeSchedule(kTwoExams);
    const auto provider = GetWorklistProvider();
    ASSERT_TRUE(provider);
    ASSERT_EQ(2, ImportTolvaneSchedule());
    // A new schedule written in the same second as the one copied before.
    writeSchedule("<exam Patient_ID='N1'/>");
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 400, 100), nullptr, 0));
    {
        answers = {IDNO};
        CTolvaneSearchDlg panel;
        ASSERT_TRUE(panel.Create(&host));
        ASSERT_EQ(1u, questions.size());
        EXPECT_EQ(L"Check for new worklist? This will replace all old worklist items.\nDo you want to continue?",
                  questions[0]);
        EXPECT_EQ("2\n", sqlite("SELECT count(*) FROM TolvaneWorklist_Index")) << "No keeps today's items";
        // Enter on the button moves the focus on and does not search.
        CWnd* button = panel.GetDlgItem(CTolvaneSearchDlg::kSearchButton);
        ASSERT_NE(nullptr, button);
        button->SetFocus();
        // The message goes straight to PreTranslateMessage, whose true result means it was
        // consumed. The count of questions staying at 1 shows that no search began.
        MSG enter{};
        enter.hwnd = button->GetSafeHwnd();
        enter.message = WM_KEYDOWN;
        enter.wParam = VK_RETURN;
        EXPECT_TRUE(panel.PreTranslateMessage(&enter));
        EXPECT_EQ(1u, questions.size());
        panel.DestroyWindow();
    }
    {
        answers = {IDYES};
        CTolvaneSearchDlg panel;
        ASSERT_TRUE(panel.Create(&host));
        EXPECT_EQ("N1\n", sqlite("SELECT pid FROM TolvaneWorklist_Index"));
        // The index holds N1 as soon as Create returns, while the provider's rows may still be
        // loading, so the event loop has to run first.
        ASSERT_TRUE(runQtUntil([&] { return !provider->IsProcessing() && provider->GetCount() == 1; }));
        panel.DestroyWindow();
    }
    host.DestroyWindow();
}
