/*
 * Runs the polling thread and turns its replies into actions. TechboardDataThread requests a reply
 * under the polling mutex and decodes it with the mutex released; DecodeReply compares counters to
 * see which part is new and passes encoder, slider and key changes on to Interpreter. Interpreter
 * looks the control up in the action map and posts the matching action. Other threads keep the
 * board to themselves by holding the same mutex between SuspendPolling and ResumePolling, which
 * must be called on one thread.
 */
#include "console/TovixSerialDriver.h"

#include "commonui/ButtonAction.h"
#include "commonui/LocalizedText.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleTiming.h"
#include "console/ConsoleUtility.h"
#include "platform/TickCount.h"
#include "platform/gui/SyntheticInput.h"

#include <cstdlib>
#include <system_error>

namespace {

// Compared with the repeat count. Count 2 comes after 500 ms and later ones 50 ms apart, so 300
// means a key held for at least 500 + 298 * 50 ms, or 15.4 seconds.
constexpr int kTovixStuckRepeat = 300;
constexpr uint8_t kTovixKeyDown = 0x40;
constexpr uint32_t kTovixRepeatDelay = 500;
constexpr uint32_t kTovixRepeatInterval = 50;
constexpr int kTovixHideThumbnail = 228;
constexpr int kTovix4DMode = 13;
// Positions are single bytes. Recentring outside 50 to 200 keeps them clear of the ends, where a
// wrap from 255 to 1 would read as 254 steps back.
constexpr uint8_t kTovixEncoderLow = 50;
constexpr uint8_t kTovixEncoderHigh = 200;
constexpr uint8_t kTovixEncoderCentre = 128;

} // namespace

// What the polling thread keeps from one reply to the next.
struct CTovixSerialDriver::PollDecoder {
    explicit PollDecoder(int encoders) : encoders(encoders) {}

    // Fixed for the life of the thread, as it sets where each field of the reply lies.
    const int encoders;
    uint8_t lastEncoderCounter = 255;
    uint8_t lastTgcCounter = 255;
    uint8_t lastKeySequence = 255;
    // Has bit 0x40 clear, so no pressed key can equal it before one has been recorded.
    uint8_t lastPressedKey = 0xAA;
    unsigned repeatCount = 0;
    // The key repeat's one-shot timer, on the tick counter.
    bool timerArmed = false;
    uint32_t timerStart = 0;
    uint32_t timerPeriod = 0;

    void arm(uint32_t period)
    {
        timerArmed = true;
        timerStart = TickCount::Now();
        timerPeriod = period;
    }
    // Stays true once the period has passed, until arm starts a new one. Before the first key
    // change nothing is armed and nothing can repeat.
    bool expired() const { return timerArmed && TickCount::Now() - timerStart >= timerPeriod; }
};

// Returns 1 when polling runs, including when it was running already or only suspended. A new
// thread needs an open port, a board in the application section with FPGA and a good FPGA status.
int CTovixSerialDriver::StartPolling()
{
    if (m_pollingState == kRunning)
        return 1;
    if (m_pollingState == kSuspended) {
        ResumePolling();
        return 1;
    }
    if (!IsOpen() || ReadSection() != m_applicationWithFpga || !ReadFPGAStatus()) {
        CONSOLE_LOG(LOG_ERROR)(L"Invalid Console Status - Cannot Start Polling");
        return 0;
    }
    m_stop = 0;
    try {
        // Set before the thread exists, since the thread clears it on ending and a later store
        // here could undo that.
        m_threadRunning = true;
        m_pollingThread = std::thread([this] { InvokeTechboardDataThread(this); });
    } catch (const std::system_error&) {
        m_threadRunning = false;
        CONSOLE_LOG(LOG_ERROR)(L"Failed to start polling thread");
        return 0;
    }
    m_pollingState = kRunning;
    return 1;
}

// Waits for a request in progress to end, then keeps the mutex, so the thread blocks at its next
// lock. Without a thread there is nothing to hold off.
void CTovixSerialDriver::SuspendPolling()
{
    if (m_pollingState == kNoThread)
        return;
    m_pollingMutex.lock(-1);
    m_pollingState = kSuspended;
}

void CTovixSerialDriver::ResumePolling()
{
    if (m_pollingState == kNoThread)
        return;
    m_pollingState = kRunning;
    // Unlocks until unlock returns false, so one call undoes several nested SuspendPolling calls.
    while (m_pollingMutex.unlock()) {
    }
}

