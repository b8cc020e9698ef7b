/*
 * Checks how probe descriptions are read from probes.xml, how the factory walks them by release
 * level, how steering angles are spread over the lines, and what a random probe contains. The file
 * is found through the Settings folder of kvzPath, so that folder has to be set before a probe is
 * loaded or a walk is started. The release status depends on the module version passed in, and it
 * decides which probes a walk hands out. The angle and random tests need no file and fill a probe
 * in memory.
 */
#include "foundation/kvzXMLFile.h"
#include "platform/ScratchFolder.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/KvzProbeFactory.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>
#include "TestData.h"

namespace {

const std::filesystem::path kDataFolder = kvztest::dataFolder() / "sysutil";

// The Settings folder points at the fixture folder, which holds probes.xml.
class ProbeFile : public testing::Test {
protected:
    void SetUp() override { kvzPath::setPath(kvzPath::Settings, kDataFolder.wstring()); }
    // The folder table is shared by the whole test program, so it is emptied again for tests that
    // expect unset folders.
    void TearDown() override { kvzPath::clear(); }

    static KvzProbe loaded(int id, int moduleVersion)
    {
        KvzProbe probe;
        // A function that returns a value cannot use ASSERT_TRUE, so a failed load is reported
        // with its id and the caller still receives the cleared probe.
        EXPECT_TRUE(probe.load(id, moduleVersion)) << id;
        return probe;
    }

    static std::vector<int> walk(ProbeLoadLevel level, int moduleVersion)
    {
        KvzProbeFactory factory(level, moduleVersion);
        std::vector<int> ids;
        EXPECT_TRUE(factory.firstProbe());
        // A null pointer ends the walk. It also comes back when firstProbe has failed, so the loop
        // ends in that case too and the list stays empty.
        while (auto probe = factory.getNextProbe())
            ids.push_back(probe->getId());
        EXPECT_EQ(factory.getNextProbe(), nullptr);  // the walk stays ended
        return ids;
    }
};

} // namespace

TEST_F(ProbeFile, LoadsEveryElement)
{
    const KvzProbe probe = loaded(10, 4);
    EXPECT_EQ(probe.getId(), 10);
    EXPECT_EQ(probe.getName(), L"PRB-C60");
    EXPECT_TRUE(probe.isHidden());
    EXPECT_EQ(probe.m_type, 0);
    EXPECT_EQ(probe.m_numberOfElements, 128);
    EXPECT_EQ(probe.m_pitch, 475);  // leading blanks are skipped
    EXPECT_EQ(probe.m_radius, 60000);
    EXPECT_EQ(probe.m_centerFrequency, 3500000);
    EXPECT_EQ(probe.m_frequencyBandwidth, 2000000);
    EXPECT_DOUBLE_EQ(probe.getTransmitOffset(), 0.5);
    EXPECT_EQ(probe.m_maxSteerAngle, 20000);
    EXPECT_EQ(probe.m_maxFocusDistance, 200000);
    EXPECT_EQ(probe.m_minLineDuration, 120);
    EXPECT_EQ(probe.m_minFocusDistanceDoppler, 5000);
    // The pin offset keeps its low 8 bits: 300 becomes 44.
    EXPECT_EQ(probe.m_pinOffset, 300 % 256);
    EXPECT_EQ(probe.m_motorFOV, 75000);
    EXPECT_EQ(probe.m_motorSteps, 400);
    EXPECT_EQ(probe.m_motorRadius, 25000);
    // This value keeps its low 16 bits: 70000 becomes 4464.
    EXPECT_EQ(probe.m_motorMinTimeBetweenPulses, 70000 - 65536);
    EXPECT_EQ(probe.m_motorHomeMethod, 1);  // 257 keeps its low 8 bits
    // Unlike the two narrowed values above, the correction is signed and keeps its minus sign.
    EXPECT_EQ(probe.m_motorHomeCorrection, -12);
    EXPECT_EQ(probe.m_biopsyDepth, 40000);
    EXPECT_EQ(probe.m_biopsyAngle, 30000);
    EXPECT_EQ(probe.m_biopsyDistance, 15000);
    EXPECT_EQ(probe.m_biopsyWidth, 2000);
    EXPECT_EQ(probe.m_epiduralDepthOffset, 3000);
    EXPECT_EQ(probe.m_epiduralWidth, 800);
    EXPECT_EQ(probe.m_muxWrapRx, 64);
    EXPECT_EQ(probe.m_muxWrapTx, 32);
    EXPECT_TRUE(probe.supportsFreehand3dMode());
    EXPECT_FALSE(probe.supportsTempAngleSensor());
    EXPECT_TRUE(probe.supportsTRUS());  // any non-zero number
    EXPECT_TRUE(probe.supportsDIZE());
    EXPECT_TRUE(probe.supportsGPS());
    EXPECT_TRUE(probe.supportsVerticalLine());
    EXPECT_TRUE(probe.supportsBiplane());
    EXPECT_EQ(probe.m_icon, L"c60.png");
    EXPECT_DOUBLE_EQ(probe.getElevationLength(), 4.25);
    EXPECT_TRUE(probe.hasInvertedElements());
    EXPECT_TRUE(probe.getMfg().empty());

    EXPECT_TRUE(probe.isConvexArray());  // whatever the transmit offset
    EXPECT_FALSE(probe.isLinearArray());
    EXPECT_FALSE(probe.isPhasedArray());
    EXPECT_TRUE(probe.hasMotor());
    EXPECT_TRUE(probe.hasMotorSensor());
    EXPECT_TRUE(probe.hasBiopsy());
    EXPECT_TRUE(probe.hasEpidural());
    EXPECT_FALSE(probe.isHighFrequency());
}

