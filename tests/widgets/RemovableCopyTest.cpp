#include "DiscBurnRig.h"

#include "widgets/StudyMediaPaths.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class RemovableCopyTest : public ::testing::Test, public DiscBurnRig {
protected:
    bool copy(const std::string& destination, int conversion = 0, int useTemplate = 0, const CString& folderTemplate = {},
              int privacy = 0, const CString& oldRoot = {})
    {
        CStarDiscBurn burner;
        burner.m_queue = &files;
        return burner.SendToRemovable(nullptr, CString(platform::fromUtf8(destination)), conversion, useTemplate,
                                      folderTemplate, CString(platform::fromUtf8(d + "/Store/")), privacy, oldRoot);
    }
    // Every file under the folder, relative to it.
    static std::set<std::string> filesUnder(const std::string& folder)
    {
        std::set<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                found.insert(fs::relative(entry.path(), folder).string());
        return found;
    }
    void study()
    {
        queue(picture("Store/P0001/S0001/img1.png", Qt::red));
        queue(picture("Store/P0001/S0001/img2.jpg", Qt::green));
        queue(file("Store/P0001/S0001/clip.avi", "RIFF"));
        queue(file("Store/P0001/S0001/study.xml",
                   "<study><measurements>"
                   "<m packageName=\"Cardiac\" toolName=\"Distance\" name=\"LVIDd\" value=\"4.5\" unit=\"cm\"/>"
                   "<m packageName=\"Cardiac\" toolName=\"Area\" name=\"Ao, root\" value=\"2\" unit=\"cm2\"/>"
                   "<m packageName=\"OB\" toolName=\"Text\" name=\"Note\" value='say \"hi\"'/>"
                   "</measurements></study>"));
        queue(file("Store/P0001/patient.xml", "<patient><MasterID>123</MasterID></patient>"));
    }
};

