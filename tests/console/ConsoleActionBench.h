#pragma once

#include "ConsoleTestBench.h"
#include "TestData.h"

#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "actions/IActionHandler.h"
#include "commonui/ActionRepository.h"
#include "console/CConsole.h"
#include "console/OrvenaParams.h"
#include "platform/ThreadId.h"
#include "platform/TickCount.h"
#include "sysutil/kvzPath.h"

#include <atomic>
#include <memory>
#include <vector>

// One action as a handler got it.
struct HandledAction {
    int type;
    int action;
    int parameter;
    std::uint32_t thread;
    bool operator==(const HandledAction& other) const
    {
        return type == other.type && action == other.action && parameter == other.parameter;
    }
};

// The handler of one action type; every action it gets goes into the list.
class RecordingHandler : public IActionHandler {
public:
    RecordingHandler(ActionType type, std::vector<HandledAction>& log) : IActionHandler(type), m_type(type), m_log(log) {}

protected:
    void HandleAction(int action, int param1, int) override
    {
        m_log.push_back({static_cast<int>(m_type), action, param1, platform::CurrentThreadId()});
    }

private:
    ActionType m_type;
    std::vector<HandledAction>& m_log;
};

// The tick counter under the test's hand while the bench lives.
class TestTicks {
public:
    TestTicks() { TickCount::SetSource(&now); }
    ~TestTicks() { TickCount::SetSource(nullptr); }
    TestTicks(const TestTicks&) = delete;
    TestTicks& operator=(const TestTicks&) = delete;

    static void set(uint32_t ms) { s_now = ms; }
    static void advance(uint32_t ms) { s_now += ms; }

private:
    static uint32_t now() { return s_now.load(); }
    static inline std::atomic<uint32_t> s_now{1000};
};

// The console's surroundings: the settings folder with the button and control
// files and ButtonActions.xml, a host main window, the real mode and system
// variable collections in the console parameters, and a recording handler
// for application, zone and strategy actions.
class ConsoleActionBench {
public:
    ConsoleActionBench()
    {
        kvzPath::setPath(kvzPath::Settings, (kvztest::dataFolder() / "console").wstring());
        kvzPath::setPath(kvzPath::UserProtocols, (bench.scratch().path() / "user").wstring());
        ActionRepository::DestroyInstance();
        params.modeVariables = &modes;
        params.systemVariables = &system;
        CConsole::SetParams(params);
    }
    ~ConsoleActionBench()
    {
        CConsole::SetParams(_orvenaParams());
        ActionRepository::DestroyInstance();
        for (int id : {kvzPath::Settings, kvzPath::UserProtocols})
            kvzPath::setPath(id, L"");
    }
    ConsoleActionBench(const ConsoleActionBench&) = delete;
    ConsoleActionBench& operator=(const ConsoleActionBench&) = delete;

    // Sets the parameters the console reads from now on.
    void update() { CConsole::SetParams(params); }
    // Runs the GUI thread until count actions were handled.
    bool waitForActions(std::size_t count, int timeoutMs = kConsolePatienceMs)
    {
        return runQtUntil([&] { return handled.size() >= count; }, timeoutMs);
    }
    // Lets whatever was posted be handled, then tells what was.
    std::vector<HandledAction> settle()
    {
        runQtUntil([] { return false; }, 50);
        return handled;
    }

    ConsoleTestBench bench;
    RecordingWindow host{true};
    CModeVariableCollection modes{false};
    CSystemVariableCollection system;
    _orvenaParams params;
    std::vector<HandledAction> handled;
    RecordingHandler application{ActionType(0), handled};
    RecordingHandler zone{ActionType(1), handled};
    RecordingHandler strategy{ActionType(8), handled};
};
