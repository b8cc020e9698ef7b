/*
 * Checks continuous wave Doppler from the placing of the transmit and receive apertures to the
 * programming of the simulated board. The first two tests drive a bare ScanController; the others
 * use a fixture whose sequencer is already live in continuous wave. There a setting takes effect
 * through setInt followed by read, CW_CalcScanningGeometry then places both apertures, and the
 * channel phases build on the receive aperture it leaves. Some tests write sequencer members
 * directly to reach limits and voltages, and the driver records its calls so that their order and
 * number can be compared.
 */
#include "BModeRig.h"

#include "seqbuild/ScanController.h"
#include "seqbuild/SequencerPW.h"
#include "seqbuild/TimeDelays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(ScanControllerTest, ApertureArrangement)
{
    struct Case {
        int tx, txHalf, rx, rxHalf;
        bool leftToRight;
        int wantTx, wantRx;
    };
    const Case cases[] = {
        {11, 12, 47, 16, true, 11, 47},  // defaults: elements 0-23 and 32-63, apart already
        {30, 12, 35, 16, true, 30, 43},  // transmit ends at 42: receive pushed to 43
        {30, 12, 35, 16, false, 52, 35}, // negative angle: receive first (ends at 51), transmit pushed past it
        {120, 12, 125, 16, true, 120, 127}, // pushed against the array's end
    };
    for (const Case& c : cases) {
        ScanController scan;
        // The sign of the angle has to agree with the flag passed to arrangeApertures below, as
        // both tell which aperture goes first.
        scan.setGeometry(128, 128, 300, 40000, c.leftToRight ? 5000 : -5000);
        scan.addAperture({1, c.tx, c.txHalf, 0, 0, 5000000});
        scan.addAperture({0, c.rx, c.rxHalf, 0, 0, 5000000});
        EXPECT_TRUE(scan.arrangeApertures(c.leftToRight));
        EXPECT_EQ(scan.getAperture(0).centre, c.wantTx) << c.tx << " " << c.rx;
        EXPECT_EQ(scan.getAperture(1).centre, c.wantRx) << c.tx << " " << c.rx;
    }
    ScanController scan;
    // With no aperture added even index 0 is out of range. The answer is kind -1, which can't be
    // confused with 0 for receive or 1 for transmit.
    EXPECT_EQ(scan.getAperture(0).kind, -1);
    EXPECT_EQ(scan.getAperture(-1).kind, -1);
}

TEST(ScanControllerTest, DistanceAndAngleToTheFocalPoint)
{
    ScanController scan;
    // 5 elements of 1 mm: the centre element's midpoint (2.5 mm) lies 0.5 mm
    // right of the array's middle (2 mm).
    scan.setGeometry(5, 5, 1000, 30000, 0);
    scan.addAperture({1, 2, 1, 0, 0, 0});
    scan.addAperture({0, 0, 1, 0, 0, 0});
    scan.computeApertures();
    // The distance is cut to whole micrometres, not rounded: the root of 30000 squared plus 500
    // squared is 30004.17, so 30004 is expected.
    EXPECT_EQ(scan.getAperture(0).distance, static_cast<int>(std::sqrt(30000.0 * 30000 + 500 * 500)));
    EXPECT_GT(scan.getAperture(0).angle, 0);
    // Element 0's midpoint is 1.5 mm left of the middle: steered the other way.
    EXPECT_EQ(scan.getAperture(1).distance, static_cast<int>(std::sqrt(30000.0 * 30000 + 1500 * 1500)));
    // The angle is in millidegrees and comes from the distance after its truncation: asin(-1500 /
    // 30037) is about -2.8624 degrees, which gives -2862.
    EXPECT_EQ(scan.getAperture(1).angle,
              static_cast<int>(std::asin(-1500 / std::trunc(std::hypot(30000.0, 1500.0))) * 180000 / M_PI));
    // Five lines over five elements map one to one.
    EXPECT_EQ(scan.lineOfElement(3), 3);
    scan.reset();
    EXPECT_EQ(scan.apertureCount(), 0);
}

