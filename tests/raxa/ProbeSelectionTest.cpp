/*
 * Checks how probe records are read from probes.xml and how the SDK's calls pick and report a
 * probe. The first test compares the reader with xmllint, an independent parser, field by field.
 * The others go through the C interface on a simulated board, where a probe is selected by id or
 * by activating the connector whose code names it. The selection is shared state behind the
 * queries, so the tests look at it again after failed calls, name look-ups, shut-down and
 * start-up.
 */
#include "RaxaRig.h"

#include "TestData.h"
#include "hwdriver/KvzDriverBase.h"
#include "seqbuild/ProbeDescription.h"
#include "sysutil/KvzProbe.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

using raxa_test::RaxaRig;
using raxa_test::RaxaStarted;

// The text xmllint finds at a path of the probe element with that id.
std::string xmllintText(const std::filesystem::path& file, int id, const std::string& path)
{
    // XPath's string() gives an empty text, not an error, when the probe lacks the element, so a
    // missing field comes back with exit code 0.
    QProcess process;
    const QString query = QString("string(//probe[@id=%1]/%2)").arg(id).arg(QString::fromStdString(path));
    process.start("xmllint", {"--xpath", query, QString::fromStdString(file.string())});
    // A wait that fails covers both a program that could not be started and one still running
    // after ten seconds.
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return "(xmllint failed)";
    return process.readAllStandardOutput().trimmed().toStdString();
}

// An element the probe lacks yields an empty text, which strtol turns into 0. That is the value
// the reader must leave for an absent field, so both sides agree without a special case.
long xmllintNumber(const std::filesystem::path& file, int id, const std::string& path)
{
    return std::strtol(xmllintText(file, id, path).c_str(), nullptr, 10);
}

TEST(RaxaProbeDescription, EveryFieldAsXmllintReadsIt)
{
    const std::filesystem::path file = kvztest::dataFolder() / "raxa" / "probes.xml";
    // Pairs each XPath below the probe element with the record member it must fill. A new member
    // of the record is compared only once it has a row here.
    const struct {
        const char* path;
        std::function<long(const KvzProbe&)> field;
    } fields[] = {
        {"type", [](const KvzProbe& p) { return p.m_type; }},
        {"numElements", [](const KvzProbe& p) { return p.m_numberOfElements; }},
        {"pitch", [](const KvzProbe& p) { return p.m_pitch; }},
        {"radius", [](const KvzProbe& p) { return p.m_radius; }},
        {"transmitoffset", [](const KvzProbe& p) { return static_cast<long>(p.m_transmitOffset); }},
        {"pinOffset", [](const KvzProbe& p) { return p.m_pinOffset; }},
        {"minlineduration", [](const KvzProbe& p) { return p.m_minLineDuration; }},
        {"maxfocusdistance", [](const KvzProbe& p) { return p.m_maxFocusDistance; }},
        {"maxsteerangle", [](const KvzProbe& p) { return p.m_maxSteerAngle; }},
        {"minFocusDistanceDoppler", [](const KvzProbe& p) { return p.m_minFocusDistanceDoppler; }},
        {"frequency/center", [](const KvzProbe& p) { return p.m_centerFrequency; }},
        {"frequency/bandwidth", [](const KvzProbe& p) { return p.m_frequencyBandwidth; }},
        {"motor/FOV", [](const KvzProbe& p) { return p.m_motorFOV; }},
        {"motor/radius", [](const KvzProbe& p) { return p.m_motorRadius; }},
        {"motor/steps", [](const KvzProbe& p) { return p.m_motorSteps; }},
        {"motor/homeMethod", [](const KvzProbe& p) { return p.m_motorHomeMethod; }},
        {"motor/minTimeBetweenPulses", [](const KvzProbe& p) { return p.m_motorMinTimeBetweenPulses; }},
    };
    // Each probe is read over the one before: a field its element lacks
    // must read 0, not stay from the motor probe.
    KvzProbe probe;
    // Probe 9 comes first because it has a motor and 1 and 2 have none: its motor values are in
    // the record when they are read, so a reader that skipped absent fields would show up.
    for (const int id : {9, 1, 2, 20}) {
        ASSERT_TRUE(ProbeDescription::Read(file.wstring(), id, probe, ProbeDescription::kSequenceSdk)) << id;
        EXPECT_EQ(probe.getId(), id);
        EXPECT_EQ(QString::fromStdWString(probe.getName()).toStdString(), xmllintText(file, id, "@name")) << id;
        for (const auto& f : fields)
            EXPECT_EQ(f.field(probe), xmllintNumber(file, id, f.path)) << id << " " << f.path;
    }
    // The loop ended with id 20, so this is that probe's name.
    EXPECT_EQ(probe.getName(), L"FOV 1999");
    ASSERT_TRUE(ProbeDescription::Read(file.wstring(), 1, probe, ProbeDescription::kSequenceSdk));
    EXPECT_EQ(probe.getName(), L"L128 Lin\u00e9aire");
    // A failed read must leave the record as it was; the id is still that of probe 1, read just
    // before.
    EXPECT_FALSE(ProbeDescription::Read(file.wstring(), 77, probe, ProbeDescription::kSequenceSdk));
    EXPECT_EQ(probe.getId(), 1);
}

