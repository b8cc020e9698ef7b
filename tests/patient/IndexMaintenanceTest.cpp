/*
 * Exercises the upkeep of the patient index: importing rows from another index, turning a foreign
 * folder of images into patient and study records, copying a patient, repairing the file and
 * filling it with generated patients. Tests build small indexes or folder trees in the scratch
 * folder, run one operation and compare the rows and files left behind. Fetches run
 * asynchronously, so rows are read only once IsProcessing() answers false. Message boxes are
 * recorded and answered with OK instead of being shown.
 */
#include "IndexFixture.h"
#include "platform/CString.h"

#include "Patient/CStudyLUT.h"
#include "platform/CString.h"
#include "platform/FileName.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/sysutil.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;

class IndexMaintenanceTest : public IndexTest {
protected:
    void SetUp() override
    {
        IndexTest::SetUp();
        // CopyPatient writes to the Temp path, so it is pointed into the scratch folder.
        kvzPath::setPath(kvzPath::Temp, scratch.wide(L"/temp/"));
        // The answerer holds this fixture's address, so the previous one is kept and put back in
        // TearDown before the fixture goes away.
        previousAnswerer = platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& r) {
            boxes.push_back(r);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::gui::setMessageBoxAnswerer(previousAnswerer);
        kvzPath::setPath(kvzPath::Temp, L"");
        IndexTest::TearDown();
    }

    // Every row of the table as pid to source.
    static std::map<std::wstring, std::wstring> rows(CPatientLUT& table)
    {
        // Opening only starts the fetch; counting rows before the loop below ends could miss some.
        // The table stays open on this statement afterwards, so a test can go on reading values
        // from it. Rows with the same pid would collapse into one map entry.
        table.Open(IndexStatement{L"Select * from Patient_Index", {}}, CPatientLUT::kAsyncOptions);
        while (table.IsProcessing())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::map<std::wstring, std::wstring> found;
        for (int row = 0; row < table.GetCount(); ++row)
            found[table.GetValue(row, L"pid").text()] = table.GetValue(row, L"source").text();
        return found;
    }
    // An index of its own in that folder with one patient row per pid.
    std::unique_ptr<CPatientLUT> exportIndex(const std::wstring& folder,
                                             const std::vector<std::pair<std::wstring, std::wstring>>& patients)
    {
        // The caller owns this table, which is separate from the shared one of getInstance(). An
        // empty patient list still gives a usable index, as the import target needs.
        std::unique_ptr<CPatientLUT> table = CPatientLUT::newInstance(folder);
        for (const auto& [pid, source] : patients) {
            CEntity patient(L"patient");
            patient.SetValue(L"MasterID", CEntityValue(pid));
            patient.SetValue(L"LastName", CEntityValue(L"Last " + pid));
            EXPECT_TRUE(table->AddRecord(patient, CEntity(), source, false));
        }
        return table;
    }
    static void touch(const fs::path& file, const fs::file_time_type& time)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
        // The time is set last, because writing the file would change it again.
        fs::last_write_time(file, time);
    }

    std::vector<platform::gui::MessageBoxRequest> boxes;
    platform::gui::MessageBoxAnswerer previousAnswerer;
};

TEST_F(IndexMaintenanceTest, ImportCopiesRowsWithTheirSourceMovedIntoThisFolder)
{
    const std::wstring medium = scratch.wide(L"/medium/PatientInfo/");
    const std::wstring local = scratch.wide(L"/local/");
    // Import swaps the folder in front of each source: medium + "P1/patient.xml" becomes local +
    // "P1/patient.xml". The path of P3 climbs out with "..", so its row must not appear in the
    // target.
    auto other = exportIndex(medium, {{L"P1", medium + L"P1/patient.xml"},
                                      {L"P2", medium + L"P2/patient.xml"},
                                      // Leaves the medium once moved: never taken over.
                                      {L"P3", medium + L"../../outside/patient.xml"}});
    auto table = exportIndex(local, {});
    table->Import(*other);
    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"P1", local + L"P1/patient.xml"},
                                                     {L"P2", local + L"P2/patient.xml"}}),
              rows(*table));

    // A row already there is updated, its source kept.
    other->SQL(IndexStatement{L"UPDATE Patient_Index SET lname='Renamed' WHERE pid='P1'", {}});
    table->Import(*other);
    EXPECT_EQ(local + L"P1/patient.xml", rows(*table)[L"P1"]);
    // This reads what the call to rows() just above fetched, so the two lines cannot change
    // places.
    EXPECT_EQ(L"Renamed", table->GetValue(0, L"lname").text());
}

TEST_F(IndexMaintenanceTest, ImportWithinOneFolderChangesNothing)
{
    const std::wstring folder = scratch.wide(L"/medium/");
    auto first = exportIndex(folder, {{L"P1", folder + L"P1/patient.xml"}});
    auto second = CPatientLUT::newInstance(folder);
    // Covers a table imported into itself, a second table on the same folder, and a single row
    // added from the other table. The last one still answers true although the index stays as it
    // was.
    first->Import(*first);
    second->Import(*first);
    EXPECT_TRUE(second->AddRecord(0, *first));
    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"P1", folder + L"P1/patient.xml"}}), rows(*second));
}

