/*
 * Checks that the simulated board reads back what the sequencer encodes, so that both sides agree
 * on the layout of the transmit, rayline and focus memories. The first tests build a ShootTable by
 * hand and decode its last block for frequency, aperture and steering. The later ones run the
 * whole path: set variables, read, Calculate, Load, then fetch the board's memory and decode it.
 * In those, a line's beam is worked out from its own rayline record together with the record
 * before it, which names the shoot.
 */
#include "BModeRig.h"
#include "FocusRecord.h"

#include "seqbuild/RaylineParameterSet.h"
#include "seqbuild/ShootTable.h"
#include "seqbuild/FocusTable.h"
#include "simulators/PciSimulatedEchoes.h"
#include "simulators/PciSimulatedFocusDecoder.h"
#include "simulators/PciSimulatedShootDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using simulators::PciSimulatedShoot;
using simulators::PciSimulatedShootDecoder;

// Steering is in thousandths of a degree and the frequency in Hz. The remaining values are fixed,
// so a test varies only what it passes in.
Shoot::shootInfo info(double centre, int halfApt, int txFreq = 5000000, int steering = 0)
{
    Shoot::shootInfo d;
    d.centreElement = centre;
    d.focusDistance = 30000;
    d.halfApt = halfApt;
    d.txFreq = txFreq;
    d.steeringAngle = steering;
    d.pulseShape = "+-+-";
    return d;
}

PciSimulatedShoot decodeLast(const ShootTable& table, int revision)
{
    const PciSimulatedShootDecoder decoder(revision);
    // Both sides must agree on the block size, or the decoder would take words from a neighbouring
    // shoot.
    EXPECT_EQ(decoder.blockWords(), static_cast<size_t>(Shoot::getSize(revision)));
    // Takes the last shoot, since a table can hold a blank one ahead of those added.
    return decoder.decode(table.getData() + table.getAddress(table.getShootCount() - 1));
}

double meanChannel(const PciSimulatedShoot& shoot)
{
    double sum = 0;
    for (const auto& c : shoot.active)
        sum += c.channel;
    // -1 stands for an empty aperture; no real channel has that number, so it can't pass for a
    // centre.
    return shoot.active.empty() ? -1 : sum / static_cast<double>(shoot.active.size());
}

// The board's own reading of the transmit blocks the sequencer encodes.
TEST(EchoDecoderTest, FrequencyFollowsTheClockPeriodsOfEveryRevision)
{
    const KvzProbe probe = linearProbe(128);
    // The period is a whole number of 40 MHz clocks, so the frequency sent can differ from the one
    // asked for. 40 / 7.5 is 5.33, which becomes 5 clocks and therefore 8 MHz, while 2.5 and 5 MHz
    // divide evenly into 16 and 8.
    const struct {
        int hz;
        int periods;
    } cases[] = {{2500000, 16}, {5000000, 8}, {7500000, 5}};
    for (int revision = 1; revision <= 4; ++revision)
        for (const auto& c : cases) {
            ShootTable table(&probe, revision);
            Shoot::shootInfo d = info(63.5, 8, c.hz);
            ASSERT_NE(table.add(d, false), nullptr);
            const PciSimulatedShoot shoot = decodeLast(table, revision);
            EXPECT_DOUBLE_EQ(shoot.frequency(), 40e6 / c.periods) << "revision " << revision << ", " << c.hz;
        }
}

TEST(EchoDecoderTest, ApertureCentreFollowsTheBeamAcrossALinearProbe)
{
    const KvzProbe probe = linearProbe(128);
    for (int revision : {1, 3, 4})
        for (double centre = 4.5; centre < 124; centre += 7.25) {
            ShootTable table(&probe, revision);
            Shoot::shootInfo d = info(centre, 16);
            ASSERT_NE(table.add(d, false), nullptr);
            const PciSimulatedShoot shoot = decodeLast(table, revision);
            ASSERT_FALSE(shoot.active.empty());
            // The aperture is cut at the probe's ends; away from them it is
            // centred on the beam.
            if (centre > 16 && centre < 111) {
                EXPECT_NEAR(meanChannel(shoot), centre, 0.5) << "revision " << revision << ", " << centre;
            }
            EXPECT_GE(shoot.active.front().channel, 0);
            EXPECT_LT(shoot.active.back().channel, 128);
        }
}

