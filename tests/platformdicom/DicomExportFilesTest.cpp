#include "DicomToolFixture.h"

#include "dicom/CDicomBase.h"
#include "foundation/CEntity.h"
#include "platform/CString.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A study folder with a picture, a record, a DICOM file made by img2dcm and
// a file that only pretends to be a picture.
class DicomExportFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(study());
        QImage picture(21, 13, QImage::Format_RGB888);
        picture.fill(QColor(10, 120, 220));
        ASSERT_TRUE(picture.save(QString::fromStdString((study() / "10-00-00.png").string())));
        ASSERT_TRUE(picture.save(QString::fromStdString((scratch.path() / "source.jpg").string())));
        CEntity record(L"study");
        record.SetValue(L"InstanceID", CEntityValue(L"1.2.826.0.1.3680043.2.99.21"));
        record.Save((study() / "study.xml").wstring().c_str());
        std::ofstream(study() / "broken.png") << "no picture";
        ASSERT_EQ(0, runDicomProgram({"img2dcm", QString::fromStdString((scratch.path() / "source.jpg").string()),
                                      QString::fromStdString((study() / "zz-capture.dcm").string())}));
        ASSERT_EQ(0, runDicomProgram({"img2dcm", QString::fromStdString((scratch.path() / "source.jpg").string()),
                                      QString::fromStdString((study() / "b-capture").string())}));
    }

    std::filesystem::path study() const { return scratch.path() / "P1" / "study1"; }

    static std::vector<std::wstring> filesFor(const std::filesystem::path& file)
    {
        std::vector<CString> list;
        CDicomBase::GetFilesForDICOM(file.wstring().c_str(), &list);
        std::vector<std::wstring> paths;
        for (const CString& path : list)
            paths.push_back(path.str());
        return paths;
    }

    ScratchFolder scratch;
};

TEST_F(DicomExportFiles, ADicomFileGivesItselfAPictureAnUltrasoundImageAndAnythingElseNothing)
{
    EXPECT_EQ(filesFor(study() / "zz-capture.dcm"), std::vector<std::wstring>{(study() / "zz-capture.dcm").wstring()});
    EXPECT_TRUE(filesFor(study() / "study.xml").empty());
    EXPECT_TRUE(filesFor(study() / "broken.png").empty());
    EXPECT_TRUE(filesFor(study() / "missing.png").empty());
    EXPECT_TRUE(filesFor(study()).empty()) << "a folder is no file";

    const std::vector<std::wstring> made = filesFor(study() / "10-00-00.png");
    ASSERT_EQ(made.size(), 1u);
    const std::filesystem::path object(made[0]);
    EXPECT_EQ(object.string().rfind(std::filesystem::temp_directory_path().string(), 0), 0u) << object;
    EXPECT_EQ(std::filesystem::status(object.parent_path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    const std::string dump = dicomDump(object, scratch.path() / "dump.txt");
    EXPECT_NE(dump.find("(0008,0016) UI =UltrasoundImageStorage"), std::string::npos) << dump;
    EXPECT_NE(dump.find("(0020,000d) UI [1.2.826.0.1.3680043.2.99.21]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("(0028,0011) US 21"), std::string::npos) << dump;

    // Each call makes an object of its own.
    const std::vector<std::wstring> again = filesFor(study() / "10-00-00.png");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0], made[0]);
}

TEST_F(DicomExportFiles, AStudyRecordGivesTheDicomFilesOfItsFolderInNameOrder)
{
    std::vector<CString> list{CString(L"kept")};
    CDicomBase::GetStudiesForDICOM((study() / "study.xml").wstring().c_str(), &list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].str(), L"kept");
    EXPECT_EQ(list[1].str(), (study() / "b-capture").wstring());
    EXPECT_EQ(list[2].str(), (study() / "zz-capture.dcm").wstring());

    std::vector<CString> none;
    for (const char* other : {"10-00-00.png", "zz-capture.dcm"})
        CDicomBase::GetStudiesForDICOM((study() / other).wstring().c_str(), &none);
    CDicomBase::GetStudiesForDICOM((scratch.path() / "P1" / "gone" / "study.xml").wstring().c_str(), &none);
    EXPECT_TRUE(none.empty());
}

} // namespace
