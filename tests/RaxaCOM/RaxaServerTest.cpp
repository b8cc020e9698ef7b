/*
 * Drives a CServer over a simulated PCI board and checks its registration, its parameter setters,
 * the events it raises for frames and the cine it returns. The fixture holds the rig, the server
 * and a sink. A test that images calls init(), then addLines(), which leaves a sequence open, then
 * ends that sequence and calls run(). Frames enter through the static CServer::newFrameCallback,
 * which raises events on the advised sink once the server itself has ended a sequence. Tests of
 * plain fields skip init() and read the server's parameter records directly.
 */
#include "RaxaCOM/CServer.h"
#include "platform/RunningObjectTable.h"
#include "raxa/FrameRecorder.h"
#include "raxa/RaxaRig.h"
#include "simulators/PciSimulatedKernel.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using RaxaCOM::CServer;
using raxa_test::RaxaRig;
using simulators::PciSimulatedKernel;

// What a client's sink heard, from whichever thread fired it.
class RecordingSink : public RaxaCOM::_IServerEvents {
public:
    struct Event {
        Variant data;
        int frameId;
    };

    // The inner scope releases the lock before notify_all, so a woken waiter can take the mutex at
    // once.
    HRESULT newFrameEvent(const Variant& i_data, int i_frameID) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_events.push_back({i_data, i_frameID});
        }
        m_changed.notify_all();
        return S_OK;
    }
    // Returns true as soon as at least `count` events are stored, and false if kPatience runs out
    // first. The condition is tested before the first wait, so events that came before the call
    // count too.
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kvztest::kPatience, [&] { return m_events.size() >= count; });
    }
    // Returns a copy taken under the lock, so a test can walk the events while the firing thread
    // adds more.
    std::vector<Event> events() const
    {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }
    // Takes no lock of its own: events() locks, and locking the non-recursive mutex here as well
    // would deadlock if it were held across that call.
    std::vector<int> ids() const
    {
        std::vector<int> out;
        for (const Event& e : events())
            out.push_back(e.frameId);
        return out;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};

// Copies the smaller of the two sizes, so bounds and kind may disagree with the bytes on purpose.
// With 64 bytes, a bound of 63 takes the first 63, and 64 elements of VT_I4 make a 256-byte array
// of which 64 bytes are written here.
Variant bytesArray(std::vector<std::uint8_t> bytes, std::vector<SafeArrayBound> bounds, VARTYPE kind = VT_UI1)
{
    auto array = SafeArray::Create(kind, bounds);
    std::memcpy(array->Data(), bytes.data(), std::min(bytes.size(), array->ByteCount()));
    return Variant::Owning(std::move(array));
}

// Fills a one-dimensional array with consecutive values: a count of 3 from 7 gives 7, 8, 9.
Variant intsArray(std::size_t count, std::int32_t first)
{
    auto array = SafeArray::Create(VT_I4, {{static_cast<std::uint32_t>(count), 0}});
    for (std::size_t i = 0; i < count; ++i)
        array->Elements<std::int32_t>()[i] = first + static_cast<std::int32_t>(i);
    return Variant::Owning(std::move(array));
}

// The largest caller buffer the kernel driver was asked to lock: the DMA
// memory.
std::uint32_t largestLock(PciSimulatedKernel& kernel)
{
    // The wide flag is masked off the code, so both forms of the lock request count. Requests
    // marked as kernel buffers are passed over, and the result is 0 if no request matches.
    std::uint32_t largest = 0;
    for (const simulators::PciDmaRequest& request : kernel.requests())
        if ((request.code & ~PciSimulatedKernel::kWideCodes) == PciSimulatedKernel::kDmaLock &&
            (request.options & PciSimulatedKernel::kOptionKernelBuffer) == 0 && request.bytes > largest)
            largest = request.bytes;
    return largest;
}

