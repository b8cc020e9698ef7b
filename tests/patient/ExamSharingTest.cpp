/*
 * Checks that exams are copied to a shadow folder, with names built from patient, accession and
 * time, a second copy under .backup, and an optional style sheet applied; the last test covers the
 * clean-up of old backups. The fixture fixes the clock, so file names are known in advance, and
 * writes the shadow path to the settings. makeStudy puts a study on disk, and the calls under test
 * work from that folder. ExportEndedExam copies on a thread, which must be joined before its files
 * are looked for.
 */
#include "ExportTestFiles.h"
#include "PatientStoreFixture.h"

#include "Patient/ExportThreads.h"
#include "commonui/utilsOrvena.h"
#include "platform/FileTime.h"
#include "platform/FindData.h"
#include "sysutil/sysutil.h"
#include "utility/Process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

// Gives the 20260101_120000 part of the names the tests expect.
SYSTEMTIME newYearNoon()
{
    SYSTEMTIME now{};
    now.wYear = 2026;
    now.wMonth = 1;
    now.wDay = 1;
    now.wHour = 12;
    return now;
}

class ExamSharing : public PatientStoreTest {
protected:
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        COleDateTime::SetClock(&newYearNoon);
        sysutil::WriteProfileStringW(Patient::kSettingsSection, L"ShadowPath", shadow().c_str());
    }
    void TearDown() override
    {
        // Joined first, so that no export is still using the files when the base class tears down.
        Patient::JoinExportThreads();
        PatientStoreTest::TearDown();
    }

    std::wstring shadow() const { return scratch.wide(L"/shadow"); }

    // Patient P7's study with accession A12 and the measurement packages given.
    std::wstring makeStudy(const std::vector<std::wstring>& packages, const std::wstring& accession = L"A12")
    {
        savePatient(L"P7", L"P7");
        const std::wstring folder = saveStudy(root() + L"P7", COleDateTime(2025, 12, 31, 8, 0, 0), L"GYN");
        CEntity study((folder + L"/study.xml").c_str(), 0);
        study.SetValue(L"AccessionID", CEntityValue(accession));
        CEntity measurements = study.GetValueEntity(L"measurements", true);
        for (const std::wstring& package : packages) {
            CEntity mv(L"mv", measurements);
            mv.SetAttribute(L"packageName", package.c_str());
        }
        // The transfer is given a folder, not this object, so the changes have to be on disk.
        study.Save();
        return folder;
    }
};

} // namespace

TEST_F(ExamSharing, CopiesTheRecordsUnderTheExamNamesWithBackups)
{
    const std::wstring folder = makeStudy({L"Gyn", L"AutoFollicle"});
    // The folder is passed with a closing slash here and without one in the next test; both must
    // work.
    ASSERT_EQ(Patient::TransferExam(shadow(), folder + L"/"), 1);

    const fs::path copy = fs::path(shadow()) / "P7_A12_20260101_120000_study.xml";
    ASSERT_TRUE(fs::is_regular_file(copy));
    // The source is read after the transfer, which adds ExamPath and hasFollicle to it. Equal
    // contents mean the copy has them too.
    EXPECT_EQ(readAll(copy), readAll(fs::path(folder) / "study.xml"));
    EXPECT_EQ(readAll(fs::path(shadow()) / ".backup" / "P7_A12_20260101_120000_study.xml"), readAll(copy));
    EXPECT_EQ(readAll(fs::path(shadow()) / ".backup" / "P7_A12_patient.xml"), readAll(root() + L"P7/patient.xml"));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(shadow()))
        EXPECT_EQ(entry.path().filename().string().rfind(".~", 0), std::string::npos) << entry.path();

    const CEntity study((folder + L"/study.xml").c_str(), 0);
    // A network path of the form \\address\Patient Database\P7\folder; the share name changes with
    // the SharedPatientDatabase setting, as the next test shows.
    const std::wstring examPath = L"\\\\" + std::wstring(utilsOrvena::GetLocalIP()) + L"\\Patient Database\\P7\\" +
                                  fs::path(folder).filename().wstring();
    EXPECT_EQ(study.GetValueString(L"ExamPath", L""), examPath);
    EXPECT_EQ(study.GetValueInt(L"hasFollicle", 0), 1);
}

