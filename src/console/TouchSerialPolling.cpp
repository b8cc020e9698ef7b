#include "console/TouchSerial.h"

#include "console/ConsoleConnection.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleTiming.h"
#include "platform/Window.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace {

constexpr int kPollEncoders = 5;
constexpr unsigned char kPollCentre = 128;
constexpr unsigned char kPollRecentre = 0x85;
constexpr int kPollRepeatDelay = 15;
constexpr unsigned char kPollHeldKey = 0x40;

} // namespace

struct CTouchSerial::PollState {
    unsigned char encoderStamp = 255;
    unsigned char keyStamp = 255;
    unsigned char positions[kPollEncoders] = {kPollCentre, kPollCentre, kPollCentre, kPollCentre, kPollCentre};
    unsigned char lastKey = 170;
    int repeatCounter = 0;
    int repeatCount = 0;
};

int CTouchSerial::EnableTouchPolling(HWND window)
{
    CONSOLE_LOG(LOG_INFO)(L"Starting touch screen polling thread...");
    DisableTouchPolling();
    m_polling.stop = false;
    m_polling.interval = 10;
    m_polling.window = window;
    m_polling.owner = this;
    m_link->SetMessaging(window);
    {
        std::lock_guard<std::mutex> guard(m_pollingMutex);
        m_pollingDone = false;
    }
    m_pollingThread = std::thread(&CTouchSerial::TouchThread, &m_polling);
    return 0;
}

int CTouchSerial::DisableTouchPolling()
{
    if (!m_pollingThread.joinable())
        return 0;
    CONSOLE_LOG(LOG_INFO)(L"Stopping the touch screen polling thread...");
    // The thread stops first: a poll in its reply wait holds the board lock.
    StopPollingThread();
    DisableTouchScreen();
    m_link->SetMessaging(nullptr);
    return 0;
}

// Sets the stop flag and wakes the thread from its sleep or its reply wait
// until it has ended, so that it never outlives the object.
void CTouchSerial::StopPollingThread()
{
    if (!m_pollingThread.joinable())
        return;
    m_polling.stop = true;
    {
        std::unique_lock<std::mutex> guard(m_pollingMutex);
        while (!m_pollingDone) {
            m_pollingWake.notify_all();
            m_link->FlushAcknowledgeQueue();
            m_pollingWake.wait_for(guard, std::chrono::milliseconds(1));
        }
    }
    m_pollingThread.join();
}

bool CTouchSerial::SleepInterval()
{
    std::unique_lock<std::mutex> guard(m_pollingMutex);
    m_pollingWake.wait_for(guard, std::chrono::milliseconds(ConsoleTiming::Scaled(m_polling.interval)),
                           [this] { return m_polling.stop.load(); });
    return !m_polling.stop;
}

void CTouchSerial::TouchThread(PollingRecord* record)
{
    CTouchSerial& self = *record->owner;
    CONSOLE_LOG(LOG_INFO)(L"The touch screen polling thread has started.");
    TXSERIAL reporting;
    reporting.Cmd = 100;
    reporting.timeout = 1000;
    reporting.AckCmd = 155;
    if (self.Transmit(reporting).Failed()) {
        CONSOLE_LOG(LOG_INFO)(L"The touch screen polling thread has stopped.");
    } else if (!self.hasFPGA()) {
        CONSOLE_LOG(LOG_INFO)(L"WQZ console: touch screen polling thread not necessary.");
    } else {
        PollState state;
        while (self.SleepInterval()) {
            TXSERIAL poll;
            poll.Cmd = 36;
            poll.timeout = 1000;
            poll.getdata = true;
            poll.AckCmd = 219;
            poll.NumRxByte = 255;
            const CCmdResult reply = self.Transmit(poll);
            if (record->stop)
                break;
            self.Poll(state, reply);
        }
        CONSOLE_LOG(LOG_INFO)(L"The touch screen polling thread has stopped.");
    }
    std::lock_guard<std::mutex> guard(self.m_pollingMutex);
    self.m_pollingDone = true;
    self.m_pollingWake.notify_all();
}

void CTouchSerial::Poll(PollState& state, const CCmdResult& reply)
{
    if (reply.Failed()) {
        CONSOLE_LOG(LOG_ERROR)(L"Touch Serial Thread - Polling transmit/receive unsuccessful");
        return;
    }
    const int length = reply.GetLength();
    const unsigned char* b = reply.GetData();
    if (length < 9) {
        CONSOLE_LOG(LOG_ERROR)(L"Touch Serial Thread - Polling insufficient amount of data received (%d bytes)", length);
        return;
    }
    HWND window = m_polling.window;
    if (b[0] != state.encoderStamp) {
        state.encoderStamp = b[0];
        for (int i = 0; i < kPollEncoders; ++i) {
            if (b[1 + i] == state.positions[i])
                continue;
            platform::postMessage(window, kEncoderMessage, static_cast<WPARAM>(i), b[1 + i] > state.positions[i] ? 1 : 0);
            state.positions[i] = b[1 + i];
        }
        const bool outside = std::any_of(std::begin(state.positions), std::end(state.positions),
                                         [](unsigned char p) { return p < 50 || p > 200; });
        if (outside) {
            EncoderCmd(&kPollRecentre, 1);
            std::fill(std::begin(state.positions), std::end(state.positions), kPollCentre);
        }
    }
    if (b[7] != state.keyStamp) {
        state.repeatCount = 1;
        state.repeatCounter = 0;
        const int n = b[6];
        if (length < n + 7) {
            CONSOLE_LOG(LOG_ERROR)(
                L"Touch Serial Thread - Polling insufficient amount of data received (expected %d bytes, got %d bytes)",
                n + 7, length);
            return;
        }
        // Only whole key pairs that the reply holds are read.
        for (int k = 0; 2 * k < n && 8 + 2 * k < length; ++k) {
            state.keyStamp = b[7 + 2 * k];
            platform::postMessage(window, kKeyMessage, 1, b[8 + 2 * k]);
            if (2 * k + 2 >= n && (b[8 + 2 * k] & kPollHeldKey))
                state.lastKey = b[8 + 2 * k];
        }
    } else if ((b[8] & kPollHeldKey) && b[8] == state.lastKey) {
        if (state.repeatCounter >= kPollRepeatDelay) {
            ++state.repeatCount;
            platform::postMessage(window, kKeyMessage, static_cast<WPARAM>(state.repeatCount), b[8]);
        } else {
            ++state.repeatCounter;
        }
    }
}
