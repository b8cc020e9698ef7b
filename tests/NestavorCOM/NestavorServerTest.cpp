#include "ClientFixture.h"
#include "TestHost.h"

#include "NestavorCOM/CServer.h"
#include "NestavorCOM/FrameLayout.h"
#include "platform/RunningObjectTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

using NestavorCOM::CServer;

// What a client's sink heard. `scribble` makes the sink overwrite the first
// byte of every array it gets, as a client may.
class RecordingSink : public NestavorCOM::_IServerEvents {
public:
    struct Frame {
        Variant data;
        int type;
        VARIANT_BOOL cine;
        int frameNum;
    };

    explicit RecordingSink(bool scribble = false) : m_scribble(scribble) {}

    HRESULT newFrameEvent(const Variant& i_data, int i_type, VARIANT_BOOL isCine, int frameNum) override
    {
        if (m_scribble && i_data.array() != nullptr && i_data.array()->ByteCount() != 0)
            static_cast<std::uint8_t*>(i_data.array()->Data())[0] = 0xEE;
        const std::lock_guard lock(m_mutex);
        m_frames.push_back({i_data, i_type, isCine, frameNum});
        return S_OK;
    }
    HRESULT paramEvent(const BSTR& i_paramID, int i_ptX, int i_ptY) override
    {
        const std::lock_guard lock(m_mutex);
        m_params.push_back({i_paramID, i_ptX, i_ptY});
        return S_OK;
    }
    std::vector<Frame> frames() const
    {
        const std::lock_guard lock(m_mutex);
        return m_frames;
    }
    std::vector<int> numbers() const
    {
        std::vector<int> out;
        for (const Frame& f : frames())
            out.push_back(f.frameNum);
        return out;
    }
    struct Param {
        BSTR id;
        int x, y;
    };
    std::vector<Param> params() const
    {
        const std::lock_guard lock(m_mutex);
        return m_params;
    }

private:
    bool m_scribble;
    mutable std::mutex m_mutex;
    std::vector<Frame> m_frames;
    std::vector<Param> m_params;
};

Bytes descriptorReply(std::int32_t type, std::int32_t width, std::int32_t height, std::int32_t bits)
{
    return packReply({.id = 20, .param2 = 52, .text = intBytes({type, width, height, bits, 0, 0, 0, 0, 0, 0, 0, 0, 13})});
}

// A parameter description of the given kind, as the host sends it.
Bytes paramReply(const char* id, std::int32_t type)
{
    Bytes record(172, 0);
    std::memcpy(record.data(), id, std::strlen(id));
    std::memcpy(record.data() + 160, &type, 4);
    return packReply({.id = 12, .param2 = 172, .param3 = 1, .payload = record});
}

Variant intArray(std::vector<SafeArrayBound> bounds, VARTYPE kind = VT_I4)
{
    auto array = SafeArray::Create(kind, bounds);
    for (std::size_t i = 0; i < array->ElementCount(); ++i)
        if (kind == VT_I4)
            array->Elements<std::int32_t>()[i] = static_cast<std::int32_t>(i + 1);
    return Variant::Owning(std::move(array));
}

class NestavorServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        streamClient::current()->setPortBase(host.portBase());
        server.setMessaging(0);
        server.setTimeout(300);
        server.Advise(sink, &cookie);
    }
    void connect()
    {
        VARIANT_BOOL success = -1;
        ASSERT_EQ(server.connect(L"127.0.0.1", &success), S_OK);
        ASSERT_EQ(success, 1);
        ASSERT_TRUE(host.waitConnected(0));
        ASSERT_TRUE(host.waitConnected(1));
    }
    void TearDown() override
    {
        VARIANT_BOOL success = 0;
        server.disconnect(&success);
    }
    // The newest request the host received, once it has `count` in all.
    HostRequest request(std::size_t count)
    {
        EXPECT_TRUE(host.waitRequests(count));
        const auto all = host.requests();
        return all.size() >= count ? all[count - 1] : HostRequest{};
    }
    // Sets the data to acquire to a type whose descriptor the host gives.
    void acquire(std::int32_t type, std::int32_t width, std::int32_t height, std::int32_t bits)
    {
        host.script(20, descriptorReply(type, width, height, bits));
        VARIANT_BOOL success = 0;
        ASSERT_EQ(server.setDataToAcquire(type, &success), S_OK);
        ASSERT_EQ(success, 1);
    }

    TestHost host;
    CServer server;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::uint32_t cookie = 0;
};

