#include "DiscBurnRig.h"

#include "sysutil/LogLineCapture.h"

#include "widgets/DiscNameRules.h"
#include "widgets/ProgressDlg.h"

#include <QApplication>
#include <cstdlib>
#include <cwctype>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
const std::string kTime = "/2014-03-05_14-07-09";

class DiscBurnTest : public ::testing::Test, public DiscBurnRig {
protected:
    // A study of patient P0001 on drive D: a picture, a video, the records.
    void study()
    {
        queue(picture("Store/P0001/S0001/img1.png"));
        queue(file("Store/P0001/S0001/clip.avi", "RIFF"));
        queue(file("Store/P0001/S0001/study.xml", "<study><exam_type>Cardiac</exam_type></study>"));
        queue(file("Store/P0001/S0001/worksheet.xml", "<worksheet/>"));
        queue(file("Store/P0001/patient.xml", "<patient><MasterID>123</MasterID></patient>"));
    }
    bool burn(CStarDiscBurn& burner)
    {
        burner.FindDevices();
        burner.m_queue = &files;
        return burner.BurnToDrive(nullptr, 0);
    }
    bool burn()
    {
        CStarDiscBurn burner;
        return burn(burner);
    }
    // Presses the progress dialog's Cancel from any thread.
    static void pressCancel()
    {
        QMetaObject::invokeMethod(
            qApp,
            [] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    for (QPushButton* button : window->findChildren<QPushButton*>())
                        if (button->isVisible() && button->isEnabled() && button->text().contains("Cancel"))
                            button->click();
            },
            Qt::BlockingQueuedConnection);
    }
};

TEST_F(DiscBurnTest, DiscLayoutFollowsPrivacyTemplateAndExportLayout)
{
    struct Case {
        int privacy;
        int exportLayout;
        const wchar_t* folder;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {0, 0, L"",
         {kTime + "/p0001/s0001/img1.png", kTime + "/p0001/s0001/clip.avi", kTime + "/p0001/s0001/study.xml",
          kTime + "/p0001/s0001/worksheet.xml", kTime + "/p0001/patient.xml"}},
        {1, 0, L"", {kTime + "/05-03-2014_14-07-02/s0001/img1.png"}},
        {0, 1, L"",
         {"/store/p0001/s0001/img1.png", "/store/p0001/s0001/clip.avi", "/store/p0001/s0001/study.xml",
          "/store/p0001/s0001/worksheet.xml", "/store/p0001/patient.xml"}},
        {0, 0, L"Study {PATID}/{SYSID}:x", {"/Study /_x/img1.png", "/Study /_x/clip.avi"}},
        {0, 0, L"A\\AB", {"/A/AB/img1.png", "/A/AB/clip.avi"}},
    };
    study();
    for (const Case& each : cases) {
        std::filesystem::remove(disc);
        clockReadings = 0;
        CStarDiscBurn burner;
        burner.SetPrivacy(each.privacy);
        burner.SetExport(each.exportLayout);
        burner.m_folder = each.folder;
        EXPECT_TRUE(burn(burner)) << each.privacy << each.exportLayout;
        EXPECT_EQ(each.expected, onDisc()) << each.privacy << each.exportLayout;
        if (std::wstring(each.folder) == L"Study {PATID}/{SYSID}:x") {
            EXPECT_EQ(CString(L"Study /_x"), burner.m_folder);
        }
    }
    // The primary descriptor holds d-characters only; the Joliet one, which
    // readers show, holds the label as given.
    EXPECT_NE(std::string::npos, videoprobe::run("isoinfo -d -J -i '" + disc + "'").find("Volume id: TOVIX_MEDIA"));
    EXPECT_EQ(L"TOVIX Media", jolietVolumeId());
    EXPECT_EQ(std::vector<std::wstring>(5, L"Done"), boxTexts());
}

TEST_F(DiscBurnTest, EmptyQueueBurnsOnlyTheTimeFolder)
{
    EXPECT_TRUE(burn());
    EXPECT_EQ(std::set<std::string>{kTime}, onDisc("d"));
    EXPECT_TRUE(onDisc().empty());
}

