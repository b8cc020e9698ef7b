/*
 * Checks the DICOM objects made from four kinds of patient and study record, both by sending
 * pictures to a running storescp and by making export objects from the same pictures. Set-up
 * writes each record with its two pictures into a scratch folder; makeObjects then goes both ways
 * and groups the resulting files by the record's label. The test compares tags in every file with
 * the values its record should give, has dciodvfy look for errors, and builds one DICOMDIR over
 * all sixteen files. The store works on a thread of its own, so it is destroyed before the
 * received files are counted.
 */
#include "DicomToolFixture.h"

#include "foundation/CEntity.h"
#include "dicom/CDicomStore.h"
#include "dicom/DicomSendRequest.h"
#include "sysutil/kvzPath.h"

#include <QColor>
#include <QImage>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A patient and one study of two pictures, with records as the patient
// store writes them; an empty value is left out of the record.
struct RecordCase {
    // Keys the map of made objects, so no two cases may share a label.
    const char* label;
    const char* folder; // the patient's folder under the root
    const wchar_t* masterId;
    const wchar_t* lastName;
    const wchar_t* firstName;
    const wchar_t* middleName;
    const wchar_t* sex;
    bool birthDate;
    bool timed;
    const wchar_t* studyId;
    const wchar_t* instanceId;
    const wchar_t* age;
    const wchar_t* referring;
    // What the objects carry.
    const char* patientId;
    const char* patientName;
    const char* patientSex;
};

// Patient IDs must differ between the cases, since a received file is matched to its case by that
// value alone. The last case has no MasterID and expects the folder name as its ID; the third
// gives the sex as a small o and expects a capital O.
const RecordCase kRecords[] = {
    {"whole records", "P-17", L"P-17", L"Doe", L"Jane", L"Ann", L"F", true, true, L"03-07-2013-GYN",
     L"1.2.826.0.1.3680043.2.99.7", L"033Y", L"Smith^Jo", "P-17", "Doe^Jane^Ann", "F"},
    {"a new study", "P-42", L"P-42", L"Roe", L"John", L"", L"M", true, true, L"03-08-2013-Generic", L"", L"", L"",
     "P-42", "Roe^John", "M"},
    {"a study without time", "P-77", L"P-77", L"Moe", L"", L"", L"o", false, false, L"", L"", L"", L"", "P-77",
     "Moe", "O"},
    {"the unassigned patient", ".~default", L"", L"", L"", L"", L"", false, true, L"7-3-2013", L"", L"", L"",
     ".~default", "", ""},
};

class MadeObjectsValidate : public DicomServiceTest {
protected:
    void SetUp() override
    {
        DicomServiceTest::SetUp();
        kvzPath::setPath(kvzPath::PatientInfo, scratch.wide(L"/patients/"));
        fs::create_directories(scratch.path() / "received");
        // An ASSERT that fails inside writeStudy leaves only writeStudy. It is passed on here, or
        // set-up would carry on with a study that lacks its pictures.
        for (const RecordCase& record : kRecords)
            ASSERT_NO_FATAL_FAILURE(writeStudy(record));
    }
    void TearDown() override
    {
        // After makeObjects the store is already gone, so this second call relies on Destroy
        // accepting that there is none.
        CDicomStore::Destroy();
        kvzPath::setPath(kvzPath::PatientInfo, L"");
        DicomServiceTest::TearDown();
    }

    fs::path study(const RecordCase& record) const { return scratch.path() / "patients" / record.folder / "study1"; }

    void writeStudy(const RecordCase& record)
    {
        // Creates the patient's folder on the way, which is where patient.xml goes, one level
        // above the study.
        fs::create_directories(study(record));
        CEntity patient(L"patient");
        const std::pair<const wchar_t*, const wchar_t*> texts[] = {{L"MasterID", record.masterId},
                                                                    {L"LastName", record.lastName},
                                                                    {L"FirstName", record.firstName},
                                                                    {L"MiddleName", record.middleName},
                                                                    {L"Sex", record.sex}};
        for (const auto& [tag, value] : texts)
            if (*value)
                patient.SetValue(tag, CEntityValue(value));
        if (record.birthDate)
            patient.SetValueDateTime(L"DOB", COleDateTime(1980, 2, 14, 0, 0, 0), 1, 0, 1);
        patient.Save((study(record).parent_path() / "patient.xml").wstring().c_str());

        CEntity studyRecord(L"study");
        const std::pair<const wchar_t*, const wchar_t*> studyTexts[] = {{L"ID", record.studyId},
                                                                         {L"InstanceID", record.instanceId},
                                                                         {L"Age", record.age},
                                                                         {L"referring_physician", record.referring},
                                                                         {L"manufacturer", L"KVZ"}};
        for (const auto& [tag, value] : studyTexts)
            if (*value)
                studyRecord.SetValue(tag, CEntityValue(value));
        // The objects should give this back as date 20130307 and time 090805. When timed is false
        // the record holds no time at all, and the test checks later that it still holds none.
        if (record.timed)
            studyRecord.SetValueDateTime(L"time", COleDateTime(2013, 3, 7, 9, 8, 5), 1, 1, 0);
        studyRecord.Save((study(record) / "study.xml").wstring().c_str());

        for (const char* name : {"09-08-05.png", "09-09-10.png"}) {
            // An awkward size on purpose of coverage: 33 pixels of three bytes make a row of 99
            // bytes, which QImage pads to 100 in memory, and 17 such rows make 1683 bytes of
            // pixels. That is an odd number, while a DICOM value must have an even length.
            QImage picture(33, 17, QImage::Format_RGB888);
            picture.fill(QColor(200, 40, 10));
            ASSERT_TRUE(picture.save(QString::fromStdString((study(record) / name).string())));
        }
    }

