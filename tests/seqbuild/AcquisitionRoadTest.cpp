#include "BModeRig.h"
#include "FocusRecord.h"

#include "TestData.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/ScratchFolder.h"
#include "seqbuild/FocusTable.h"
#include "seqbuild/GainTable.h"
#include "seqbuild/RaylineParameterSet.h"
#include "seqbuild/SequencerColor.h"
#include "seqbuild/SequencerPW.h"
#include "seqbuild/ShootTable.h"
#include "sysutil/kvzPath.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Memory = simulators::PciSimulatedBoard::Memory;
using seqbuild_test::BModeRig;

// Envelope of one frame: RMS over a pulse period, line by line.
struct Image {
    int lines = 0;
    int samples = 0;
    std::vector<double> env;
    double at(int line, int sample) const { return env[static_cast<size_t>(line * samples + sample)]; }
    // Where the envelope peaks within a window around a line and sample.
    std::pair<int, int> peak(int line, int sample, int lineReach, int sampleReach) const
    {
        std::pair<int, int> best{-1, -1};
        double top = -1;
        for (int l = std::max(0, line - lineReach); l <= std::min(lines - 1, line + lineReach); ++l)
            for (int k = std::max(0, sample - sampleReach); k <= std::min(samples - 1, sample + sampleReach); ++k)
                if (at(l, k) > top) {
                    top = at(l, k);
                    best = {l, k};
                }
        return best;
    }
    // Grey levels over `range` dB below the brightest pixel, a column a
    // line, a row a sample: the frame as a display would first show it.
    QImage picture(double range) const
    {
        QImage out(lines, samples, QImage::Format_Grayscale8);
        const double top = *std::max_element(env.begin(), env.end());
        for (int l = 0; l < lines; ++l)
            for (int k = 0; k < samples; ++k) {
                const double db = 20 * std::log10(std::max(at(l, k), 1e-9) / top);
                out.scanLine(k)[l] = static_cast<uchar>(std::lround(255 * std::clamp(1 + db / range, 0.0, 1.0)));
            }
        return out;
    }
    // Mean envelope over the pixels of a disc (mm), lines 300 µm apart.
    double meanIn(double x, double z, double inner, double outer, double linePitch, double sampleDepth, int top) const
    {
        double sum = 0;
        int n = 0;
        for (int l = 0; l < lines; ++l)
            for (int k = 0; k < samples; ++k) {
                const double dx = (l - (lines - 1) / 2.0 - 0.5) * linePitch - x;
                const double dz = (k + top) * sampleDepth - z;
                const double r = std::hypot(dx, dz);
                if (r >= inner && r < outer) {
                    sum += at(l, k);
                    ++n;
                }
            }
        return n ? sum / n : 0.0;
    }
};

// The B-mode sequencer running on the simulated board with its phantom:
// tables loaded, DMA chain planned, passes run on the test's thread.
class AcquisitionRoadTest : public BModeRig {
protected:
    void SetUp() override
    {
        BModeRig::SetUp();
        // Test bitstreams: a header of 61 bytes saying the data follow at
        // once, then the file's name as the data.
        for (const char* name : {"pci-3-1.bit", "pci-3-2.bit", "pci-4-1.bit", "txmaster-3-1.bit", "txmaster-3-2.bit",
                                 "txmaster-3-3.bit", "txslave-3-1.bit", "txslave-3-2.bit", "dl-3-1.bit", "dl-3-2.bit",
                                 "dl-3-4.bit", "dl-3-5-fd.bit", "dl-3-6-fd.bit", "prepro-3-1.bit", "prepro-3-2.bit",
                                 "prepro-3-3-fd.bit"})
            firmware.store(name, std::string(61, '\0') + name);
        kvzPath::setPath(kvzPath::Firmware, firmware.path().wstring());
        loadFirmware();
    }
    void TearDown() override
    {
        BModeRig::TearDown();
        kvzPath::setPath(kvzPath::Firmware, L"");
    }

    // Every FPGA of the board loaded from the test bitstreams, as at start-up.
    void loadFirmware()
    {
        ASSERT_TRUE(driver->LoadPCI(true, false, false, false));
        EXPECT_FALSE(board->fpga().stream(simulators::PciSimulatedFpga::kPci).empty());
    }