void CTovixSerialDriver::ClosePolling()
{
    if (!m_pollingThread.joinable())
        return;
    // The flag goes up before the mutex is released, so a thread that was held off ends after at
    // most one more request. Must not be called on the polling thread, which cannot join itself.
    m_stop = 1;
    ResumePolling();
    // The thread posts to the interpreter window and reads the maps: it must
    // have ended before either goes, however long its last request takes.
    m_pollingThread.join();
    m_pollingState = kNoThread;
}

unsigned CTovixSerialDriver::InvokeTechboardDataThread(void* driver)
{
    return static_cast<CTovixSerialDriver*>(driver)->TechboardDataThread();
}

unsigned CTovixSerialDriver::TechboardDataThread()
{
    PollDecoder decoder(m_encoderCount);
    unsigned char reply[255] = {};
    while (!m_stop) {
        if (!m_pollingMutex.lock(-1))
            break;
        const int received = RequestTBData(reply);
        m_pollingMutex.unlock();
        while (m_pollingMutex.unlock())
            ConsoleTiming::Sleep(1);
        // Sleeping without the mutex gives waiting threads their chance to take it.
        ConsoleTiming::Sleep(10);
        if (received)
            DecodeReply(decoder, reply);
    }
    m_threadRunning = false;
    return 0;
}

// With e encoders the reply holds the encoder counter at 0, positions from 1, the slider counter
// at e + 1, eight sliders from e + 2, the key byte count at e + 10, then sequence and key. For e =
// 11 those are 12, 13 to 20, 21, 22 and 23. The counters are tested for change, not order, so
// wrapping does no harm.
void CTovixSerialDriver::DecodeReply(PollDecoder& decoder, const unsigned char* reply)
{
    const int e = decoder.encoders;
    if (reply[0] != decoder.lastEncoderCounter) {
        decoder.lastEncoderCounter = reply[0];
        OnOEDataChange(reply + 1);
    }
    if (reply[e + 1] != decoder.lastTgcCounter) {
        decoder.lastTgcCounter = reply[e + 1];
        for (int i = 0; i < 8; ++i)
            m_tgc[static_cast<std::size_t>(i)].store(reply[e + 2 + i], std::memory_order_relaxed);
        // Posted after all eight values are stored, so a handler that calls GetTGC finds the new
        // ones.
        Interpreter("TGC", 0);
    }
    // The reply is e + 13 bytes long: whatever its count byte says, only the
    // key pairs inside it are read.
    const int replyLength = e + 13;
    const int keyBytes = reply[e + 10];
    if (reply[e + 11] != decoder.lastKeySequence) {
        decoder.repeatCount = 1;
        for (int i = 0; i < keyBytes && e + 12 + i < replyLength; i += 2) {
            decoder.lastKeySequence = reply[e + 11 + i];
            const uint8_t key = reply[e + 12 + i];
            OnKEYDataChange(1, key);
            const bool lastPair = i + 2 >= keyBytes || e + 14 + i >= replyLength;
            // A release leaves lastPressedKey alone; repeating stops because the current key byte
            // no longer has the down bit.
            if (lastPair && (key & kTovixKeyDown))
                decoder.lastPressedKey = key;
        }
        decoder.arm(kTovixRepeatDelay);
        return;
    }
    const uint8_t key = reply[e + 12];
    // The sequence is unchanged, so the key is still held. It first repeats after 500 ms with
    // count 2, then every 50 ms or so with 3, 4 and on.
    if ((key & kTovixKeyDown) && key == decoder.lastPressedKey && decoder.expired()) {
        ++decoder.repeatCount;
        OnKEYDataChange(decoder.repeatCount, key);
        decoder.arm(kTovixRepeatInterval);
    }
}

void CTovixSerialDriver::OnKEYDataChange(unsigned repeatCount, uint8_t key)
{
    const auto found = m_keyMap.find(key);
    if (found == m_keyMap.end()) {
        CONSOLE_LOG(LOG_ERROR)(L"No map exists for key with hex value 0x%02X", static_cast<unsigned>(key));
        return;
    }
    const std::string& name = found->second;
    // Tests for equality, so a held key is logged once and not on each later repeat.
    if (repeatCount == kTovixStuckRepeat)
        CONSOLE_LOG(LOG_WARN)(L"The button for %S appears to be stuck", name.c_str());
    // A key mapped to "NULL" is known but has no action, which spares it the error above.
    if (name == "NULL")
        return;
    // A first press acts for every mapped key. Repeats act only for Increase and Decrease keys and
    // for the measurement delete key, whose direction of 1 makes Interpreter take the Increment
    // entry instead of Push1.
    if (repeatCount <= 1)
        Interpreter(name, 0);
    else if (IsTovixToggleSwitch(name))
        Interpreter(name, 0);
    else if (IsMMTDeleteKey(name))
        Interpreter(name, 1);
}

