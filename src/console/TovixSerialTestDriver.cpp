#include "console/TovixSerialTestDriver.h"

#include "platform/SystemSounds.h"
#include "platform/gui/ApplicationInputFilter.h"
#include "platform/gui/InputMessages.h"

#include <cstdlib>
#include <set>

namespace {

constexpr unsigned kInformationBeep = 0x40;
// The longest script line read at once.
constexpr int kScriptLineLength = 255;

} // namespace

std::recursive_mutex CTovixSerialTestDriver::m_lock;
CTovixSerialTestDriver* CTovixSerialTestDriver::m_live = nullptr;

CTovixSerialTestDriver::CTovixSerialTestDriver(bool jxb, RecordMode mode)
    : CTovixSerialDriver(jxb)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_live = this;
    }
    setMode(mode);
    m_hooks = std::make_unique<ApplicationInputFilter>([](UINT message, WPARAM key) {
        if (message == WM_KEYDOWN || message == WM_KEYUP)
            LowLevelKeyboardProc(message, key);
        else
            LowLevelMouseProc(message);
    });
    Connect();
}

CTovixSerialTestDriver::~CTovixSerialTestDriver()
{
    // The polling thread calls into this part of the driver and takes its
    // lock: it ends before either goes.
    ClosePolling();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_hooks.reset();
    if (m_script && m_mode == kRecordMode) {
        std::set<unsigned int> written;
        for (unsigned int event : m_events)
            if (written.insert(event).second)
                std::fprintf(m_script, "%u\n", event);
    }
    CloseScript();
    if (m_live == this)
        m_live = nullptr;
}

void CTovixSerialTestDriver::CloseScript()
{
    if (m_script)
        std::fclose(m_script);
    m_script = nullptr;
}

void CTovixSerialTestDriver::setMode(RecordMode mode)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_mode = mode;
    CloseScript();
    if (mode != kCheckMode) {
        m_script = std::fopen(kScriptName, "w");
        return;
    }
    std::FILE* script = std::fopen(kScriptName, "r");
    if (!script)
        return;
    char line[kScriptLineLength] = {};
    while (std::fgets(line, kScriptLineLength, script))
        m_events.push_back(static_cast<unsigned int>(std::strtol(line, nullptr, 10)));
    std::fclose(script);
}

int CTovixSerialTestDriver::getEventCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return static_cast<int>(m_events.size());
}

void CTovixSerialTestDriver::setEventCallback(EventCallback callback)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_callback = callback;
}

void CTovixSerialTestDriver::skip()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_events.empty())
        return;
    m_skipped.push_back(m_events.front());
    m_events.pop_front();
}

std::deque<unsigned int> CTovixSerialTestDriver::getSkipped() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_skipped;
}

void CTovixSerialTestDriver::ProcessCommand(CTovixSerialTestDriver* driver, unsigned int event)
{
    if (!driver)
        return;
    if (driver->m_mode == kRecordMode) {
        driver->m_events.push_back(event);
        return;
    }
    if (driver->m_mode != kCheckMode)
        return;
    // Once the script is played through, every further event is unexpected.
    if (driver->m_events.empty() || driver->m_events.front() != event) {
        platform::MessageBeep(kInformationBeep);
        return;
    }
    driver->m_events.pop_front();
    if (driver->m_callback)
        driver->m_callback(event);
}

void CTovixSerialTestDriver::LowLevelKeyboardProc(UINT, WPARAM virtualKey)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    ProcessCommand(m_live, static_cast<unsigned int>(virtualKey));
}

void CTovixSerialTestDriver::LowLevelMouseProc(UINT message)
{
    if (message != WM_LBUTTONDOWN && message != WM_RBUTTONDOWN)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    ProcessCommand(m_live, kMouseEventBase + message);
}
