/*
 * Checks how the pregnancy dates follow from one another and how an earlier study's dating is
 * carried into a new one. The calculations take the LMP, the EDD or the age in days as known and
 * work out the others with a duration read from the settings, 280 days unless a test changes it.
 * The carry-forward tests save studies on disk under a fixed clock, let CarryForwardOBData pick
 * one and compare the ob_info it puts into an unsaved study. Their expected dates rest on the same
 * 280 days.
 */
#include "PatientStoreFixture.h"

#include "Patient/PatientObstetrics.h"
#include "platform/FileName.h"
#include "sysutil/sysutil.h"

#include <functional>

namespace {

using ObstetricDatesTest = PatientStoreTest;

COleDateTime obDay(int year, int month, int day)
{
    return COleDateTime(year, month, day, 0, 0, 0);
}

COleDateTime obStatus(COleDateTime::DateTimeStatus status)
{
    COleDateTime date;
    date.SetStatus(status);
    return date;
}

// Used for failure messages. The seconds are printed beside the day because two dates that differ
// by a fraction of a minute would otherwise read the same, and a date that isn't valid shows its
// status number instead.
std::wstring obText(const COleDateTime& date)
{
    return date.GetStatus() == COleDateTime::valid ? date.FormatDate() + L" " + std::to_wstring(date.GetSecond())
                                                    : L"status " + std::to_wstring(date.GetStatus());
}

TEST_F(ObstetricDatesTest, AgesAndDatesFollowFromWhicheverIsKnown)
{
    const COleDateTime preset = obDay(2000, 1, 1);
    // A row's compute gets the age and one date by reference, and both are compared afterwards.
    // Rows whose function takes no age, or takes it as input, set ga themselves, because the loop
    // starts it at 99.
    const struct {
        const char* what;
        std::function<void(int&, COleDateTime&)> compute; // ga and the computed date
        int ga;
        COleDateTime date;
    } cases[] = {
        {"LMP on the day", [](int& ga, COleDateTime& edd) { Patient::CalculateFromLMP(obDay(2014, 1, 1), obDay(2014, 1, 1), ga, edd); },
         0, obDay(2014, 10, 8)},
        {"LMP after the day", [](int& ga, COleDateTime& edd) { Patient::CalculateFromLMP(obDay(2014, 1, 2), obDay(2014, 1, 1), ga, edd); },
         -1, obDay(2014, 10, 9)},
        {"no LMP", [](int& ga, COleDateTime& edd) { Patient::CalculateFromLMP(obStatus(COleDateTime::null), obDay(2014, 1, 1), ga, edd); },
         -1, obStatus(COleDateTime::null)},
        {"one day less 0.4 s", [](int& ga, COleDateTime& edd) {
             // The age is rounded, not cut: from 0.4 seconds past midnight to the next midnight is
             // 0.999995 of a day, and the result is 1 where truncation would give 0.
             Patient::CalculateFromLMP(obDay(2014, 1, 1) + 0.4 / 86400.0, obDay(2014, 1, 2), ga, edd);
         },
         1, obDay(2014, 10, 8)},
        {"EDD", [](int& ga, COleDateTime& lmp) { Patient::CalculateFromEDD(obDay(2014, 10, 8), obDay(2014, 3, 15), ga, lmp); },
         73, obDay(2014, 1, 1)},
        {"EDD before its LMP's day", [](int& ga, COleDateTime& lmp) { Patient::CalculateFromEDD(obDay(2014, 10, 8), obDay(2013, 12, 31), ga, lmp); },
         -1, obDay(2014, 1, 1)},
        {"invalid EDD", [&preset](int& ga, COleDateTime& lmp) {
             // An invalid EDD sets the age to -1 but leaves the LMP as the caller had it. The
             // preset date makes that visible. A null LMP above behaves differently, as its EDD
             // comes back null.
             lmp = preset;
             Patient::CalculateFromEDD(obStatus(COleDateTime::invalid), obDay(2014, 3, 15), ga, lmp);
         },
         -1, preset},
        {"GA 70 on 15 March", [](int& ga, COleDateTime& lmp) {
             // Two dates come out of this call but the row has room for one, so the EDD is checked
             // here. 15 March less 70 days is 4 January, and 280 days after that is 11 October.
             COleDateTime edd;
             ga = 70;
             Patient::CalculateFromGA(ga, obDay(2014, 3, 15), edd, lmp);
             EXPECT_EQ(edd, obDay(2014, 10, 11));
         },
         70, obDay(2014, 1, 4)},
        {"negative GA", [&preset](int& ga, COleDateTime& lmp) {
             COleDateTime edd = preset;
             lmp = preset;
             // With a negative age neither date is written, so both must still hold the preset
             // afterwards.
             ga = -3;
             Patient::CalculateFromGA(ga, obDay(2014, 3, 15), edd, lmp);
             EXPECT_EQ(edd, preset);
         },
         -3, preset},
        {"start type 3", [](int& ga, COleDateTime& start) {
             ga = 0;
             // A day 5 transfer lies 19 days after the LMP, 14 to the retrieval and 5 more, which
             // takes 1 January to 20 January.
             Patient::LMPToStartDate(obDay(2014, 1, 1), Day5Transfer, start);
         },
         0, obDay(2014, 1, 20)},
        {"start type 7", [](int& ga, COleDateTime& start) {
             ga = 0;
             // A start type outside the known ones adds no days, so the start date equals the LMP.
             Patient::LMPToStartDate(obDay(2014, 1, 1), static_cast<OBStartDate>(7), start);
         },
         0, obDay(2014, 1, 1)},
        {"LMP of an oocyte retrieval", [](int& ga, COleDateTime& lmp) {
             ga = 0;
             // The way back subtracts the same offsets: 14 days for a retrieval, and 17 for the
             // day 3 transfer in the next row.
             Patient::StartDateToLMP(obDay(2014, 1, 15), OocyteRetrieval, lmp);
         },
         0, obDay(2014, 1, 1)},
        {"LMP of a day 3 transfer", [](int& ga, COleDateTime& lmp) {
             ga = 0;
             Patient::StartDateToLMP(obDay(2014, 1, 18), Day3Transfer, lmp);
         },
         0, obDay(2014, 1, 1)},
    };
    for (const auto& c : cases) {
        // Starting values that no row expects, so a result the function failed to write can't pass
        // by chance.
        int ga = 99;
        COleDateTime date = obDay(1999, 9, 9);
        c.compute(ga, date);
        EXPECT_EQ(ga, c.ga) << c.what;
        EXPECT_EQ(date, c.date) << c.what << ": " << obText(date) << " for " << obText(c.date);
    }
}

TEST_F(ObstetricDatesTest, TheGestationalDurationIsReadOnEveryCall)
{
    // 266 is 14 days short of 280, so both EDDs come 14 days earlier and the LMP worked out from
    // an EDD comes 14 days later. Writing 280 back must show in the very next call, which a value
    // cached at first use would fail.
    sysutil::WriteProfileInt(L"Settings\\Measurements", L"GestationalDuration", 266);
    int ga = 0;
    COleDateTime edd;
    COleDateTime lmp;
    Patient::CalculateFromLMP(obDay(2014, 1, 1), obDay(2014, 1, 1), ga, edd);
    EXPECT_EQ(edd, obDay(2014, 10, 8) - 14.0);
    Patient::CalculateFromGA(70, obDay(2014, 3, 15), edd, lmp);
    EXPECT_EQ(edd, obDay(2014, 10, 11) - 14.0);
    Patient::CalculateFromEDD(obDay(2014, 10, 8), obDay(2014, 3, 15), ga, lmp);
    EXPECT_EQ(lmp, obDay(2014, 1, 15));
    sysutil::WriteProfileInt(L"Settings\\Measurements", L"GestationalDuration", 280);
    Patient::CalculateFromLMP(obDay(2014, 1, 1), obDay(2014, 1, 1), ga, edd);
    EXPECT_EQ(edd, obDay(2014, 10, 8));
}

// A patient with earlier studies, the clock at 7 March 2013.
class CarryForwardTest : public PatientStoreTest {
protected:
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        COleDateTime::SetClock(fixedNow);
        patient = savePatient(L"P1", L"P1", L"One");
    }