TEST(EchoDecoderTest, SteeringOfAPhasedArrayFollowsTheProbesAngles)
{
    KvzProbe probe = makeProbe(2, 64, 200, 0, 1.0);
    probe.m_maxSteerAngle = 45000;
    probe.m_invertedElements = false;
    const simulators::PciSimulatedPhantom phantom;
    // The geometry and the revision repeat those of the probe and the shoot table; the two must
    // agree for the angles to compare.
    const simulators::PciSimulatedEchoes echoes(phantom, {64, 200, 0}, 3);
    // An odd count gives a middle line, 16, with as many lines on one side as on the other.
    constexpr int kLines = 33;
    for (int line = 0; line < kLines; ++line) {
        const int angle = probe.computeAngle(line, kLines, 0, 90000);
        ShootTable table(&probe, 3);
        Shoot::shootInfo d = info(31.5, 32, 5000000, angle);
        d.focusDistance = 60000;
        ASSERT_NE(table.add(d, false), nullptr);
        // beam() takes the shoot's address from the record before the line's own, so only this one
        // needs filling and the line's record can stay at its defaults.
        simulators::PciSimulatedRayline previous;
        previous.baseShoot = static_cast<uint32_t>(table.getAddress(table.getShootCount() - 1));
        const std::vector<uint32_t> transmit(table.getData(), table.getData() + table.getTableSize());
        const simulators::PciSimulatedBeam beam = echoes.beam({}, previous, transmit);
        ASSERT_TRUE(beam.valid) << beam.problem;
        // Measured from the depth axis, so a beam straight ahead is 0 degrees.
        const double degrees = std::atan2(beam.dirX, beam.dirZ) * 180 / std::numbers::pi;
        // The sequencer's angles count towards the array's first element.
        EXPECT_NEAR(degrees, -angle / 1000.0, 0.5) << "line " << line;
    }
}

TEST(EchoDecoderTest, UnknownRevisionAndIdleBlockDecodeToNothing)
{
    EXPECT_EQ(PciSimulatedShootDecoder(5).blockWords(), 0u);
    // Words without an initialiser are zero, so the block has its three words of ones and nothing
    // else set.
    const uint32_t idle[78] = {0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    const PciSimulatedShoot shoot = PciSimulatedShootDecoder(3).decode(idle);
    EXPECT_TRUE(shoot.active.empty());
    EXPECT_EQ(shoot.frequency(), 0.0);
}

} // namespace

namespace {

using FirstSampleTest = seqbuild_test::BModeRig;

// The board reads the first sample of every data line from the line's
// timing fields: the image top for the first focal zone, each further zone
// from its boundary on, whatever the depth and the decimation.
TEST_F(FirstSampleTest, EveryZoneStartsAtItsDepthWhateverTheDecimation)
{
    createB();
    // The top is in depth ticks of 19.25 µm and the decimation is an exponent: 2 means one sample
    // in four.
    const struct {
        int top;
        int decimation;
        int zones;
    } cases[] = {{0, 0, 1}, {100, 0, 1}, {520, 1, 1}, {0, 1, 3}, {260, 2, 2}, {1040, 0, 2}, {400, 1, 3}};
    const simulators::PciSimulatedRaylineTable table(3, 3);
    const simulators::PciSimulatedPhantom phantom;
    const simulators::PciSimulatedEchoes echoes(phantom, {128, 300, 0}, 3);
    for (const auto& c : cases) {
        const std::string what = "top " + std::to_string(c.top) + ", decimation " + std::to_string(c.decimation) +
                                 ", " + std::to_string(c.zones) + " zones";
        setRect(c.top, c.top + 2077, 0, 127);
        setInt("B Focus Count", c.zones);
        // Foci 5 mm apart around the middle of the image.
        setInt("B Focus Depth", (c.top + 1040) * 19);
        read();
        // Set after the read so that the case's value is the one Calculate uses.
        seq.m_bRfDecimation = c.decimation;
        seq.m_updateMask = -1;
        ASSERT_TRUE(seq.Calculate(true)) << what;
        // Load writes the tables into the board's memory, which the checks below read back.
        ASSERT_TRUE(seq.Load(true)) << what;
        ASSERT_EQ(seq.m_zoneCount, c.zones) << what;
        ASSERT_EQ(seq.m_zoneStartDelays.front(), c.top) << what;
        // Each further zone starts between the foci it divides.
        for (int z = 1; z < c.zones; ++z) {
            // Converts ticks to µm. Sound at 1540 m/s covers the path there and back at 40 MHz,
            // hence the 80e6: 19.25 µm a tick, so 1040 ticks are 20020 µm.
            const double start = seq.m_zoneStartDelays[static_cast<size_t>(z)] * 1540e6 / 80e6;
            EXPECT_GT(start, seq.m_focusDepths[static_cast<size_t>(z - 1)]) << what;
            EXPECT_LT(start, seq.m_focusDepths[static_cast<size_t>(z)]) << what;
        }

        const auto& rays = *seq.m_raylineParams;
        const std::vector<uint32_t> words =
            board->memory(simulators::PciSimulatedBoard::Memory::Rayline, 0, rays.m_bytesPerLine * rays.m_lineCount);
        const auto lines = table.decode(words.data(), words.size());
        const std::vector<uint32_t> transmit =
            board->memory(simulators::PciSimulatedBoard::Memory::Transmit, 0, 0x40000);
        int data = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            // Records without samples acquire nothing and must not advance the zone count.
            if (lines[i].samples == 0)
                continue;
            // The zones of a line follow one another.
            const auto zone = static_cast<size_t>(data++ % c.zones);
            // The sequence repeats, so the record before the first is the last. Adding the size
            // first keeps the unsigned index from going below zero.
            const auto& previous = lines[(i + lines.size() - 1) % lines.size()];
            const simulators::PciSimulatedBeam beam = echoes.beam(lines[i], previous, transmit);
            EXPECT_EQ(beam.decimation, 1u << c.decimation) << what;
            // The start may be off by one decimated sample at most, for example 4 ticks at
            // decimation 2.
            EXPECT_NEAR(beam.firstTick, seq.m_zoneStartDelays[zone], 1 << c.decimation) << what << ", line " << i;
        }
        // Three zones must give 384 data lines; without this count, a table of empty records would
        // pass.
        EXPECT_EQ(data, 128 * c.zones) << what;
    }
}

} // namespace