TEST_F(RaxaStarted, QueriesReportTheSelectedProbe)
{
    // Probe 21 reports a field of view of -1 although it has a motor, so -1 from that query does
    // not by itself mean that nothing is selected.
    const struct {
        int id;
        int elements, pitch, radius, frequency, fov, motor;
    } cases[] = {
        {1, 128, 300, 0, 7500000, 0, 0},      {9, 128, 245, 40000, 5000000, 60, 1},
        {2, 128, 475, 60000, 3500000, 0, 0},  {20, 64, 300, 20000, 0, 1, 1},
        {21, 64, 300, 20000, 0, -1, 1},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(raxaSelectProbe(c.id), 1) << c.id;
        EXPECT_EQ(raxaGetProbeNumElements(), c.elements) << c.id;
        EXPECT_EQ(raxaGetProbePitch(), c.pitch) << c.id;
        EXPECT_EQ(raxaGetProbeRadius(), c.radius) << c.id;
        EXPECT_EQ(raxaGetProbeCenterFreq(), c.frequency) << c.id;
        EXPECT_EQ(raxaGetProbeFOV(), c.fov) << c.id;
        EXPECT_EQ(raxaGetProbeHasMotor(), c.motor) << c.id;
    }
    // An id the file does not hold keeps the selection.
    EXPECT_EQ(raxaSelectProbe(77), 0);
    EXPECT_EQ(raxaGetProbeFOV(), -1);
    // This tells the kept selection from a lost one: without a selection the field of view would
    // be -1 as well, but the number of elements would be -1 instead of 64.
    EXPECT_EQ(raxaGetProbeNumElements(), 64);
}

TEST(RaxaProbes, QueriesWithoutSelectionAndSelectionBeforeInit)
{
    RaxaRig rig;
    ASSERT_EQ(rig.init(), 1);
    // These queries share one signature, so a single loop covers them. The motor query stands
    // apart because it answers 0, not -1, when nothing is selected.
    for (int (*query)() : {raxaGetProbeNumElements, raxaGetProbePitch, raxaGetProbeRadius, raxaGetProbeCenterFreq,
                           raxaGetProbeFOV})
        EXPECT_EQ(query(), -1);
    EXPECT_EQ(raxaGetProbeHasMotor(), 0);

    // Before start-up a selection only fills the record, and start-up forgets it.
    raxaShutdown();
    // Selecting needs no running driver, so it works straight after the shut-down.
    ASSERT_EQ(raxaSelectProbe(9), 1);
    EXPECT_EQ(raxaGetProbeNumElements(), 128);
    ASSERT_EQ(rig.init(), 1);
    EXPECT_EQ(raxaGetProbeNumElements(), -1);
    EXPECT_EQ(raxaGetProbeHasMotor(), 0);
}

TEST_F(RaxaStarted, ConnectorsGiveTheirCodesAndNames)
{
    // The rig's board carries the codes 1, 2 and 31 on its connectors. Connector 3 lies beyond
    // them and reads 31 too, the code for which the name look-up and the activation below fail.
    EXPECT_EQ(raxaGetProbeCode(0), 1);
    EXPECT_EQ(raxaGetProbeCode(1), 2);
    EXPECT_EQ(raxaGetProbeCode(2), 31);
    EXPECT_EQ(raxaGetProbeCode(3), 31);

    // Probe 9 is on none of the connectors, so a name look-up that changed the selection would
    // change the pitch of 245 checked at the end.
    ASSERT_EQ(raxaSelectProbe(9), 1);
    char name[32] = {};
    ASSERT_EQ(raxaGetProbeName(0, name, sizeof name), 1);
    // The name arrives as Latin-1, one byte for the accented letter. The literal is split because
    // a hex escape takes in all hex digits that follow, and the "a" of "aire" is one.
    EXPECT_STREQ(name, "L128 Lin\xe9" "aire");
    // Eight bytes hold seven characters and the terminator, so the name is cut after "L128 Li".
    char shortName[8];
    ASSERT_EQ(raxaGetProbeName(0, shortName, sizeof shortName), 1);
    EXPECT_STREQ(shortName, "L128 Li");
    ASSERT_EQ(raxaGetProbeName(1, name, sizeof name), 1);
    EXPECT_STREQ(name, "C128 Convex");
    EXPECT_EQ(raxaGetProbeName(2, name, sizeof name), 0);
    // A size of 0 leaves no room even for the terminator, so the call must refuse.
    EXPECT_EQ(raxaGetProbeName(0, name, 0), 0);
    // The names leave the selection alone.
    EXPECT_EQ(raxaGetProbePitch(), 245);
}

TEST_F(RaxaStarted, ActivatingAConnectorSelectsItsProbe)
{
    KvzDriverBase* driver = KvzDriverFactory::getInstance();
    ASSERT_NE(driver, nullptr);
    // A refused activation keeps the earlier selection: 300 is the pitch of probe 1 from the
    // fixture, and 475 below that of probe 2.
    EXPECT_EQ(raxaActivateProbeConnector(2), 0);
    EXPECT_EQ(raxaGetProbePitch(), 300);
    ASSERT_EQ(raxaActivateProbeConnector(1), 1);
    EXPECT_EQ(raxaGetProbePitch(), 475);
    EXPECT_EQ(driver->getActiveConnector(), 1);
    // Forcing a connector keeps the active one.
    raxaForceConnector(0);
    EXPECT_EQ(driver->getActiveConnector(), 1);
}

// The rig is built but never initialised, so calls that need the board report failure: -1 for a
// code, 0 for a name or an activation. Forcing a connector returns nothing and only has to come
// back.
TEST(RaxaProbes, WithoutDriverOnlyTheRecordChanges)
{
    RaxaRig rig;
    EXPECT_EQ(raxaGetProbeCode(0), -1);
    char name[8];
    EXPECT_EQ(raxaGetProbeName(0, name, sizeof name), 0);
    EXPECT_EQ(raxaActivateProbeConnector(0), 0);
    raxaForceConnector(0);
}

} // namespace
