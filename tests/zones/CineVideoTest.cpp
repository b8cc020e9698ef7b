/*
 * Stores a 4D cine as a video clip and checks the file, the zone's state and the log of its
 * actions. The fixture adds a recording viewer, a patient collection and further strings to the
 * cine zone's set-up; studyIn makes the folder the clip goes to, and fourDCine the zone with its
 * marked frames. Recording goes on after Store4DCine returns, so the event loop has to run before
 * the clip can be read.
 */
#include "CineZoneFixture.h"
#include "ZoneFeedback.h"

#include "Patient/CPatientVariableCollection.h"
#include "Patient/Patient.h"
#include "display/RecordingViewer.h"
#include "platform/VideoProbe.h"

#include <gtest/gtest.h>

#include <algorithm>

using zones_test::CineBDisplay;
using zones_test::CineZoneTest;

namespace {

class CineVideoTest : public CineZoneTest {
protected:
    void SetUp() override
    {
        CineZoneTest::SetUp();
        KvzTString::loadStringTable(folder.write("strings.txt", "main.3dCineSave=Saving the 4D cine\n"
                                                                "balloon.cineacquisition.header=Cine\n"
                                                                "balloon.cineresources.msg=No room\n"));
        CZone::m_3D = &viewer;
        Patient::SetCollection(std::make_unique<CPatientVariableCollection>());
    }
    void TearDown() override
    {
        Patient::SetCollection(nullptr);
        // The viewer is a member of this fixture, so the static pointer to it is cleared before
        // the fixture is destroyed.
        CZone::m_3D = nullptr;
        CineZoneTest::TearDown();
    }
    // A current study in its folder.
    std::filesystem::path studyIn(const std::string& name)
    {
        const std::filesystem::path study = folder.path() / name;
        folder.write(name + "/study.xml", "<study/>");
        Patient::GetCollection()->SetPatientStudy(CEntity(), CEntity((study / "study.xml").wstring().c_str(), 0));
        return study;
    }
    CZoneCineAdvanced* fourDCine()
    {
        addDisplay<CineBDisplay>(DISPLAY_B, "b", 40, 30);
        setInt(0, "Live 3D Frames", 4);
        CZoneCineAdvanced* zone = showCine(13);
        // After these five actions the first marked frame is 0 and the last is 4, which the clip
        // test asserts before it stores.
        for (int i = 0; i < 5; ++i)
            zone->DoAction(14, 0);
        return zone;
    }

    display_test::RecordingViewer viewer;
};

TEST_F(CineVideoTest, TheMarkedFramesBecomeAClipInTheStudyFolder)
{
    const std::filesystem::path study = studyIn("study");
    CZoneCineAdvanced* zone = fourDCine();
    ASSERT_EQ(zone->GetFirstFrame(), 0);
    ASSERT_EQ(zone->GetLastFrame(), 4);
    zones_test::ZoneActionLog log;
    ASSERT_TRUE(zone->Store4DCine(CString(L"clip.avi")));
    EXPECT_TRUE(zone->IsRecording());
    EXPECT_EQ(viewer.reportTo, zone->GetSafeHwnd());
    ASSERT_TRUE(runQtUntil([&] { return !zone->IsRecording(); }));
    EXPECT_EQ(viewer.reportTo, nullptr) << "the reports are stopped";
    EXPECT_FALSE(zone->IsPlaying());
    EXPECT_EQ(videoprobe::stream(study / "clip.avi", "nb_read_frames"), "7");
    // The zone is done with the clip: later reports find no writer.
    EXPECT_EQ(zone->SendMessage(WM_3D_RENDER_COMPLETE, 0, 0), -1);
    const std::vector<std::wstring> actions = log.actions();
    // Exactly one such action: a clip announced twice fails as well as one not announced.
    EXPECT_EQ(std::count(actions.begin(), actions.end(), L"Thumbnail Update Images|1|0"), 1);
}

TEST_F(CineVideoTest, AClipThatCannotBeOpenedShowsTheErrorBalloon)
{
    // A folder stands where the clip is to be written.
    std::filesystem::create_directories(studyIn("study") / "clip.avi");
    CZoneCineAdvanced* zone = fourDCine();
    zones_test::ZoneActionLog log;
    // The result is kept and checked further down, so that no expectation prints while the log is
    // open.
    const bool stored = zone->Store4DCine(CString(L"clip.avi"));
    // The session's log holds the standard streams until it ends.
    const std::vector<std::wstring> lines = log.lines();
    EXPECT_FALSE(stored) << Patient::GetStudyLocation(-1);
    EXPECT_FALSE(zone->IsRecording());
    EXPECT_EQ(viewer.reportTo, nullptr);
    // The balloon reaches the log as one line that joins the header "Cine" and the message "No
    // room" from the string table loaded in SetUp.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::wstring& line) { return line.find(L"Cine - No room") != std::wstring::npos; }));
}

} // namespace