TEST_F(NestavorServer, ConnectRegistersTheServerEvenWhenTheHostIsUnreachable)
{
    int closedBase = 0;
    {
        TestHost gone;
        closedBase = gone.portBase();
    }
    streamClient::current()->setPortBase(closedBase);
    VARIANT_BOOL success = -1;
    EXPECT_EQ(server.connect(L"127.0.0.1", &success), S_OK);
    EXPECT_EQ(success, 0);
    EXPECT_EQ(RunningObjectTable::Instance().Get(NestavorCOM::kProgId).As<CServer>(), &server);
    BSTR error;
    ASSERT_EQ(server.getLastError(&error, &success), S_OK);
    EXPECT_EQ(success, 1);
    EXPECT_FALSE(error.empty());
    server.disconnect(&success);
    EXPECT_FALSE(RunningObjectTable::Instance().Get(NestavorCOM::kProgId));

    streamClient::current()->setPortBase(host.portBase());
    connect();
    server.isConnected(&success);
    EXPECT_EQ(success, 1);
    server.disconnect(&success);
    EXPECT_EQ(success, 1);
    server.isConnected(&success);
    EXPECT_EQ(success, 0);
}

TEST_F(NestavorServer, TypesAreNormalisedToOneKnownFlag)
{
    connect();
    std::size_t count = 0;
    for (const auto& [given, asked] : {std::pair{0x80000, 0x1}, std::pair{0x6, 0x1}, std::pair{0x10, 0x10},
                                       std::pair{0x10000000, 0x10000000}, std::pair{0x400000, 0x1},
                                       std::pair{-1, 0x1}, std::pair{0x200000, 0x200000}}) {
        host.script(20, descriptorReply(asked, 4, 2, 8));
        Variant desc;
        VARIANT_BOOL success = 0;
        ASSERT_EQ(server.getDataDescriptor(given, &desc, &success), S_OK);
        EXPECT_EQ(success, 1);
        const HostRequest got = request(++count);
        EXPECT_EQ(got.id(), 20);
        EXPECT_EQ(got.param(1), asked) << given;
        ASSERT_EQ(desc.Type(), VT_ARRAY | VT_I4);
        ASSERT_EQ(desc.array()->Dimensions(), 1);
        ASSERT_EQ(desc.array()->ElementCount(), 13u);
        EXPECT_EQ(desc.array()->Elements<std::int32_t>()[1], 4);
        EXPECT_EQ(desc.array()->Elements<std::int32_t>()[12], 13);
    }
    // The mask itself goes to the host; the descriptor read is the screen's.
    host.script(20, descriptorReply(1, 4, 2, 32));
    VARIANT_BOOL success = 0;
    ASSERT_EQ(server.setDataToAcquire(0x6, &success), S_OK);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(request(++count).param(1), 0x1);
    const HostRequest sent = request(++count);
    EXPECT_EQ(sent.id(), 17);
    EXPECT_EQ(sent.param(1), 0x6);
}

TEST_F(NestavorServer, ADescriptorIsAskedForUpToTenTimes)
{
    connect();
    // The host thread counts the descriptor requests.
    std::atomic<int> asked{0};
    std::atomic<int> refusals{0};
    host.respond([&](const HostRequest& r) -> std::optional<Bytes> {
        if (r.id() != 20)
            return std::nullopt;
        return ++asked <= refusals ? packReply({.id = 20, .param1 = 0}) : descriptorReply(1, 4, 2, 32);
    });
    for (const auto& [refused, result, flag] : {std::tuple{9, S_OK, 1}, std::tuple{10, S_FALSE, 0}}) {
        refusals = refused;
        asked = 0;
        VARIANT_BOOL success = -1;
        EXPECT_EQ(server.setDataToAcquire(0x1, &success), result) << refused;
        EXPECT_EQ(success, flag) << refused;
        EXPECT_EQ(asked, std::min(refused + 1, 10));
        asked = 0;
        Variant data;
        EXPECT_EQ(server.getCineData(0x1, 0, 0, &data, &success), result) << refused;
    }
}