TEST_F(DiscBurnTest, ConversionMakesWorkingCopiesOfTheirOwnAndBurnsJpegsFromTheQueue)
{
    // The working copies go into a private folder under the temporary folder.
    const fs::path temporary = scratch.path() / "tmp";
    fs::create_directories(temporary);
    const char* previousTemporary = std::getenv("TMPDIR");
    const std::string restore = previousTemporary ? previousTemporary : "";
    setenv("TMPDIR", temporary.c_str(), 1);
    queue(picture("Store/P0001/S0001/img1.png", Qt::red));
    queue(picture("Store/P0002/S0001/img1.png", Qt::blue));
    const std::string jpeg = picture("Store/P0001/S0001/img2.jpg", Qt::green);
    queue(jpeg);
    CStarDiscBurn burner;
    burner.SetConversion(1);
    burner.m_folder = L"Export";
    EXPECT_TRUE(burn(burner));
    if (restore.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", restore.c_str(), 1);
    EXPECT_TRUE(fs::is_empty(temporary));
    const std::set<std::string> found = onDisc();
    ASSERT_EQ(3u, found.size());
    EXPECT_EQ(1u, found.count("/Export/img1.jpg"));
    EXPECT_EQ(1u, found.count("/Export/img1_Wed_Mar__5_14_07_09_2014_.jpg"));
    std::ifstream source(jpeg, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(source), {}), read("/Export/img2.jpg"));
    // Both studies' pictures arrive, each with its own pixels.
    std::set<QRgb> colours;
    for (const char* name : {"/Export/img1.jpg", "/Export/img1_Wed_Mar__5_14_07_09_2014_.jpg"}) {
        const std::string bytes = read(name);
        const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
        ASSERT_FALSE(image.isNull()) << name;
        colours.insert(qRgb(qRed(image.pixel(4, 4)) > 128 ? 255 : 0, 0, qBlue(image.pixel(4, 4)) > 128 ? 255 : 0));
    }
    EXPECT_EQ((std::set<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255)}), colours);
}

TEST_F(DiscBurnTest, PictureThatCannotBeBlankedIsLeftOffAndTheBurnFails)
{
    const std::string zones = "<object><zones><zone><xpos>0</xpos><ypos>0</ypos><width>4</width><height>4</height>"
                              "</zone></zones></object>";
    queue(file("Store/P0001/S0001/img1.png", "not a picture"));
    file("Store/P0001/S0001/img1.png.xml", zones);
    queue(picture("Store/P0001/S0001/img2.png"));
    file("Store/P0001/S0001/img2.png.xml", zones);
    CStarDiscBurn burner;
    burner.SetPrivacy(1);
    bool success = true;
    const auto lines = LogLineCapture::during([&] { success = burn(burner); });
    EXPECT_FALSE(success);
    EXPECT_EQ(std::set<std::string>{kTime + "/05-03-2014_14-07-02/s0001/img2.png"}, onDisc());
    EXPECT_EQ(1u, linesWith(lines, L"img1.png could not be prepared").size());
    EXPECT_EQ(std::vector<std::wstring>{L"Failed"}, boxTexts());
}

TEST_F(DiscBurnTest, PreparedFolderIsBurntWholeThenDeleted)
{
    const std::string prepared = (scratch.path() / "DICOM").string();
    std::filesystem::create_directories(prepared + "/SUB");
    std::ofstream(prepared + "/DICOMDIR") << "dir";
    std::ofstream(prepared + "/SUB/IM1") << "image";
    queue(picture("Store/P0001/S0001/img1.png"));
    CStarDiscBurn burner;
    burner.SetConversion(5);
    burner.m_folder = CString(platform::fromUtf8(prepared + "/"));
    EXPECT_TRUE(burn(burner));
    EXPECT_EQ((std::set<std::string>{"/DICOM/DICOMDIR", "/DICOM/SUB/IM1"}), onDisc());
    EXPECT_EQ("image", read("/DICOM/SUB/IM1"));
    EXPECT_FALSE(std::filesystem::exists(prepared));
    EXPECT_EQ(3, burner.GetNameCollisionSolution());
}

TEST_F(DiscBurnTest, ReportsAreMadeBeforeTheBurnAndBurntAsPdf)
{
    struct Case {
        const char* record;
        const char* pdf;
    };
    const Case cases[] = {
        {"<study><selected_application>Cardiac</selected_application><exam_type>Abdomen</exam_type></study>",
         "cardiac.pdf"},
        {"<study><exam_type>Abdomen</exam_type></study>", "abdomen.pdf"},
        {"<study/>", "general.pdf"},
    };
    const std::string madePdf = scratch.store("made.pdf", "%PDF-1.4 test").string();
    std::vector<CString> asked;
    CStarDiscBurn::SetGeneratePDFCallback([&](const CString& report, int) {
        asked.push_back(report);
        return CString(platform::fromUtf8(madePdf));
    });
    for (const Case& each : cases) {
        std::filesystem::remove_all(std::filesystem::path(d) / "Store");
        std::filesystem::remove(disc);
        files.ClearQueue();
        queue(file("Store/P0001/S0001/study.xml", each.record));
        CStarDiscBurn burner;
        burner.m_generateReports = 1;
        burner.SetExport(1);
        EXPECT_TRUE(burn(burner));
        EXPECT_EQ("%PDF-1.4 test", read(std::string("/store/p0001/s0001/") + each.pdf)) << each.pdf;
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(d) / "Store/P0001/S0001" / each.pdf));
    }
    ASSERT_EQ(3u, asked.size());
    EXPECT_NE(std::wstring::npos, asked[0].str().find(L"S0001/Cardiac.rpt.xml"));
}

