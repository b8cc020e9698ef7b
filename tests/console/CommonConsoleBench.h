/*
 * Sets up what a console needs to run in a test: panel makers, a display, layout files, paths and
 * two simulated boards. The bench replaces program-wide settings in its constructor and puts them
 * back or clears them in its destructor, so one bench should live at a time. Panels the console
 * opens are NotingPage objects, which write their calls to static lists that the tests read. The
 * raise functions at the end emit the static state signals, which reach whatever console is
 * listening.
 */
#pragma once

#include "ConsoleActionBench.h"
#include "TechboardDataReply.h"

#include "commonui/IStateChangeConsumer.h"
#include "commonui/utilsOrvena.h"
#include "console/ConsoleFactory.h"
#include "console/TouchLayout.h"
#include "console/TouchOverlay.h"
#include "console/TouchPanel.h"
#include "console/TouchSerialDriver.h"
#include "platform/gui/DisplayDevices.h"
#include "simulators/SerialSimulatedTechboard.h"
#include "simulators/SerialSimulatedTouchBoard.h"
#include "sysutil/kvzPath.h"

#include <filesystem>
#include <utility>
#include <vector>

// A page that notes the redraw scopes it is shown in and the knobs it turns.
class NotingPage : public CTouchPanel {
public:
    // The lists are static because the console makes the pages through the factory and a test
    // holds no pointer to them. They outlast a bench, so its constructor empties them.
    static inline std::vector<int> showScopes;
    static inline std::vector<std::pair<int, int>> knobs;
    static inline std::vector<int> pushes;

    void Show(int show, bool force, CBitmap* background, bool notify) override
    {
        // The count is taken before the base class runs, so it tells which redraw scopes the
        // caller had open.
        showScopes.push_back(CTouchOverlay::RedrawHelper::ActiveCount());
        CTouchPanel::Show(show, force, background, notify);
    }
    void KnobChangeEvent(int knob, int up) override
    {
        knobs.emplace_back(knob, up);
        CTouchPanel::KnobChangeEvent(knob, up);
    }
    void KnobPushEvent(int knob) override
    {
        // Noted first and then passed on, so the page still behaves like an ordinary panel.
        pushes.push_back(knob);
        CTouchPanel::KnobPushEvent(knob);
    }
};

// The console's surroundings: the action bench's host window, variables and
// handlers; the layout file of the console's suite with a noting page for
// every panel type the console opens; a desktop of the console's size; the
// simulated techboard (WQZ, plugged on demand) and the touch board on ptys.
class CommonConsoleBench {
public:
    static constexpr int kTouchPort = 1;
    static constexpr int kTechboardPort = 4;
    // The order matters: m_previous is filled in step with this array, and the destructor pairs
    // the two by index.
    static constexpr int kPageTypes[] = {3, 6, 16, 17, 18, 19, 20};