// Passes on the signed step since the last reading: 128 to 131 gives 3, and 131 to 129 gives -2.
// The new position is stored even for an unmapped encoder, so its error is logged once per change.
void CTovixSerialDriver::OnOEDataChange(const unsigned char* positions)
{
    bool outOfRange = false;
    for (int index = 0; index < m_encoderCount; ++index) {
        const uint8_t position = positions[index];
        uint8_t& previous = m_previousEncoders[static_cast<std::size_t>(index)];
        if (position != previous) {
            const auto found = m_encoderMap.find(static_cast<uint8_t>(index));
            if (found == m_encoderMap.end())
                CONSOLE_LOG(LOG_ERROR)(L"No map exists for encoder index %02d", index);
            else
                Interpreter(found->second, static_cast<int>(position) - static_cast<int>(previous));
            previous = position;
        }
        if (previous < kTovixEncoderLow || previous > kTovixEncoderHigh)
            outOfRange = true;
    }
    if (outOfRange) {
        // A request of its own: it waits for the requests of other threads.
        m_pollingMutex.lock(-1);
        ResetOpticalEncoders();
        m_pollingMutex.unlock();
        // Has to go with the reset: with 201 still stored, a next reading of 128 would look like a
        // turn of -73.
        m_previousEncoders.fill(kTovixEncoderCentre);
    }
}

// Carries out one control. The sign of direction chooses the action and its size becomes the
// count; key presses usually pass 0. The tests run in order and the first that takes the input
// ends the call. Returns false for an unknown control or one without an action in the current
// modes.
bool CTovixSerialDriver::Interpreter(const std::string& control, int direction)
{
    const auto found = m_actionMap.find(control);
    if (found == m_actionMap.end())
        return false;
    ConsoleState& state = *found->second;
    // In the tutorial a control explains itself and lights up, but its action is not carried out.
    if (utilsOrvena::m_hwndTutorial) {
        m_consoleKeySignal(GetStr(state.m_tutorialName.c_str()).str(), GetStr(state.m_tutorialText.c_str()).str());
        LEDCommand allOff{"All LEDs", 0};
        SetLED(&allOff, 1);
        LEDCommand own{control, 1};
        SetLED(&own, 1);
        return true;
    }
    if (control.find("LCD Encoder ") != std::string::npos && control.find("Print ") != std::string::npos)
        ConsoleUtility::PostZoneAction(kTovixHideThumbnail, 0, 1);
    const int mode = ConsoleUtility::GetModeID();
    const int user = ConsoleUtility::GetUserMode();
    // An input that closes a popup is used up by it and does not reach the control's action.
    if (state.m_closePopup && utilsOrvena::ClosePopups(nullptr))
        return true;
    if (mode != kTovix4DMode && state.m_deleteKey && utilsOrvena::FindPopupWindow(nullptr)) {
        SendDeleteKey();
        return true;
    }
    if (state.m_knob >= 0) {
        // A knob event carries the direction but not the number of steps; a direction of 0 counts
        // as down.
        ConsoleUtility::PostKnobEvent(state.m_knob, direction > 0 ? 1 : 0);
        return true;
    }
    const ButtonAction* action = state.FindLEDState(imagingMode(mode), UserMode(user)).GetAction();
    if (!action)
        return false;
    // Push1 applies when neither the direction nor the control's own m_change has a sign. The
    // increment test comes first, so a positive m_change wins over a negative direction.
    const ActionInfo* entry = &action->Push1;
    if (direction > 0 || state.m_change > 0)
        entry = &action->Increment;
    else if (direction < 0 || state.m_change < 0)
        entry = &action->Decrement;
    // A step of -3 posts the Decrement entry with a count of 3. Application actions are posted
    // without the count.
    const int count = std::abs(direction);
    switch (static_cast<int>(entry->actionType)) {
    case 0: ConsoleUtility::PostApplicationAction(entry->action, entry->actionParam); break;
    case 1: ConsoleUtility::PostZoneAction(entry->action, entry->actionParam, count); break;
    case 8: ConsoleUtility::PostStrategyAction(entry->action, entry->actionParam, count); break;
    default: break;
    }
    return true;
}