// Members are destroyed in reverse order, so the server goes while the rig with its simulated
// board still exists. Keep the rig declared first.
class RaxaServer : public ::testing::Test {
protected:
    // An ASSERT that fails in a helper such as this one leaves only the helper; the test body runs
    // on after it.
    void init()
    {
        int success = 0;
        ASSERT_EQ(server.raxaInit(std::filesystem::path(rig.firmware()).wstring(), 3, 3, 0, 64, 0, 4, VARIANT_TRUE,
                                  &success),
                  S_OK);
        ASSERT_EQ(success, 1);
        ASSERT_EQ(server.raxaSelectProbe(1, &success), S_OK);
        ASSERT_EQ(success, 1);
    }
    // The records of a 32-element line at an element, 40 mm deep.
    void setLineAt(double element)
    {
        server.raxaTP_setCenterElement(element);
        server.raxaTP_setAperture(32);
        server.raxaTP_setFocusDistance(30000);
        server.raxaTP_setFrequency(5000000);
        server.raxaTP_setSpeedOfSound(1540);
        server.raxaTP_setTableIndex(-1);
        server.raxaRP_setCenterElement(element);
        server.raxaRP_setAperture(32);
        server.raxaRP_setFnumber(20);
        server.raxaRP_setAcquisitionDepth(40000);
        server.raxaRP_setSpeedOfSound(1540);
        // All 64 mask bytes are set, which matches the 64 channels set below.
        server.raxaRP_setChannelMask(bytesArray(std::vector<std::uint8_t>(64, 1), {{64, 0}}));
        server.raxaRP_setTableIndex(-1);
        server.raxaRP_setNumChannels(64);
        server.raxaRP_setWeightType(1);
    }
    // Begins a sequence of `lines` lines; the caller ends it.
    void addLines(int lines)
    {
        // The line's records are set anew before each raxaAddLine, which takes no line parameters
        // itself. Centres lie 8 elements apart: 16 lines stand at 0, 8 and so on up to 120.
        int success = 0;
        ASSERT_EQ(server.raxaAddTGCFixed(0.5, &success), S_OK);
        ASSERT_EQ(server.raxaBeginSequence(&success), S_OK);
        ASSERT_EQ(success, 1);
        for (int i = 0; i < lines; ++i) {
            setLineAt(8.0 * i);
            int size = 0, duration = 0;
            ASSERT_EQ(server.raxaAddLine(&size, &duration, &success), S_OK);
            ASSERT_EQ(success, 1);
            ASSERT_GT(size, 0);
        }
    }
    void run(int passes)
    {
        int success = 0;
        ASSERT_EQ(server.raxaRunImage(&success), S_OK);
        ASSERT_EQ(success, 1);
        ASSERT_EQ(rig.board->runPasses(passes), static_cast<std::uint32_t>(passes));
    }
    // Runs after failed tests and after tests that never called init() as well, so the outcome of
    // the stop is not checked.
    void TearDown() override
    {
        int success = 0;
        server.raxaStopImage(&success);
    }