TEST_F(IndexMaintenanceTest, ForeignPatientFolderGetsRecordsAndIndexRows)
{
    // With 0 here the study IDs take their date from the image files. The test of the taken name
    // leaves the setting alone and gets the clock's date instead.
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"CreateImportMetaByCurrentDate", 0);
    const fs::path device = scratch.path() / "device";
    const fs::path patient = device / "Smith";
    fs::create_directories(patient);
    std::ofstream(patient / "patient.xml") << "<patient><MasterID>Other</MasterID><LastName>S</LastName></patient>";
    // 14 May 2012, 12:30 local time, for the first image listed.
    std::tm may{};
    // std::tm counts years from 1900 and months from 0, so 112 and 4 mean May 2012. The -1 lets
    // mktime find out whether daylight saving time applies.
    may.tm_year = 112, may.tm_mon = 4, may.tm_mday = 14, may.tm_hour = 12, may.tm_min = 30, may.tm_isdst = -1;
    // The file clock and the system clock may count from different starting points, so the time is
    // carried over as a distance from now.
    const auto mayTime = fs::file_time_type::clock::now() +
                         (std::chrono::system_clock::from_time_t(std::mktime(&may)) - std::chrono::system_clock::now());
    // "Abdomen" is the name of a known application and becomes the exam type, while "misc" is not
    // and falls back to Generic. The upper-case extension still counts as an image; the .txt and
    // .bmp files do not.
    touch(patient / "Abdomen" / "a.PNG", mayTime);
    touch(patient / "misc" / "b.jpg", mayTime);
    touch(patient / "misc" / "notes.txt", mayTime);
    touch(patient / "empty" / "c.bmp", mayTime);

    EXPECT_FALSE(CPatientLUT::IsImportable(platform::fromPath(device / "nobody")));
    // Works in place: study folders are renamed to their study IDs, and records are written for
    // the patient, the studies and the images.
    CPatientLUT::MakePatientImportable(platform::fromPath(patient));

    const CEntity record(platform::fromPath(patient / "patient.xml").c_str(), 0);
    // The folder name replaces the MasterID "Other" from the existing record, while the other
    // fields, such as LastName, are kept.
    EXPECT_EQ(L"Smith", record.GetValueString(L"MasterID"));
    EXPECT_EQ(L"Smith", record.GetValueString(L"ID"));
    EXPECT_EQ(L"S", record.GetValueString(L"LastName"));

    // Only the date goes into the ID, here 05-14-2012-Abdomen, so noon serves as well as 12:30.
    const std::wstring abdomenId = StudyID(COleDateTime(2012, 5, 14, 12, 0, 0), L"Abdomen");
    const std::wstring genericId = StudyID(COleDateTime(2012, 5, 14, 12, 0, 0), L"Generic");
    const fs::path abdomen = patient / abdomenId;
    const fs::path generic = patient / genericId;
    ASSERT_TRUE(fs::is_directory(abdomen));
    ASSERT_TRUE(fs::is_directory(generic));
    EXPECT_FALSE(fs::exists(patient / "Abdomen"));
    const CEntity study(platform::fromPath(abdomen / "study.xml").c_str(), 0);
    EXPECT_EQ(abdomenId, study.GetValueString(L"ID"));
    EXPECT_EQ(L"Abdomen", study.GetValueString(L"exam_type"));
    EXPECT_EQ(L"Abdomen", study.GetValueString(L"selected_application"));
    EXPECT_EQ(1, study.GetValueInt(L"imagecount", 0));
    EXPECT_EQ(12, study.GetValueDateTime(L"time").GetHour());
    // An image's record is named after the whole file name plus ".xml", extension included.
    const CEntity object(platform::fromPath(generic / "b.jpg.xml").c_str(), 0);
    EXPECT_EQ(L"b.jpg", object.GetValueString(L"ID"));
    EXPECT_EQ(L"Generic", object.GetValueString(L"examtype"));
    // Without images a folder keeps its name and gets no study record.
    EXPECT_TRUE(fs::is_directory(patient / "empty"));
    EXPECT_FALSE(fs::exists(patient / "empty" / "study.xml"));

    // The index belongs to the folder that holds the patient folders, not to the patient's own
    // folder.
    auto index = CPatientLUT::newInstance(platform::fromPath(device));
    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"Smith", platform::fromPath(patient / "patient.xml")}}),
              rows(*index));
    auto studies = CStudyLUT::newInstance(platform::fromPath(device));
    studies->Open(IndexStatement{L"Select * from Study_Index", {}}, CPatientLUT::kAsyncOptions);
    while (studies->IsProcessing())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::set<std::wstring> sids;
    for (int row = 0; row < studies->GetCount(); ++row)
        sids.insert(studies->GetValue(row, L"sid").text());
    EXPECT_EQ((std::set<std::wstring>{abdomenId, genericId}), sids);
}