TEST_F(ProbeFile, SparseElementKeepsClearedValues)
{
    const KvzProbe probe = loaded(20, 4);
    EXPECT_FALSE(probe.isHidden());  // "TRUE" is not "true"
    EXPECT_EQ(probe.m_numberOfElements, 0);
    EXPECT_EQ(probe.m_pitch, 0);
    // The cleared elevation length is 1.0 and not 0; a probe built from an invalid node has the
    // same value.
    EXPECT_DOUBLE_EQ(probe.getElevationLength(), 1.0);
    EXPECT_EQ(probe.m_motorMinTimeBetweenPulses, 0);
    EXPECT_EQ(probe.m_motorHomeMethod, 1);
    EXPECT_FALSE(probe.hasMotor());
    EXPECT_FALSE(probe.hasMotorSensor());  // a sensor needs steps
    EXPECT_TRUE(probe.supportsFreehand3dMode());
    EXPECT_FALSE(probe.supportsTempAngleSensor());
    EXPECT_FALSE(probe.supportsTRUS());
    EXPECT_FALSE(probe.supportsDIZE());
    EXPECT_FALSE(probe.supportsGPS());
    EXPECT_FALSE(probe.supportsVerticalLine());
    EXPECT_FALSE(probe.supportsBiplane());
    EXPECT_TRUE(probe.isLinearArray());
    EXPECT_FALSE(probe.isPhasedArray());
    EXPECT_FALSE(probe.isConvexArray());
    EXPECT_FALSE(probe.hasBiopsy());
    EXPECT_FALSE(probe.hasEpidural());
    EXPECT_TRUE(probe.getImgPath().empty());

    const KvzProbe phased = loaded(30, 4);
    EXPECT_TRUE(phased.isPhasedArray());
    EXPECT_TRUE(phased.isHighFrequency());
    EXPECT_FALSE(phased.hasBiopsy());  // an angle of 0
}

TEST_F(ProbeFile, ReleaseStatusFollowsTheModuleVersion)
{
    struct Case {
        int id;
        int version;
        KvzProbe::ReleaseStatus status;
    };
    const Case cases[] = {
        {10, 3, KvzProbe::RELEASED}, {10, 4, KvzProbe::DEMO},  // the first entry of a version decides
        {20, 4, KvzProbe::RELEASED}, {20, 3, KvzProbe::NOT_ENABLED},
        {30, 3, KvzProbe::DEMO},     {30, 4, KvzProbe::NOT_ENABLED},  // an unknown state
        {-1, 0, KvzProbe::RELEASED},                                  // version defaults to 0
    };
    // The status is settled while loading, so every case loads the probe anew with its own module
    // version.
    for (const Case& c : cases)
        EXPECT_EQ(loaded(c.id, c.version).getReleaseStatus(), c.status) << c.id << " v" << c.version;

    // The anonymous probe also shows that an element of any name is a probe.
    EXPECT_EQ(loaded(-1, 0).getName(), L"Anonymous");
}