    RaxaRig rig;
    CServer server;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

TEST_F(RaxaServer, InitRegistersTheServerAndShutdownRevokesIt)
{
    EXPECT_FALSE(RunningObjectTable::Instance().Get(RaxaCOM::kProgId));
    init();
    EXPECT_EQ(RunningObjectTable::Instance().Get(RaxaCOM::kProgId).As<CServer>(), &server);
    // 32u << 20 is 33554432 bytes, or 32 MiB, and must be the largest single buffer locked, not a
    // sum over several.
    EXPECT_EQ(largestLock(rig.kit->kernel()), 32u << 20);
    int value = 0;
    server.raxaIsInitialized(&value);
    EXPECT_EQ(value, 1);
    BSTR name;
    ASSERT_EQ(server.raxaGetProbeName(0, &name, &value), S_OK);
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(server.raxaIsImaging(nullptr), E_POINTER);

    EXPECT_EQ(server.raxaShutdown(), S_OK);
    EXPECT_FALSE(RunningObjectTable::Instance().Get(RaxaCOM::kProgId));
    server.raxaIsInitialized(&value);
    EXPECT_EQ(value, 0);

    // A server that goes while registered takes its registration with it.
    {
        CServer other;
        int success = 0;
        other.raxaInit(std::filesystem::path(rig.firmware()).wstring(), 3, 3, 0, 64, 0, 4, VARIANT_FALSE, &success);
        EXPECT_EQ(RunningObjectTable::Instance().Get(RaxaCOM::kProgId).As<CServer>(), &other);
    }
    EXPECT_FALSE(RunningObjectTable::Instance().Get(RaxaCOM::kProgId));
}

TEST_F(RaxaServer, TheStoredTransmitReachesTheSequence)
{
    init();
    // The delays the sequence computed for a transmit of the given aperture.
    auto delaysFor = [&](int aperture) {
        // The aperture is part of the file name, so each run writes its own file, such as
        // delays64.txt.
        const std::filesystem::path file = rig.folder.path() / ("delays" + std::to_string(aperture) + ".txt");
        int success = 0;
        server.raxaSetDelayReadBack(file.wstring(), &success);
        EXPECT_EQ(success, 1);
        // This opens the sequence with one 32-element line that is the same in every run. The line
        // added next keeps its centre and differs only in the aperture, so a difference between
        // the files comes from the aperture.
        addLines(1);
        server.raxaTP_setAperture(aperture);
        int size = 0, duration = 0;
        server.raxaAddLine(&size, &duration, &success);
        EXPECT_EQ(success, 1);
        server.raxaEndSequence(&success);
        server.raxaCloseDelayReadBack();
        return readFileBytes(file);
    };
    // 65 elements give the half aperture of 64, 32; 66 give 33.
    const std::string of64 = delaysFor(64);
    // Without this check two empty files would compare equal and the next expectation would pass
    // without any delays.
    ASSERT_FALSE(of64.empty());
    EXPECT_EQ(delaysFor(65), of64);
    EXPECT_NE(delaysFor(66), of64);
}

TEST_F(RaxaServer, ArraySettersCheckKindShapeAndCount)
{
    // Manual delays: the given ones in order, zeros after them.
    ASSERT_EQ(server.raxaTP_setManualDelays(intsArray(129, 100)), S_OK);
    // The call before this one filled all 129 slots with 100 to 228. The zeros found from index 3
    // on therefore show that a shorter array clears what an earlier one left.
    ASSERT_EQ(server.raxaTP_setManualDelays(intsArray(3, 7)), S_OK);
    // This is a reference to the server's own record, so the checks below see later setter calls
    // without fetching it again.
    const raxaTransmitParams& tp = server.transmit();
    EXPECT_EQ(tp.manualDelays[0], 7);
    EXPECT_EQ(tp.manualDelays[2], 9);
    for (int i = 3; i < 129; ++i)
        ASSERT_EQ(tp.manualDelays[i], 0) << i;
    // 129 values is the most that fits. One more is refused as a whole, and slot 0 keeps its 7
    // instead of taking the 1 offered.
    EXPECT_EQ(server.raxaTP_setManualDelays(intsArray(130, 1)), E_INVALIDARG);
    EXPECT_EQ(tp.manualDelays[0], 7);
    EXPECT_EQ(server.raxaTP_setManualDelays(Variant::Int(3)), E_INVALIDARG);

    // The transmit mask: exactly 128 bytes, stored as 0 and 1.
    std::vector<std::uint8_t> mask(128, 0);
    mask[5] = 200;
    ASSERT_EQ(server.raxaTP_setMask(bytesArray(mask, {{128, 0}})), S_OK);
    EXPECT_EQ(tp.mask[5], 1);
    EXPECT_EQ(tp.mask[6], 0);
    // The refused array is all ones, so mask[6] staying 0 shows that nothing of it was stored.
    EXPECT_EQ(server.raxaTP_setMask(bytesArray(std::vector<std::uint8_t>(127, 1), {{127, 0}})), E_INVALIDARG);
    EXPECT_EQ(tp.mask[6], 0);

    // The channel mask: element i is bit i of the two words.
    const raxaReceiveParams& rp = server.receive();
    ASSERT_EQ(server.raxaRP_setChannelMask(bytesArray(std::vector<std::uint8_t>(64, 1), {{64, 0}})), S_OK);
    // With all 32 bits set, a signed word reads as -1.
    EXPECT_EQ(rp.channelMask[0], -1);
    EXPECT_EQ(rp.channelMask[1], -1);
    std::vector<std::uint8_t> one(64, 0);
    one[40] = 1;
    // A 1 x 64 array is accepted like a flat one. Element 40 falls in the second word as bit 40 -
    // 32 = 8, which is 0x100.
    ASSERT_EQ(server.raxaRP_setChannelMask(bytesArray(one, {{1, 0}, {64, 0}})), S_OK);
    EXPECT_EQ(rp.channelMask[0], 0);
    EXPECT_EQ(rp.channelMask[1], 0x100);
    struct Refused {
        const char* what;
        Variant value;
    };
    // The first two rows do have 64 elements, so the count alone is not enough: the shape and the
    // element kind must be right too.
    for (const Refused& r : {Refused{"2 x 32", bytesArray(one, {{2, 0}, {32, 0}})},
                             Refused{"32-bit elements", bytesArray(one, {{64, 0}}, VT_I4)},
                             Refused{"63 bytes", bytesArray(one, {{63, 0}})}, Refused{"no array", Variant::Int(1)}}) {
        EXPECT_EQ(server.raxaRP_setChannelMask(r.value), E_INVALIDARG) << r.what;
        EXPECT_EQ(rp.channelMask[1], 0x100) << r.what;
    }

    // The window: 64 bytes as they are.
    std::vector<std::uint8_t> window(64);
    for (std::size_t i = 0; i < window.size(); ++i)
        window[i] = static_cast<std::uint8_t>(i * 3);
    // The lower bound is 1 here, yet the bytes are stored from window[0] on: the last one, 63 * 3
    // = 189, lands in window[63].
    ASSERT_EQ(server.raxaRP_setWindow(bytesArray(window, {{64, 1}})), S_OK);
    EXPECT_EQ(rp.window[63], 189);
    EXPECT_EQ(server.raxaRP_setWindow(bytesArray(window, {{65, 0}})), E_INVALIDARG);
}

TEST_F(RaxaServer, FieldSettersAndTheirLimits)
{
    const raxaTransmitParams& tp = server.transmit();
    for (const auto& [value, result, stored] : {std::tuple{255, S_OK, 255}, std::tuple{256, RaxaCOM::kTxRepeatRejected, 0},
                                                std::tuple{-1, RaxaCOM::kTxRepeatRejected, 0}}) {
        // Setting 7 first shows what a rejected value does to the field: it becomes 0, and does
        // not keep the old count.
        server.raxaTP_setTxRepeat(7);
        EXPECT_EQ(server.raxaTP_setTxRepeat(value), result) << value;
        EXPECT_EQ(tp.txRepeat, stored) << value;
    }
    // A pulse shape longer than its field keeps 99 bytes and the zero.
    ASSERT_EQ(server.raxaTP_setPulseShape(std::wstring(150, L'p')), S_OK);
    EXPECT_EQ(std::string(tp.pulseShape), std::string(99, 'p'));
    // The wide character U+00E9 is stored as the single byte E9, not as a two-byte UTF-8 sequence.
    ASSERT_EQ(server.raxaTP_setPulseShape(L"+-+\u00e9"), S_OK);
    EXPECT_EQ(std::string(tp.pulseShape), "+-+\xe9");

    server.raxaRP_setrxAprCrv_vmid(4);
    server.raxaTGCCrv_setBtm(3);
    server.raxaVCAInfo_setHPFDigitalValue(9);
    EXPECT_EQ(server.receive().rxAprCrv.vmid, 4);
    EXPECT_EQ(server.tgcCurve().btm, 3);
    EXPECT_EQ(server.vcaInfo().hpfDigitalValue, 9);
    int factor = 0;
    // Nothing has set the factor in this test, so 5 is the default. The frame tests below rely on
    // it for which frame ids raise an event.
    server.getdataRateReductionFactor(&factor);
    EXPECT_EQ(factor, 5);
}

// Hands every frame to the server's callback, then records it: once the
// recorder has a frame, the server has had it.
void forwardToServer(void* recorder, const char* data, int frameId)
{
    CServer::newFrameCallback(nullptr, data, frameId);
    raxa_test::FrameRecorder::record(recorder, data, frameId);
}

TEST_F(RaxaServer, FramesBeforeTheServerEndedASequenceRaiseNothing)
{
    init();
    std::uint32_t cookie = 0;
    ASSERT_EQ(server.Advise(sink, &cookie), S_OK);
    addLines(16);
    // Ended past the server: it has no event array, so no frame is passed on.
    ASSERT_GT(::raxaEndSequence(), 0);
    raxa_test::FrameRecorder recorder;
    ::raxaSetCallback(&forwardToServer, &recorder);
    run(4);
    // Frame 0 is due for an event at the default factor, so three frames through the server are
    // enough for an empty sink to prove that none was raised.
    ASSERT_TRUE(recorder.waitFor(3));
    EXPECT_TRUE(sink->events().empty());
}

TEST_F(RaxaServer, EveryFifthFrameRaisesAnEventWithTheFrame)
{
    init();
    std::uint32_t cookie = 0;
    ASSERT_EQ(server.Advise(sink, &cookie), S_OK);
    addLines(16);
    int success = 0;
    ASSERT_EQ(server.raxaEndSequence(&success), S_OK);
    ASSERT_GT(success, 0);
    int frameSize = 0;
    server.raxaGetFrameSize(&frameSize);
    ASSERT_GT(frameSize, 0);
    run(12);
    ASSERT_TRUE(sink->waitFor(3));
    server.raxaStopImage(&success);
    // With a factor of 5, the ids divisible by 5 are passed on. The next would be 15, which 12
    // passes do not reach.
    EXPECT_EQ(sink->ids(), (std::vector<int>{0, 5, 10}));

    // Each event holds its frame as the cine holds it.
    Variant cine;
    ASSERT_EQ(server.raxaGetCine(&cine), S_OK);
    const SafeArray* all = cine.array();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(cine.Type(), VT_ARRAY | VT_I2);
    // The frame size is in bytes and the elements are 16-bit, hence the half. The first dimension
    // runs within a frame, the second over the frames.
    EXPECT_EQ(all->Bound(0).cElements, static_cast<std::uint32_t>(frameSize / 2));
    // Eleven frames are ids 0 to 10, so the frame of the last event is still inside the cine
    // compared below.
    EXPECT_EQ(all->Bound(1).cElements, 11u);
    const auto* cineBytes = static_cast<const std::uint8_t*>(all->Data());
    for (const RecordingSink::Event& e : sink->events()) {
        const SafeArray* frame = e.data.array();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->ElementType(), VT_I2);
        EXPECT_EQ(frame->Bound(0).cElements, static_cast<std::uint32_t>(frameSize / 2));
        EXPECT_EQ(frame->Bound(1).cElements, 1u);
        // Frames lie one after another in the cine, so frame 5 starts at byte 5 * frameSize. The
        // cast makes the product in size_t, not in int.
        EXPECT_EQ(std::memcmp(frame->Data(), cineBytes + static_cast<std::size_t>(e.frameId) * frameSize,
                              frame->ByteCount()),
                  0)
            << e.frameId;
    }
}