    // A study of the patient at that time with that dating; its file path.
    std::wstring studyWithOb(const COleDateTime& time, const std::wstring& from, int ga, const COleDateTime& lmp,
                             const COleDateTime& edd, const std::wstring& examType = L"OB")
    {
        // The study has to be on disk before its dating can be added, so it is saved first, opened
        // again from its study.xml and saved a second time with the ob_info.
        const std::wstring folder = saveStudy(root() + L"P1", time, examType);
        CEntity study((folder + L"/study.xml").c_str(), 0);
        CEntity ob = study.GetValueEntity(L"ob_info", true);
        ob.SetValue(L"ga_and_edd_derived_from", CEntityValue(from));
        ob.SetValue(L"ga", ga);
        ob.SetValueDateTime(L"lmp", lmp, 1, 0, 1);
        ob.SetValueDateTime(L"edd", edd, 1, 0, 1);
        study.Save();
        return study.GetPath();
    }

    // The new study with what was carried into it.
    CEntity carried() const
    {
        // A fresh study for every call, so nothing carried earlier can be mistaken for a new
        // result.
        CEntity study(L"study");
        CarryForwardOBData(patient, study);
        return study;
    }

    CEntity patient;
};

TEST_F(CarryForwardTest, OnlyTheLatestStudyOfThePastYearIsCarried)
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // The studies stay on disk as the test goes on, and their ages of 10, 20 and 30 tell which one
    // was carried. With the clock at 7 March 2013 the limit falls on 7 March 2012: 365 days back
    // still counts, 366 does not.
    studyWithOb(now - 366.0, L"other", 10, obDay(2011, 1, 1), obDay(2011, 10, 8), L"Old");
    EXPECT_FALSE(carried().GetValueEntity(L"ob_info", false).IsValid()) << "366 days old";

    studyWithOb(now - 365.0, L"other", 20, obDay(2012, 1, 1), obDay(2012, 10, 7), L"Year");
    EXPECT_EQ(carried().GetValueString(L"ob_info/ga"), L"20") << "365 days old";

    const std::wstring later = studyWithOb(now - 30.0, L"other", 30, obDay(2012, 1, 1), obDay(2012, 10, 7), L"Later");
    const std::string before = readFileBytes(platform::toPath(later));
    const CEntity study = carried();
    EXPECT_EQ(study.GetValueString(L"ob_info/ga"), L"30");
    EXPECT_EQ(study.GetPath(), L"") << "nothing saved";
    EXPECT_EQ(before, readFileBytes(platform::toPath(later)));

    CEntity own(L"study");
    // A study that already has an ob_info keeps it, and no second one is added beside it.
    own.GetValueEntity(L"ob_info", true).SetValue(L"ga", CEntityValue(L"5"));
    CarryForwardOBData(patient, own);
    EXPECT_EQ(own.GetValueString(L"ob_info/ga"), L"5") << "its own dating stays";
    std::vector<CEntity> obs;
    EXPECT_EQ(1, own.Query(obs, L"ob_info"));
}

