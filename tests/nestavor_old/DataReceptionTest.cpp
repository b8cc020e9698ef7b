/*
 * Runs the client object n against the test host over real connections, 0 for commands and 1 for
 * data, and checks what happens to frames, flags, cine data and injected images. host.script()
 * sets the answer to a request id and has to come before the call that waits for that answer,
 * while host.send(1, ...) pushes bytes that no request asked for. Pushed frames arrive at their
 * own time, so tests poll with eventually() before they look at seen() or lastError().
 * streamClient::current() gives access to the parser and the connection state behind n.
 */
#include "NestavorFixture.h"
#include "SharedMemoryFixture.h"

#include <cstring>
#include <numeric>

namespace
{
using DataReception = NestavorFixture;

bool dataConnected()
{
    return streamClient::current()->isConnected(CONNECTION_DATA);
}
}

TEST_F(DataReception, WithoutACallbackFramesAreDroppedAndCompressedOnesComeAsSent)
{
    connect();
    n.setCallback(nullptr);
    const dataParser& parser = streamClient::current()->parser();
    const std::uint64_t before = parser.messages();
    host.send(1, packData(1, 4, 16, 0, 1, 16));
    // Taken off the stream while no callback is set.
    ASSERT_TRUE(eventually([&] { return parser.messages() > before; }));
    // The host's next frame is compressed: its bytes are handed on as they came.
    host.script(24, packReply({.id = 24}));
    ASSERT_TRUE(n.setCompressionStatus(1));
    n.setCallback(recordData);
    const Bytes packed = packData(1, 4, 5, 0, 2, 5);
    host.send(1, packed);
    ASSERT_TRUE(eventually([&] { return !seen().empty(); }));
    const auto got = seen();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].frame, 2);
    // The size is that of the 5 bytes sent, and the sum matches them: nothing is unpacked on the
    // way to the callback.
    EXPECT_EQ(got[0].size, 5);
    EXPECT_EQ(got[0].sum, bytesSum(packed.data() + 20, 5));
}

TEST_F(DataReception, AFrameCutOffByTheHostIsNeverDelivered)
{
    connect();
    const Bytes frame = packData(1, 4, 1000, 0, 1, 1000);
    // 600 of the message's 1020 bytes are sent before the data connection closes.
    host.send(1, Bytes(frame.begin(), frame.begin() + 600));
    host.close(1);
    ASSERT_TRUE(eventually([] { return !dataConnected(); }));
    EXPECT_TRUE(seen().empty());
    // isConnected() follows the command connection, which the end of the data connection leaves
    // open.
    EXPECT_TRUE(n.isConnected());
}

TEST_F(DataReception, AFrameTooLargeToHoldStopsTheStreamAndTheProcessGoesOn)
{
    connect();
    Bytes both = packData(1, 4, 0x7FFFFFFF, 0, 1, 0);
    const Bytes next = packData(1, 4, 4, 0, 2, 4);
    both.insert(both.end(), next.begin(), next.end());
    // A good message follows the bad header in the same send and must be lost with it, as must the
    // copy sent after the error.
    host.send(1, both);
    ASSERT_TRUE(eventually([&] { return lastError() == "readData(): parser returned an error"; }));
    host.send(1, next);
    host.script(4, packReply({.id = 4, .param2 = 1}));
    // A full request and reply on the command connection shows that the client still works after
    // the data stream has stopped.
    EXPECT_EQ(n.getActiveImagingMode(), 1);
    EXPECT_TRUE(seen().empty());
}

TEST_F(DataReception, FlagsAreTrueForAnyAnswerButZero)
{
    connect();
    for (const std::int32_t answer : {-1, 1, 7, 0})
    {
        SCOPED_TRACE(answer);
        host.script(19, packReply({.id = 19, .param2 = answer}));
        host.script(29, packReply({.id = 29, .param2 = answer}));
        host.script(33, packReply({.id = 33, .param2 = answer}));
        // The answer -1 stands among the values so that a test for "greater than zero" in place of
        // "not zero" would fail.
        EXPECT_EQ(n.isDataAvailable(udtBPost), answer != 0);
        EXPECT_EQ(n.getInjectMode(), answer != 0);
        EXPECT_EQ(n.getStreamStatus(), answer != 0);
    }
    // A descriptor of another size is refused and nothing copied.
    host.script(20, packReply({.id = 20, .param2 = 48, .text = intBytes({1, 2})}));
    uDataDesc desc;
    EXPECT_FALSE(n.getDataDescriptor(udtScreen, desc));
    EXPECT_EQ(desc.width, 0);
}