TEST_F(NestavorServer, FramesFillArraysLaidOutByTheirType)
{
    struct Case {
        const char* what;
        std::int32_t type, width, height, bits;
        VARTYPE element;
        std::uint32_t first, second;
    };
    connect();
    int frame = 0;
    for (const Case& c : {Case{"RF", 0x10, 3, 5, 16, VT_I2, 5, 3}, Case{"screen", 0x1, 3, 5, 32, VT_I4, 3, 5},
                          Case{"velocity and variance", 0x800, 3, 5, 16, VT_UI1, 3, 10},
                          Case{"GPS", 0x20000, 2, 1, 64, VT_R8, 1, 2}, Case{"B", 0x4, 4, 2, 8, VT_UI1, 4, 2},
                          Case{"time stamps", 0x80000, 2, 3, 8, VT_UI1, 3, 2},
                          // Samples wider than the type's elements fill the array and no more.
                          Case{"B of 16 bits", 0x4, 4, 2, 16, VT_UI1, 4, 2}}) {
        SCOPED_TRACE(c.what);
        acquire(c.type, c.width, c.height, c.bits);
        const std::int32_t size = c.width * c.height * c.bits / 8;
        const std::size_t before = sink->frames().size();
        host.send(1, packData(1, c.type, size, 0, frame, static_cast<std::size_t>(size)));
        ASSERT_TRUE(eventually([&] { return sink->frames().size() > before; }));
        const RecordingSink::Frame got = sink->frames().back();
        EXPECT_EQ(got.type, c.type);
        EXPECT_EQ(got.cine, 0);
        const SafeArray* array = got.data.array();
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->ElementType(), c.element);
        ASSERT_EQ(array->Dimensions(), 2);
        EXPECT_EQ(array->Bound(0).cElements, c.first);
        EXPECT_EQ(array->Bound(1).cElements, c.second);
        const auto* bytes = static_cast<const std::uint8_t*>(array->Data());
        const auto filled = std::min(static_cast<std::size_t>(size), array->ByteCount());
        for (std::size_t i = 0; i < filled; ++i)
            ASSERT_EQ(bytes[i], static_cast<std::uint8_t>(frame + static_cast<int>(i))) << i;
        ++frame;
    }
}

TEST_F(NestavorServer, ADescriptorLargerThanAFrameMayBeMakesNoArray)
{
    connect();
    // A screen of 8192 x 8193 in 32 bits: just over the largest frame.
    host.script(20, descriptorReply(0x1, 8192, 8193, 32));
    VARIANT_BOOL success = 1;
    ASSERT_EQ(server.setDataToAcquire(0x1, &success), S_OK);
    EXPECT_EQ(success, 0);
    EXPECT_NE(streamClient::current()->lastError().find("prepareFrameArray(): a frame of 8192 x 8193"),
              std::string::npos)
        << streamClient::current()->lastError();
    Variant data;
    success = 1;
    host.script(20, descriptorReply(0x1, 8192, 8193, 32));
    ASSERT_EQ(server.getCineData(0x1, 0, 0, &data, &success), S_OK);
    EXPECT_EQ(success, 0);
    EXPECT_FALSE(data.IsArray());
    EXPECT_NE(streamClient::current()->lastError().find("getCineData(): a frame of"), std::string::npos);
    // Neither the data nor the cine frame was asked for.
    for (const HostRequest& asked : host.requests())
        EXPECT_EQ(asked.id(), 20);

    // A layout that fits is taken again afterwards.
    acquire(0x4, 4, 2, 8);
    host.send(1, packData(1, 0x4, 8, 0, 5, 8));
    ASSERT_TRUE(eventually([&] { return sink->frames().size() == 1; }));
    EXPECT_EQ(sink->frames()[0].frameNum, 5);
}

