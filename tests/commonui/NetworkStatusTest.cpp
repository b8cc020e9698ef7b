#include "StatusItemFixture.h"

#include "VirtualDisplay.h"
#include "commonui/CStatusNetwork.h"
#include "commonui/CStatusWireless.h"
#include "commonui/CWmiService.h"
#include "commonui/QuerySink.h"
#include "platform/NetworkLinks.h"

#include "Eventually.h"

#include <sched.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = kvztest::kPatience)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The network and wireless items, a fake wireless table and, unless a test
// sets its own, a fake list of adapters.
class NetworkStatus : public StatusItems {
protected:
    NetworkStatus()
    {
        platform::NetworkLinks::setProcRoot(scratch.path() / "proc");
        wirelessTable({});
        CWmiService::setSignalPollInterval(20);
        CWmiService::setAdapterSource([this] {
            std::lock_guard<std::mutex> guard(adapterLock);
            return adapters;
        });
        add<CStatusNetwork>();
        add<CStatusWireless>();
    }
    ~NetworkStatus() override
    {
        CStatusFactory::destroyInstance();
        CWmiService::destroyInstance();
        CWmiService::setAdapterSource(nullptr);
        CWmiService::setSignalPollInterval(0);
        platform::NetworkLinks::setProcRoot({});
    }

    // Rows of (interface, level in dBm).
    void wirelessTable(const std::vector<std::pair<std::string, int>>& rows)
    {
        std::filesystem::create_directories(scratch.path() / "proc" / "net");
        std::ofstream file(scratch.path() / "proc" / "net" / "wireless");
        file << "Inter-| sta-|   Quality        |   Discarded packets               | Missed | WE\n"
                " face | tus | link level noise |  nwid  crypt   frag  retry   misc | beacon | 22\n";
        for (const auto& [name, level] : rows)
            file << "  " << name << ": 0000   70.  " << level << ".  -256        0      0      0      0      0        0\n";
    }
    void setAdapters(std::vector<CWmiService::Adapter> list)
    {
        std::lock_guard<std::mutex> guard(adapterLock);
        adapters = std::move(list);
    }

    std::mutex adapterLock;
    std::vector<CWmiService::Adapter> adapters;
};

void indicate(std::initializer_list<WbemEvent> events)
{
    QuerySink* sink = new QuerySink();
    sink->AddRef();
    const std::vector<WbemEvent> batch(events);
    EXPECT_EQ(sink->Indicate(static_cast<long>(batch.size()), batch.data()), WBEM_S_NO_ERROR);
    sink->Release();
}

} // namespace

TEST(NetworkAdapterNames, KindsByCaseSensitiveParts)
{
    const struct {
        const wchar_t* name;
        bool wireless;
        bool wired;
    } cases[] = {
        {L"Wireless adapter wlan0", true, false},
        {L"Network adapter eth0", false, true},
        {L"Intel NIC", false, true},
        {L"Realtek GBE Family", false, true},
        {L"Wireless Network Connection", true, true},
        {L"wireless network", false, false},
        {L"Bluetooth PAN", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuerySink::isCorrect(QuerySink::Wireless, c.name), c.wireless) << c.name;
        EXPECT_EQ(QuerySink::isCorrect(QuerySink::Wired, c.name), c.wired) << c.name;
        EXPECT_FALSE(QuerySink::isCorrect(QuerySink::CardType(2), c.name));
    }
    EXPECT_FALSE(QuerySink::isCorrect(QuerySink::Wireless, nullptr));
}