TEST_F(ProbeFile, MissingIdOrFileLeavesNoProbeBehind)
{
    KvzProbe probe = loaded(10, 4);
    // The probe is filled before the failing call, which shows that load clears the old contents
    // even when the id is not found.
    EXPECT_FALSE(probe.load(99, 4));
    EXPECT_EQ(probe.getId(), -1);
    EXPECT_TRUE(probe.getName().empty());
    EXPECT_EQ(probe.m_numberOfElements, 0);

    // Filled again, since the failed load has just emptied it and a second failure could not be
    // told from no effect.
    probe = loaded(10, 4);
    kvzPath::setPath(kvzPath::Settings, (kDataFolder / "no-such-folder").wstring());
    EXPECT_FALSE(probe.load(10, 4));
    EXPECT_EQ(probe.getId(), -1);
    EXPECT_EQ(probe.m_pitch, 0);
}

TEST_F(ProbeFile, ConstructionCopyAndInvalidNodes)
{
    kvzXMLFile file;
    ASSERT_TRUE(file.open((kDataFolder / "probes.xml").wstring(), true));
    const kvzXMLNode element = file.findElementByAttribute(L"probe", L"id", L"10");
    const KvzProbe fromElement(element, 4);
    EXPECT_EQ(fromElement.m_pitch, 475);

    const KvzProbe fromNothing(kvzXMLNode(), 4);
    EXPECT_EQ(fromNothing.getId(), -1);
    EXPECT_DOUBLE_EQ(fromNothing.getElevationLength(), 1.0);
    EXPECT_EQ(fromNothing.getReleaseStatus(), KvzProbe::NOT_ENABLED);

    KvzProbe copy(fromElement);
    // The manufacturer string is set by hand because loading leaves it empty. It shows below
    // whether the old contents were cleared.
    copy.setMfg(L"Kestrava");
    copy.setName(L"Renamed");
    KvzProbe& self = copy;
    // Assigning through the reference makes this a self-assignment, which must keep both the
    // strings and the numbers.
    copy = self;
    EXPECT_EQ(copy.getMfg(), L"Kestrava");
    EXPECT_EQ(copy.m_radius, 60000);

    copy.loadFromXML(kvzXMLNode(), 4);  // an invalid node changes nothing
    EXPECT_EQ(copy.getName(), L"Renamed");
    copy.loadFromXML(element, 4);  // a valid one clears first
    EXPECT_EQ(copy.getName(), L"PRB-C60");
    EXPECT_TRUE(copy.getMfg().empty());
}

TEST_F(ProbeFile, PicturePathLiesInTheIconsFolder)
{
    kvzPath::setPath(kvzPath::Icons, L"/opt/kvz/icons");
    // The path is built from the Icons folder, a fixed probes subfolder and the icon name read
    // from the file.
    EXPECT_EQ(loaded(10, 4).getImgPath(), L"/opt/kvz/icons/probes/c60.png");
}

TEST_F(ProbeFile, FactoryHandsOutWhatTheLevelAdmits)
{
    // With module version 4, probe 20 is released, 10 is a demo and 30 is not enabled, so each
    // level adds to the one before it. With version 3, probe 10 is released, 30 is a demo and 20
    // drops out. Ids come in the order of the walk, not sorted, which is why -1 stands last.
    EXPECT_EQ(walk(LOAD_RELEASED, 4), (std::vector<int>{20}));
    EXPECT_EQ(walk(LOAD_DEMO, 4), (std::vector<int>{10, 20}));
    EXPECT_EQ(walk(LOAD_ALL, 4), (std::vector<int>{10, 20, 30, -1}));
    EXPECT_EQ(walk(LOAD_DEMO, 3), (std::vector<int>{10, 30}));
    EXPECT_EQ(KvzProbeFactory::getDummyProbeId(), 5);
}

TEST_F(ProbeFile, FactoryRestartsAndEnds)
{
    KvzProbeFactory factory(LOAD_ALL, 4);
    EXPECT_EQ(factory.getNextProbe(), nullptr);  // no walk yet
    ASSERT_TRUE(factory.firstProbe());
    ASSERT_EQ(factory.getNextProbe()->getId(), 10);
    ASSERT_EQ(factory.getNextProbe()->getId(), 20);
    // Starting again in the middle of a walk goes back to the first probe: after 10 and 20 the
    // next one is 10, not 30.
    ASSERT_TRUE(factory.firstProbe());
    const auto first = factory.getNextProbe();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getId(), 10);

    // A probe handed out outlives the walk and its file.
    kvzPath::setPath(kvzPath::Settings, (kDataFolder / "no-such-folder").wstring());
    // The same factory object fails once the folder has changed, so the file is looked up at each
    // firstProbe and not just at construction. A failed start also ends the earlier walk, and no
    // probe of it is handed out any more.
    EXPECT_FALSE(factory.firstProbe());
    EXPECT_EQ(factory.getNextProbe(), nullptr);
    EXPECT_EQ(first->getName(), L"PRB-C60");
}

