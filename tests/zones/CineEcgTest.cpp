#include "CineZoneFixture.h"
#include "EcgZoneFixture.h"

#include "platform/Window.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using zones_test::CineBDisplay;
using zones_test::CineSpectrumDisplay;
using zones_test::CineZoneTest;
using zones_test::TestEcgConnection;

namespace {

using Bytes = std::vector<unsigned char>;

// The frozen ECG: 850 samples with R waves every 180 samples at 50, 230,
// 410, 590 and 770; the heart rate makes a beat 180 samples, so the peak
// pair lies on the last two beats, 410 and 770.
constexpr int kSamples = 850;
constexpr int kFrames = 85;

Bytes rWaves()
{
    return zones_test::rWaves(kSamples, {50, 230, 410, 590, 770});
}

// The cine zone and the ECG zone laid out by the zone collection from
// zones.xml, so that each finds the other.
class CineEcgTest : public CineZoneTest {
protected:
    void SetUp() override
    {
        CineZoneTest::SetUp();
        platform::ProfileStore::setFolder(folder.path() / "profile");
        kvzPath::setPath(kvzPath::Settings, folder.path().wstring() + L"/");
        CECGConnection::m_instance = &connection;
    }
    void TearDown() override
    {
        zones.clear();
        zoneCollection->RemoveAll();
        CECGConnection::m_instance = nullptr;
        kvzPath::clear();
        platform::ProfileStore::setFolder({});
        CineZoneTest::TearDown();
    }

    // The zones in the mode; the cine zone is left to the test when ecg is
    // false.
    void layout(int mode, bool withEcg = true)
    {
        setMode(mode);
        std::string ecgPlaced = zones_test::ecgVariables();
        const std::string plainRect = R"z(<variable id="zd Rectangle (req)" type="rectangle"/>)z";
        ecgPlaced.replace(ecgPlaced.find(plainRect), plainRect.size(),
                          R"z(<variable id="zd Rectangle (req)" type="rectangle" value="[R] 500, 700, 0, 800"/>)z");
        std::string entries = zones_test::zoneEntry(R"(id="cine" name="Cine" type="Cine" container="0")",
                                                    zones_test::cineVariables(CRect(10, 700, 610, 740)));
        if (withEcg)
            entries += zones_test::zoneEntry(R"(id="ecg" name="ECG" type="ECG" container="0")", ecgPlaced);
        folder.write("zones.xml", "<zones>\n" + entries + "</zones>");
        zoneCollection->Initialize();
        zoneCollection->Create();
        cine = dynamic_cast<CZoneCineAdvanced*>(zoneCollection->FindType(ZONE_CINE));
        ecg = dynamic_cast<CZoneECG*>(zoneCollection->FindType(ZONE_ECG));
    }
    ZoneVariables& described(const char* id)
    {
        for (const auto& item : zoneCollection->GetZoneEntries())
            if (item->info.id == id)
                return *item;
        throw std::runtime_error(std::string("no entry ") + id);
    }
    // The ECG of rWaves taken live, then frozen in the ECG zone.
    void freezeEcg()
    {
        ecg->Update(true);
        connection.message(ECG_INFO_HEART_RATE, 333);
        connection.deliver(rWaves());
        VariableChangeSet changed;
        // From outside the zone, past its read-only access.
        const_cast<CVariable<int>*>(described("ecg").variables.ReadInt("Freeze state"))->SetValue(1, changed);
        ecg->Update(false);
    }
    // The review begun while frozen, as "Cine Show" begins it.
    void review()
    {
        freeze(true);
        cine->Update(true);
        cine->DoAction(0, 0);
    }
    // Both zones in the mode, the ECG frozen and the review begun.
    bool start(int mode)
    {
        layout(mode);
        if (!cine || !ecg)
            return false;
        freezeEcg();
        review();
        return true;
    }

    TestEcgConnection connection;
    CZoneCineAdvanced* cine = nullptr;
    CZoneECG* ecg = nullptr;
};

TEST_F(CineEcgTest, FramesAndSamplesPairEndToEnd)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", kFrames, 30);
    ASSERT_TRUE(start(0));
    ASSERT_TRUE(ecg->IsEcgShown());
    ASSERT_EQ(cine->GetEcgZonePtr(), ecg);
    EXPECT_FALSE(ecg->GetTrace()->IsRunning()) << "the review stops the trace";
    EXPECT_EQ(ecg->GetCineCount(), kSamples);
    EXPECT_EQ(cine->GetEcgIndex(kFrames - 1), kSamples - 1);
    EXPECT_EQ(cine->GetDisplayIndex(kSamples - 1), kFrames - 1);
    EXPECT_EQ(cine->GetEcgIndex(40), 400);
    EXPECT_EQ(cine->GetDisplayIndex(404), 40);
    EXPECT_EQ(ecg->GetPeak(0), 410);
    EXPECT_EQ(ecg->GetPeak(1), 770);
    // The strip follows the shown frame: 85 frames at 30 frames/s keep the
    // last 566 samples, and the last frame stands on the last of them.
    EXPECT_EQ(ecg->GetEcgLeftMostIndex(), kSamples - 566);
    EXPECT_EQ(ecg->GetCursorPosition(), 565);
}

