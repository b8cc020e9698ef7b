#include "DicomToolFixture.h"

#include "dicom/CDicomDir.h"
#include "platform/CString.h"
#include "foundation/CEntity.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

struct DicomDirProfileCase {
    E_DicomDirAppProfile profile;
    const char* rebuildOption;
};

class DicomDirSet : public ::testing::TestWithParam<DicomDirProfileCase> {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(study());
        for (int i = 0; i < 8; ++i) {
            QImage picture(40 + i, 24, QImage::Format_RGB888);
            picture.fill(QColor(20 * i, 90, 160));
            const auto file = study() / ("10-00-0" + std::to_string(i) + ".png");
            ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
            queue.push_back(file.wstring());
        }
        CEntity patient(L"patient");
        patient.SetValue(L"MasterID", CEntityValue(L"PID-3"));
        patient.SetValue(L"LastName", CEntityValue(L"Roe"));
        patient.Save((study().parent_path() / "patient.xml").wstring().c_str());
        CEntity record(L"study");
        record.SetValue(L"InstanceID", CEntityValue(L"1.2.826.0.1.3680043.2.99.8"));
        record.SetValue(L"ID", CEntityValue(L"S8"));
        record.SetValueDateTime(L"time", COleDateTime(2014, 5, 6, 10, 0, 0), 1, 1, 0);
        record.Save((study() / "study.xml").wstring().c_str());
        queue.insert(queue.begin(), (study().parent_path() / "patient.xml").wstring());
        queue.insert(queue.begin() + 4, (study() / "study.xml").wstring());
    }
    void TearDown() override { CDicomDir::DestroyInstance(); }

    std::filesystem::path study() const { return scratch.path() / "PID-3" / "study1"; }

    ScratchFolder scratch;
    std::vector<std::wstring> queue;

};

std::size_t dicomDirCount(const std::string& text, const std::string& what)
{
    const std::regex pattern(what);
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

TEST_P(DicomDirSet, TakesThePicturesRefusesTheRestAndWritesASetThatDcmmkdirRebuilds)
{
    CDicomDir* writer = CDicomDir::GetInstance(GetParam().profile, CString(L"/media/disc"));
    ASSERT_NE(writer, nullptr);
    int taken = 0;
    int refused = 0;
    for (const std::wstring& file : queue)
        (writer->AppendToDicomDir(CString(file.c_str())) ? taken : refused)++;
    EXPECT_EQ(taken, 8);
    EXPECT_EQ(refused, 2);
    const CString written = writer->WriteDicomDir(nullptr);
    const std::filesystem::path set(writer->GetDcmDirPath().str());
    CDicomDir::DestroyInstance();
    ASSERT_FALSE(written.IsEmpty());
    EXPECT_TRUE(std::filesystem::exists(set / "DICOMDIR"));
    EXPECT_NE(set.string().find(std::filesystem::temp_directory_path().string()), std::string::npos);

    const std::string dump = dicomDump(set / "DICOMDIR", scratch.path() / "dump.txt");
    EXPECT_EQ(dicomDirCount(dump, "\\(0004,1430\\) CS \\[IMAGE"), 8u) << dump;

    // Another writer of the same profile accepts the set as it stands.
    const std::filesystem::path copy = scratch.path() / "copy";
    std::filesystem::copy(set, copy, std::filesystem::copy_options::recursive);
    std::filesystem::remove(copy / "DICOMDIR");
    const int rebuilt = runDicomProgram({"dcmmkdir", GetParam().rebuildOption, "+r", "+id",
                                         QString::fromStdString(copy.string()), "+D",
                                         QString::fromStdString((copy / "DICOMDIR").string())});
    std::filesystem::remove_all(set.parent_path());
    EXPECT_EQ(rebuilt, 0);
}

INSTANTIATE_TEST_SUITE_P(Profiles, DicomDirSet,
                         ::testing::Values(DicomDirProfileCase{EDDAP_GeneralPurpose, "-Pgp"},
                                           DicomDirProfileCase{EDDAP_GeneralPurposeDVD, "-Pdv"},
                                           DicomDirProfileCase{EDDAP_USBFlash, "-Pfl"},
                                           DicomDirProfileCase{EDDAP_UltrasoundSingleFrame, "-Pus"}));

TEST(DicomDirWriter, ACompressedDicomFileJoinsTheSetUncompressed)
{
    ScratchFolder scratch;
    QImage photo(18, 10, QImage::Format_RGB888);
    photo.fill(QColor(60, 60, 60));
    ASSERT_TRUE(photo.save(QString::fromStdString((scratch.path() / "photo.jpg").string())));
    const std::filesystem::path capture = scratch.path() / "capture.dcm";
    ASSERT_EQ(runDicomProgram({"img2dcm", QString::fromStdString((scratch.path() / "photo.jpg").string()),
                               QString::fromStdString(capture.string())}),
              0);
    // A series record needs the modality, which img2dcm leaves out.
    ASSERT_EQ(runDicomProgram({"dcmodify", "-nb", "-i", "(0008,0060)=OT", QString::fromStdString(capture.string())}),
              0);
    CDicomDir* writer = CDicomDir::GetInstance(EDDAP_GeneralPurpose, CString(L"/media/disc"));
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->AppendToDicomDir(CString(capture.wstring().c_str())), 1);
    EXPECT_FALSE(writer->WriteDicomDir(nullptr).IsEmpty());
    const std::filesystem::path set(writer->GetDcmDirPath().str());
    CDicomDir::DestroyInstance();
    const std::string dump = dicomDump(set / "IMAGES" / "IM000001", scratch.path() / "dump.txt");
    std::filesystem::remove_all(set.parent_path());
    EXPECT_NE(dump.find("(0002,0010) UI =LittleEndianExplicit"), std::string::npos) << dump;
}

TEST(DicomDirWriter, NoWriterForAnUnknownProfileOrWithoutATarget)
{
    EXPECT_EQ(CDicomDir::GetInstance(static_cast<E_DicomDirAppProfile>(4), CString(L"/media/disc")), nullptr);
    EXPECT_EQ(CDicomDir::GetInstance(EDDAP_GeneralPurpose, CString()), nullptr);
}

} // namespace