TEST_F(ProbeFile, FileWithoutProbesElement)
{
    ScratchFolder folder;
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the factory opens the file.
    std::ofstream(folder.path() / "probes.xml") << "<settings><probe id=\"1\"/></settings>";
    kvzPath::setPath(kvzPath::Settings, folder.path().wstring());
    KvzProbeFactory factory(LOAD_ALL, 0);
    // A probe element is present, but not inside a probes element, so neither the walk nor load
    // finds it.
    EXPECT_FALSE(factory.firstProbe());
    EXPECT_EQ(factory.getNextProbe(), nullptr);
    KvzProbe probe;
    probe.setName(L"Kept?");
    EXPECT_FALSE(probe.load(1, 0));
    EXPECT_TRUE(probe.getName().empty());
}

TEST(ProbeAngles, ComputeAngleSpreadsAndClamps)
{
    KvzProbe probe;
    // The limit works in both directions: a span of 50000 asks for 25000 at the first line and
    // -25000 at the last, and gives 20000 and -20000.
    probe.m_maxSteerAngle = 20000;
    struct Case {
        bool inverted;
        int line, count, centre, span, angle;
    };
    const Case cases[] = {
        // First centre + span/2, last centre - span/2.
        {false, 0, 5, 1000, 30000, 16000},
        {false, 4, 5, 1000, 30000, -14000},
        {false, 2, 5, 1000, 30000, 1000},
        {false, 1, 4, 0, 3, 1},    // 1 + (1 * -2) / 3, truncated toward zero
        {false, 2, 4, 0, 3, 0},    // 1 + (2 * -2) / 3 = 1 - 1
        {false, 0, 2, 0, 50000, 20000},   // clamped
        {false, 1, 2, 0, 50000, -20000},  // clamped
        // Inverted: first -(span/2) - centre, last span/2 - centre.
        {true, 0, 5, 1000, 30000, -16000},
        {true, 4, 5, 1000, 30000, 14000},
        {true, 0, 2, -30000, 0, 20000},  // clamped
        // Too few lines to spread: the first line's angle.
        {false, 0, 1, 1000, 30000, 16000},
    };
    for (const Case& c : cases) {
        // One probe serves all cases, so the flag is written each time and cannot carry over from
        // the case before.
        probe.m_invertedElements = c.inverted;
        EXPECT_EQ(probe.computeAngle(c.line, c.count, c.centre, c.span), c.angle)
            << c.inverted << " line " << c.line << "/" << c.count;
    }
}

