/*
 * Keeps m_ledImage, a 256-byte mirror of the board's LEDs, and sends the board the differences.
 * Single controls go through SetLED, which turns names into image bytes with m_ledMap; whole-board
 * patterns go through SpecialLEDCommand, which rewrites the mirror. SetLEDs and UpdateLEDState
 * derive the wanted states from the action map and the current imaging and user modes. Both
 * sending routes take the polling mutex, so an LED request cannot split a poll from its reply.
 */
#include "console/TovixSerialDriver.h"

#include "console/ConsoleTiming.h"
#include "console/ConsoleUtility.h"

#include <array>

namespace {

constexpr uint8_t kTovixLedOn = 0x80;

// The steps of the LEDFallIn and LEDFallOut sweeps; group n is at index n - 1. A name without an
// entry in the loaded LED map is skipped by SetLED.
const std::array<std::vector<std::string>, 8> kTovixLedGroups{{
    {"Acoustic Power Switch", "M Mode Label", "M Mode", "Increase Focus Depth"},
    {"Optimize Gain", "B Mode Switch", "Increase Depth", "Depth Label", "Print Capture 2", "Print Capture 3",
     "Focus Label"},
    {"Exam Management", "Research Mode", "Compound Mode", "Dual/Quad Mode", "Dual/Quad Label", "Increase Zoom",
     "Zoom Label", "Print Capture 1"},
    {"Select Probe", "CW Mode Label", "Report Worksheet", "Elasto Mode", "Power Doppler Mode", "Color Mode Switch",
     "Increase Frequency", "Frequency Label", "Update", "Freeze", "Delete Annotations"},
    {"Pictograms", "Increase Doppler Baseline", "System Setup Menu", "PW Mode Switch", "Angle Correct Switch",
     "Power Doppler Label", "Increase Color PRF", "Color Invert Label", "Select"},
    {"Doppler Baseline Label", "Annotate Arrow", "Increase Doppler PRF", "Doppler Invert", "Steer Left",
     "Increase Wall Filter", "Color PRF Label", "Measurements", "Annotate Text"},
    {"Doppler PRF Label", "Doppler Invert Label", "Steer Label", "Wall Filter Label", "Delete Measurement"},
    {"QTovix"},
}};

// Agrees with ApplyLedState for LEDs with even codes: state 2 lights the even bytes, state 1 the
// odd ones and state 3 both.
CTovixSerialDriver::TovixSpecialLEDCommand patternOfState(int state)
{
    switch (state) {
    case 1: return CTovixSerialDriver::kSecondLights;
    case 2: return CTovixSerialDriver::kFirstLights;
    case 3: return CTovixSerialDriver::kAllOn;
    default: return CTovixSerialDriver::kAllOff;
    }
}

} // namespace

// An LED owns the byte at its code and the one after it. Code 10 with state 1 gives byte 10 = 0
// and byte 11 = 0x80; state 2 gives the reverse, 3 lights both and other states clear both. The
// code must be below 255, which LoadLEDMap ensures.
void CTovixSerialDriver::ApplyLedState(std::array<uint8_t, kLedImageSize>& image, uint8_t code, int state) const
{
    image[code] = (state == 2 || state == 3) ? kTovixLedOn : 0;
    image[code + 1u] = (state == 1 || state == 3) ? kTovixLedOn : 0;
}

// Applies the commands in order to a copy of the image, so for a repeated LED the last one counts.
// Unknown names are skipped. Returns 1 without sending when nothing changes, which covers a null
// command list.
int CTovixSerialDriver::SetLED(LEDCommand* commands, UINT count)
{
    std::array<uint8_t, kLedImageSize> working = m_ledImage;
    for (UINT i = 0; commands && i < count; ++i) {
        const LEDCommand& command = commands[i];
        if (command.name == "All LEDs") {
            SpecialLEDCommand(patternOfState(command.state));
            // The pattern has already gone out and replaced the mirror, so the copy restarts from
            // it. Changes from earlier commands in the same call are dropped.
            working = m_ledImage;
            continue;
        }
        const auto found = m_ledMap.find(command.name);
        if (found == m_ledMap.end() || found->second.empty())
            continue;
        ApplyLedState(working, found->second[0], command.state);
        if (found->second.size() >= 2)
            ApplyLedState(working, found->second[1], command.state);
    }
    if (working == m_ledImage)
        return 1;
    std::vector<unsigned char> pairs;
    for (std::size_t index = 0; index < kLedImageSize; ++index)
        if (working[index] != m_ledImage[index]) {
            // The value comes before its index. An LED with code 10 going from state 0 to 3 gives
            // 0x80, 10, 0x80, 11, sent as two pairs.
            pairs.push_back(working[index]);
            pairs.push_back(static_cast<unsigned char>(index));
        }
    SuspendPolling();
    const int sent = SendLEDChanges(pairs.data(), static_cast<unsigned>(pairs.size() / 2));
    ResumePolling();
    // After a failed send the mirror keeps the old bytes, so the next SetLED finds the same
    // differences and sends them again.
    if (sent)
        m_ledImage = working;
    return sent;
}

// A control's second LED shows the same value as its own.
void CTovixSerialDriver::AddLEDCommand(std::vector<LEDCommand>& commands, ConsoleState& state, imagingMode mode,
                                       UserMode user)
{
    const int value = state.FindLEDState(mode, user).LedValue();
    commands.push_back({state.m_name, value});
    if (!state.m_secondLED.empty())
        commands.push_back({state.m_secondLED, value});
}