    explicit CommonConsoleBench(platform::gui::DisplayDevice desktop)
        : m_devices{desktop}
    {
        // RegisterPanel hands back the maker it replaces, which is kept so that the destructor can
        // register it again.
        for (int type : kPageTypes)
            m_previous.push_back(ConsoleFactory::RegisterPanel(type, [] { return static_cast<CTouchPanel*>(new NotingPage); }));
        // The platform gets a pointer to the member, not a copy made here, so the destructor
        // resets it before the vector goes.
        platform::gui::setDisplayDevices(&m_devices);
        const std::filesystem::path suite = actions.bench.scratch().path() / "Protocols" / "default_wqz";
        // copy_file does not create folders, so the suite's folder has to be there first.
        std::filesystem::create_directories(suite);
        std::filesystem::copy_file(kvztest::dataFolder() / "console" / "touch" / "suites" / "console-layouts.xml",
                                   suite / "layouts.xml");
        kvzPath::setPath(kvzPath::Protocols, (actions.bench.scratch().path() / "Protocols").wstring());
        kvzPath::setPath(kvzPath::BaseProtocol, suite.wstring());
        kvzPath::setPath(kvzPath::ActiveProtocol, suite.wstring());
        sysutil::WriteProfileStringW(L"System\\Revisions", L"SerialTechboardFlashPath_Tovix",
                                     actions.bench.scratch().path().wstring().c_str());
        techboard.setSection(3);
        techboard.setFpgaLoaded(true);
        techboard.setEeprom(0, 7);
        techboard.setEeprom(4, 9);
        techboard.setEeprom(14, 3);
        techboard.setDataReply(reply.bytes());
        touchBoard.setEeprom(0, 187);
        touchBoard.setEeprom(3, 7);
        // The touch board alone is plugged in here. The techboard waits for plugTechboard, which
        // lets a test see a console without one.
        actions.bench.mapPort(kTouchPort, touchBoard.slavePath());
        NotingPage::showScopes.clear();
        NotingPage::knobs.clear();
        NotingPage::pushes.clear();
    }
    ~CommonConsoleBench()
    {
        // The console goes first, then the overlay and the driver, while the boards and the host
        // window in the members still exist. Only after that are the settings they relied on taken
        // away.
        CConsole::DestroyInstance();
        CTouchOverlay::destroyInstance();
        CTouchSerialDriver::DestroyInstance();
        platform::gui::setDisplayDevices(nullptr);
        for (std::size_t i = 0; i < std::size(kPageTypes); ++i)
            ConsoleFactory::RegisterPanel(kPageTypes[i], m_previous[i]);
        for (int id : {kvzPath::Protocols, kvzPath::BaseProtocol, kvzPath::ActiveProtocol})
            kvzPath::setPath(id, L"");
        utilsOrvena::SetConsoleType(eConsoleUnknown);
    }
    CommonConsoleBench(const CommonConsoleBench&) = delete;
    CommonConsoleBench& operator=(const CommonConsoleBench&) = delete;

    void plugTechboard() { actions.bench.mapPort(kTechboardPort, techboard.slavePath()); }
    // The touch board found, as the console singleton's search finds it.
    void findTouchBoard() { CTouchSerialDriver::GetInstance()->FindTouchscreen(); }
    // The reply is kept as well as sent, so a test can copy it, change one field and send the next
    // state of the board.
    void send(const DataReply& next)
    {
        reply = next;
        techboard.setDataReply(reply.bytes());
    }

    static CTouchOverlay* overlay() { return CTouchOverlay::peekInstance(); }
    static CString current()
    {
        // Without an overlay or a layout the name is empty, so a comparison fails with a message
        // instead of the test crashing.
        const CTouchLayout* layout = overlay() ? overlay()->GetCurLayout() : nullptr;
        return layout ? layout->GetName() : CString();
    }
    static bool panelShown(const wchar_t* name)
    {
        const CTouchPanel* panel = overlay() ? overlay()->FindPanel(CString(name), nullptr) : nullptr;
        return panel && panel->IsPanelVisible();
    }

    // Posted actions are never too old, however long the test thread is held up.
    TestTicks ticks;
    // Members are destroyed in reverse order, so the boards go before the action bench whose ports
    // they were mapped to.
    ConsoleActionBench actions;
    SerialSimulatedTechboard techboard{1, 2, 3};
    SerialSimulatedTouchBoard touchBoard{SerialSimulatedTouchBoard::kApplication};
    DataReply reply;

private:
    std::vector<platform::gui::DisplayDevice> m_devices;
    std::vector<ConsoleFactory::PanelMaker> m_previous;
};

// The four state signals as the application raises them.
inline void raiseImagingMode(int mode) { IImagingModeConsumer::m_onStateChangeSignal(imagingMode(mode), false); }
// The default is entering a mode; leaving one has to be asked for.
inline void raiseUserMode(int mode, UserModeParam param = eUserModeEntered)
{
    IUserModeConsumer::m_onStateChangeSignal(UserMode(mode), param);
}
inline void raiseSystemState(int code, bool on) { ISystemStateConsumer::m_onStateChangeSignal(ESystemStateChange(code), on); }
inline void raiseAppState(int code, int phase)
{
    // Only the phase is filled in. In the console tests 1 opens a state's layout and 2 goes back.
    StateChangeInfo info;
    info.phase = phase;
    IAppStateConsumer::m_onStateChangeSignal(EAppStateChange(code), info);
}