namespace {

// The draws that createRandom makes from the generator, in order.
void expectRandomProbe(const KvzProbe& probe, std::time_t seed, probeType kind)
{
    // Replays the generator from the same seed, so each check below consumes the draw that
    // createRandom made at that point. Adding, dropping or moving a draw there, or changing its
    // bounds, shifts the values after it, and the checks here must change in the same way. Each
    // statement makes at most one draw, which keeps the order fixed.
    std::mt19937 generator(static_cast<std::uint32_t>(seed));
    const auto draw = [&generator](int low, int high) {
        // A new distribution for each draw carries nothing over from the last one; the generator
        // is the only state.
        return std::uniform_int_distribution<int>(low, high)(generator);
    };
    EXPECT_EQ(probe.getName(), L"Random");
    EXPECT_EQ(probe.getMfg(), L"KVQ Random");
    EXPECT_EQ(probe.m_id, draw(0, 31));
    // The kind is drawn only for PROBE_ANY. A given kind uses up no number, so the later values
    // differ between the two ways.
    const int drawn = kind == PROBE_ANY ? draw(0, 3) : kind;
    EXPECT_EQ(probe.getReleaseStatus(), KvzProbe::NOT_ENABLED);
    // A drawn 1 is stored as type 2, so the stored type alone does not tell it from a drawn 2. The
    // transmit offset does: it is fixed at 0 for a drawn 1 and random for a drawn 2.
    const int type = drawn == 1 ? 2 : drawn;
    EXPECT_EQ(probe.m_type, type);
    EXPECT_EQ(probe.m_numberOfElements, draw(16, 128));
    EXPECT_EQ(probe.m_pitch, draw(100, 1000));
    // For type 2 the radius is 0 and no number is drawn; drawing one here anyway would put every
    // later check out of step.
    EXPECT_EQ(probe.m_radius, type == 2 ? 0 : draw(5000, 100000));
    EXPECT_EQ(probe.m_centerFrequency, draw(1000000, 20000000));
    EXPECT_EQ(probe.m_maxSteerAngle, draw(0, 90) * 1000);
    EXPECT_EQ(probe.m_frequencyBandwidth, draw(0, 20000000));
    // This also skips its draw, but by the drawn kind and not by the stored type, so a drawn 2
    // still uses up a number.
    EXPECT_DOUBLE_EQ(probe.getTransmitOffset(), drawn == 1 ? 0.0 : draw(0, 32767));
    EXPECT_EQ(probe.m_maxFocusDistance, draw(0, 300000));
    EXPECT_EQ(probe.m_minLineDuration, draw(0, 1000));
    EXPECT_EQ(probe.m_minFocusDistanceDoppler, draw(0, 32767));
    // The upper bound is the number of elements drawn earlier, so this draw depends on that value
    // as well as on the order.
    EXPECT_EQ(probe.m_pinOffset, draw(0, probe.m_numberOfElements));
    EXPECT_EQ(probe.m_motorFOV, draw(0, 90) * 1000);
    EXPECT_EQ(probe.m_biopsyDepth, draw(0, 32767));
    EXPECT_EQ(probe.m_biopsyAngle, draw(0, 90) * 1000);
    EXPECT_EQ(probe.m_biopsyDistance, draw(0, 32767));
    EXPECT_EQ(probe.m_motorSteps, draw(0, 32767));
    EXPECT_EQ(probe.m_motorRadius, draw(0, 32767));
    EXPECT_EQ(probe.m_motorMinTimeBetweenPulses, draw(0, 65535));
    EXPECT_EQ(probe.m_motorHomeMethod, draw(0, 255));
    EXPECT_EQ(probe.m_biopsyWidth, draw(0, 32767));
    EXPECT_TRUE(probe.m_icon.empty());
    // These five flags are true and the vertical line flag is false without a draw; among the
    // supports flags only the biplane one is random.
    EXPECT_TRUE(probe.supportsFreehand3dMode() && probe.supportsTempAngleSensor() && probe.supportsTRUS()
                && probe.supportsDIZE() && probe.supportsGPS());
    EXPECT_FALSE(probe.supportsVerticalLine());
    EXPECT_EQ(probe.supportsBiplane(), draw(0, 1) == 1);
    EXPECT_EQ(probe.m_motorHomeCorrection, draw(0, 32767));
    EXPECT_EQ(probe.m_muxWrapRx, draw(0, 32767));
    EXPECT_EQ(probe.m_muxWrapTx, draw(0, 32767));
    EXPECT_DOUBLE_EQ(probe.getElevationLength(), draw(0, 32767));
    EXPECT_EQ(probe.hasInvertedElements(), draw(0, 1) == 1);
    EXPECT_EQ(probe.m_epiduralDepthOffset, draw(0, 32767));
    EXPECT_EQ(probe.m_epiduralWidth, draw(0, 32767));
}

} // namespace

TEST(ProbeRandom, DrawsInTheFixedOrderFromTheTimeSeed)
{
    for (const probeType kind : {PROBE_CONVEX, PROBE_LINEAR, PROBE_PHASED, PROBE_OTHER, PROBE_ANY}) {
        // Retry when the second changes under the call, so the seed is known.
        for (int attempt = 0; attempt < 5; ++attempt) {
            KvzProbe probe;
            // Set beforehand to show that createRandom writes over an existing probe and leaves
            // the hidden flag alone.
            probe.m_hidden = true;
            // The seed is the time in whole seconds. If the clock reads the same before and after
            // the call, the reading inside the call was the same too, and this value can seed the
            // replay.
            const std::time_t before = std::time(nullptr);
            probe.createRandom(kind);
            if (std::time(nullptr) != before)
                continue;
            // The checks sit in a helper shared by all kinds, so the trace adds the kind to each
            // failure message.
            SCOPED_TRACE(testing::Message() << "kind " << kind);
            expectRandomProbe(probe, before, kind);
            EXPECT_TRUE(probe.isHidden());  // not cleared first
            if (kind == PROBE_LINEAR) {
                EXPECT_TRUE(probe.isLinearArray());
            }
            // One checked probe is enough for a kind; the further attempts are only for a second
            // that changed during the call.
            break;
        }
    }
}
