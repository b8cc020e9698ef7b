#include "dravel/quarroconsole.h"

#include "dravel/ConsoleEventDecoder.h"
#include "dravel/ConsoleRequests.h"

#include "console/ConsoleTiming.h"
#include "console/TouchSerialDriver.h"

namespace dravel_quarro {

constexpr unsigned char kEncoderReset = 0x85;
constexpr unsigned char kStartPattern = 2;
constexpr int kKeyBlock = 6;
constexpr int kShortestReport = 9;
constexpr int kBacklightOn = 4;

} // namespace dravel_quarro

quarroconsole::quarroconsole()
    : m_touchBoard(CTouchSerialDriver::GetInstance())
{
}

quarroconsole::~quarroconsole()
{
    stopPolling();
    CTouchSerialDriver::DestroyInstance();
}

bool quarroconsole::connect()
{
    using namespace dravel_quarro;
    if (m_touchBoard->FindTouchscreen() != kBoardType) {
        dravel_requests::Print(dravel_requests::kWrongTouchscreen);
        return false;
    }
    m_touchBoard->UseDefaultTimers();
    m_touchBoard->SpecialLedCmd(&kStartPattern, 1);
    m_touchBoard->EncoderCmd(&kEncoderReset, 1);
    startPolling();
    return true;
}

bool quarroconsole::isConnected()
{
    return m_touchBoard->IsOpen();
}

bool quarroconsole::disconnect()
{
    return m_touchBoard->Close();
}

void quarroconsole::initLEDs()
{
    m_touchBoard->InitRegisters();
}

bool quarroconsole::setAllLEDs(int pattern)
{
    const unsigned char byte = static_cast<unsigned char>(pattern);
    return m_touchBoard->SpecialLedCmd(&byte, 1);
}

bool quarroconsole::setBacklight(int mode)
{
    return m_touchBoard->SetBacklight(mode == dravel_quarro::kBacklightOn ? 255 : 0);
}

bool quarroconsole::setLEDByIndex(int index, int value)
{
    // The board lights an LED half at 0x80: 0 is both dark, 1 both lit.
    static constexpr unsigned char kHalves[4][2] = {{0, 0}, {0x80, 0x80}, {0x80, 0}, {0, 0x80}};
    if (value < 0 || value > 3)
        return false;
    const unsigned short words[2] = {
        static_cast<unsigned short>(((index & 0xFF) << 8) + kHalves[value][0]),
        static_cast<unsigned short>((((index + 1) & 0xFF) << 8) + kHalves[value][1]),
    };
    return m_touchBoard->LEDCommand(words, 2);
}

int quarroconsole::pollLoop()
{
    using namespace dravel_quarro;
    if (m_touchBoard->Transmit(dravel_requests::TouchPolling()).GetStatus() != 0)
        return 0;
    ConsoleEventDecoder decoder([this](int kind, const void* data, int size, int value) {
        emit(kind, data, size, value);
    });
    const TXSERIAL request = dravel_requests::KeyReport();
    int repeatCount = 0;
    while (!stopRequested()) {
        ConsoleTiming::Sleep(10);
        const CTouchSerial::CCmdResult reply = m_touchBoard->Transmit(request);
        if (reply.GetStatus() != 0 || reply.GetLength() < kShortestReport)
            continue;
        const unsigned char* report = reply.GetData();
        if (decoder.Encoders(report, kEncoderCount))
            m_touchBoard->EncoderCmd(&kEncoderReset, 1);
        if (hasCallback() && report[0] != 0) {
            unsigned char position[3] = {};
            m_touchBoard->GetTSCoordinates(position);
            decoder.Touch(position);
        }
        const ConsoleEventDecoder::KeyScan keys =
            decoder.Keys(report + kKeyBlock, static_cast<std::size_t>(reply.GetLength() - kKeyBlock), true);
        if (keys.fresh) {
            repeatCount = 0;
        } else if (keys.heldKey >= 0) {
            if (repeatCount < kRepeatPasses) {
                ++repeatCount;
            } else {
                const int code = keys.heldKey & 0x3F;
                emit(KeyEvent, &code, 4, 1);
            }
        }
    }
    return 0;
}