TEST_F(CarryForwardTest, TheDatingIsWorkedOutAgainAtTheEarlierStudysTime)
{
    // From 1 December to 1 January is 31 days, and 280 days from 1 December is 7 September. An age
    // taken at the clock's 7 March would be 96 instead. The stored 5 and the stale 30 September
    // are deliberately at odds with these, so a row shows which values were worked out and which
    // were left alone.
    const COleDateTime time(2013, 1, 1, 10, 0, 0);
    const COleDateTime lmp = obDay(2012, 12, 1);
    const COleDateTime edd = obDay(2013, 9, 7);
    const COleDateTime stale = obDay(2013, 9, 30);
    const struct {
        const wchar_t* from;
        int storedGa;
        COleDateTime storedLmp;
        COleDateTime storedEdd;
        const wchar_t* ga;
        COleDateTime lmp;
        COleDateTime edd;
    } cases[] = {
        {L"LMP", 5, lmp, stale, L"31", lmp, edd},   // ga and edd from the LMP
        {L"EDD", 5, stale, edd, L"31", stale, edd}, // ga only
        {L"GA", 31, stale, stale, L"31", stale, edd}, // edd only
        {L"", 5, stale, stale, L"5", stale, stale},   // as it stood
    };
    for (const auto& c : cases) {
        // Leaves the row's own study as the only candidate. The folder name holds the study's date
        // and exam type, so it must change along with time or the default OB.
        std::filesystem::remove_all(scratch.path() / "patients/P1/01-01-2013-OB");
        studyWithOb(time, c.from, c.storedGa, c.storedLmp, c.storedEdd);
        const CEntity ob = carried().GetValueEntity(L"ob_info", false);
        ASSERT_TRUE(ob.IsValid()) << c.from;
        EXPECT_EQ(ob.GetValueString(L"ga"), c.ga) << c.from;
        EXPECT_EQ(ob.GetValueDateTime(L"lmp"), c.lmp) << c.from;
        EXPECT_EQ(ob.GetValueDateTime(L"edd"), c.edd) << c.from;
        EXPECT_FALSE(ob.GetValueEntity(L"edd", false).HasAttribute(L"hour")) << c.from << ": a date alone";
    }
}

TEST_F(CarryForwardTest, APatientWithoutAFolderOrStudiesCarriesNothing)
{
    CEntity study(L"study");
    // The first patient was never saved and has no folder, the second has a folder without
    // studies. Neither may leave so much as an empty ob_info behind.
    CarryForwardOBData(CEntity(L"patient"), study);
    EXPECT_EQ(0, study.CountChildElements());
    CarryForwardOBData(patient, study);
    EXPECT_EQ(0, study.CountChildElements());
}

} // namespace