    static constexpr double kSampleDepth = 1540e6 / 80e6; // µm per 40 MHz sample
    static constexpr double kPitch = 300;

    // Sequences, runs `passes` passes and stops; the RF frames in cine memory.
    std::vector<std::vector<int16_t>> acquire(uint32_t passes = 4)
    {
        EXPECT_TRUE(seq.UpdateSequencing(true));
        seq.SetupForTransfer(true);
        driver->setAcquisitionDisabled(false);
        EXPECT_TRUE(driver->run(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(seq.GetFirstDMAAddr())), false));
        EXPECT_EQ(board->runPasses(passes), passes);
        EXPECT_TRUE(driver->stop());
        EXPECT_EQ(board->passMismatches(), 0u);
        const DataBlock& block = *seq.GetDatablocks().at(udtRF).front();
        lines = static_cast<int>(block.GetNumLines());
        samples = static_cast<int>(block.GetLineSize() / 2);
        std::vector<std::vector<int16_t>> frames;
        for (uint32_t f = 0; f < passes && f < static_cast<uint32_t>(block.GetMaxFrames()); ++f) {
            const unsigned char* frame = block.GetBegin() + f * block.GetFrameSize();
            uint32_t tag = 0;
            std::memcpy(&tag, frame, 4);
            counters.push_back(tag & 0xFFFF);
            std::vector<int16_t> data(static_cast<size_t>(lines * samples));
            std::memcpy(data.data(), frame + 4, data.size() * 2);
            frames.push_back(std::move(data));
        }
        return frames;
    }

    Image envelope(const std::vector<int16_t>& frame) const
    {
        Image image{lines, samples, std::vector<double>(frame.size())};
        for (int l = 0; l < lines; ++l)
            for (int k = 0; k < samples; ++k) {
                double sum = 0;
                int n = 0;
                for (int j = std::max(0, k - 4); j <= std::min(samples - 1, k + 4); ++j, ++n)
                    sum += std::pow(frame[static_cast<size_t>(l * samples + j)], 2.0);
                image.env[static_cast<size_t>(l * samples + k)] = std::sqrt(sum / n);
            }
        return image;
    }

    // The line through x and the sample of depth z, as the probe's geometry
    // and the image top put them.
    int lineAt(double x) const { return static_cast<int>(std::lround(x / (kPitch * 128.0 / lines) + (lines - 1) / 2.0 - 0.5 * lines / 128.0)); }
    int sampleAt(double z, int top = 0) const { return static_cast<int>(std::lround(z / kSampleDepth)) - top; }

    int lines = 0;
    int samples = 0;
    std::vector<uint32_t> counters;
    ScratchFolder firmware;
};

// The point targets of the built-in phantom inside the 40 mm image of the
// 128-element linear probe (x, z in µm).
const std::pair<double, double> kTargets[] = {{0, 10000},     {0, 20000},    {0, 30000},   {-10000, 30000},
                                              {-5000, 30000}, {5000, 30000}, {10000, 30000}};

TEST_F(AcquisitionRoadTest, TablesLoadWordForWordAndFramesCount)
{
    createB();
    // The shipped gain curve: it rises over the deepest picture, so the
    // phantom's bright points near the face take too little of the board's
    // analog and digital gain together to clip.
    setInt("B Gain curve depth", 120000);
    setText("B Analog TGC", L"[C] 0, 50, 100, 50");
    read();
    const auto frames = acquire(4);
    EXPECT_EQ(counters, (std::vector<uint32_t>{0, 1, 2, 3}));

    const ShootTable& shoots = *seq.m_shootTable;
    const auto shootWords = static_cast<size_t>(shoots.getTableSize());
    EXPECT_EQ(board->memory(Memory::Transmit, 0, shootWords),
              std::vector<uint32_t>(shoots.getData(), shoots.getData() + shootWords));
    const GainTable& gains = *seq.m_gainTable;
    const auto gainWords = static_cast<size_t>(gains.getSize());
    EXPECT_EQ(board->memory(Memory::Coefficient, 0, gainWords),
              std::vector<uint32_t>(gains.getTGCData(), gains.getTGCData() + gainWords));
    const FocusTable& foci = *seq.m_focusTable;
    const auto focusWords = static_cast<size_t>(foci.getSize());
    EXPECT_EQ(board->memory(Memory::Delay, 0, focusWords),
              std::vector<uint32_t>(foci.getFocusData()[0], foci.getFocusData()[0] + focusWords));
    const RaylineParameterSet& rays = *seq.m_raylineParams;
    const auto rayWords = static_cast<size_t>(rays.m_bytesPerLine * rays.m_lineCount);
    EXPECT_EQ(board->memory(Memory::Rayline, 0, rayWords),
              std::vector<uint32_t>(rays.m_buffer.data(), rays.m_buffer.data() + rayWords));

    // Every line had a shoot the board could follow, and none clipped.
    EXPECT_TRUE(board->log().empty()) << board->log().front();
    EXPECT_EQ(board->clippedSamples(), 0u);

    driver->closeHW();
    EXPECT_FALSE(board->acquiring());
    EXPECT_FALSE(board->dmaRunning());
}