TEST(NetworkEventSink, InterfaceQueriesAndReferences)
{
    QuerySink* sink = new QuerySink();
    EXPECT_EQ(sink->AddRef(), 1u);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(sink->QueryInterface(InterfaceId::Other, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(sink->QueryInterface(InterfaceId::IWbemObjectSink, &object), S_OK);
    EXPECT_EQ(object, sink);
    EXPECT_EQ(sink->AddRef(), 3u);
    EXPECT_EQ(sink->SetStatus(0, 0, nullptr, nullptr), WBEM_S_NO_ERROR);
    EXPECT_EQ(sink->Release(), 2u);
    EXPECT_EQ(sink->Release(), 1u);
    EXPECT_EQ(sink->Release(), 0u);
}

TEST_F(NetworkStatus, EveryEventOfABatchCounts)
{
    CStatusNetwork::setState(true);
    CStatusWireless::setConnected(true);
    indicate({{L"MSNdis_StatusMediaDisconnect", L"Network adapter eth0"},
              {std::nullopt, L"Wireless adapter wlan0"},
              {L"MSNdis_StatusMediaDisconnect", L"Wireless adapter wlan0"}});
    EXPECT_FALSE(CStatusNetwork::isConnected());
    EXPECT_FALSE(CStatusWireless::isConnected());
}

TEST_F(NetworkStatus, EventsChangeOnlyTheItemOfTheirKind)
{
    indicate({{L"MSNdis_StatusMediaConnect", L"Wireless Network Connection"}});
    EXPECT_TRUE(CStatusWireless::isConnected());
    EXPECT_FALSE(CStatusNetwork::isConnected());

    const int before = redraws;
    indicate({{L"MSNdis_StatusMediaConnect", L"Bluetooth PAN"},
              {L"MSNdis_StatusMediaConnect", L"wireless network"},
              {L"MSNdis_NotifyAdapterArrival", L"Network adapter eth0"},
              {L"MSNdis_StatusMediaConnect", std::nullopt},
              {L"MSNdis_SomethingElse", L"Wireless adapter wlan0"}});
    EXPECT_EQ(redraws, before);
    EXPECT_FALSE(CStatusWireless::isAvailable());

    indicate({{L"MSNdis_NotifyAdapterArrival", L"Wireless adapter wlan0"}});
    EXPECT_TRUE(CStatusWireless::isAvailable());
    indicate({{L"MSNdis_NotifyAdapterRemoval", L"Wireless adapter wlan0"}});
    EXPECT_FALSE(CStatusWireless::isAvailable());
}

TEST_F(NetworkStatus, SignalLevelsInPercent)
{
    const struct {
        int dbm;
        int percent;
    } cases[] = {{-50, 100}, {-60, 80}, {-75, 50}, {-100, 0}, {-110, -20}, {-30, 100}};
    for (const auto& c : cases) {
        wirelessTable({{"wlan0", c.dbm}});
        EXPECT_EQ(CWmiService::getInstance()->getSignalStrength(), c.percent) << c.dbm;
    }
    wirelessTable({});
    EXPECT_EQ(CWmiService::getInstance()->getSignalStrength(), -1);
}

TEST_F(NetworkStatus, UpdateRedrawsTheNetworkAlwaysAndTheWirelessOnChange)
{
    setAdapters({{L"Network adapter eth0", true}, {L"Wireless adapter wlan0", true}});
    wirelessTable({{"wlan0", -60}});
    CStatusFactory::login();
    EXPECT_TRUE(CStatusNetwork::isConnected());
    EXPECT_TRUE(CStatusWireless::isConnected());
    EXPECT_TRUE(CStatusWireless::isAvailable());
    const int before = redraws;
    CWmiService::getInstance()->Update();
    EXPECT_EQ(redraws, before + 1);

    setAdapters({{L"Network adapter eth0", false}});
    CWmiService::getInstance()->Update();
    EXPECT_FALSE(CStatusNetwork::isConnected());
    EXPECT_FALSE(CStatusWireless::isConnected());
    EXPECT_FALSE(CStatusWireless::isAvailable());
}

TEST_F(NetworkStatus, PolledSignalChangeReachesTheWirelessIcon)
{
    setAdapters({{L"Wireless adapter wlan0", true}});
    wirelessTable({{"wlan0", -60}});
    setting(L"WirelessStrength", 1);
    for (const auto& item : CStatusFactory::getItems())
        item->updateVisibleState();
    CStatusFactory::login();
    icon("wireless4.png", 4, 4, 0xFF440000);
    icon("wireless5.png", 4, 4, 0xFF550000);
    Gdiplus::Bitmap target(4, 4);
    draw(*CStatusFactory::getItems().back(), target, CRect(0, 0, 4, 4));
    EXPECT_EQ(at(target, 2, 2), 0xFF550000);

    wirelessTable({{"wlan0", -65}});
    ASSERT_TRUE(waitFor([&] {
        draw(*CStatusFactory::getItems().back(), target, CRect(0, 0, 4, 4));
        return at(target, 2, 2) == 0xFF440000;
    }));

    // A service made again reads the signal too.
    CWmiService::destroyInstance();
    EXPECT_EQ(CWmiService::getInstance()->getSignalStrength(), 70);
    CWmiService::Cancel();
    EXPECT_EQ(CWmiService::getInstance()->getSignalStrength(), -1);
}

// A private network namespace on a thread of its own, where a veth pair is
// made, brought up, taken down and deleted while the items follow.
TEST_F(NetworkStatus, NetworkItemFollowsAVethPairInAPrivateNamespace)
{
    CWmiService::setAdapterSource(nullptr);
    std::string skipped;
    std::thread scenario([&] {
        if (unshare(CLONE_NEWNET) != 0) {
            skipped = "the kernel refuses a private network namespace here";
            return;
        }
        CStatusFactory::login();
        EXPECT_FALSE(CStatusNetwork::isConnected());
        outputOf("ip link add kv0 type veth peer name kv1 2>&1");
        outputOf("ip link set kv0 up 2>&1; ip link set kv1 up 2>&1");
        EXPECT_TRUE(waitFor([] { return CStatusNetwork::isConnected(); }));
        CWmiService::getInstance()->Update();
        EXPECT_TRUE(CStatusNetwork::isConnected());
        outputOf("ip link set kv1 down 2>&1");
        EXPECT_TRUE(waitFor([] { return !CStatusNetwork::isConnected(); }));
        outputOf("ip link set kv1 up 2>&1");
        EXPECT_TRUE(waitFor([] { return CStatusNetwork::isConnected(); }));
        outputOf("ip link del kv0 2>&1");
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(CStatusWireless::isAvailable());
        // The service's threads belong to this namespace: end them here.
        CStatusFactory::destroyInstance();
    });
    scenario.join();
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}