TEST_F(RemovableCopyTest, StudyKeepsItsFoldersOnTheTarget)
{
    study();
    EXPECT_TRUE(copy(e + "/"));
    EXPECT_EQ((std::set<std::string>{"Store/P0001/S0001/img1.png", "Store/P0001/S0001/img2.jpg",
                                     "Store/P0001/S0001/clip.avi", "Store/P0001/S0001/study.xml",
                                     "Store/P0001/S0001/measurements.csv", "Store/P0001/patient.xml"}),
              filesUnder(e));
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(RemovableCopyTest, PrivacyRenamesThePatientFolderAndLeavesRecordsOff)
{
    study();
    EXPECT_TRUE(copy(e + "/", 0, 0, {}, 1));
    EXPECT_EQ((std::set<std::string>{"Store/05-03-2014_14-07-02/S0001/img1.png",
                                     "Store/05-03-2014_14-07-02/S0001/img2.jpg",
                                     "Store/05-03-2014_14-07-02/S0001/clip.avi"}),
              filesUnder(e));
}

TEST_F(RemovableCopyTest, StoreAtADriveRootKeepsThePatientFolder)
{
    queue(picture("P0001/S0001/img1.png"));
    CStarDiscBurn burner;
    burner.m_queue = &files;
    EXPECT_TRUE(burner.SendToRemovable(nullptr, CString(platform::fromUtf8(e + "/")), 0, 0, {},
                                       CString(platform::fromUtf8(d + "/")), 1, {}));
    EXPECT_EQ(std::set<std::string>{"P0001/S0001/img1.png"}, filesUnder(e));
}

TEST(PatientFolderRenameTest, FolderAfterTheStoreTakesThePrivacyName)
{
    const struct {
        const wchar_t* folder;
        const wchar_t* store;
        const wchar_t* renamed;
    } cases[] = {
        {L"Store/P0001/S0001", L"Store", L"/Store/N/S0001"},
        {L"store/P0001/S0001", L"Store", L"/store/N/S0001"},
        {L"Data/Store/P1/S1/P1", L"Data\\Store", L"/Data/Store/N/S1/N"},
        {L"Other/P0001/S0001", L"Store", L"Other/P0001/S0001"},
        {L"Store", L"Store", L"Store"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.renamed, studymedia::renamePatientFolder(each.folder, each.store, L"N")) << each.folder;
}

TEST_F(RemovableCopyTest, TemplateNamesThePatientAndTheSystem)
{
    study();
    EXPECT_TRUE(copy(e + "/", 0, 1, L"Export\\{PATID}\\{SYSID}"));
    EXPECT_EQ((std::set<std::string>{"Export/123/99999999/img1.png", "Export/123/99999999/img2.jpg",
                                     "Export/123/99999999/clip.avi"}),
              filesUnder(e));
}

TEST_F(RemovableCopyTest, PatientIdIsReadFromTheFilesOwnPatientAndMadeSafe)
{
    queue(picture("Other/P0009/S0001/img1.png"));
    file("Other/P0009/patient.xml", "<patient><MasterID>../a/b:c</MasterID></patient>");
    EXPECT_EQ(CString(L"__a_b_c"), studymedia::patientIdOf(CString(platform::fromUtf8(d + "/Other/P0009/S0001/img1.png"))));
    EXPECT_TRUE(copy(e + "/", 0, 1, L"Export/{PATID}"));
    EXPECT_EQ(std::set<std::string>{"Export/__a_b_c/img1.png"}, filesUnder(e));
}

TEST_F(RemovableCopyTest, BitmapConversionTakesPngPicturesOnly)
{
    study();
    EXPECT_TRUE(copy(e + "/", 2));
    EXPECT_EQ("BMP3 16x8", studypictures::identify(fs::path(e) / "Store/P0001/S0001/img1.bmp"));
    EXPECT_TRUE(fs::exists(fs::path(e) / "Store/P0001/S0001/img2.jpg"));
    EXPECT_FALSE(fs::exists(fs::path(e) / "Store/P0001/S0001/img1.png"));
}

TEST_F(RemovableCopyTest, MeasurementTableReadsBackAsCsv)
{
    study();
    EXPECT_TRUE(copy(e + "/"));
    const std::string table = (fs::path(e) / "Store/P0001/S0001/measurements.csv").string();
    const std::string rows = videoprobe::run(
        "python3 -c \"import csv,sys; [print('|'.join(r)) for r in csv.reader(open(sys.argv[1], newline=''), "
        "skipinitialspace=True)]\" '"
        + table + "'");
    EXPECT_EQ("Patient ID|Package Name|Tool|Measurement|Value|Unit\n"
              "123|Cardiac|Distance|LVIDd|4.5|cm\n"
              "|Cardiac|Area|Ao, root|2|cm2\n"
              "|OB|Text|Note|say \"hi\"|\n",
              rows);
    std::ifstream raw(table, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(raw)), {});
    EXPECT_EQ(4, std::count(bytes.begin(), bytes.end(), '\n'));
    EXPECT_EQ(4, std::count(bytes.begin(), bytes.end(), '\r'));
}

TEST_F(RemovableCopyTest, NotEnoughRoomShowsTheBoxAndCopiesNothing)
{
    const std::string huge = file("Store/P0001/S0001/huge.dat", "");
    const uintmax_t needed = fs::space(e).available + (uintmax_t{1} << 30);
    fs::resize_file(huge, needed);
    queue(huge);
    EXPECT_FALSE(copy(e + "/"));
    ASSERT_EQ(1u, boxTexts().size());
    const std::wstring text = boxTexts().front();
    EXPECT_EQ(0u, text.find(platform::fromUtf8(e + "/: " + e + "/ has ")));
    EXPECT_NE(std::wstring::npos, text.find(L"needs " + std::to_wstring((needed + (1u << 19)) >> 20) + L" MB"));
    EXPECT_TRUE(filesUnder(e).empty());
}

TEST_F(RemovableCopyTest, EmptyQueueSucceedsAndAQueuedFolderFails)
{
    EXPECT_TRUE(copy(e + "/"));
    fs::create_directories(fs::path(d) / "Store/P0001/S0001/sub");
    queue(picture("Store/P0001/S0001/img1.png"));
    queue(d + "/Store/P0001/S0001/sub");
    EXPECT_FALSE(copy(e + "/"));
    EXPECT_EQ(std::set<std::string>{"Store/P0001/S0001/img1.png"}, filesUnder(e));
}

TEST_F(RemovableCopyTest, ImportWithAnOldRootLandsInTheLocalStore)
{
    const std::string stick = (fs::path(e) / "Transfer/P0001/S0001/img1.png").string();
    fs::create_directories(fs::path(stick).parent_path());
    fs::copy_file(picture("scratch.png"), stick);
    queue(stick);
    CStarDiscBurn burner;
    burner.m_queue = &files;
    EXPECT_TRUE(burner.SendToRemovable(nullptr, CString(platform::fromUtf8(d + "/")), 0, 0,
                                       CString(platform::fromUtf8(d + "/Store")), {}, 0,
                                       CString(platform::fromUtf8(d + "/Transfer"))));
    EXPECT_TRUE(fs::exists(fs::path(d) / "Store/P0001/S0001/img1.png"));
}

TEST_F(RemovableCopyTest, DicomDirMovesWhenThereIsRoom)
{
    const std::string prepared = (scratch.path() / "DICOM").string();
    fs::create_directories(prepared + "/SUB");
    std::ofstream(prepared + "/DICOMDIR") << "dir";
    CStarDiscBurn burner;
    EXPECT_EQ(1, burner.SendDicomDirToRemovable(CString(platform::fromUtf8(prepared)), CString(platform::fromUtf8(e)),
                                                nullptr, nullptr));
    EXPECT_TRUE(fs::exists(fs::path(e) / "DICOM/DICOMDIR"));
    EXPECT_FALSE(fs::exists(prepared));

    fs::create_directories(prepared);
    std::ofstream(prepared + "/huge");
    fs::resize_file(prepared + "/huge", fs::space(e).available + (uintmax_t{1} << 30));
    EXPECT_EQ(0, burner.SendDicomDirToRemovable(CString(platform::fromUtf8(prepared)), CString(platform::fromUtf8(e)),
                                                nullptr, nullptr));
    EXPECT_EQ(1u, boxTexts().size());
    EXPECT_TRUE(fs::exists(prepared + "/huge"));
}

} // namespace
