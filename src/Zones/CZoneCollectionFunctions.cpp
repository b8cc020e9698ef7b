/*
 * Carries out the commands whose table rows are marked as functions, which DoCommand passes to
 * PerformFunction. Apart from the wheel turn, a handler first compares the current mode with those
 * it serves and declines with false elsewhere. The work is then done through a zone found by name,
 * through the mode variables, or by a message posted to a window.
 */
#include "Zones/CZoneCollection.h"

#include "Presets/CModeVariableCollection.h"
#include "Zones/CZoneString.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/TopLevelWindows.h"

#include <algorithm>

int CZoneCollection::ModeID() const
{
    // The -1 matches none of the mode lists, so without mode variables the handlers that test the
    // mode decline.
    return CZone::m_modevariables ? static_cast<int>(CZone::m_modevariables->GetModeID()) : -1;
}

bool CZoneCollection::PerformFunction(int action, long value)
{
    (void)value;
    switch (action) {
    case 289: // "Toggle Power Doppler"
    case 335: // "Toggle Velocity Color"
        return ToggleColorMode(action);
    case 291: // "GoTo Triplex (B/C)"
        return GoToActive(false, {4, 14});
    case 292: // "GoTo PW Mono (PW only)"
        return GoToActive(true, {3, 4, 11, 14});
    case 293: // "Research Param Inc"
        return TurnWheel(120);
    case 294: // "Research Param Dec"
        return TurnWheel(-120);
    case 393: // "Contrast Flash Freeze"
        return ToggleFlashFreeze();
    default:
        return false;
    }
}

bool CZoneCollection::ToggleColorMode(int action)
{
    const int mode = ModeID();
    if (!std::ranges::count(std::initializer_list<int>{2, 4, 9, 12, 14, 15}, mode))
        return false;
    auto* zone = dynamic_cast<CZoneString*>(FindName(L"Optimization Color Mode"));
    if (!zone)
        return false;
    const std::wstring preferred = action == 289 ? L"Method Power" : L"Method Color";
    const std::wstring other = action == 289 ? L"Method Color" : L"Method Power";
    // Action 289 with "Method Power" current switches to "Method Color"; with any other text it
    // switches to "Method Power". Action 335 does the reverse.
    const std::wstring current = zone->GetStringVariable("String value", L"");
    zone->SetString(current == preferred ? other.c_str() : preferred.c_str());
    return true;
}

bool CZoneCollection::GoToActive(bool value, std::initializer_list<int> modes)
{
    if (!std::ranges::count(modes, ModeID()))
        return false;
    CZone* zone = FindName(L"Active");
    if (!zone)
        return false;
    // The number zone keeps the part as an integer, 0 or 1.
    if (!zone->UpdateVariable("Value (req)", value, nullptr))
        zone->UpdateVariable("Value (req)", value ? 1 : 0, nullptr);
    return true;
}

bool CZoneCollection::ToggleFlashFreeze()
{
    constexpr int contrastMode = 24;
    // This test also covers the null case: ModeID gives -1 without mode variables, so the pointer
    // used below is set.
    if (ModeID() != contrastMode)
        return false;
    const char* id = "contrast-flash freeze image";
    const int current = CZone::m_modevariables->GetIntVariable(id, 0);
    CZone::m_modevariables->SetVariable(id, current == 0 ? 1 : 0, nullptr, CVariableCollection::UPDATE_SEND);
    return true;
}

bool CZoneCollection::TurnWheel(int delta)
{
    // The turn goes to our own window under the cursor, as the wheel would
    // send it; nothing is injected into the system's input.
    const POINT cursor = platform::gui::lastCursorPos();
    if (CWnd* window = WindowFromPoint(cursor)) {
        // The turn belongs in the high word. -120 becomes 0xFF88 as 16 bits and then 0xFF880000;
        // without the unsigned step its sign would spread into the bits above.
        const WPARAM turn = static_cast<WPARAM>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16;
        const LPARAM where = static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(cursor.y)) << 16) |
                                                 static_cast<uint16_t>(cursor.x));
        window->PostMessage(WM_MOUSEWHEEL, turn, where);
    }
    return false;
}
