/*
 * Runs acquisitions on a simulated box and checks how the sequencer's callback copies the recorded
 * channel data into the channel-data block. SetUp plugs in the box, names the host window and lays
 * out the block. A test then calls acquire, which returns once the box's monitor has ended, and
 * call, which enters the callback on the test's own thread. The outcome is read from the tags and
 * samples in the cine memory, the link's frame count and the messages counted by the host window.
 */
#include "SequencerRig.h"

#include "daq/BoxBench.h"
#include "platform/MainWindow.h"
#include "platform/WindowThread.h"
#include "seqbuild/DAQSequencer.h"
#include "simulators/UsbSimulatedBox.h"
#include "simulators/UsbSimulatedKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>

namespace {

using daqtest::Box;
constexpr int kSamples = 4;
constexpr unsigned kLineBytes = 2 * kSamples;
// A frame is a four-byte tag and 128 lines of 16-bit samples: 4 + 128 * 8 = 1028 bytes here.
constexpr unsigned kFrameBytes = 4 + 128 * kLineBytes;

// A box on the channel-data library that records every channel, a host
// window counting the frame messages, and a sequencer whose channel-data
// block holds whole sequences of two frames in the cine memory.
class ChannelDataLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        daq::DaqLibrary::instance().configure(usbKit, daqtest::kSettle, 0.0);
        box->configureAll();
        usbKit->plug(box);
        ASSERT_EQ(daqDriverInit(), 1);
        ASSERT_EQ(daqTransferMode(1, 0), 1);
        platform::setMainWindow(host.window());

        layOut(kSamples, 2, 64);
        ASSERT_EQ(block->GetFrameSize(), kFrameBytes);
    }

    // A channel-data block of lines of that many samples over a cine memory
    // of that many frames.
    void layOut(int lineSamples, unsigned framesPerSequence, unsigned frames)
    {
        samples = lineSamples;
        const unsigned lineBytes = 2 * static_cast<unsigned>(lineSamples);
        ASSERT_TRUE(cine.create(frames * (4 + 128 * lineBytes), nullptr, 0));
        // One block only: its type, lines per frame, bytes per line and frames per sequence.
        seq.layout = {{udtDAQRF, 128, lineBytes, framesPerSequence}};
        ASSERT_TRUE(seq.Create(&cine, nullptr, &probe));
        ASSERT_TRUE(seq.SynchronizeBlocks(INT_MAX, 0));
        block = seq.DataBlockByType(udtDAQRF, 0);
    }

    void TearDown() override
    {
        // The window is withdrawn before the fixture's members, host among them, are destroyed. A
        // fresh kit then replaces the one holding this test's box.
        platform::setMainWindow(nullptr);
        daq::DaqLibrary::instance().configure(std::make_shared<platform::UsbSimulatedKit>());
    }

    // Programs the box, runs it and waits until its monitor has ended.
    void acquire()
    {
        const DaqSequenceParams sequence = daqtest::defaultSequence();
        DaqRaylineParams rayline = daqtest::defaultRayline(masks);
        // The box must record lines as long as those layOut gave the block, so both use the same
        // member.
        rayline.numSamples = samples;
        ASSERT_EQ(daqProgramSequence(&sequence, &rayline, 0), 1);
        ASSERT_EQ(daqRun(0), 1);
        daq::DaqLibrary::instance().slot(0)->monitor->wait();
    }

    // Stands in for the library's own call. Unless a test registers the callback, nothing is
    // copied until this runs.
    void call(ECallbackSources source = eCallbackMonitor) { DAQSequencer::daqCallback(&context, 0, source); }

    // The messages the host window got, once every posted one is handled.
    int messagesHandled()
    {
        // Stopping comes before reading, or a message still in the queue would be missed. The
        // tests therefore do this as their last step.
        host.stop();
        return frameMessages.load();
    }

    uint32_t tagAt(int slot) const
    {
        uint32_t tag = 0;
        // The tag is the first four bytes of the frame in that slot, copied out so that the byte
        // pointer needs no cast.
        std::memcpy(&tag, block->GetBegin() + size_t{kFrameBytes} * static_cast<size_t>(slot), sizeof tag);
        return tag;
    }

    std::shared_ptr<platform::UsbSimulatedKit> usbKit = std::make_shared<platform::UsbSimulatedKit>();
    std::shared_ptr<Box> box = std::make_shared<Box>(Box::Version::V1_0, true);
    uint32_t masks[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    std::atomic<int> frameMessages{0};
    // Declared after frameMessages, which its handler changes, so that the window thread is
    // destroyed before the counter.
    WindowThread host{[this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_APP + 2 && wParam == 147 && lParam == 0)
            ++frameMessages;
        return 0;
    }};
    KvzProbe probe = linearProbe(128);
    // Declared before seq, which is given its address, and so destroyed after it.
    CineMemory cine;
    seqbuild_test::TestSequencer seq;
    Sequencer* current = &seq;
    DAQSequencer link;
    // Takes the address of current, not the sequencer itself, so the callback reaches the
    // sequencer through that pointer.
    DAQSequencer::CallbackContext context{&link, &current};
    DataBlock* block = nullptr;
    int samples = kSamples;
};