TEST_F(NestavorServer, LiveFramesAreThinnedAndWrongOnesPassNothing)
{
    connect();
    acquire(0x4, 4, 2, 8);
    server.setdataRateReductionFactor(3);
    for (int n = 0; n < 7; ++n)
        host.send(1, packData(1, 0x4, 8, 0, n, 8));
    // Cine frames pass whatever their number; a wrong size or type nothing.
    host.send(1, packData(1, 0x4, 8, 1, 1, 8));
    host.send(1, packData(1, 0x4, 6, 0, 9, 6));
    host.send(1, packData(1, 0x10, 8, 0, 12, 8));
    host.send(1, packData(1, 0x4, 8, 1, 2, 8));
    ASSERT_TRUE(eventually([&] { return sink->frames().size() >= 5; }));
    // The connection lost reaches the callback with no data: nothing fires.
    host.close(1);
    ASSERT_TRUE(eventually([] { return !streamClient::current()->isConnected(CONNECTION_DATA); }));
    EXPECT_EQ(sink->numbers(), (std::vector<int>{0, 3, 6, 1, 2}));
    EXPECT_EQ(sink->frames()[3].cine, 1);

    // A factor of 0 is kept as given and passes every live frame.
    server.setdataRateReductionFactor(0);
    int factor = -1;
    server.getdataRateReductionFactor(&factor);
    EXPECT_EQ(factor, 0);
}

TEST_F(NestavorServer, EverySinkGetsItsOwnCopyOfTheFrame)
{
    connect();
    auto scribbler = std::make_shared<RecordingSink>(true);
    std::uint32_t first = 0;
    // The scribbler is called first.
    server.Unadvise(cookie);
    server.Advise(scribbler, &first);
    server.Advise(sink, &cookie);
    acquire(0x4, 4, 2, 8);
    host.send(1, packData(1, 0x4, 8, 0, 0, 8));
    ASSERT_TRUE(eventually([&] { return sink->frames().size() == 1; }));
    EXPECT_EQ(static_cast<const std::uint8_t*>(scribbler->frames()[0].data.array()->Data())[0], 0xEE);
    EXPECT_EQ(static_cast<const std::uint8_t*>(sink->frames()[0].data.array()->Data())[0], 0);
}

TEST_F(NestavorServer, CineFramesComeInTheCallersArrayOrAsEvents)
{
    connect();
    host.script(20, descriptorReply(0x4, 4, 2, 8));
    Bytes cine = packReply({.id = 23, .param2 = 8});
    const Bytes body = {9, 8, 7, 6, 5, 4, 3, 2};
    cine.insert(cine.end(), body.begin(), body.end());
    host.script(23, cine);
    Variant data;
    VARIANT_BOOL success = 0;
    ASSERT_EQ(server.getCineData(0x4, 3, 0, &data, &success), S_OK);
    ASSERT_TRUE(data.IsArray());
    EXPECT_EQ(data.Type(), VT_ARRAY | VT_UI1);
    EXPECT_EQ(data.array()->Bound(0).cElements, 4u);
    EXPECT_EQ(success, 1);
    const auto* bytes = static_cast<const std::uint8_t*>(data.array()->Data());
    EXPECT_EQ(Bytes(bytes, bytes + 8), body);
    const HostRequest asked = request(2);
    EXPECT_EQ(asked.id(), 23);
    EXPECT_EQ(asked.param(1), 0x4);
    EXPECT_EQ(asked.param(2), 3);
}

TEST_F(NestavorServer, ParameterValuesByTheirKind)
{
    connect();
    host.script(12, paramReply("b-gain", 0));
    host.script(13, packReply({.id = 13, .param2 = 0, .text = intBytes({42})}));
    Variant value;
    ASSERT_EQ(server.getParamValue(5, &value), S_OK);
    ASSERT_EQ(value.Type(), VT_ARRAY | VT_I4);
    ASSERT_EQ(value.array()->ElementCount(), 1u);
    EXPECT_EQ(value.array()->Elements<std::int32_t>()[0], 42);

    host.script(12, paramReply("probe", 2));
    host.script(13, packReply({.id = 13, .param2 = 2, .text = textBytes("linear")}));
    ASSERT_EQ(server.getParamValue(6, &value), S_OK);
    ASSERT_EQ(value.Type(), VT_BSTR);
    EXPECT_EQ(value.StringValue(), L"linear");

    // An unreadable description leaves the value as it was.
    host.script(12, packReply({.id = 12, .param1 = 0}));
    ASSERT_EQ(server.getParamValue(7, &value), S_OK);
    EXPECT_EQ(value.StringValue(), L"linear");

    struct Case {
        const char* what;
        Variant value;
        HRESULT result;
    };
    for (const Case& c : {Case{"4", intArray({{4, 0}}), S_OK}, Case{"1 x 4", intArray({{1, 0}, {4, 0}}), S_OK},
                          Case{"4 x 1", intArray({{4, 2}, {1, 0}}), S_OK},
                          Case{"2 x 2", intArray({{2, 0}, {2, 0}}), E_INVALIDARG},
                          Case{"3", intArray({{3, 0}}), E_INVALIDARG},
                          Case{"bytes", intArray({{4, 0}}, VT_UI1), E_INVALIDARG},
                          Case{"integer", Variant::Int(4), E_INVALIDARG}}) {
        SCOPED_TRACE(c.what);
        const std::size_t before = host.requests().size();
        const int sets = host.requestCount(14);
        host.script(12, paramReply("roi", 4));
        host.script(14, packReply({.id = 14}));
        EXPECT_EQ(server.setParamValue(8, c.value), c.result);
        if (c.result == S_OK) {
            const HostRequest set = request(before + 2);
            EXPECT_EQ(set.id(), 14);
            EXPECT_EQ(set.param(2), 4);
            EXPECT_EQ(Bytes(set.message.begin() + 104, set.message.begin() + 120), intBytes({1, 2, 3, 4}));
        } else {
            EXPECT_TRUE(host.waitRequests(before + 1));
            EXPECT_EQ(host.requestCount(14), sets);
        }
    }
    // An integer parameter takes an integer only.
    host.script(12, paramReply("b-gain", 0));
    EXPECT_EQ(server.setParamValue(5, Variant::String(L"7")), E_INVALIDARG);
}

