#pragma once

#include "commonui/QuerySink.h"
#include "commonui/Repeater.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class LinkMonitor;
}

// Feeds the network and wireless status items: whether a wired and a
// wireless adapter are connected, whether a wireless adapter is present and
// the signal strength, and the later changes through one QuerySink. The
// links come from rtnetlink; the kernel sends no signal event, so the signal
// is polled and a change is raised as a link-speed event.
class CWmiService {
public:
    struct Adapter {
        // "Wireless adapter <name>" or "Network adapter <name>".
        std::wstring instanceName;
        bool connected = false;
    };
    using AdapterSource = std::function<std::vector<Adapter>()>;
    // The adapters the queries see; the kernel's links by default (null).
    static void setAdapterSource(AdapterSource source);
    // How often the signal is read for changes; 2000 ms by default.
    static void setSignalPollInterval(int milliseconds);

    virtual ~CWmiService();

    static CWmiService* getInstance();
    static void destroyInstance();
    static void Cancel();

    // (Re)starts the event delivery; true when it runs.
    bool Initialize();
    void Update() const;
    // Percent, 0 to 100 (lower for a very weak signal), or -1 without one.
    int getSignalStrength() const;

private:
    enum QueryKind { SignalStrength = 0, MediaConnectStatus = 1, AdapterPresent = 2 };

    CWmiService();
    int Query(int kind, const wchar_t* query, QuerySink::CardType card) const;
    bool RegisterForNDISNotification();
    void CancelAsyncCall();
    void pollSignal();

    std::unique_ptr<platform::LinkMonitor> m_monitor;
    QuerySink* m_sink = nullptr;
    Repeater m_signalPoll;
    int m_lastSignal = -1;

    static std::unique_ptr<CWmiService> m_me;
};