TEST_F(ChannelDataLinkTest, EachCallCopiesASequenceOfChannelFramesAndTellsTheHost)
{
    acquire();
    call();
    EXPECT_EQ(link.m_frameCount, 2);
    for (int frame = 0; frame < 2; ++frame) {
        // The low half of a tag is the frame number and the high half is 5, so frame 1 carries
        // 327681.
        EXPECT_EQ(tagAt(frame), static_cast<uint32_t>(frame) | 5u << 16);
        const unsigned char* bytes = block->GetBegin() + size_t{kFrameBytes} * static_cast<size_t>(frame);
        for (int index = 0; index < 128; ++index) {
            // The samples lie in the block by channel number, while the box's codes are made by
            // data index, so the index is translated first.
            const int channel = daqDataIndexToChannelIndex(index);
            for (int s = 0; s < kSamples; ++s) {
                int16_t value = 0;
                std::memcpy(&value, bytes + 4 + channel * kLineBytes + 2 * s, sizeof value);
                const uint16_t code = Box::sampleCode(index / 32, index % 32, frame, s);
                // The codes have 12 bits and are widened with their sign: 0x800 becomes 0xF800,
                // which is -2048, and 0x7FF stays 2047.
                const auto expected = static_cast<int16_t>(code & 0x800 ? code | 0xF000 : code);
                ASSERT_EQ(value, expected) << "frame " << frame << " index " << index << " sample " << s;
            }
        }
    }
    // A second sequence goes behind the first, into slots 2 and 3. The host gets one message a
    // sequence, not one a frame.
    acquire();
    call();
    EXPECT_EQ(link.m_frameCount, 4);
    EXPECT_EQ(tagAt(3), 3u | 5u << 16);
    EXPECT_EQ(messagesHandled(), 2);
}

TEST_F(ChannelDataLinkTest, FrameNumberWrapsInTheBlockAndTagKeepsItsLowHalf)
{
    link.m_frameCount = 70000;
    acquire();
    call();
    EXPECT_EQ(link.m_frameCount, 70002);
    const int slotCount = static_cast<int>((block->GetActualEnd() - block->GetBegin()) / kFrameBytes);
    // The slot follows the full number, but the tag keeps 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(tagAt(70000 % slotCount), 4464u | 5u << 16);
    EXPECT_EQ(tagAt(70001 % slotCount), 4465u | 5u << 16);
}

TEST_F(ChannelDataLinkTest, OnlyAFinishedAcquisitionIsHandled)
{
    acquire();
    call(eCallbackUpload);
    call(eCallbackDownload);
    EXPECT_EQ(box->downloadsStarted(), 0u);

    link.m_transferMode = true; // the box delivers by itself
    call();
    EXPECT_EQ(box->downloadsStarted(), 0u);
    EXPECT_EQ(link.m_frameCount, 0);
    // A copied frame 0 would carry 5 in its high half, so a zero tag shows that the slot was not
    // written.
    EXPECT_EQ(tagAt(0), 0u);
    EXPECT_EQ(messagesHandled(), 0);
}

TEST_F(ChannelDataLinkTest, WithoutAChannelDataBlockTheDataIsOnlyDownloaded)
{
    // Replaces the layout made by SetUp. The member block is not used after this.
    seq.layout = {{udtRF}};
    seq.AddImageSpaces();
    acquire();
    call();
    EXPECT_EQ(box->downloadsStarted(), 1u);
    EXPECT_EQ(link.m_frameCount, 0);
    EXPECT_EQ(messagesHandled(), 0);
}

TEST_F(ChannelDataLinkTest, NoDataToCopyPostsNothing)
{
    // Nothing acquired: the download fails.
    call();
    // Downloaded to disk only: the library holds no channel buffers.
    ASSERT_EQ(daqTransferMode(0, 0), 0);
    acquire();
    call();
    EXPECT_EQ(link.m_frameCount, 0);
    EXPECT_EQ(tagAt(0), 0u);
    EXPECT_EQ(messagesHandled(), 0);
}

TEST_F(ChannelDataLinkTest, ASequenceLongerThanTheRecordedLinesIsNotCopied)
{
    // 1024 samples on every channel leave room for one line each.
    layOut(1024, 1, 4);
    acquire();
    call();
    EXPECT_EQ(link.m_frameCount, 1);

    layOut(1024, 2, 4);
    // Two frames a sequence need two lines of each channel, but one was recorded. The count stays
    // at 1 and no second message is posted.
    acquire();
    call();
    EXPECT_EQ(link.m_frameCount, 1);
    EXPECT_EQ(messagesHandled(), 1);
}

TEST_F(ChannelDataLinkTest, TheMonitorThreadDeliversThroughTheRegisteredCallback)
{
    // Registered before the run, since the monitor makes the call. Waiting for the monitor in
    // acquire makes the count ready to read.
    daqSetCallback(&DAQSequencer::daqCallback, &context, 0);
    acquire();
    EXPECT_EQ(link.m_frameCount, 2);
    EXPECT_EQ(messagesHandled(), 1);
}

} // namespace
