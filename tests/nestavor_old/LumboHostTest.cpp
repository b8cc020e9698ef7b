// The whole road: the test host serves a running imaging SDK on the
// simulated board, as the host program serves its own imaging, and a research
// program reads and changes its parameters and receives its screen frames
// through the exported object.

#include "NestavorFixture.h"

#include "lumbo/ShippedDefaults.h"
#include "lumbo/lumbo.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace
{
constexpr int kLumboHostWidth = 640;
constexpr int kLumboHostHeight = 480;

// The host's side: requests answered by the SDK, and a streamer that sends
// each newly processed screen as a data message while streaming is on.
class LumboServer
{
public:
    // Each request the host receives goes to answer(), which decides on the reply.
    explicit LumboServer(TestHost& host) : m_host(host)
    {
        host.respond([this](const HostRequest& r) { return answer(r); });
    }
    ~LumboServer() { stop(); }

    // Needs a running SDK. An image that comes before the thread first waits is not lost, because
    // onImage() counts images and stream() compares the counts.
    void start()
    {
        lumboSetDisplayCallback(0, &LumboServer::onImage, this);
        m_streamer = std::thread(&LumboServer::stream, this);
    }
    // The flag is set under the mutex so that the streamer cannot miss it between testing its
    // condition and going to sleep. This runs twice in a test, from TearDown() and from the
    // destructor; joinable() is false the second time.
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_wake.notify_all();
        if (m_streamer.joinable())
            m_streamer.join();
        lumboSetDisplayCallback(0, nullptr, nullptr);
    }
    // What was sent, by frame number.
    std::map<int, std::uint64_t> sent()
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }

private:
    // Called by the SDK for a new image. It only counts and wakes, and leaves the fetching and
    // sending to the streamer's thread.
    static void onImage(void* user, int, int)
    {
        auto* self = static_cast<LumboServer*>(user);
        {
            std::lock_guard lock(self->m_mutex);
            ++self->m_images;
        }
        self->m_wake.notify_all();
    }

    // Images that come while one is being sent are merged: if the count goes from 3 to 6
    // meanwhile, shown becomes 6 and one message is sent. Frame numbers still have no gaps,
    // because the number advances only for a screen that was fetched.
    void stream()
    {
        std::vector<std::uint8_t> screen(std::size_t{kLumboHostWidth} * kLumboHostHeight * 4);
        int shown = 0, frame = 0;
        for (;;)
        {
            std::unique_lock lock(m_mutex);
            // Images shown while streaming is off leave the counts different, so switching it on
            // sends a screen at once.
            m_wake.wait(lock, [&] { return m_ending || (m_streaming && m_images != shown); });
            if (m_ending)
                return;
            shown = m_images;
            // The mutex is free during the fetch and the send, so onImage() and setStreaming() are
            // not held up by them.
            lock.unlock();
            void* buffer = screen.data();
            if (lumboGetBwImage(0, &buffer, 1) != 1)
                continue;
            // The header announces 640 * 480 * 4 = 1228800 bytes; packData() adds none, and the
            // screen itself is appended.
            Bytes message = packData(1, udtScreen, static_cast<std::int32_t>(screen.size()), 0, frame, 0);
            message.insert(message.end(), screen.begin(), screen.end());
            lock.lock();
            // The sum is stored before the send, so a frame the client has received can be found
            // in sent().
            m_sent[frame++] = bytesSum(screen.data(), screen.size());
            lock.unlock();
            m_host.send(1, message);
        }
    }

    void setStreaming(bool on)
    {
        {
            std::lock_guard lock(m_mutex);
            m_streaming = on;
        }
        m_wake.notify_all();
    }

    // Returns the reply to send, or nothing for a request the client does not wait on. A param1 of
    // 0 tells the client that the request failed, which is also what an unknown id gets. The type
    // is 0 for an integer and 4 for a rectangle.
    std::optional<Bytes> answer(const HostRequest& r)
    {
        const std::string name = r.field(8);
        const std::int32_t type = r.param(2);
        switch (r.id())
        {
        case 13:
            if (type == 0)
            {
                int value = 0;
                const int ok = lumboGetParamI(name.c_str(), &value);
                return packReply({.id = 13, .param1 = ok, .param2 = 0, .text = intBytes({value})});
            }
            if (type == 4)
            {
                LumboRect rect{};
                const int ok = lumboGetParamR(name.c_str(), &rect);
                return packReply({.id = 13, .param1 = ok, .param2 = 4,
                                  .text = intBytes({rect.left, rect.top, rect.right, rect.bottom})});
            }
            return packReply({.id = 13, .param1 = 0});
        case 14:
        {
            // The values of a set request start at byte 104 of the message, four bytes each, so
            // the rectangle's bottom is at 116. An integer is taken from the first parameter
            // instead.
            const auto at = [&](std::size_t i) { return peekInt(r.message, 104 + 4 * i); };
            int ok = 0;
            if (type == 0)
                ok = lumboSetParamI(name.c_str(), r.param(1));
            else if (type == 4)
                ok = lumboSetParamR(name.c_str(), at(0), at(1), at(2), at(3));
            return packReply({.id = 14, .param1 = ok});
        }
        case 20:
        {
            int width = 0, height = 0;
            const int ok = r.param(1) == udtScreen && lumboGetDisplayDimensions(0, &width, &height);
            // 13 integers make the 52 bytes of a descriptor: type, width, height, bits per sample
            // and nine more.
            return packReply({.id = 20, .param1 = ok, .param2 = 52,
                              .text = intBytes({udtScreen, width, height, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0})});
        }
        case 17:
            // The parameter is a mask of data types. Streaming follows the screen's bit alone, and
            // a mask of 0 stops it.
            setStreaming((r.param(1) & udtScreen) != 0);
            return std::nullopt;
        case 31:
        case 32:
            setStreaming(r.id() == 31);
            return packReply({.id = r.id()});
        default:
            return packReply({.id = r.id(), .param1 = 0});
        }
    }

    TestHost& m_host;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_ending = false;
    bool m_streaming = false;
    int m_images = 0;
    std::map<int, std::uint64_t> m_sent;
    std::thread m_streamer;
};