// The write, append or erase decision of every kind of medium.
TEST_F(DiscBurnTest, MediumStateDecidesBetweenWritingAppendingAndErasing)
{
    struct Case {
        bool present;
        bool erasable;
        int status;
        int type;
        std::deque<int> answers;
        bool success;
        std::vector<std::wstring> boxes;
        int erased;
    };
    const Case cases[] = {
        {true, true, 1, 3, {IDYES}, true, {L"CD-RW is not empty", L"Done"}, 1},
        {true, true, 1, 3, {IDNO}, true, {L"CD-RW is not empty", L"Done"}, 0},
        {true, true, 1, 3, {IDCANCEL}, false, {L"CD-RW is not empty", L"Failed"}, 0},
        {true, true, 0, 3, {}, true, {L"Done"}, 0},
        {true, true, 2, 7, {IDNO}, true, {L"DVD-RW is not empty", L"Done"}, 0},
        {true, true, 2, 3, {IDNO}, false, {L"CD-RW is closed", L"Failed"}, 0},
        {true, true, 2, 3, {IDYES}, true, {L"CD-RW is closed", L"Done"}, 1},
        {true, true, 4, 3, {}, true, {L"Done"}, 0},
        {true, false, 1, 3, {}, true, {L"Done"}, 0},
        {true, false, 0, 3, {}, true, {L"Done"}, 0},
        {true, false, 2, 3, {}, false, {L"CD-RW cannot be written", L"Failed"}, 0},
        {false, true, 0, 3, {}, false, {L"No disc", L"Failed"}, 0},
    };
    queue(picture("Store/P0001/S0001/img1.png"));
    // Any handle does: the answering hook never touches the owner.
    const HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x5150});
    CStarDiscBurn::m_hParentWnd = owner;
    for (const Case& each : cases) {
        std::filesystem::remove(disc);
        boxes.clear();
        answers = each.answers;
        state->erased = 0;
        state->dvdSettings = 0;
        platform::SimulatedMedium& medium = state->drives[0].medium;
        medium.present = each.present;
        medium.erasable = each.erasable;
        medium.status = each.status;
        medium.type = each.type;
        const bool success = burn();
        const std::string row = std::to_string(each.erasable) + "/" + std::to_string(each.status) + "/"
            + std::to_string(each.type) + "/" + std::to_string(each.present);
        EXPECT_EQ(each.success, success) << row;
        EXPECT_EQ(each.boxes, boxTexts()) << row;
        EXPECT_EQ(each.erased, state->erased) << row;
        EXPECT_EQ(each.success, onDisc().count(kTime + "/p0001/s0001/img1.png") == 1) << row;
        std::lock_guard lock(mutex);
        ASSERT_FALSE(boxes.empty());
        for (size_t at = 0; at + 1 < boxes.size(); ++at) {
            EXPECT_EQ(L"Archive", boxes[at].caption) << row;
            // The questions belong to the progress dialog, the other boxes
            // to the owner's window.
            const bool question = (boxes[at].type & MB_TYPEMASK) != MB_OK;
            EXPECT_EQ(question, boxes[at].owner != owner) << row;
            EXPECT_NE(nullptr, boxes[at].owner) << row;
        }
        EXPECT_EQ(owner, boxes.back().owner) << row;
        EXPECT_EQ(each.success && each.type == 7 ? 1 : 0, state->dvdSettings) << row;
        EXPECT_EQ(L"", boxes.back().caption) << row;
        EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), boxes.back().type) << row;
        EXPECT_EQ(0, state->liveObjects) << row;
        EXPECT_FALSE(CStatusBurning::getState());
    }
    CStarDiscBurn::m_hParentWnd = nullptr;
}