TEST_F(DataReception, SharedMemoryCarriesTheFramesWhileOn)
{
    HostSharedMemory shm(4096);
    ASSERT_TRUE(shm.ready());
    // The name goes to the parser before sharing is switched on, since that is when the mapping is
    // taken.
    streamClient::current()->parser().setSharedMemoryName(shm.name());
    connect();
    host.script(26, packReply({.id = 26}));
    ASSERT_TRUE(n.setSharedMemoryStatus(1));
    EXPECT_EQ(request(1).param(1), 1);

    // Headers only; one a byte larger than the mapping is dropped.
    Bytes headers = packData(1, 1, 1000, 0, 1, 0);
    for (const Bytes& h : {packData(1, 1, 4097, 0, 2, 0), packData(1, 1, 500, 0, 3, 0)})
        headers.insert(headers.end(), h.begin(), h.end());
    host.send(1, headers);
    // Three headers were sent and two frames are expected: frame 2, of 4097 bytes, does not fit
    // the mapping of 4096.
    ASSERT_TRUE(eventually([&] { return seen().size() == 2; }));
    auto got = seen();
    EXPECT_EQ(got[0].size, 1000);
    EXPECT_EQ(got[0].sum, bytesSum(shm.bytes(), 1000));
    EXPECT_EQ(got[1].frame, 3);
    EXPECT_EQ(got[1].sum, bytesSum(shm.bytes(), 500));
    EXPECT_EQ(lastError(), "parse(): frame larger than the shared memory");

    host.script(26, packReply({.id = 26}));
    ASSERT_TRUE(n.setSharedMemoryStatus(0));
    // With sharing off the 8 payload bytes follow the header again. Had the parser still been
    // reading from the mapping, it would take them for the next header.
    host.send(1, packData(1, 1, 8, 0, 4, 8));
    ASSERT_TRUE(eventually([&] { return seen().size() == 3; }));
    EXPECT_EQ(seen()[2].first, 4);
}

TEST_F(DataReception, WithNoMappingSharedMemoryStaysOff)
{
    streamClient::current()->parser().setSharedMemoryName("NESTAVORSHMEM-none-" + std::to_string(::getpid()));
    connect();
    // The host's consent is scripted, so the false result below comes from the absent mapping and
    // not from a refusal by the host.
    host.script(26, packReply({.id = 26}));
    EXPECT_FALSE(n.setSharedMemoryStatus(5));
    EXPECT_FALSE(streamClient::current()->parser().shared());
    const Bytes frame = packData(1, 1, 8, 0, 4, 8);
    host.send(1, frame);
    ASSERT_TRUE(eventually([&] { return seen().size() == 1; }));
    // The payload is read from the stream, which shows that the failed attempt did not leave the
    // parser expecting headers only.
    EXPECT_EQ(seen()[0].sum, bytesSum(frame.data() + 20, 8));
}

