/*
 * Answers questions about wired and wireless links and turns changes into events for one sink.
 * Queries walk the adapter list, taken from the injected source or the kernel's links, and Update
 * pushes the answers into the status items. Changes come from two producers, the link monitor and
 * a repeater that polls the signal, and both end in QuerySink::Indicate. Initialize cancels before
 * it registers, and cancelling ends both producers before the sink is released, since they use it
 * through a plain pointer.
 */
#include "commonui/CWmiService.h"

#include "commonui/CStatusNetwork.h"
#include "commonui/CStatusWireless.h"
#include "commonui/utilsOrvena.h"
#include "platform/LinkMonitor.h"
#include "platform/NetworkLinks.h"

#include <algorithm>
#include <atomic>
#include <mutex>

std::unique_ptr<CWmiService> CWmiService::m_me;

namespace {

std::mutex& serviceLock()
{
    static std::mutex lock;
    return lock;
}

CWmiService::AdapterSource& adapterSource()
{
    static CWmiService::AdapterSource source;
    return source;
}

std::atomic<int> g_pollInterval{2000};

std::wstring widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

std::wstring instanceName(const platform::NetworkLinks::Link& link)
{
    return utilsOrvena::AdapterInstanceName(widen(link.name), link.wireless);
}

std::vector<CWmiService::Adapter> adapters()
{
    // The source is copied under the lock and called outside it, so a source that calls back into
    // this class does not deadlock.
    CWmiService::AdapterSource source;
    {
        std::lock_guard<std::mutex> guard(serviceLock());
        source = adapterSource();
    }
    if (source)
        return source();
    std::vector<CWmiService::Adapter> found;
    for (const platform::NetworkLinks::Link& link : platform::NetworkLinks::list())
        found.push_back({instanceName(link), link.carrier});
    return found;
}

const wchar_t* className(platform::LinkMonitor::Change change)
{
    switch (change) {
    case platform::LinkMonitor::Change::MediaConnect: return L"MSNdis_StatusMediaConnect";
    case platform::LinkMonitor::Change::MediaDisconnect: return L"MSNdis_StatusMediaDisconnect";
    case platform::LinkMonitor::Change::Arrival: return L"MSNdis_NotifyAdapterArrival";
    case platform::LinkMonitor::Change::Removal: return L"MSNdis_NotifyAdapterRemoval";
    }
    return L"";
}

} // namespace

void CWmiService::setAdapterSource(AdapterSource source)
{
    std::lock_guard<std::mutex> guard(serviceLock());
    adapterSource() = std::move(source);
}

void CWmiService::setSignalPollInterval(int milliseconds)
{
    g_pollInterval = milliseconds > 0 ? milliseconds : 2000;
}

CWmiService::CWmiService()
{
    Initialize();
}

CWmiService::~CWmiService()
{
    CancelAsyncCall();
}

CWmiService* CWmiService::getInstance()
{
    // The constructor runs with this lock held and already reads the signal. That works because
    // the signal query does not go through adapters(), which would take the same non-recursive
    // lock.
    std::lock_guard<std::mutex> guard(serviceLock());
    if (!m_me)
        m_me.reset(new CWmiService());
    return m_me.get();
}

void CWmiService::destroyInstance()
{
    CWmiService* service = nullptr;
    {
        std::lock_guard<std::mutex> guard(serviceLock());
        service = m_me.get();
    }
    // The event threads may still ask for the instance: end them while it
    // is there, then let it go.
    if (service)
        service->CancelAsyncCall();
    // The pointer is moved out under the lock but destroyed at the end of the function, when the
    // lock is free again.
    std::unique_ptr<CWmiService> gone;
    {
        std::lock_guard<std::mutex> guard(serviceLock());
        gone = std::move(m_me);
    }
}

void CWmiService::Cancel()
{
    getInstance()->CancelAsyncCall();
}

bool CWmiService::Initialize()
{
    CancelAsyncCall();
    return RegisterForNDISNotification();
}

bool CWmiService::RegisterForNDISNotification()
{
    m_sink = new QuerySink();
    m_sink->AddRef();
    // Captured by value, so the monitor's callback does not read m_sink while CancelAsyncCall
    // changes it.
    QuerySink* sink = m_sink;
    m_monitor = std::make_unique<platform::LinkMonitor>([sink](const std::vector<platform::LinkMonitor::Event>& events) {
        std::vector<WbemEvent> batch;
        for (const platform::LinkMonitor::Event& event : events)
            batch.push_back({className(event.change), instanceName(event.link)});
        sink->Indicate(static_cast<long>(batch.size()), batch.data());
    });
    // Sets the baseline before polling begins, so the first poll raises an event only if the
    // signal has moved since. It needs the sink made above, as Query answers -1 without one.
    m_lastSignal = getSignalStrength();
    m_signalPoll.start([this](int) { pollSignal(); }, g_pollInterval);
    return m_monitor->isRunning();
}

void CWmiService::pollSignal()
{
    const int signal = getSignalStrength();
    if (signal == m_lastSignal)
        return;
    m_lastSignal = signal;
    // The poll knows just the signal and not the adapter, so the event carries no instance name.
    const WbemEvent change{std::wstring(L"MSNdis_StatusLinkSpeedChange"), std::nullopt};
    if (m_sink)
        m_sink->Indicate(1, &change);
}

void CWmiService::CancelAsyncCall()
{
    // Both delivering threads end before the sink goes.
    m_signalPoll = Repeater();
    m_monitor.reset();
    if (m_sink) {
        m_sink->Release();
        m_sink = nullptr;
    }
}

int CWmiService::Query(int kind, const wchar_t*, QuerySink::CardType card) const
{
    // Without a sink the service counts as cancelled; the tests for > 0 in Update turn this -1
    // into not connected or not present.
    if (!m_sink)
        return -1;
    if (kind == SignalStrength) {
        const std::optional<int> dbm = platform::NetworkLinks::signalDbm();
        // Maps dBm to percent: -70 gives 60, -40 gives 120 and is cut to 100, -105 gives -10. The
        // result is even, so a reading never looks like the -1 for no signal.
        return dbm ? std::min(2 * *dbm + 200, 100) : -1;
    }
    // The first adapter of the asked card type decides the answer; -1 means there is none.
    for (const Adapter& adapter : adapters()) {
        if (!QuerySink::isCorrect(card, adapter.instanceName.c_str()))
            continue;
        if (kind == MediaConnectStatus)
            return adapter.connected ? 1 : 0;
        if (kind == AdapterPresent)
            return 1;
    }
    return -1;
}

void CWmiService::Update() const
{
    CStatusNetwork::setState(Query(MediaConnectStatus, L"SELECT * FROM MSNdis_MediaConnectStatus", QuerySink::Wired) > 0);
    CStatusWireless::setConnected(
        Query(MediaConnectStatus, L"SELECT * FROM MSNdis_MediaConnectStatus", QuerySink::Wireless) > 0);
    CStatusWireless::setAvailable(Query(AdapterPresent, L"SELECT * FROM MSNdis_EnumerateAdapter", QuerySink::Wireless) > 0);
    CStatusWireless::setStrength(getSignalStrength());
}

int CWmiService::getSignalStrength() const
{
    return Query(SignalStrength, L"SELECT * FROM MSNdis_80211_ReceivedSignalStrength Where active=true",
                 QuerySink::Wireless);
}