TEST_F(DiscBurnTest, RoomCheckCountsTheFilesBurnt)
{
    queue(file("Store/P0001/S0001/a.dat", std::string(3 * 2048, 'a')));
    state->drives[0].medium.freeBlocks = 3;
    EXPECT_TRUE(burn());
    EXPECT_EQ(std::vector<std::wstring>{L"Done"}, boxTexts());

    file("Store/P0001/S0001/a.dat", std::string(3 * 2048 + 1, 'a'));
    std::filesystem::remove(disc);
    boxes.clear();
    EXPECT_FALSE(burn());
    EXPECT_EQ((std::vector<std::wstring>{L"CD-RW: CD-RW has 0 MB, needs 0 MB", L"Failed"}), boxTexts());
    EXPECT_FALSE(std::filesystem::exists(disc));
    std::lock_guard lock(mutex);
    EXPECT_EQ(static_cast<UINT>(MB_SYSTEMMODAL | MB_ICONERROR), boxes.front().type);
}

// Each kit call that fails, with the line it leaves in the log and whether
// the burn goes on.
TEST_F(DiscBurnTest, FailingKitCallsAreLoggedAndEndTheBurnWhereTheyMust)
{
    struct Case {
        const char* operation;
        const wchar_t* line;
        bool success;
    };
    const Case cases[] = {
        {"CreateTree", L"Burn(): StarBurn_ISO9660FileTree_Create() failed, exception 1000, status 2", false},
        {"Grabber", L"Burn(): StarBurn_CdvdBurnerGrabber_Create() failed, exception 1000", false},
        {"ProbeSupportedWriteModes", L"Burn(): StarBurn_CdvdBurnerGrabber_ProbeSupportedWriteModes() failed", false},
        {"TestUnitReady", L"Burn(): StarBurn_CdvdBurnerGrabber_TestUnitReady() failed", false},
        {"GetBUP", L"Burn(): StarBurn_CdvdBurnerGrabber_GetBUP() failed", false},
        {"SetBUP", L"Burn(): StarBurn_CdvdBurnerGrabber_SetBUP() failed", false},
        {"SetSpeeds", L"Burn(): WARNING! StarBurn_CdvdBurnerGrabber_SetSpeeds() failed", true},
        {"GetSpeeds", L"Burn(): StarBurn_CdvdBurnerGrabber_GetSpeeds() failed", false},
        {"GetDiscInformation", L"Burn(): StarBurn_CdvdBurnerGrabber_GetDiscInformation() failed", false},
        {"GetLastTrack", L"Burn(): StarBurn_CdvdBurnerGrabber_GetLastTrack() failed", false},
        {"BuildImage", L"Burn(): StarBurn_ISO9660FileTree_BuildImage() failed", false},
        {"TrackAtOnceFromTree", L"Burn(): StarBurn_CdvdBurnerGrabber_TrackAtOnceFromTree() failed", false},
        {"CloseSession", L"TrackAtOnceFromTree(): StarBurn_CdvdBurnerGrabber_CloseSession() failed", true},
        {"Eject", L"Burn(): StarBurn_CdvdBurnerGrabber_Eject() failed", false},
        {"GetRoot", L"Burn(): WARNING! StarBurn_ISO9660FileTree_GetRoot() failed", true},
        {"Add", L"Burn(): StarBurn_ISO9660FileTree_Add() failed", false},
    };
    queue(picture("Store/P0001/S0001/img1.png"));
    for (const Case& each : cases) {
        std::filesystem::remove(disc);
        CStarDiscBurn burner;
        burner.FindDevices();
        burner.m_queue = &files;
        state->drives[0].medium.failing = {each.operation};
        bool success = false;
        const auto lines = LogLineCapture::during([&] { success = burner.BurnToDrive(nullptr, 0); });
        state->drives[0].medium.failing.clear();
        EXPECT_EQ(each.success, success) << each.operation;
        EXPECT_FALSE(linesWith(lines, each.line).empty()) << each.operation;
        EXPECT_EQ(1u, linesWith(lines, each.success ? L"Burn(): EXITing with success" : L"Burn(): EXITing with failure")
                          .size())
            << each.operation;
        EXPECT_EQ(0, state->liveObjects) << each.operation;
        EXPECT_FALSE(CStatusBurning::getState()) << each.operation;
    }
}

TEST_F(DiscBurnTest, CancelStopsTheBurnBeforeWritingAndWhileAddingFiles)
{
    queue(picture("Store/P0001/S0001/img1.png"));
    queue(picture("Store/P0001/S0001/img2.png"));
    for (const char* when : {"BuildImage", "Add"}) {
        std::filesystem::remove(disc);
        boxes.clear();
        state->onCall = [when](const std::string& operation) {
            if (operation == when)
                pressCancel();
        };
        EXPECT_FALSE(burn()) << when;
        state->onCall = nullptr;
        EXPECT_EQ(std::vector<std::wstring>{L"Failed"}, boxTexts()) << when;
        EXPECT_FALSE(std::filesystem::exists(disc)) << when;
    }
}