TEST_F(AcquisitionRoadTest, PointTargetsPeakWhereTheGeometryPutsThem)
{
    createB();
    const auto frames = acquire(1);
    ASSERT_EQ(lines, 128);
    const Image image = envelope(frames.front());
    for (const auto& [x, z] : kTargets) {
        const auto [line, sample] = image.peak(lineAt(x), sampleAt(z), 6, 40);
        EXPECT_NEAR(line, lineAt(x), 1) << x << ", " << z;
        EXPECT_NEAR(sample, sampleAt(z), 2) << x << ", " << z;
    }

    // The picture lands beside the test program, in the build folder.
    const QImage picture = image.picture(60);
    const auto file = std::filesystem::canonical("/proc/self/exe").parent_path() / "AcquisitionRoadPhantom.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG")) << file;
    const QImage back(QString::fromStdString(file.string()));
    EXPECT_EQ(back.size(), QSize(lines, samples));
    const auto [line, sample] = image.peak(lineAt(0), sampleAt(20000), 0, 0);
    EXPECT_GT(qGray(back.pixel(line, sample)), 200); // a target shows bright
    EXPECT_LT(qGray(back.pixel(lineAt(8000), sampleAt(20000))), 100); // the small cyst dark
}

TEST_F(AcquisitionRoadTest, CystsAreDarkerThanTheSpeckleAroundThem)
{
    createB();
    const Image image = envelope(acquire(1).front());
    // The centres of the 2 mm cyst at 20 mm and of the 4 mm one at 40 mm,
    // whose lower half lies below this image; the beam's width blurs their rims.
    const double small = image.meanIn(8000, 20000, 0, 500, kPitch, kSampleDepth, 0);
    const double aroundSmall = image.meanIn(8000, 20000, 3000, 5000, kPitch, kSampleDepth, 0);
    EXPECT_LT(20 * std::log10(small / aroundSmall), -20.0);
    const double large = image.meanIn(-8000, 40000, 0, 1500, kPitch, kSampleDepth, 0);
    const double aroundLarge = image.meanIn(-2000, 36000, 0, 1500, kPitch, kSampleDepth, 0) +
                               image.meanIn(-14000, 36000, 0, 1500, kPitch, kSampleDepth, 0);
    EXPECT_LT(20 * std::log10(large / (aroundLarge / 2)), -20.0);
}

TEST_F(AcquisitionRoadTest, DeeperImageTopMovesTargetsUp)
{
    createB();
    setRect(100, 2177, 0, 127);
    read();
    const Image image = envelope(acquire(1).front());
    for (const auto& [x, z] : kTargets) {
        const auto [line, sample] = image.peak(lineAt(x), sampleAt(z, 100), 6, 40);
        EXPECT_NEAR(line, lineAt(x), 1) << x << ", " << z;
        EXPECT_NEAR(sample, sampleAt(z, 100), 2) << x << ", " << z;
    }
}

TEST_F(AcquisitionRoadTest, DoubleLineDensityKeepsTargetsInPlace)
{
    createB();
    setInt("B Line Density", 256);
    read();
    const Image image = envelope(acquire(1).front());
    ASSERT_EQ(lines, 256);
    for (const auto& [x, z] : kTargets) {
        const auto [line, sample] = image.peak(lineAt(x), sampleAt(z), 8, 40);
        EXPECT_NEAR(line, lineAt(x), 1) << x << ", " << z;
        EXPECT_NEAR(sample, sampleAt(z), 2) << x << ", " << z;
    }
}