// Passes true to the SequencerPW constructor, which puts the fixture's sequencer in continuous
// wave, and makes GetUSDistance callable from the tests.
class ContinuousWave : public SequencerPW {
public:
    ContinuousWave() : SequencerPW(true) {}
    using Sequencer::GetUSDistance;
};

class ContinuousWaveTest : public seqbuild_test::BModeRigOf<ContinuousWave> {
protected:
    void SetUp() override
    {
        seqbuild_test::BModeRigOf<ContinuousWave>::SetUp();
        createB(0x2000000);
        // The live mode is set before read, so each test starts with the sequencer live and the
        // driver in continuous wave mode.
        setInt("PW Live", 1);
        read();
    }

    // Doppler line steered by the given millidegrees.
    void steer(int angle)
    {
        // Setting the value alone is not enough; read makes the sequencer take it up. 10000 stands
        // for 10 degrees.
        setInt("M Steer Angle", angle);
        read();
    }

    std::vector<ScanController::Aperture> apertures() const
    {
        // Index 0 is the transmit aperture and index 1 the receive one. The vector holds copies,
        // so a later calculation doesn't alter apertures taken before it.
        return {seq.m_scanController->getAperture(0), seq.m_scanController->getAperture(1)};
    }
};

TEST_F(ContinuousWaveTest, DefaultsKeepBothAperturesOnAPositiveAngle)
{
    steer(10000);
    // The sign of the line's angle decides whether the centres are mirrored, so it is confirmed
    // before the centres are judged.
    ASSERT_GT(seq.GetLineAngle(seq.GetDopplerLine(), ltPW), 0);
    EXPECT_EQ(seq.m_cwTxCentre, 11);
    EXPECT_EQ(seq.m_cwRxCentre, 47);
    seq.CW_CalcScanningGeometry();
    const auto a = apertures();
    EXPECT_EQ(a[0].kind, 1);
    EXPECT_EQ(a[0].centre, 11);
    EXPECT_EQ(a[0].halfAperture, 12);
    EXPECT_EQ(a[0].txFreq, 5000000);
    EXPECT_EQ(a[1].kind, 0);
    EXPECT_EQ(a[1].centre, 47);
    EXPECT_EQ(a[1].halfAperture, 16);
    // The calculation clears the flag itself once the apertures are in place.
    EXPECT_FALSE(seq.m_cwGeometryDirty);
}

TEST_F(ContinuousWaveTest, NegativeAngleMirrorsWorkingCentresOnly)
{
    steer(-10000);
    ASSERT_LT(seq.GetLineAngle(seq.GetDopplerLine(), ltPW), 0);
    // One pass would not show where the mirroring starts from. If it took the working centre, the
    // second pass would turn 117 back into 11.
    for (int pass = 0; pass < 2; ++pass) {
        seq.CW_CalcScanningGeometry();
        // The operator's centres stay; every computation mirrors them anew.
        EXPECT_EQ(seq.m_cwTxCentre, 11);
        EXPECT_EQ(seq.m_cwRxCentre, 47);
        EXPECT_EQ(seq.m_cwWorkTxCentre, 128 - 11);
        EXPECT_EQ(seq.m_cwWorkRxCentre, 128 - 47);
        EXPECT_EQ(apertures()[0].centre, 117) << pass;
        EXPECT_EQ(apertures()[1].centre, 81) << pass;
    }
}

TEST_F(ContinuousWaveTest, FocalDistanceClampedToItsLimits)
{
    // The expected focus is the middle of the sampled gate. The shift undoes the decimation, so
    // that half the gate and its start are both counted in 40 MHz samples before they become a
    // depth.
    const int middle = ContinuousWave::GetUSDistance(
        0, (seq.m_rfSamples << seq.m_bRfDecimation) / 2 + seq.m_svStartSamples, 40000000, seq.m_soundVelocity);
    ASSERT_GT(middle, 1000);
    EXPECT_EQ(seq.CW_GetCWFocalDistance(), std::min(middle, 100000));
    // Both limits are set relative to the computed middle, so the clamping shows whatever gate the
    // default settings give.
    seq.m_cwFDistMin = middle + 500;
    EXPECT_EQ(seq.CW_GetCWFocalDistance(), middle + 500);
    seq.m_cwFDistMin = 1000;
    seq.m_cwFDistMax = middle - 500;
    EXPECT_EQ(seq.CW_GetCWFocalDistance(), middle - 500);
    // The clamped value is also kept in the member, not just returned.
    EXPECT_EQ(seq.m_cwFocalDistance, middle - 500);
}