namespace {

using BoardFocusingTest = seqbuild_test::BModeRig;

// The board reads every receive focus record the sequencer loads channel
// for channel as the sequencer packed it, and each line's shoot focuses at
// the depth of the sequencer's focal zone, on the board's transmit layout.
TEST_F(BoardFocusingTest, RecordsReadAsPackedAndShootsFocusAtTheZone)
{
    createB();
    setInt("B Focus Count", 1);
    setInt("B Focus Depth", 20000);
    read();
    seq.m_updateMask = -1;
    ASSERT_TRUE(seq.Calculate(true));
    ASSERT_TRUE(seq.Load(true));
    using Memory = simulators::PciSimulatedBoard::Memory;
    using simulators::PciSimulatedFocusDecoder;
    // The length is in bytes, four for each word of the table.
    const std::vector<uint32_t> delay = board->memory(Memory::Delay, 0, 4 * PciSimulatedFocusDecoder::kTableWords);
    const FocusTable& foci = *seq.m_focusTable;
    ASSERT_GT(foci.getFocusCount(), 0);
    for (unsigned i = 0; i < static_cast<unsigned>(foci.getFocusCount()); ++i) {
        const Focus& focus = *foci.getFocus(i);
        PciSimulatedFocusDecoder::Record record;
        ASSERT_TRUE(PciSimulatedFocusDecoder::decode(delay, static_cast<uint32_t>(foci.getAddress(i)), record));
        for (int c = 0; c < 64; ++c) {
            const ChannelRecord packed = unpackChannel(focus, c);
            const auto& read = record[static_cast<size_t>(c)];
            ASSERT_EQ(read.startDepth, packed.startDepth) << "focus " << i << ", channel " << c;
            ASSERT_EQ(read.weight, packed.weight) << "focus " << i << ", channel " << c;
            // The decoder returns real units while the packed record holds integers: delays carry
            // 7 fraction bits and slopes 15, so a delay of 1.5 is packed as 192. Scaling by a
            // power of two is exact, which is why equality can be asked for.
            ASSERT_EQ(read.startDelay * 128, packed.startDelay) << "focus " << i << ", channel " << c;
            ASSERT_EQ(read.focusDelay * 128, packed.focusDelay) << "focus " << i << ", channel " << c;
            for (size_t n = 0; n < 5; ++n)
                ASSERT_EQ(read.slopes[n] * 32768, packed.slopes[n]) << "focus " << i << ", channel " << c;
        }
    }

    const auto& rays = *seq.m_raylineParams;
    const std::vector<uint32_t> words = board->memory(Memory::Rayline, 0, rays.m_bytesPerLine * rays.m_lineCount);
    const auto lines = simulators::PciSimulatedRaylineTable(3, 3).decode(words.data(), words.size());
    const std::vector<uint32_t> transmit = board->memory(Memory::Transmit, 0, 0x40000);
    const simulators::PciSimulatedPhantom phantom;
    // The revision comes from the low four bits of the board's receive firmware id, so the echoes
    // follow the board in use.
    const simulators::PciSimulatedEchoes echoes(phantom, {128, 300, 0},
                                                static_cast<int>(board->config().rxFirmwareId & 0xF));
    int focused = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].samples == 0)
            continue;
        // Passing the delay memory is what lets beam() work out the focusing; the tests above
        // leave it out and look only at timing or direction.
        const auto beam = echoes.beam(lines[i], lines[(i + lines.size() - 1) % lines.size()], transmit, &delay);
        ASSERT_TRUE(beam.focusing) << "line " << i;
        // Apertures cut short by the probe's ends keep few elements, whose
        // 12.5 ns delays tell their focus less sharply; the outermost lines,
        // centred on the end elements, keep one side of their aperture alone.
        const bool central = focused >= 16 && focused < 112;
        const bool outermost = focused < 4 || focused >= 124;
        const double depth = seq.m_focusDepths.front();
        EXPECT_NEAR(beam.focusing->transmitFocus(), depth, (central ? 0.02 : outermost ? 0.15 : 0.1) * depth)
            << "line " << i;
        ++focused;
    }
    EXPECT_EQ(focused, 128);
}

} // namespace