TEST_F(IndexMaintenanceTest, StudyFolderWhoseNameIsTakenKeepsItsName)
{
    COleDateTime::SetClock([] { return fixedNow(); });
    const fs::path patient = scratch.path() / "device" / "P9";
    // The folder "first" would have to be renamed to 03-07-2013-Generic, which exists already. The
    // image still gets its record, but neither folder gets a study record and nothing is merged.
    const std::wstring taken = StudyID(COleDateTime(2013, 3, 7, 9, 8, 5), L"Generic");
    fs::create_directories(patient / taken);
    touch(patient / "first" / "a.png", fs::file_time_type::clock::now());
    CPatientLUT::MakePatientImportable(platform::fromPath(patient));
    EXPECT_TRUE(fs::exists(patient / "first" / "a.png.xml"));
    EXPECT_FALSE(fs::exists(patient / "first" / "study.xml"));
    EXPECT_FALSE(fs::exists(patient / taken / "study.xml"));
}

TEST_F(IndexMaintenanceTest, CopyPatientCopiesIntoTempOrGivesNothing)
{
    // A missing source gives an empty path and does not even create the temporary folder.
    EXPECT_EQ(L"", CPatientLUT::CopyPatient(scratch.wide(L"/missing")));
    EXPECT_FALSE(fs::exists(scratch.path() / "temp"));
    scratch.write("source/P1/patient.xml", "<patient/>");
    scratch.write("source/P1/S1/study.xml", "<study/>");
    // The last folder of the source names the copy. The slash at its end is ignored, and the
    // answered path has none.
    EXPECT_EQ(scratch.wide(L"/temp/P1"), CPatientLUT::CopyPatient(scratch.wide(L"/source/P1/")));
    EXPECT_TRUE(fs::exists(scratch.path() / "temp/P1/patient.xml"));
    EXPECT_TRUE(fs::exists(scratch.path() / "temp/P1/S1/study.xml"));
}

TEST_F(IndexMaintenanceTest, RepairKeepsEveryRowAndFailsWithoutTheFile)
{
    {
        // The block ends the local handle before destroyInstance() is called, so the repair does
        // not run beside the shared table.
        auto table = CPatientLUT::getInstance();
        table->Populate(5);
    }
    CPatientLUT::destroyInstance();
    // A temporary file left by an earlier run must neither stop the repair nor remain after it.
    scratch.write("patients/~index.tmp", "left over");
    EXPECT_EQ(1, CPatientLUT::RepairDatabase(root()));
    EXPECT_FALSE(fs::exists(scratch.path() / "patients/~index.tmp"));
    EXPECT_EQ("5\n", sqlite("SELECT count(*) FROM Patient_Index"));
    EXPECT_TRUE(boxes.empty());

    EXPECT_EQ(0, CPatientLUT::RepairDatabase(scratch.wide(L"/nowhere/")));
    ASSERT_EQ(1u, boxes.size());
    // Only the icon bits are compared; the buttons of the box are left open.
    EXPECT_EQ(UINT{MB_ICONERROR}, boxes[0].type & MB_ICONMASK);
}

TEST_F(IndexMaintenanceTest, PopulateDrawsDifferentValuesForConsecutivePatients)
{
    auto table = CPatientLUT::getInstance();
    table->Populate(0);
    EXPECT_EQ("0\n", sqlite("SELECT count(*) FROM Patient_Index"));
    table->Populate(30);
    EXPECT_EQ("30\n", sqlite("SELECT count(*) FROM Patient_Index"));
    // Identifiers come from the creation time: their order is the order of
    // creation.
    std::map<std::wstring, CEntity> byId;
    // The folder also holds entries that are not patients, such as the index file. They give no
    // valid record and are skipped.
    for (const auto& entry : fs::directory_iterator(scratch.path() / "patients")) {
        const CEntity p(platform::fromPath(entry.path() / "patient.xml").c_str(), 0);
        if (p.IsValid())
            byId.emplace(p.GetValueString(L"MasterID"), p);
    }
    ASSERT_EQ(30u, byId.size());
    // Points at an entry of the map, which does not move while the loop runs.
    const CEntity* before = nullptr;
    for (const auto& [id, p] : byId) {
        EXPECT_EQ(p.GetValueString(L"LastName"), CString(p.GetValueString(L"LastName").c_str()).MakeUpper().str());
        EXPECT_FALSE(p.GetValueString(L"Name").empty());
        if (before) {
            // A missing field reads as "-", so two patients in a row without a middle name, for
            // example, would fail as well.
            for (const wchar_t* field : {L"LastName", L"MiddleName", L"FirstName", L"Sex"})
                EXPECT_NE(before->GetValueString(field, L"-"), p.GetValueString(field, L"-")) << field;
            EXPECT_NE(before->GetValueDateTime(L"DOB"), p.GetValueDateTime(L"DOB"));
        }
        before = &p;
    }
}

} // namespace