TEST_F(AcquisitionRoadTest, HigherGainCurveBrightensTheLines)
{
    createB();
    const Image before = envelope(acquire(1).front());
    setText("B Analog TGC", L"[C] 90, 95, 100, 100");
    read();
    const Image after = envelope(acquire(1).front());
    int brighter = 0;
    for (int l = 0; l < lines; ++l) {
        double a = 0, b = 0;
        for (int k = samples / 4; k < samples; ++k) {
            a += after.at(l, k);
            b += before.at(l, k);
        }
        brighter += a > 1.5 * b ? 1 : 0;
    }
    EXPECT_EQ(brighter, lines);
}

TEST_F(AcquisitionRoadTest, TwoRunsGiveIdenticalFrames)
{
    createB();
    const auto first = acquire(2);
    counters.clear();
    const auto second = acquire(2);
    EXPECT_EQ(counters, (std::vector<uint32_t>{0, 1}));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first, second);
    // From one frame to the next only the built-in phantom's blood moves,
    // inside the vessel between x = -21 and -3 mm: the lines beyond the
    // reach of its side lobes repeat, those through it do not.
    const auto lineOf = [&](const std::vector<int16_t>& frame, int l) {
        return std::vector<int16_t>(frame.begin() + l * samples, frame.begin() + (l + 1) * samples);
    };
    for (int l = lineAt(2000); l < lines; ++l)
        EXPECT_EQ(lineOf(first[0], l), lineOf(first[1], l)) << "line " << l;
    for (int l = lineAt(-14000); l <= lineAt(-10000); ++l)
        EXPECT_NE(lineOf(first[0], l), lineOf(first[1], l)) << "line " << l;
}

} // namespace

namespace {

// A probe of the hardware fixture's probes.xml.
KvzProbe fixtureProbe(int id)
{
    KvzProbe probe;
    kvzXMLFile file;
    EXPECT_TRUE(file.open((kvztest::dataFolder() / "hwdriver" / "probes.xml").wstring(), true));
    const kvzXMLNode probes = file.getRootElement().getChildByName(L"probes", false);
    for (kvzXMLNode node = probes.getFirstChild(); node.isValid(); node = node.getNextElement())
        if (node.getAttributeInt(L"id", -1) == id)
            probe.loadFromXML(node, 3);
    return probe;
}

// The fixture's convex probe: targets 30 mm under the face, on the normals
// through the centres of three lines, peak on those lines at that depth.
TEST_F(AcquisitionRoadTest, ConvexTargetsPeakOnTheLineNormalThroughThem)
{
    probe = fixtureProbe(2);
    ASSERT_TRUE(probe.isConvexArray());
    const double radius = probe.m_radius, pitch = probe.m_pitch;
    boardConfig.geometries[0] = {probe.m_numberOfElements, pitch, radius};
    probe.m_id = kProbeId;
    startDriver(3, 3);
    loadFirmware();
    constexpr double kDepth = 30000;
    const int targetLines[] = {24, 63, 102};
    std::ostringstream text;
    for (int l : targetLines) {
        // Line l is centred between elements l and l + 1.
        const double phi = (l - (probe.m_numberOfElements - 2) / 2.0) * pitch / radius;
        text << "point " << (radius + kDepth) * std::sin(phi) << ' ' << (radius + kDepth) * std::cos(phi) - radius
             << " 6000\n";
    }
    simulators::PciSimulatedPhantom phantom;
    std::string error;
    ASSERT_TRUE(phantom.parse(text.str(), error)) << error;
    board->setPhantom(phantom);
    createB();
    const Image image = envelope(acquire(1).front());
    ASSERT_EQ(lines, 128);
    for (int l : targetLines) {
        const auto [line, sample] = image.peak(l, sampleAt(kDepth), 6, 40);
        EXPECT_NEAR(line, l, 1) << "line " << l;
        EXPECT_NEAR(sample, sampleAt(kDepth), 2) << "line " << l;
    }
}

// A 64-element phased array sweeping ±45°, one target 20° off axis.
TEST_F(AcquisitionRoadTest, PhasedTargetOffAxisPeaksOnTheLineSteeredAtItsAngle)
{
    boardConfig.geometries[0] = {64, 200, 0};
    probe = makeProbe(2, 64, 200, 0, 1.0);
    probe.m_id = kProbeId;
    probe.m_maxSteerAngle = 45000;
    probe.m_invertedElements = false;
    startDriver(3, 3);
    loadFirmware();
    constexpr double kRange = 30000, kDegrees = 20;
    simulators::PciSimulatedPhantom phantom;
    std::string error;
    std::ostringstream text;
    text << "point " << kRange * std::sin(kDegrees * std::numbers::pi / 180) << ' '
         << kRange * std::cos(kDegrees * std::numbers::pi / 180) << " 6000\n";
    ASSERT_TRUE(phantom.parse(text.str(), error)) << error;
    board->setPhantom(phantom);
    setInt("B Extension Angle", 90000);
    // The image spans the probe's 64 elements: a rect over more would be
    // turned into lines past the ones steered.
    setRect(0, 2077, 0, 63);
    read();
    createB();
    const Image image = envelope(acquire(1).front());
    ASSERT_EQ(lines, seq.m_lineDensity);

    // The sequencer's angles count towards the first element, so the target
    // on the side of the last lies at minus its angle.
    const int steeredLines = seq.m_lineDensity;
    const auto off = [&](int l) { return std::abs(seq.ComputeAngle(l, steeredLines, seq.m_deviationAngle) + kDegrees * 1000); };
    int steered = 0;
    for (int l = 0; l < steeredLines; ++l)
        if (off(l) < off(steered))
            steered = l;
    const auto [line, sample] = image.peak(lines / 2, sampleAt(kRange), lines, 60);
    EXPECT_NEAR(line, steered, 1);
    EXPECT_NEAR(sample, sampleAt(kRange), 3);
}

} // namespace