TEST_F(DiscBurnTest, DeepTreeIsBurntAfterAWarning)
{
    queue(picture("Store/a/b/c/d/e/f/g/h/i/img1.png"));
    CStarDiscBurn burner;
    burner.SetExport(1);
    bool success = false;
    const auto lines = LogLineCapture::during([&] { success = burn(burner); });
    EXPECT_TRUE(success);
    EXPECT_EQ(1u, linesWith(lines, L"Burn(): Warning: Tree level exceeds allowed 8, image may be unusable!!!").size());
    EXPECT_EQ(1u, onDisc().count("/store/a/b/c/d/e/f/g/h/i/img1.png"));
}

TEST_F(DiscBurnTest, SecondBurnAppendsAndKeepsTheFirstBurnsFiles)
{
    state->drives[0].medium.erasable = false;
    queue(file("Store/P0001/S0001/first.txt", "first"));
    CStarDiscBurn burner;
    burner.SetExport(1);
    EXPECT_TRUE(burn(burner));
    files.ClearQueue();
    queue(file("Store/P0002/S0001/second.txt", "second"));
    EXPECT_TRUE(burn(burner));
    EXPECT_EQ((std::set<std::string>{"/store/p0001/s0001/first.txt", "/store/p0002/s0001/second.txt"}), onDisc());
    EXPECT_EQ("first", read("/store/p0001/s0001/first.txt"));
    EXPECT_EQ("second", read("/store/p0002/s0001/second.txt"));
    EXPECT_EQ(std::vector<std::wstring>(2, L"Done"), boxTexts());
}

TEST_F(DiscBurnTest, DriveIndexOutsideTheListAnswersFalseWithoutADialog)
{
    platform::SimulatedDrive reader = state->drives[0];
    reader.address = {2, 0, 0, 0};
    reader.answers[6] = false;
    state->drives.push_back(reader);
    CStarDiscBurn burner;
    burner.FindDevices();
    ASSERT_EQ(1u, burner.GetBurners().size());
    EXPECT_EQ(cd + "/", burner.GetBurners()[0].drive);
    EXPECT_EQ(2, burner.GetBurners()[0].target);
    for (int index : {-1, 1})
        EXPECT_FALSE(burner.BurnToDrive(nullptr, index));
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(DiscBurnTest, ProgressIsReportedOncePerNewPercentage)
{
    queue(file("Store/P0001/S0001/big.dat", std::string(4 << 20, 'x')));
    std::vector<std::wstring> lines;
    lines = LogLineCapture::during([&] { EXPECT_TRUE(burn()); });
    std::vector<int> percents;
    for (std::wstring line : lines) {
        while (!line.empty() && std::iswspace(static_cast<wint_t>(line.back())))
            line.pop_back();
        const size_t mark = line.rfind(L'%');
        if (mark != std::wstring::npos && mark + 1 == line.size() && mark > 0
            && std::iswdigit(static_cast<wint_t>(line[mark - 1]))) {
            const size_t start = line.find_last_not_of(L"0123456789", mark - 1) + 1;
            percents.push_back(std::stoi(line.substr(start, mark - start)));
        }
    }
    ASSERT_GE(percents.size(), 2u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.end(), std::adjacent_find(percents.begin(), percents.end()));
    EXPECT_EQ(100, percents.back());
}

TEST(DiscNameRulesTest, CollidingNamesKeepTheirExtension)
{
    std::tm tuesday{};
    tuesday.tm_year = 114;
    tuesday.tm_mon = 2;
    tuesday.tm_mday = 4;
    tuesday.tm_wday = 2;
    tuesday.tm_hour = 14;
    tuesday.tm_min = 7;
    tuesday.tm_sec = 9;
    EXPECT_EQ(L"report_Tue_Mar__4_14_07_09_2014_.pdf", discnames::jolietCollisionName(L"report.pdf", tuesday));
    EXPECT_EQ(L"a0_Tue_Mar__4_14_07_09_2014", discnames::jolietCollisionName(L"a", tuesday));
    const struct {
        const char* name;
        int counter;
        const char* renamed;
    } iso[] = {
        {"IMAGE.PNG;1", 1, "IMAGE1.PNG;1"},
        {"IMAGE.PNG;1", 2, "IMAGE2.PNG;1"},
        {"LONGFILENAME.TXT;1", 1, "LONGFIL1.TXT;1"},
        {"NOEXTENSION", 2, "NOEXTEN2"},
        {"A", 1, "A01"},
    };
    for (const auto& each : iso)
        EXPECT_EQ(each.renamed, discnames::isoCollisionName(each.name, each.counter)) << each.name;
}

} // namespace
