#include "EcgTestBench.h"
#include "SerialEcgSimulator.h"
#include "UsbEcgSimulator.h"
#include "ecg/ECGSerial.h"
#include "ecg/ECGUSB.h"
#include "sysutil/CCircularBuffer.h"

#include "platform/MutationRun.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The USB module with its receive hook in reach and no port behind it.
class UsbUnderTest : public CEcgCorscience {
public:
    using CEcgCorscience::Tokenize;
};

constexpr uint8_t kMarker = 0x5A;
// The decoders work within one read of 1 KB and a frame's samples; the
// bound leaves room for the recorder's copies, not for a block sized from a
// damaged length.
constexpr size_t kHeapBound = 16 << 10;

// The waveform payload: flags, sample bytes (one- and two-byte samples),
// four unused bytes.
std::vector<uint8_t> waveform()
{
    std::vector<uint8_t> payload{0, 0, 66, 0x07, 0x80};
    for (uint8_t k = 0; k < 40; ++k)
        payload.push_back(static_cast<uint8_t>(k % 5 == 0 ? 2 * k + 1 : 2 * k));
    payload.insert(payload.end(), 4, 0);
    return payload;
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

bool lastInfoIs(int value)
{
    const auto messages = EcgRecorder::instance().messages();
    for (auto m = messages.rbegin(); m != messages.rend(); ++m)
        if (m->first == ECG_INFO_MODULE_INFO)
            return m->second == value;
    return false;
}

class DamagedEcgStreamTest : public ::testing::Test {
protected:
    EcgTestBench bench; // the modules read profile values
};

} // namespace

TEST_F(DamagedEcgStreamTest, UsbDecoderReadsTheNextWholeFrameAfterAnyDamage)
{
    UsbUnderTest module;
    RecordedCallbacks callbacks(module);
    ASSERT_TRUE(module.SetECGSamplingInfo(1000, 1000, 1000));
    module.StartStreaming();
    CCircularBuffer ring(2048);
    // Every frame the module sends while streaming, over again: more than
    // one read of the port. Flag bytes in the sequence numbers and the CRCs
    // make escapes.
    std::vector<uint8_t> valid;
    for (uint8_t round = 0; round < 9; ++round) {
        valid = join({valid, UsbEcgSimulator::encodeFrame(0xF6 + round, 0x0100, {7, 220, 0, 20}),
                      UsbEcgSimulator::encodeFrame(round, 0x0724, waveform()),
                      UsbEcgSimulator::encodeFrame(0xFC, 0x0726, std::vector<uint8_t>(32, 0x07)),
                      UsbEcgSimulator::encodeFrame(0xFD, 0x0772, {}),
                      UsbEcgSimulator::encodeFrame(0xFE, 0x0701, {1, 10})});
    }
    ASSERT_GT(valid.size(), 1024u);
    // After a gap byte, one whole frame: the line is back.
    const std::vector<uint8_t> resume = join({{0x00}, UsbEcgSimulator::encodeFrame(6, 0x0100, {kMarker, 220, 0, 20})});

    readEachMutant(valid, 600, 101, kHeapBound, [&](const std::vector<uint8_t>& bytes) {
        EcgRecorder::instance().reset();
        const std::vector<uint8_t> line = join({bytes, resume});
        ASSERT_TRUE(ring.Write(line.data(), static_cast<unsigned>(line.size())));
        // The port's thread reads on while the bytes go down.
        for (unsigned left = ~0u; ring.GetNumValidBytes() < left;) {
            left = ring.GetNumValidBytes();
            module.Tokenize(ring);
        }
        EXPECT_EQ(ring.GetNumValidBytes(), 0u);
        EXPECT_TRUE(lastInfoIs(kMarker));
        for (const auto& block : EcgRecorder::instance().blocks())
            EXPECT_LE(block.size(), 204u);
    });
}

TEST_F(DamagedEcgStreamTest, AUsbFrameThatLostItsEndCostsOnlyItself)
{
    UsbUnderTest module;
    RecordedCallbacks callbacks(module);
    CCircularBuffer ring(2048);
    std::vector<uint8_t> cut = UsbEcgSimulator::encodeFrame(1, 0x0100, {6, 220, 0, 20});
    cut.pop_back();
    const std::vector<uint8_t> line = join({cut, UsbEcgSimulator::encodeFrame(2, 0x0100, {kMarker, 220, 0, 20})});
    ASSERT_TRUE(ring.Write(line.data(), static_cast<unsigned>(line.size())));
    module.Tokenize(ring);
    EXPECT_EQ(EcgRecorder::instance().messages(), (std::vector<std::pair<int, int>>{{ECG_INFO_MODULE_INFO, kMarker}}));
    EXPECT_EQ(ring.GetNumValidBytes(), 0u);
}

TEST_F(DamagedEcgStreamTest, UsbPayloadsWithSoundCrcsAreReadWithinTheirLength)
{
    UsbUnderTest module;
    RecordedCallbacks callbacks(module);
    // Decimation -2: each value written three times.
    ASSERT_TRUE(module.SetECGSamplingInfo(1000, 500, 500));
    module.StartStreaming();
    const uint16_t commands[] = {0x0724, 0x0726, 0x0100, 0x0300, 0x0701, 0x0718};
    for (const uint16_t command : commands) {
        SCOPED_TRACE(command);
        readEachMutant(waveform(), 300, command, kHeapBound, [&](const std::vector<uint8_t>& payload) {
            EcgRecorder::instance().reset();
            // A frame in a block of exactly its length, its CRC made right.
            const ExactCopy frame(UsbEcgSimulator::plainFrame(command, payload));
            module.ProcessPacket(frame.data(), static_cast<unsigned>(frame.size()));
            for (const auto& block : EcgRecorder::instance().blocks())
                EXPECT_LE(block.size(), 3u * 204u);
        });
    }
}

TEST_F(DamagedEcgStreamTest, SerialDecoderIsBackInStepAfterAnyDamage)
{
    SerialEcgSimulator sim(SerialEcgSimulator::Mode::Greeting, 1000);
    bench.mapPort(7, sim.slavePath());
    CEcgLT module;
    RecordedCallbacks recorded(module);
    ASSERT_TRUE(module.Connect(7));
    ASSERT_TRUE(module.StartStreaming());
    // Samples, then every command with its data byte.
    const std::vector<uint8_t> valid{0x10, 0x20, 0xEF, 0xF2, 0x10, 0xF3, 0x60, 0xF4, 0x34, 0xF5,
                                     0x12, 0xFB, 0x24, 0xFD, 0x40, 0xFD, 0x80, 0xF6, 0x33, 0x00};
    // Two bytes take the decoder from any state back to samples, then the
    // module information command carries the marker, then one sample.
    const std::vector<uint8_t> resume{0x00, 0x00, 0xF6, kMarker, 0x05};
    auto& recorder = EcgRecorder::instance();
    readEachMutant(valid, 150, 102, kHeapBound, [&](const std::vector<uint8_t>& bytes) {
        recorder.reset();
        sim.write(join({bytes, resume}));
        // Polled: the decoder runs on the port's thread.
        const auto deadline = std::chrono::steady_clock::now() + kvztest::kPatience;
        const auto resumed = [&recorder] {
            const auto samples = recorder.samples();
            return lastInfoIs(kMarker) && !samples.empty() && samples.back() == 0xFF - 0x05;
        };
        while (!resumed() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(resumed());
        for (const auto& block : recorder.blocks())
            EXPECT_LE(block.size(), 1024u);
    });
}
