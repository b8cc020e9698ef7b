#pragma once

#include "console/TovixSerialDriver.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>

class ApplicationInputFilter;

// The techboard console driver with an input recorder and checker for test
// programs. While it lives it watches this program's key presses and
// releases and its left and right button presses: in record mode it writes
// each distinct one, in the order first used, to tovix_serial_test.script
// in the current folder; in check mode it reads that script and expects the
// events in its order, beeping at each one out of order. Only one lives at a
// time; it is made and destroyed on the GUI thread.
class CTovixSerialTestDriver : public CTovixSerialDriver {
public:
    enum RecordMode : int { kCheckMode = 0, kRecordMode = 1 };
    using EventCallback = void (*)(unsigned int event);

    static constexpr const char* kScriptName = "tovix_serial_test.script";
    // A mouse button press is this plus its message number.
    static constexpr unsigned kMouseEventBase = 10000000;

    CTovixSerialTestDriver(bool jxb, RecordMode mode);
    ~CTovixSerialTestDriver() override;

    void setMode(RecordMode mode);
    RecordMode getMode() const { return m_mode; }
    int getEventCount() const;
    // Called with each expected event as it occurs; null clears it.
    void setEventCallback(EventCallback callback);
    // Passes over the next expected event; nothing when none is left.
    void skip();
    std::deque<unsigned int> getSkipped() const;

protected:
    static void ProcessCommand(CTovixSerialTestDriver* driver, unsigned int event);
    static void LowLevelKeyboardProc(UINT message, WPARAM virtualKey);
    static void LowLevelMouseProc(UINT message);

private:
    void CloseScript();

    RecordMode m_mode = kCheckMode;
    std::FILE* m_script = nullptr;
    std::deque<unsigned int> m_events;
    std::deque<unsigned int> m_skipped;
    std::unique_ptr<ApplicationInputFilter> m_hooks;
    EventCallback m_callback = nullptr;

    static std::recursive_mutex m_lock;
    static CTovixSerialTestDriver* m_live;
};