namespace {

// With auto-run on, every way of ending acquisition joins the board thread.
TEST_F(AcquisitionRoadTest, AutoRunThreadIsJoinedByStopCloseAndUnplugging)
{
    boardConfig.autoRun = true;
    startDriver(3, 3);
    loadFirmware();
    createB();
    ASSERT_TRUE(seq.UpdateSequencing(true));
    seq.SetupForTransfer(true);
    const auto start = [&] {
        driver->setAcquisitionDisabled(false);
        EXPECT_TRUE(driver->run(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(seq.GetFirstDMAAddr())), false));
        const uint64_t before = board->passes();
        // The thread runs passes on its own; no rate is checked. The first
        // pass sets up the focusing, which takes a while in a sanitized
        // build on a loaded machine.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (board->passes() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GT(board->passes(), before);
    };
    start();
    EXPECT_EQ(board->boardThreadsStarted(), 1u);
    EXPECT_TRUE(driver->stop());
    EXPECT_EQ(board->boardThreadsJoined(), 1u);
    EXPECT_FALSE(board->acquiring());

    start();
    driver->closeHW();
    EXPECT_EQ(board->boardThreadsStarted(), 2u);
    EXPECT_EQ(board->boardThreadsJoined(), 2u);

    ASSERT_TRUE(driver->InitHW(false));
    start();
    kit->unplug(board);
    EXPECT_EQ(board->boardThreadsStarted(), 3u);
    EXPECT_EQ(board->boardThreadsJoined(), 3u);
    EXPECT_FALSE(board->acquiring());
}

} // namespace