    // The study folder also holds study.xml. The later count of four objects a case comes out only
    // if this list has the two pictures and nothing else.
    std::vector<std::wstring> pictures(const RecordCase& record) const
    {
        std::vector<std::wstring> files;
        CDicomBase::GetFilesForDICOM(study(record).wstring(), files);
        return files;
    }

    // Every picture sent to a storescp as the store sends it, and made into
    // an object for export as the review does: the files made, by case.
    std::map<std::string, std::vector<fs::path>> makeObjects()
    {
        DicomTool server(QStringList{"storescp", "-aet", "STORESCP", "-od",
                                     QString::fromStdString((scratch.path() / "received").string())});
        // EXPECT is used in this function because a gtest ASSERT returns without a value, which
        // does not compile where a result is due.
        EXPECT_TRUE(server.ready());
        setPeer(L"Store", L"STORESCP", server.port());
        CDicomStore* store = CDicomStore::Create();
        EXPECT_NE(nullptr, store);
        std::map<std::string, std::vector<fs::path>> objects;
        if (!store)
            return objects;
        std::vector<std::wstring> sent;
        for (const RecordCase& record : kRecords) {
            for (const std::wstring& picture : pictures(record)) {
                sent.push_back(picture);
                // One picture a call, so whatever comes back belongs to this record's label.
                for (const std::wstring& made : dicomMadeObjects({picture}))
                    objects[record.label].push_back(made);
            }
        }
        EXPECT_TRUE(DicomSendRequest::Post(store->m_nThreadID, CDicomStore::kStoreFiles, 1, sent));
        // The count below is taken straight after this call, so it relies on the posted files
        // having been sent by the time Destroy returns. Four cases of two pictures make eight.
        CDicomStore::Destroy();
        EXPECT_EQ(sent.size(), dicomFileCount(scratch.path() / "received"));
        for (const auto& entry : fs::directory_iterator(scratch.path() / "received")) {
            // storescp names the files itself, so the case is found again from the patient ID
            // inside the file.
            const std::string id = text(entry.path(), DCM_PatientID);
            for (const RecordCase& record : kRecords)
                if (id == record.patientId)
                    objects[record.label].push_back(entry.path());
        }
        return objects;
    }

    // Failures come back as marked words, never as an empty string. A tag that is missing
    // therefore differs from one that is present and empty, which matters for the unassigned
    // patient, whose name and sex are expected as "".
    static std::string text(const fs::path& file, const DcmTagKey& tag)
    {
        DcmFileFormat object;
        if (object.loadFile(file.string().c_str()).bad())
            return "<unreadable>";
        OFString value;
        if (object.getDataset()->findAndGetOFStringArray(tag, value).bad())
            return "<absent>";
        return value.c_str();
    }

    // What the validator says of a file: its error lines, or the output
    // whole when it did not run.
    std::string validatorErrors(const fs::path& file)
    {
        // Output with no "Error - " in it gives an empty string, which is what the test expects.
        // Output that has one is returned whole, other lines included, so the failure shows it. An
        // empty output gets a message of its own and so does not compare equal to "".
        const std::string output = dicomToolOutput("dciodvfy '" + file.string() + "'", scratch.path() / "vfy.txt");
        if (output.find("Error - ") == std::string::npos && !output.empty())
            return {};
        return output.empty() ? "dciodvfy printed nothing" : output;
    }
};

} // namespace