TEST_F(CineEcgTest, RapidMarkerStepsGoFromBeatToBeat)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", kFrames, 30);
    ASSERT_TRUE(start(0));
    ASSERT_EQ(cine->GetLastFrame(), kFrames - 1);

    // End marker a beat earlier, at the wave of 590; the start marker on 410.
    cine->DoAction(24, 0);
    EXPECT_EQ(cine->GetLastFrame(), 59);
    EXPECT_EQ(ecg->GetPeak(1), 590);
    cine->DoAction(21, 0);
    EXPECT_EQ(cine->GetFirstFrame(), 41);
    // Both marked beats one beat later, then back.
    cine->DoAction(25, 0);
    EXPECT_EQ(cine->GetFirstFrame(), 59);
    EXPECT_EQ(cine->GetLastFrame(), 77);
    cine->DoAction(26, 0);
    EXPECT_EQ(cine->GetFirstFrame(), 41);
    EXPECT_EQ(cine->GetLastFrame(), 59);
    // "Cine End Marker Inc (Rapid)": to the next wave, then 10 frames up to the last.
    cine->DoAction(23, 0);
    EXPECT_EQ(cine->GetLastFrame(), 77);
    cine->DoAction(23, 0);
    EXPECT_EQ(cine->GetLastFrame(), kFrames - 1);
    // A slow step takes the ECG peak along.
    cine->DoAction(14, 0);
    EXPECT_EQ(ecg->GetPeak(1), cine->GetEcgIndex(kFrames - 2));
}

TEST_F(CineEcgTest, WithoutTheEcgTheRapidStepIsTenFrames)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", kFrames, 30);
    layout(0, false);
    ASSERT_NE(cine, nullptr);
    review();
    EXPECT_EQ(cine->GetEcgIndex(3), -1);
    cine->DoAction(24, 0);
    EXPECT_EQ(cine->GetLastFrame(), kFrames - 11);
}

TEST_F(CineEcgTest, SwitchingToTheTimeLineAlignsTheMarkersToTheEcgPeaks)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", kFrames, 30);
    addDisplay<CineSpectrumDisplay>(DISPLAY_SPECTRUM, "s", kSamples, 300)->setLive(2);
    ASSERT_TRUE(start(3));
    ASSERT_TRUE(ecg->IsEcgShown());
    ASSERT_EQ(cine->GetActiveDisplay(), 1) << "live 2 reviews on the time-line";
    cine->DoAction(19, 0);
    ASSERT_EQ(cine->GetActiveDisplay(), 0);
    cine->DoAction(20, 0);
    ASSERT_EQ(cine->GetActiveDisplay(), 1);
    // One line per ECG sample: the markers land on the peaks.
    EXPECT_EQ(cine->GetFirstFrame(), ecg->GetPeak(0));
    EXPECT_EQ(cine->GetLastFrame(), ecg->GetPeak(1));
    EXPECT_EQ(cine->GetCurrentFrame(), ecg->GetPeak(1));
}

TEST_F(CineEcgTest, TheHostsComputedDelaysReinitialiseTheFrozenCine)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", kFrames, 30);
    ASSERT_TRUE(start(0));
    cine->DoAction(24, 0);
    ASSERT_EQ(cine->GetLastFrame(), 59);
    ASSERT_NE(cine->GetCineDirection(), ZoneCineJustFrozen);
    ASSERT_TRUE(platform::postMessage(ecg->GetSafeHwnd(), WM_ECG_COMPUTED_DELAYS, 0, 1));
    ASSERT_TRUE(runQtUntil([&] { return cine->GetLastFrame() == kFrames - 1; }));
    EXPECT_EQ(cine->GetCineDirection(), ZoneCineJustFrozen);
    EXPECT_EQ(cine->GetFirstFrame(), 0);
}

TEST_F(CineEcgTest, AClipCopyOfTheCineOwnsACopyOfTheEcgZone)
{
    addDisplay<CineBDisplay>(DISPLAY_B, "b", kFrames, 30);
    ASSERT_TRUE(start(0));
    {
        ZoneFactory::ZonePtr made = ZoneFactory::CreateZoneObject(entry(0).info);
        auto* copy = dynamic_cast<CZoneCine*>(made.get());
        ASSERT_NE(copy, nullptr);
        copy->CopyInit(cine);
        CZoneECG* ecgCopy = copy->GetEcgZonePtr();
        ASSERT_NE(ecgCopy, nullptr);
        EXPECT_NE(ecgCopy, ecg);
        EXPECT_TRUE(ecgCopy->GetTrace()->IsCopy());
        EXPECT_EQ(ecgCopy->GetPeak(1), ecg->GetPeak(1));
        EXPECT_EQ(copy->GetEcgIndex(kFrames - 1), kSamples - 1);
    }
    EXPECT_TRUE(connection.callbacksInstalled());
    EXPECT_EQ(CECGTrace::m_instance.load(), ecg->GetTrace());
}

} // namespace