TEST_F(DataReception, CineFramesByBufferAndByCallback)
{
    connect();
    Bytes frame(3000);
    std::iota(frame.begin(), frame.end(), std::uint8_t{0});
    const Bytes reply = packReply({.id = 23, .param2 = 3000, .payload = frame});

    host.script(23, reply);
    // The buffer is larger than the frame and filled with 0xEE, so byte 3000 shows whether
    // anything is written past the frame's end.
    Bytes buffer(4000, 0xEE);
    EXPECT_TRUE(n.getCineData(udtBPost, 12, false, buffer.data(), 4000));
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 3000), frame);
    EXPECT_EQ(buffer[3000], 0xEE);
    const HostRequest asked = request(1);
    EXPECT_EQ(asked.connection, 0);
    EXPECT_EQ(asked.param(1), 4);
    EXPECT_EQ(asked.param(2), 12);

    host.script(23, reply);
    // One byte short of the frame. The call fails with the same text as a refusal by the host. The
    // frame starts with 0, so 0xEE in the first byte shows that no part of it was copied.
    Bytes small(2999, 0xEE);
    EXPECT_FALSE(n.getCineData(udtBPost, 12, false, small.data(), 2999));
    EXPECT_EQ(lastError(), "sendAndWait(): an error was returned by the server");
    EXPECT_EQ(small[0], 0xEE);

    host.script(4, packReply({.id = 4, .param2 = 1}));
    // This request must get its own answer, 1, which shows that the 3000 bytes of the refused
    // frame did not stay in the command stream.
    ASSERT_EQ(n.getActiveImagingMode(), 1);
    EXPECT_FALSE(n.getCineData(udtBPost, 12, false, nullptr, 4000));
    EXPECT_FALSE(n.getCineData(udtBPost, 12, false, buffer.data(), 0));
    // The three requests are two for cine data and one for the mode. A null buffer or a size of 0
    // is turned down before anything is sent, and the last error stays as it was.
    EXPECT_EQ(host.requests().size(), 3u);
    EXPECT_EQ(lastError(), "sendAndWait(): an error was returned by the server");

    // By callback: the request goes on the data connection and the frame
    // comes as a data message marked as cine.
    host.script(23, packData(1, 4, 64, 1, 12, 64));
    EXPECT_TRUE(n.getCineData(udtBPost, 12, true, nullptr, 0));
    EXPECT_EQ(request(4).connection, 1);
    ASSERT_TRUE(eventually([&] { return seen().size() == 1; }));
    EXPECT_TRUE(seen()[0].cine);
    EXPECT_EQ(seen()[0].frame, 12);
}

TEST_F(DataReception, AnInjectedImageReachesTheHostWhole)
{
    connect();
    Bytes image(std::size_t{640} * 480);
    // 31 is odd, so the low byte runs through all 256 values before it repeats, and a shift of
    // fewer than 256 bytes shows in the comparison.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 31);
    EXPECT_TRUE(n.injectImage(image.data(), 640, 480, 12, true));
    const HostRequest got = request(1);
    EXPECT_EQ(got.connection, 1);
    EXPECT_EQ(got.id(), 30);
    // Width and height share one parameter: 640 is 0x0280 in the upper half and 480 is 0x01E0 in
    // the lower.
    EXPECT_EQ(got.param(1), 0x028001E0);
    EXPECT_EQ(got.param(2), (12 << 16) | 1);
    // One byte for each pixel: 640 * 480 = 307200.
    ASSERT_EQ(got.image.size(), 307200u);
    EXPECT_EQ(got.image, image);

    // A width that does not fit its 16 bits would change the height sent.
    EXPECT_FALSE(n.injectImage(image.data(), 70000, 1, 8, false));
    EXPECT_EQ(lastError(), "injectImage(): image size out of range");
    EXPECT_FALSE(n.injectImage(nullptr, 2, 2, 8, false));
    EXPECT_EQ(lastError(), "injectImage(): no image");
    // Both refused images were turned down before sending, so the host still has only the first
    // request.
    EXPECT_EQ(host.requests().size(), 1u);
}

TEST_F(DataReception, SendsThatTheHostDoesNotTakeFailWithTheirCode)
{
    connect();
    // A host that reads nothing more: the image fills the connection's
    // buffers and the send gives up after the time-out. The host would take
    // the next request for the image's rest, so the connection ends.
    host.pauseData(true);
    // 8192 * 4096 * 2 is 64 MiB, chosen to be more than the connection's buffers take while the
    // host does not read.
    std::vector<std::uint8_t> image(std::size_t{8192} * 4096 * 2);
    EXPECT_FALSE(n.injectImage(image.data(), 8192, 4096, 16, false));
    // 10035 is the Winsock code WSAEWOULDBLOCK: the socket had no room for more bytes.
    EXPECT_EQ(lastError(), "injectImage(): send() ret SOCKET_ERROR (10035)");
    ASSERT_TRUE(eventually([] { return !dataConnected(); }));
    EXPECT_TRUE(n.isConnected());

    // Small requests may still find room for a while.
    ASSERT_TRUE(streamClient::current()->connect("127.0.0.1", CONNECTION_DATA));
    int sent = 0;
    // setDataToAcquire() waits for no reply, so it succeeds for as long as its bytes find room.
    // The bound keeps the loop from running forever if the sends never fail.
    while (sent < 100000 && n.setDataToAcquire(udtScreen))
        ++sent;
    EXPECT_LT(sent, 100000);
    EXPECT_EQ(lastError(), "setDataToAcquire(): send() ret SOCKET_ERROR (10035)");
    host.pauseData(false);
}