class LumboHost : public NestavorFixture
{
protected:
    void TearDown() override
    {
        // The streamer calls into the SDK, so it has to be gone before the SDK shuts down.
        server.stop();
        lumboShutdown();
    }

    lumbo_test::ShippedDefaults defaults{{.autoRun = true, .probeCodes = {1, 2, 31}}};
    LumboServer server{host};
};
}

TEST_F(LumboHost, ParametersAndScreenFramesTravelBothWays)
{
    ASSERT_EQ(defaults.startSdk(), 1);
    ASSERT_EQ(lumboSelectProbe(lumboGetProbeID(0)), 1);
    ASSERT_EQ(lumboInitMode(0), 1);
    // The size must match the constants, as the streamer's buffer is made for 640 by 480 pixels of
    // four bytes.
    ASSERT_EQ(lumboSetDisplayDimensions(0, kLumboHostWidth, kLumboHostHeight), 1);
    server.start();
    ASSERT_EQ(lumboRunImage(), 1);
    n.setTimeout(20000);
    connect();

    // An integer and a rectangle set here read back in the SDK.
    ASSERT_TRUE(n.setParamValue("b-depth", 60));
    int sdkDepth = 0;
    ASSERT_EQ(lumboGetParamI("b-depth", &sdkDepth), 1);
    EXPECT_EQ(sdkDepth, 60);
    int depth = 0;
    ASSERT_TRUE(n.getParamValue("b-depth", depth));
    EXPECT_EQ(depth, 60);

    uRect rect;
    ASSERT_TRUE(n.getParamValue("b-image rect", rect));
    // Half as deep, on the 16-sample grid the SDK keeps the rectangle on.
    const uRect smaller{rect.left, rect.top, rect.right, (rect.bottom / 2) & ~15};
    ASSERT_NE(smaller.bottom, rect.bottom);
    ASSERT_TRUE(n.setParamValue("b-image rect", smaller));
    LumboRect sdkRect{};
    ASSERT_EQ(lumboGetParamR("b-image rect", &sdkRect), 1);
    EXPECT_EQ(std::vector<int>({sdkRect.left, sdkRect.top, sdkRect.right, sdkRect.bottom}),
              std::vector<int>({smaller.left, smaller.top, smaller.right, smaller.bottom}));
    ASSERT_TRUE(n.getParamValue("b-image rect", rect));
    EXPECT_EQ(rect.bottom, smaller.bottom);
    EXPECT_FALSE(n.setParamValue("no such", 1));
    EXPECT_EQ(lastError(), "sendAndWait(): an error was returned by the server");

    // Screen frames: whole, in order, of the descriptor's size.
    uDataDesc desc;
    ASSERT_TRUE(n.getDataDescriptor(udtScreen, desc));
    ASSERT_EQ(desc.width, kLumboHostWidth);
    ASSERT_EQ(desc.height, kLumboHostHeight);
    ASSERT_TRUE(n.setDataToAcquire(udtScreen));
    ASSERT_TRUE(eventually([&] { return seen().size() >= 5; }, 120000));
    ASSERT_TRUE(n.setDataToAcquire(0));
    // The client's frames are copied before the server's record, so the record holds at least
    // every frame in the copy.
    const auto frames = seen();
    const auto sent = server.sent();
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE(i);
        // The number equals the index, so no frame is missing, repeated or out of place.
        EXPECT_EQ(frames[i].frame, static_cast<int>(i));
        EXPECT_EQ(frames[i].type, static_cast<int>(udtScreen));
        EXPECT_EQ(frames[i].size, frameBytes(desc));
        ASSERT_TRUE(sent.count(frames[i].frame));
        EXPECT_EQ(frames[i].sum, sent.at(frames[i].frame));
    }
}
