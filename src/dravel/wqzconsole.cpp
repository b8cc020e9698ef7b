#include "dravel/wqzconsole.h"

#include "dravel/ConsoleEventDecoder.h"
#include "dravel/ConsoleRequests.h"

#include "console/ConsoleTiming.h"
#include "console/LEDCommand.h"
#include "console/TouchSerialDriver.h"
#include "console/TovixSerialDriver.h"
#include "platform/CodePage.h"
#include "platform/TickCount.h"
#include "sysutil/kvzPath.h"

#include <cstring>

namespace dravel_wqz {

constexpr int kReportSize = 255;
constexpr int kSliderCounter = 12;
constexpr int kFirstSlider = 13;
constexpr int kKeyBlock = 21;
constexpr uint32_t kRepeatDelay = 500;
constexpr uint32_t kRepeatPeriod = 50;
constexpr int kBacklightOn = 4;

// The key repeat's one-shot timer on the tick counter; its periods follow
// the console's time scale.
struct RepeatTimer {
    bool armed = false;
    uint32_t start = 0;
    uint32_t period = 0;

    void arm(uint32_t milliseconds)
    {
        armed = true;
        start = TickCount::Now();
        period = static_cast<uint32_t>(ConsoleTiming::Scaled(milliseconds));
    }
    bool expired() const { return armed && TickCount::Now() - start >= period; }
};

} // namespace dravel_wqz

wqzconsole::wqzconsole() = default;

wqzconsole::~wqzconsole()
{
    stopPolling();
    m_techboard.reset();
    CTouchSerialDriver::DestroyInstance();
}

bool wqzconsole::connect()
{
    using namespace dravel_requests;
    if (!m_techboard || !m_touchBoard) {
        // No firmware folder was given: there is no driver to connect.
        Print("Failed to connect to serial driver ...\n");
        return false;
    }
    if (m_touchBoard->FindTouchscreen() != kTouchBoardType)
        Print(kWrongTouchscreen);
    m_touchBoard->UseDefaultTimers();
    if (!m_techboard->Connect()) {
        Print("Failed to connect to serial driver ...\n");
        return false;
    }
    // The driver polls the board on a thread of its own, and replies are
    // matched by their code: two pollers would take each other's reports.
    m_techboard->ClosePolling();
    if (!startPolling()) {
        Print("Failed to start polling ...\n");
        return false;
    }
    return true;
}

bool wqzconsole::isConnected()
{
    return m_techboard && m_techboard->IsOpened() != 0;
}

bool wqzconsole::disconnect()
{
    if (m_techboard)
        m_techboard->Close();
    return true;
}

void wqzconsole::setFirmwarePath(const std::string& path)
{
    const std::wstring folder = platform::cp1252ToWide(path);
    kvzPath::setPath(kvzPath::Firmware, folder);
    kvzPath::setPath(kvzPath::Settings, folder);
    // A second folder makes a new driver: the loop must not read the old one.
    stopPolling();
    m_techboard = std::make_unique<CTovixSerialDriver>(false);
    m_touchBoard = CTouchSerialDriver::GetInstance();
}

void wqzconsole::initLEDs()
{
    if (m_techboard)
        m_techboard->InitLED();
}

bool wqzconsole::setAllLEDs(int pattern)
{
    return m_techboard &&
           m_techboard->SpecialLEDCommand(static_cast<CTovixSerialDriver::TovixSpecialLEDCommand>(pattern)) != 0;
}

bool wqzconsole::setBacklight(int mode)
{
    return m_touchBoard && m_touchBoard->TurnBacklightOn(mode == dravel_wqz::kBacklightOn);
}

bool wqzconsole::setLEDByName(std::string name, int value)
{
    if (!m_techboard)
        return false;
    // The console library's states: 1 the second light, 2 the first, 3 both.
    static constexpr int kStates[4] = {0, 3, 2, 1};
    LEDCommand command{std::move(name), value >= 0 && value <= 3 ? kStates[value] : 0};
    return m_techboard->SetLED(&command, 1) != 0;
}

void wqzconsole::getTgc(unsigned char* out)
{
    if (!out)
        return;
    for (std::size_t i = 0; i < m_tgcValues.size(); ++i)
        out[i] = m_tgcValues[i].load(std::memory_order_relaxed);
}

void wqzconsole::Sliders(const unsigned char* report)
{
    using namespace dravel_wqz;
    if (report[kSliderCounter] == m_lastSliderCounter)
        return;
    m_lastSliderCounter = report[kSliderCounter];
    unsigned char positions[8];
    for (std::size_t i = 0; i < m_tgcValues.size(); ++i) {
        positions[i] = report[kFirstSlider + static_cast<int>(i)];
        m_tgcValues[i].store(positions[i], std::memory_order_relaxed);
    }
    emit(TgcEvent, positions, 8, 0);
}

int wqzconsole::pollLoop()
{
    using namespace dravel_wqz;
    if (!m_techboard || !m_touchBoard)
        return 0;
    ConsoleEventDecoder decoder([this](int kind, const void* data, int size, int value) {
        emit(kind, data, size, value);
    });
    RepeatTimer repeat;
    const TXSERIAL touchPolling = dravel_requests::TouchPolling();
    m_touchBoard->Transmit(touchPolling);
    unsigned char report[kReportSize] = {};
    while (!stopRequested()) {
        commandLock().lock(-1);
        const bool arrived = m_techboard->RequestTBData(report) != 0;
        ConsoleTiming::Sleep(10);
        if (m_touchBoard->Transmit(touchPolling).GetStatus() == 0) {
            unsigned char position[3] = {};
            m_touchBoard->GetTSCoordinates(position);
            decoder.Touch(position);
        }
        while (commandLock().unlock())
            ConsoleTiming::Sleep(1);
        ConsoleTiming::Sleep(10);
        if (!arrived || consoleType() != 2)
            continue;
        if (decoder.Encoders(report, kEncoderCount))
            m_techboard->ResetOpticalEncoders();
        Sliders(report);
        const ConsoleEventDecoder::KeyScan keys =
            decoder.Keys(report + kKeyBlock, static_cast<std::size_t>(kReportSize - kKeyBlock), false);
        if (keys.fresh) {
            repeat.arm(kRepeatDelay);
        } else if (keys.heldKey >= 0 && repeat.expired()) {
            const int code = keys.heldKey & 0x3F;
            emit(KeyEvent, &code, 4, 1);
            repeat.arm(kRepeatPeriod);
        }
    }
    return 0;
}