TEST_F(ExamSharing, WithoutAccessionAndFolliclePackageTheNamesAndFlagFollow)
{
    sysutil::WriteProfileStringW(Patient::kSettingsSection, L"SharedPatientDatabase", L"Exams");
    // The package follicle does not set the flag, as AutoFollicle did. The empty accession drops
    // out of the names together with its underscore: P7_20260101_120000_study.xml.
    const std::wstring folder = makeStudy({L"follicle"}, L"");
    ASSERT_EQ(Patient::TransferExam(shadow(), folder), 1);
    EXPECT_TRUE(fs::exists(fs::path(shadow()) / "P7_20260101_120000_study.xml"));
    EXPECT_TRUE(fs::exists(fs::path(shadow()) / ".backup" / "P7_patient.xml"));
    const CEntity study((folder + L"/study.xml").c_str(), 0);
    EXPECT_EQ(study.GetValueInt(L"hasFollicle", 0), 0);
    EXPECT_NE(study.GetValueString(L"ExamPath", L"").find(L"\\Exams\\P7\\"), std::wstring::npos);
}

TEST_F(ExamSharing, TheSharingSwitchesTransformWithTheSettingsStyleSheet)
{
    const fs::path settings = scratch.path() / "settings";
    fs::create_directories(settings);
    kvzPath::setPath(kvzPath::Settings, scratch.wide(L"/settings/"));
    const std::wstring folder = makeStudy({});
    // The copy is the sheet's own output, whatever it asks for.
    const struct {
        const char* output;
        const char* template_;
        // A piece the copy must contain, so that two equally empty outputs do not pass.
        const char* shows;
    } sheets[] = {
        {"<xsl:output method=\"xml\" encoding=\"UTF-8\" standalone=\"yes\" indent=\"yes\"/>",
         "<exam type=\"{exam_type}\"><xsl:value-of select=\"ExamPath\"/></exam>", "<exam type=\"GYN\">"},
        {"<xsl:output method=\"xml\" indent=\"no\"/>", "<exam type=\"{exam_type}\"><id><xsl:value-of select=\"AccessionID\"/></id></exam>",
         "?>\n<exam type=\"GYN\"><id>A12</id></exam>"},
        {"<xsl:output method=\"text\"/>", "<xsl:value-of select=\"exam_type\"/>;<xsl:value-of select=\"AccessionID\"/>",
         "GYN;A12"},
    };
    for (const auto& sheet : sheets) {
        std::ofstream(settings / "study.xsl")
            << "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">" << sheet.output
            << "<xsl:template match=\"/study\">" << sheet.template_ << "</xsl:template></xsl:stylesheet>";
        for (const wchar_t* sw : {L"EnableTolvane", L"EnableExamSharing"}) {
            SCOPED_TRACE(std::string(sw, sw + std::wcslen(sw)) + " " + sheet.output);
            // Both off first, so that each switch is shown to work alone.
            sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableTolvane", 0);
            sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableExamSharing", 0);
            sysutil::WriteProfileInt(Patient::kSettingsSection, sw, 1);
            const fs::path copy = fs::path(shadow()) / "P7_A12_20260101_120000_study.xml";
            std::error_code error;
            // The fixed clock gives every round the same copy name; a copy left from the round
            // before could hide a failure.
            fs::remove(copy, error);
            ASSERT_EQ(Patient::TransferExam(shadow(), folder), 1);
            const fs::path reference = scratch.path() / "reference.xml";
            // The paths go in as $0, $1 and $2, so they need no escaping for the shell. The
            // reference is made after the transfer because that call writes ExamPath into
            // study.xml, which the sheet may print.
            auto run = kvz::Process::spawn({"sh", "-c", "exec xsltproc -o \"$0\" \"$1\" \"$2\"",
                                            QString::fromStdString(reference.string()),
                                            QString::fromStdString((settings / "study.xsl").string()),
                                            QString::fromStdWString(folder + L"/study.xml")});
            ASSERT_TRUE(run.isRight());
            ASSERT_EQ(run.right().wait(), 0);
            ASSERT_TRUE(fs::is_regular_file(copy));
            EXPECT_EQ(readAll(copy), readAll(reference));
            EXPECT_NE(readAll(copy).find(sheet.shows), std::string::npos) << readAll(copy);
            EXPECT_EQ(readAll(fs::path(shadow()) / ".backup" / copy.filename()), readAll(copy));
        }
    }
    kvzPath::setPath(kvzPath::Settings, L"");
}