TEST_F(ContinuousWaveTest, IntegerAndAccuratePhasesFromTheSameDelays)
{
    steer(10000);
    seq.CW_CalcScanningGeometry();
    const ScanController::Aperture rx = apertures()[1];
    TimeDelays td(&probe);
    // The reference delays use the receive aperture's own distance and angle; a half aperture of
    // 16 gives 32 channels.
    ASSERT_TRUE(td.compute(0.5, rx.distance, rx.angle, 16, seq.m_soundVelocity, 4));
    ASSERT_EQ(td.delays().size(), 32u);
    const double period = 200.0; // ns at 5 MHz
    seq.m_cwUseAccurateDelay = 1;
    const auto accurate = seq.CW_ChannelPhases();
    seq.m_cwUseAccurateDelay = 0;
    const auto whole = seq.CW_ChannelPhases();
    bool differ = false;
    for (size_t i = 0; i < 32; ++i) {
        // Delays count steps of 6.25 ns. The accurate phase takes one step off and keeps the
        // fraction, the integer one does neither. A delay of 50 gives 306.25 - 200 = 106.25 in the
        // first case and 312 % 200 = 112 in the second.
        const double d = td.delays()[i];
        const double x = std::fabs((d - 1) * 6.25);
        EXPECT_DOUBLE_EQ(accurate[i], x - std::trunc(x / period) * period) << i;
        EXPECT_EQ(whole[i], static_cast<int>(std::fabs(d * 6.25)) % 200) << i;
        EXPECT_GE(accurate[i], 0.0);
        EXPECT_LT(accurate[i], period);
        // Equal delays on every channel would let the comparisons pass without testing the
        // steering.
        differ = differ || td.delays()[i] != td.delays()[0];
    }
    EXPECT_TRUE(differ) << "a steered focus gives the channels different delays";
}

TEST_F(ContinuousWaveTest, ReceivePathReachesTheBoardsClockAndAmplifiers)
{
    seq.m_cwReadFreq = 0x1234;
    seq.m_cwAccumSamples = 0x2AB;
    seq.m_cwGainAD = 0x3FF;
    seq.CW_CalcScanningGeometry();
    ASSERT_TRUE(seq.LoadCW(true));
    const auto& clock = board->cwClock();
    EXPECT_EQ(clock.a(), 0x1234u);
    EXPECT_EQ(clock.b(), 0x2ABu);
    EXPECT_EQ(clock.c(), 0x3FFu);
    // 5 MHz against the 80 MHz reference in 32 bits.
    EXPECT_EQ(clock.tuningWord(), static_cast<uint32_t>(std::ldexp(5.0, 32) / 80.0));
    const auto& vca = board->vca();
    for (int chip = 0; chip < simulators::PciSimulatedVca::kChips; ++chip) {
        EXPECT_GT(vca.records(chip), 0u) << chip;
        // The CW amplifier setting heads each record, not a gain code.
        EXPECT_EQ(vca.record(chip)[0], 67) << chip;
        EXPECT_EQ(vca.record(chip)[5], 67) << chip;
    }
    EXPECT_EQ(vca.badRecords(), 0u);
}

TEST_F(ContinuousWaveTest, ReceivePathNeedsAnOpenDriverOnlyWhenLive)
{
    // When not live, LoadCW succeeds even with the driver closed. When live, the same closed
    // driver makes it fail before any power is set.
    seq.m_live = 0;
    driver->closeHW();
    EXPECT_TRUE(seq.LoadCW(true));
    seq.m_live = 1;
    EXPECT_FALSE(seq.LoadCW(true));
    EXPECT_FALSE(driver->called("setPower"));
}