TEST_F(RaxaServer, TheCallbackCopiesNoMoreThanTheArrayHoldsAndNothingOfASyncEvent)
{
    init();
    std::uint32_t cookie = 0;
    server.Advise(sink, &cookie);
    addLines(2);
    int success = 0;
    server.raxaEndSequence(&success);
    int frameSize = 0;
    // Read before the third line is added, so this is the size the event array was made for.
    server.raxaGetFrameSize(&frameSize);
    // A line added after the end grows the running size, not the array.
    setLineAt(24.0);
    int size = 0, duration = 0;
    server.raxaAddLine(&size, &duration, &success);
    ASSERT_EQ(success, 1);
    // The buffer is as long as the grown running size, so it covers a copy of either length; the
    // array's byte count below tells which one was used.
    const std::vector<char> frame(static_cast<std::size_t>(frameSize + size), 'x');
    // A sync event carries no data.
    CServer::newFrameCallback(nullptr, nullptr, 0);
    EXPECT_TRUE(sink->events().empty());
    CServer::newFrameCallback(nullptr, frame.data(), 5);
    ASSERT_EQ(sink->events().size(), 1u);
    // Dividing and multiplying by 2 rounds down to whole 16-bit elements: 101 bytes would give
    // 100.
    EXPECT_EQ(sink->events()[0].data.array()->ByteCount(), static_cast<std::size_t>(frameSize / 2 * 2));

    // A factor of 0 or less passes every frame, and is kept as given.
    for (const int factor : {0, -3}) {
        server.setdataRateReductionFactor(factor);
        // Id 7 is not a multiple of 5, so it would be dropped at the default factor and shows that
        // the new one is in force.
        CServer::newFrameCallback(nullptr, frame.data(), 7);
        int stored = 99;
        server.getdataRateReductionFactor(&stored);
        EXPECT_EQ(stored, factor);
    }
    EXPECT_EQ(sink->ids(), (std::vector<int>{5, 7, 7}));
    // Without a running server the frame goes nowhere.
    server.raxaShutdown();
    // Id 0 is a multiple of any factor, so the count staying at 3 is due to the shutdown and not
    // to the reduction.
    CServer::newFrameCallback(nullptr, frame.data(), 0);
    EXPECT_EQ(sink->events().size(), 3u);
}