TEST_F(ExamSharing, AnEmptyShadowCopiesNothing)
{
    const std::wstring folder = makeStudy({});
    sysutil::WriteProfileStringW(Patient::kSettingsSection, L"ShadowPath", L"");
    EXPECT_EQ(Patient::TransferExam(L"", folder), 0);
    EXPECT_EQ(Patient::CopyTolvaneFiles({folder}), 0);
    Patient::ExportEndedExam(CEntity((root() + L"P7/patient.xml").c_str(), 0),
                             CEntity((folder + L"/study.xml").c_str(), 0));
    EXPECT_EQ(ExportThreads::running(), 0);
    EXPECT_FALSE(fs::exists(shadow()));
}

TEST_F(ExamSharing, TheListCopyAndTheEndOfStudyFillTheShadow)
{
    const std::wstring folder = makeStudy({});
    EXPECT_EQ(Patient::CopyTolvaneFiles({}), 0);
    EXPECT_EQ(Patient::CopyTolvaneFiles({folder}), 1);
    // Clears the list copy, so the file found at the end can come only from ExportEndedExam.
    fs::remove_all(shadow());
    Patient::ExportEndedExam(CEntity((root() + L"P7/patient.xml").c_str(), 0),
                             CEntity((folder + L"/study.xml").c_str(), 0));
    Patient::JoinExportThreads();
    EXPECT_TRUE(fs::exists(fs::path(shadow()) / "P7_A12_20260101_120000_study.xml"));
}

namespace {

// SetClock is given a plain function, which cannot carry a time of its own, so the time is kept
// here.
SYSTEMTIME g_cleanupNow{};
SYSTEMTIME cleanupNow()
{
    return g_cleanupNow;
}

// The local time days (and an hour) after the file's creation time as the
// store reads it: its birth time where the file system keeps one, else its
// modification time.
SYSTEMTIME daysAfterCreation(const fs::path& file, int days)
{
    WIN32_FIND_DATAW data{};
    EXPECT_EQ(utilsOrvena::GetFileData(file.wstring().c_str(), &data), 1);
    const uint64_t ticks =
        (static_cast<uint64_t>(data.ftCreationTime.dwHighDateTime) << 32) | data.ftCreationTime.dwLowDateTime;
    // FILETIME counts 100 ns steps from 1601, so the difference to the Unix epoch over 10000000
    // gives seconds. The extra hour puts the age just past the whole days: for 180 days, 15552000
    // + 3600 seconds.
    const time_t now =
        static_cast<time_t>((ticks - platform::kFileTimeUnixEpoch) / 10000000ull) + days * 86400 + 3600;
    std::tm local{};
    ::localtime_r(&now, &local);
    SYSTEMTIME shown{};
    // tm counts years from 1900 and months from 0; SYSTEMTIME uses the full year and months 1 to
    // 12.
    shown.wYear = static_cast<WORD>(local.tm_year + 1900);
    shown.wMonth = static_cast<WORD>(local.tm_mon + 1);
    shown.wDay = static_cast<WORD>(local.tm_mday);
    shown.wHour = static_cast<WORD>(local.tm_hour);
    shown.wMinute = static_cast<WORD>(local.tm_min);
    shown.wSecond = static_cast<WORD>(local.tm_sec);
    return shown;
}

} // namespace

TEST_F(ExamSharing, TheCleanUpDeletesBackupsOlderThanTheRetention)
{
    const fs::path backup = fs::path(shadow()) / ".backup";
    fs::create_directories(backup);
    const time_t aged = ::time(nullptr) - 200 * 86400;
    const utimbuf times{aged, aged};
    struct Case {
        const char* name;
        int days;
        bool deleted;
    };
    // The edge of the retention: 180 days and an hour is kept, 181 days and an hour is deleted.
    for (const Case& c : {Case{"kept.xml", 180, false}, Case{"old.xml", 181, true}}) {
        // The stream is closed within this line; a later close could stamp the file again and undo
        // the aged time set next.
        std::ofstream(backup / c.name) << c.name;
        ::utime((backup / c.name).c_str(), &times);
        // The clock moves instead of the file, since a birth time cannot be set with utime.
        g_cleanupNow = daysAfterCreation(backup / c.name, c.days);
        COleDateTime::SetClock(&cleanupNow);
        EXPECT_EQ(Patient::BackupCleanupThread(), 0u);
        EXPECT_EQ(fs::exists(backup / c.name), !c.deleted) << c.name;
        fs::remove(backup / c.name);
    }
}