TEST_F(ContinuousWaveTest, PowerRetriedThreeTimesAndRefusalReported)
{
    seq.m_cwMaxPlusVoltage = 12;
    seq.m_cwMaxMinusVoltage = 9;
    ASSERT_TRUE(seq.CW_LoadPower());
    ASSERT_EQ(driver->names(), (std::vector<std::string>{"setPower"}));
    // The plus voltage comes first, then the minus one. The last argument is 1 here, where the
    // pulsed Doppler sequencer's calls end in 0.
    EXPECT_EQ(driver->calls[0], "setPower 12 9 0 0 1");
    // The live CW sequencer's own power goes through the same road.
    driver->calls.clear();
    EXPECT_TRUE(seq.LoadPower());
    EXPECT_EQ(driver->calls, (std::vector<std::string>{"setPower 12 9 0 0 1"}));

    driver->calls.clear();
    // The driver now refuses each setPower, so the three recorded calls are the full set of
    // attempts before CW_LoadPower gives up.
    driver->failing.insert("setPower");
    EXPECT_FALSE(seq.CW_LoadPower());
    EXPECT_EQ(driver->names(), (std::vector<std::string>(3, "setPower")));

    // A closed driver is noticed beforehand, so not even one attempt is recorded.
    driver->closeHW();
    driver->calls.clear();
    EXPECT_FALSE(seq.CW_LoadPower());
    EXPECT_TRUE(driver->calls.empty());
}

TEST_F(ContinuousWaveTest, LiveModeSwitchesTheDriversContinuousWaveMode)
{
    EXPECT_TRUE(driver->isCWMode());
    setInt("PW Live", 0);
    EXPECT_EQ(read() & 0x400, 0);
    EXPECT_FALSE(driver->isCWMode());
    setInt("PW Live", 1);
    EXPECT_NE(read() & 0x400, 0) << "a live mode reloads the receive path";
    EXPECT_TRUE(driver->isCWMode());
    {
        // A second sequencer shares the driver. The mode is switched on after its construction, so
        // the change seen after the block comes from its destructor.
        ContinuousWave other;
        driver->setCWMode(true);
    }
    EXPECT_FALSE(driver->isCWMode()) << "the sequencer leaves continuous wave when it goes";
}

TEST_F(ContinuousWaveTest, LiveSequenceIsOneContinuousRayline)
{
    // -1 sets every bit of the mask, so Calculate rebuilds all the tables and not just those a
    // setting has touched.
    seq.m_updateMask = -1;
    seq.Calculate(true);
    ASSERT_EQ(seq.m_raylines.size(), 1u);
    const SeqRLPrms& line = seq.m_raylines[0];
    EXPECT_EQ(line.cw, 1);
    EXPECT_GE(line.txId, 0) << "the continuous transmit entry is in the shoot table";
    EXPECT_GE(line.rxId, 0) << "the continuous receive focus is in the focus table";
    EXPECT_EQ(line.lineType, ltPW);
    // The rayline sits at the image line of the transmit centre, element 11, not at that of the
    // receive centre.
    EXPECT_EQ(line.iLine, seq.m_scanController->lineOfElement(11));
    EXPECT_EQ(line.samples, 1);
    EXPECT_EQ(line.dataSel, 1);
    EXPECT_EQ(line.hasHeader, 1);
    EXPECT_EQ(line.maxCounter, 16000);
    EXPECT_EQ(line.tinhib, line.tbdl - 16);
    EXPECT_EQ(seq.m_pwLineValue, 5000);
    // The period is in microseconds, hence the 1e6 to get lines per second.
    const double rate = 1e6 / seq.m_lrp;
    EXPECT_DOUBLE_EQ(seq.m_lineRate, rate);
}

TEST_F(ContinuousWaveTest, ReceiveSideTakesItsOwnManualFocalOffset)
{
    steer(10000);
    seq.CW_CalcScanningGeometry();
    const auto plain = seq.CW_ChannelPhases();
    seq.m_cwTxFocalDist = 15000;
    EXPECT_EQ(seq.CW_ChannelPhases(), plain) << "the transmit offset leaves the receive delays alone";
    seq.m_cwRxFocalDist = 15000;
    EXPECT_NE(seq.CW_ChannelPhases(), plain);
    // The receive offset is still 15000. Clearing this flag alone makes the phases ignore it and
    // return to the plain ones.
    seq.m_cwUseManualAngle = 0;
    EXPECT_EQ(seq.CW_ChannelPhases(), plain);
}

} // namespace