TEST_F(RaxaServer, TestCallbackAndACineThatIsNotThere)
{
    EXPECT_EQ(server.raxaTestCallback(), S_OK);
    std::uint32_t cookie = 0;
    server.Advise(sink, &cookie);
    EXPECT_EQ(server.raxaTestCallback(), S_OK);
    ASSERT_EQ(sink->events().size(), 1u);
    // The event is copied because events() returns a temporary; a reference into it would dangle
    // after this statement.
    const RecordingSink::Event e = sink->events()[0];
    EXPECT_EQ(e.frameId, 123456);
    ASSERT_EQ(e.data.Type(), VT_ARRAY | VT_R8);
    const SafeArray* values = e.data.array();
    EXPECT_EQ(values->Bound(0).cElements, 1u);
    EXPECT_EQ(values->Bound(1).cElements, 3u);
    EXPECT_EQ(std::vector<double>(values->Elements<double>(), values->Elements<double>() + 3),
              (std::vector<double>{10.0, 40.0, 20.0}));

    // No SDK, no cine: an empty array.
    Variant cine;
    ASSERT_EQ(server.raxaGetCine(&cine), S_OK);
    ASSERT_TRUE(cine.IsArray());
    EXPECT_EQ(cine.array()->ElementCount(), 0u);
}

} // namespace