TEST_F(NestavorServer, AnInjectedImageIsATwoDimensionalIntegerArray)
{
    connect();
    VARIANT_BOOL success = 0;
    const Variant image = intArray({{3, 0}, {2, 0}});
    EXPECT_EQ(server.injectImage(&image, &success), S_OK);
    EXPECT_EQ(success, 1);
    const HostRequest got = request(1);
    EXPECT_EQ(got.id(), 30);
    EXPECT_EQ(got.param(1), (3 << 16) | 2);
    EXPECT_EQ(got.param(2) >> 16, 32);
    EXPECT_EQ(got.image, intBytes({1, 2, 3, 4, 5, 6}));
    for (const Variant& wrong : {intArray({{6, 0}}), intArray({{3, 0}, {2, 0}}, VT_I2), Variant::Int(1)})
        EXPECT_EQ(server.injectImage(&wrong, &success), E_INVALIDARG);
    EXPECT_EQ(server.injectImage(nullptr, &success), E_INVALIDARG);
}

TEST_F(NestavorServer, TestEventsCarryTheirFixedValues)
{
    EXPECT_EQ(server.testCallback(), S_OK);
    EXPECT_EQ(server.testParamCallback(), S_OK);
    const auto frames = sink->frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].type, 2);
    EXPECT_EQ(frames[0].cine, 0);
    EXPECT_EQ(frames[0].frameNum, 123456);
    const SafeArray* values = frames[0].data.array();
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->Bound(0).cElements, 2u);
    EXPECT_EQ(values->Bound(1).cElements, 3u);
    EXPECT_EQ(std::vector<double>(values->Elements<double>(), values->Elements<double>() + 6),
              (std::vector<double>{10, 40, 20, 50, 30, 60}));
    const auto params = sink->params();
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].id, L"Dummy parameter for testing the paramCallback");
    EXPECT_EQ(params[0].x, 0);
    EXPECT_EQ(params[0].y, 1);
}

TEST_F(NestavorServer, TheHostsParameterNoticeBecomesAnEvent)
{
    connect();
    // A notice comes after a reply on the command connection.
    const auto askWithNotice = [&] {
        Bytes both = packReply({.id = 4, .param2 = 6});
        const Bytes note = packReply({.id = 35, .param2 = 99, .param3 = 1, .param4 = 2, .text = textBytes("b-gain")});
        both.insert(both.end(), note.begin(), note.end());
        host.script(4, both);
        int mode = 0;
        server.getActiveImagingMode(&mode);
        EXPECT_EQ(mode, 6);
    };
    askWithNotice();
    ASSERT_TRUE(eventually([&] { return sink->params().size() == 1; }));
    EXPECT_EQ(sink->params()[0].id, L"b-gain");
    EXPECT_EQ(sink->params()[0].x, 1);
    EXPECT_EQ(sink->params()[0].y, 2);
}

} // namespace