namespace {

// A mode duplexed with B on the board, run one pass over a phantom of one
// point target.
template <typename Seq> class PointTargetRoad : public seqbuild_test::BModeRigOf<Seq> {
protected:
    // One pass over a target at x, z (µm); the frame of `type` it left.
    const unsigned char* onePassOver(double x, double z, uData type)
    {
        return onePass("point " + std::to_string(x) + " " + std::to_string(z) + " 6000\n", type);
    }

    // One pass over the phantom the text describes; the frame of `type` it left.
    const unsigned char* onePass(const std::string& text, uData type)
    {
        simulators::PciSimulatedPhantom phantom;
        std::string error;
        EXPECT_TRUE(phantom.parse(text, error)) << error;
        this->board->setPhantom(phantom);
        EXPECT_TRUE(this->seq.UpdateSequencing(true));
        this->seq.SetupForTransfer(true);
        const auto first = reinterpret_cast<uintptr_t>(this->seq.GetFirstDMAAddr());
        EXPECT_TRUE(this->driver->run(static_cast<uint32_t>(first), false));
        EXPECT_EQ(this->board->runPasses(1), 1u);
        EXPECT_TRUE(this->driver->stop());
        EXPECT_EQ(this->board->passMismatches(), 0u);
        EXPECT_TRUE(this->board->log().empty()) << this->board->log().front();
        block = this->seq.DataBlockByType(type, 0);
        EXPECT_NE(block, nullptr);
        return block ? this->cine.getBase() + block->GetOffset() : nullptr;
    }

    // The loudest of `count` samples from `from` on (past the frame's tag),
    // and where it is.
    static std::pair<int, size_t> loudest(const unsigned char* frame, size_t from, size_t count)
    {
        std::pair<int, size_t> top{0, 0};
        for (size_t k = 0; k < count; ++k) {
            int16_t sample = 0;
            std::memcpy(&sample, frame + 4 + 2 * (from + k), 2);
            if (std::abs(static_cast<int>(sample)) > top.first)
                top = {std::abs(static_cast<int>(sample)), k};
        }
        return top;
    }

    const DataBlock* block = nullptr;
};

// Doppler lines duplexed with B on the board: the gate hears its own depth.
class DopplerRoadTest : public PointTargetRoad<SequencerPW> {
protected:
    // The loudest Doppler sample of one pass over a point target on the
    // Doppler line at depth z (µm).
    int loudestDopplerSample(double z)
    {
        const unsigned char* frames = onePassOver(0, z, udtPWRF);
        int top = 0;
        for (unsigned f = 0; block && f < block->GetFramesPerSequence(); ++f)
            top = std::max(top, loudest(frames + f * block->GetFrameSize(), 0, (block->GetFrameSize() - 4) / 2).first);
        return top;
    }
};

TEST_F(DopplerRoadTest, GateEchoesATargetAtItsDepthOnly)
{
    setInt("M SV Start", 20000);
    setInt("M SV Size", 2000);
    createB(0x2000000);
    const int inGate = loudestDopplerSample(21000);
    const int beyond = loudestDopplerSample(30000);
    const int before = loudestDopplerSample(15000);
    EXPECT_GT(inGate, 200) << "in the gate " << inGate << ", beyond " << beyond << ", before " << before;
    EXPECT_GT(inGate, 20 * beyond);
    EXPECT_GT(inGate, 20 * before);
}

// Colour lines duplexed with B on the board: the line through a target in
// the colour box hears it at its depth, for the box's top and sampling.
class ColourRoadTest : public PointTargetRoad<SequencerColor> {};

TEST_F(ColourRoadTest, LineThroughATargetEchoesItAtItsDepth)
{
    struct Case {
        int frequency; // colour sampling, Hz
        int decimation;
        int top, bottom; // of the box, in colour samples
    };
    const Case cases[] = {{10000000, 0, 0, 500}, {10000000, 2, 200, 500}, {40000000, 1, 400, 1950}};
    constexpr double kX = -4350, kZ = 25000; // under colour line 24, centred on element 49
    constexpr int kTargetLine = 24;
    setInt("PW Live", 0);
    createB(0x2000000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decimation);
        setInt("Color Sampling Freq", c.frequency);
        setInt("Color RF Decimation", c.decimation);
        std::wostringstream rect;
        rect << L"[R] " << c.top << L", " << c.bottom << L", 32, 93";
        setText("Color Rect", rect.str());
        read();
        const unsigned char* frame = onePassOver(kX, kZ, udtColorRF);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(seq.m_colorLineRect.left, 16);
        // The box's top is a receive start in 40 MHz ticks, a sample 2^decimation of them.
        const double tick = 1540e6 / 80e6; // µm of depth
        const double expected = (kZ / tick - c.top * 40e6 / c.frequency) / (1 << c.decimation);
        const auto samples = static_cast<size_t>(seq.m_colorLineSamples);
        const auto ensemble = static_cast<size_t>(seq.m_colorEnsemble);
        const auto lines = static_cast<size_t>(seq.m_colorLineRect.right - seq.m_colorLineRect.left + 1);
        ASSERT_EQ(block->GetFrameSize(), 4 + lines * ensemble * samples * 2);
        // A frame holds each line's ensemble side by side.
        const auto shot = [&](size_t line, size_t e) {
            return loudest(frame, (line * ensemble + e) * samples, samples);
        };
        const int target = kTargetLine - 16;
        // Every shot of the ensemble: the loudest line is the target's, at
        // its depth; lines beyond the beam's width (8 lines, 4.8 mm, for the
        // colour aperture) hear only noise.
        int heard = 0, elsewhere = 0, quietest = 0;
        for (size_t e = 0; e < ensemble; ++e) {
            std::pair<int, size_t> top{0, 0};
            int topLine = -1;
            for (int l = 0; l < static_cast<int>(lines); ++l) {
                const auto level = shot(static_cast<size_t>(l), e);
                if (level.first > top.first) {
                    top = level;
                    topLine = l;
                }
                if (std::abs(l - target) >= 8) {
                    elsewhere = std::max(elsewhere, level.first);
                    quietest = quietest == 0 ? level.first : std::min(quietest, level.first);
                }
            }
            EXPECT_NEAR(topLine, target, 1) << "shot " << e;
            EXPECT_NEAR(static_cast<double>(top.second), expected, 2) << "shot " << e;
            heard = heard == 0 ? top.first : std::min(heard, top.first);
        }
        EXPECT_GT(heard, 200);
        EXPECT_GT(heard, 20 * elsewhere) << "on the target's line " << heard << ", elsewhere " << elsewhere;
        EXPECT_GT(quietest, 0); // receiver noise, not silence
    }
}