TEST_F(MadeObjectsValidate, ObjectsFromEveryRecordPassTheValidatorAndMakeAFileSet)
{
    std::map<std::string, std::vector<fs::path>> objects = makeObjects();
    const fs::path set = scratch.path() / "set";
    fs::create_directories(set / "IMAGES");
    QStringList arguments{"dcmmkdir", "-Pgp", "+D", QString::fromStdString((set / "DICOMDIR").string()), "+id",
                          QString::fromStdString(set.string())};
    int number = 0;
    for (const RecordCase& record : kRecords) {
        SCOPED_TRACE(record.label);
        // Indexing adds an empty list for a case that made nothing, and the next check then
        // reports 0 against 4.
        const std::vector<fs::path>& files = objects[record.label];
        ASSERT_EQ(4u, files.size()) << "two sent and two exported";
        // Sets keep distinct values only, so a size of 1 after the loop means all four files
        // agree, sent and exported alike.
        std::set<std::string> studies;
        std::set<std::string> series;
        std::set<std::string> studyTimes;
        for (const fs::path& file : files) {
            EXPECT_EQ("", validatorErrors(file)) << file;
            studies.insert(text(file, DCM_StudyInstanceUID));
            series.insert(text(file, DCM_SeriesInstanceUID));
            EXPECT_EQ(record.patientId, text(file, DCM_PatientID));
            EXPECT_EQ(record.patientName, text(file, DCM_PatientName));
            EXPECT_EQ(record.patientSex, text(file, DCM_PatientSex));
            EXPECT_EQ(record.birthDate ? "19800214" : "", text(file, DCM_PatientBirthDate));
            studyTimes.insert(text(file, DCM_StudyDate) + " " + text(file, DCM_StudyTime));
            char name[16];
            // Gives IM000001 to IM000016, eight characters each, the longest a file ID component
            // may be in a DICOMDIR. The number runs on across the cases because copy_file fails on
            // a name that exists.
            std::snprintf(name, sizeof name, "IM%06d", ++number);
            fs::copy_file(file, set / "IMAGES" / name);
            arguments << QString("IMAGES/") + name;
        }
        EXPECT_EQ(1u, studies.size()) << "one study's pictures are one study";
        EXPECT_EQ(1u, series.size());
        ASSERT_EQ(1u, studyTimes.size());
        if (record.timed) {
            EXPECT_EQ("20130307 090805", *studyTimes.begin());
        }
        // Eight digits, a space and six digits make 15. This holds the untimed case to a full date
        // and time too: two empty values would give 1, and two absent tags 17.
        EXPECT_EQ(15u, studyTimes.begin()->size()) << *studyTimes.begin();
        // The study's identity is kept in its record once made.
        const CEntity studyRecord((study(record) / "study.xml").wstring().c_str(), 0);
        const std::wstring kept = studyRecord.GetValueString(L"InstanceID");
        // Copying wide characters one by one into a narrow string is enough here, as a UID has
        // only digits and dots.
        EXPECT_EQ(*studies.begin(), std::string(kept.begin(), kept.end()));
        if (*record.instanceId) {
            EXPECT_EQ(record.instanceId, kept);
        }
        EXPECT_EQ(record.timed, studyRecord.GetValueDateTime(L"time").GetStatus() == COleDateTime::valid)
            << "the study's own time is left as it was";
        if (std::string(record.label) == "whole records") {
            // Exported objects went into the list before the received ones, so the first file is
            // an exported one.
            EXPECT_EQ("033Y", text(files[0], DCM_PatientAge));
            EXPECT_EQ("Smith^Jo", text(files[0], DCM_ReferringPhysicianName));
        }
    }

    const std::string made = dicomToolOutput(
        [&] {
            // Quotes each argument, so that a space in the scratch path does not split it in two.
            std::string command;
            for (const QString& argument : arguments)
                command += "'" + argument.toStdString() + "' ";
            return command;
        }(),
        scratch.path() / "mkdir.txt");
    ASSERT_TRUE(fs::exists(set / "DICOMDIR")) << made;
    const std::string dump = dicomDump(set / "DICOMDIR", scratch.path() / "dump.txt");
    std::size_t patients = 0;
    std::size_t studyRecords = 0;
    // Counts directory records by their type in the text dump. The search stops at the word itself
    // and leaves open what follows it; starting again at at + 1 keeps it from finding the same
    // place twice.
    for (std::size_t at = dump.find("(0004,1430) CS [PATIENT"); at != std::string::npos;
         at = dump.find("(0004,1430) CS [PATIENT", at + 1))
        ++patients;
    for (std::size_t at = dump.find("(0004,1430) CS [STUDY"); at != std::string::npos;
         at = dump.find("(0004,1430) CS [STUDY", at + 1))
        ++studyRecords;
    // Sixteen files must fall together into four patients with one study each. A patient ID that
    // varied between the files of one case would raise the count.
    EXPECT_EQ(std::size(kRecords), patients) << made;
    EXPECT_EQ(std::size(kRecords), studyRecords) << made;
}