int CTovixSerialDriver::SetLEDs()
{
    if (utilsOrvena::m_hwndTutorial) {
        SpecialLEDCommand(kFirstLights);
        SetLED(nullptr, 0);
        return 1;
    }
    const imagingMode mode = imagingMode(ConsoleUtility::GetModeID());
    const UserMode user = UserMode(ConsoleUtility::GetUserMode());
    // "Select" gets state 2 by default. It stands first, so an action of that name in the map
    // overrides it.
    std::vector<LEDCommand> commands{{"Select", 2}};
    // The map runs in name order; where two controls drive the same LED, the later name decides.
    for (auto& [name, state] : m_actionMap)
        AddLEDCommand(commands, *state, mode, user);
    SetLED(commands.data(), static_cast<UINT>(commands.size()));
    return 1;
}

// Updates that arrive while the LEDs are held or the tutorial is open are dropped, not queued.
// Refresh makes up for the held ones by working out all the states afresh.
void CTovixSerialDriver::UpdateLEDState(const std::string& control)
{
    if (m_ledsHeld || utilsOrvena::m_hwndTutorial)
        return;
    const auto found = m_actionMap.find(control);
    if (found == m_actionMap.end())
        return;
    std::vector<LEDCommand> commands;
    AddLEDCommand(commands, *found->second, imagingMode(ConsoleUtility::GetModeID()),
                  UserMode(ConsoleUtility::GetUserMode()));
    SetLED(commands.data(), static_cast<UINT>(commands.size()));
}

// Blocks UpdateLEDState only; SetLED, SetLEDs and the special patterns still reach the board.
void CTovixSerialDriver::HoldLEDs()
{
    m_ledsHeld = true;
}

void CTovixSerialDriver::Refresh()
{
    m_ledsHeld = false;
    SetLEDs();
}

// Brings the mirror in line with the pattern before sending, so that a later SetLED compares
// against what the pattern lights.
int CTovixSerialDriver::SpecialLEDCommand(TovixSpecialLEDCommand pattern)
{
    for (std::size_t index = 0; index < kLedImageSize; ++index) {
        const bool even = index % 2 == 0;
        switch (pattern) {
        case kAllOff: m_ledImage[index] = 0; break;
        case kAllOn: m_ledImage[index] = kTovixLedOn; break;
        case kFirstLights: m_ledImage[index] = even ? kTovixLedOn : 0; break;
        case kSecondLights: m_ledImage[index] = even ? 0 : kTovixLedOn; break;
        // The start-up and shut-down patterns have no fixed image here, so the mirror stays as it
        // was.
        default: break;
        }
    }
    // Not between the polling thread's request and its reply.
    m_pollingMutex.lock(-1);
    const int sent = SendSpecialLEDPattern(pattern);
    m_pollingMutex.unlock();
    return sent;
}

// The waits add up to 450 ms. Ending on all off leaves the mirror at zero, a known base for the
// first SetLED.
void CTovixSerialDriver::InitLED()
{
    struct Step {
        TovixSpecialLEDCommand pattern;
        unsigned long waitMs;
    };
    for (const Step& step : {Step{kStartUp, 0}, Step{kFirstLights, 100}, Step{kAllOff, 50}, Step{kSecondLights, 100},
                             Step{kAllOff, 50}, Step{kAllOn, 100}, Step{kAllOff, 50}}) {
        SpecialLEDCommand(step.pattern);
        if (step.waitMs)
            ConsoleTiming::Sleep(step.waitMs);
    }
}

void CTovixSerialDriver::SetLedGroups(const std::vector<std::pair<int, int>>& groupStates)
{
    std::vector<LEDCommand> commands;
    for (const auto& [group, state] : groupStates) {
        // The sweeps pass numbers from -2 to 11 and rely on this test to drop those outside 1 to
        // 8.
        if (group < 1 || group > static_cast<int>(kTovixLedGroups.size()))
            continue;
        for (const std::string& name : kTovixLedGroups[static_cast<std::size_t>(group - 1)])
            commands.push_back({name, state});
    }
    SetLED(commands.data(), static_cast<UINT>(commands.size()));
    ConsoleTiming::Sleep(100);
}

// Each group runs through states 3, 2, 1 and 0 in successive steps of 100 ms, starting with group
// 1. Group 8 reaches state 1 at k = 10, so the closing all-off pattern darkens it.
void CTovixSerialDriver::LEDFallIn()
{
    SpecialLEDCommand(kAllOff);
    for (int k = 1; k <= 10; ++k)
        SetLedGroups({{k, 3}, {k - 1, 2}, {k - 2, 1}, {k - 3, 0}});
    SpecialLEDCommand(kAllOff);
}

// Runs from group 8 down to group 1, with the states rising 1, 2, 3 before going dark. Group 8 has
// them at k = 1 to 3 and is off at k = 4; group 1 reaches state 3 at k = 10 and is darkened by the
// last pattern.
void CTovixSerialDriver::LEDFallOut()
{
    SpecialLEDCommand(kAllOff);
    for (int k = 1; k <= 10; ++k)
        SetLedGroups({{9 - k, 1}, {10 - k, 2}, {11 - k, 3}, {12 - k, 0}});
    SpecialLEDCommand(kAllOff);
}