// A vessel straight down the colour line through element 49, its blood
// rising towards the probe at 0.2 m/s: from one shot of the ensemble to the
// next the echoes along its axis turn in phase by 4π f v · PRP / c, with the
// PRP the sequencer set and f the echoes' own mean frequency (the turn from
// one sample to the next).
TEST_F(ColourRoadTest, EnsembleShotsTurnInPhaseByTheFlowOverTheSequencersPrp)
{
    constexpr double kX = -4350, kSpeed = 0.2; // under colour line 24
    constexpr int kTargetLine = 24, kPrp = 250; // µs
    setInt("PW Live", 0);
    createB(0x2000000);
    setInt("Color Sampling Freq", 40000000);
    setInt("Color RF Decimation", 0);
    setInt("Color PRP", kPrp);
    setText("Color Rect", L"[R] 0, 1950, 32, 93");
    read();
    const std::string vessel = "vessel " + std::to_string(kX) + " 38000 " + std::to_string(kX) + " 12000 5000 " +
                               std::to_string(kSpeed * 1e6) + "\n";
    const unsigned char* frame = onePass("speckle 5 5 2000\n" + vessel, udtColorRF);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(seq.m_colorPRP, kPrp);
    const auto samples = static_cast<size_t>(seq.m_colorLineSamples);
    const auto ensemble = static_cast<size_t>(seq.m_colorEnsemble);
    const auto line = static_cast<size_t>(kTargetLine - seq.m_colorLineRect.left);
    const auto sample = [&](size_t e, size_t k) {
        int16_t value = 0;
        std::memcpy(&value, frame + 4 + 2 * ((line * ensemble + e) * samples + k), 2);
        return static_cast<double>(value);
    };
    // Brought down from 5 MHz and summed over a period of 8 samples.
    const auto iq = [&](size_t e, size_t k) {
        std::complex<double> sum = 0;
        for (size_t m = k - 4; m < k + 4; ++m)
            sum += sample(e, m) * std::polar(1.0, -2 * std::numbers::pi * 5e6 * static_cast<double>(m) * 25e-9);
        return sum;
    };
    constexpr double kTick = 1540e6 / 80e6; // µm of depth a sample
    std::complex<double> acrossShots = 0, alongLine = 0;
    for (auto k = static_cast<size_t>(16000 / kTick); k < static_cast<size_t>(34000 / kTick); ++k)
        for (size_t e = 0; e < ensemble; ++e) {
            if (e + 1 < ensemble)
                acrossShots += iq(e + 1, k) * std::conj(iq(e, k));
            alongLine += iq(e, k + 1) * std::conj(iq(e, k));
        }
    const double frequency = 5e6 + std::arg(alongLine) / (2 * std::numbers::pi * 25e-9);
    const double expected = 4 * std::numbers::pi * frequency * kSpeed * kPrp * 1e-6 / 1540;
    EXPECT_NEAR(std::arg(acrossShots), expected, 0.05 * expected);
}

} // namespace
