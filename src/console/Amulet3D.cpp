/*
 * Sets up a 3-D acquisition on the LCD and handles the button presses and knob turns of the 3-D
 * tabs. The host's probe decides between two layouts: with a motor, 3D/4D buttons whose values
 * come from mode variables; without one, freehand buttons whose values live in the profile.
 * Load3DInitPage lays out the buttons, and the press and knob handlers then edit the current body
 * page in place, so they depend on the slots the layout assigned. m_bodyPage counts from 1, hence
 * the subtraction wherever a page is fetched.
 */
#include "console/Amulet.h"
#include "console/AmuletShared.h"

#include "Presets/CModeVariableCollection.h"
#include "console/CConsole.h"
#include "platform/gui/AppMainWindow.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/sysutil.h"
#include "variables/CVariable.h"

#include <algorithm>
#include <string>

namespace {

constexpr unsigned kBodyRefreshMs = 100;
constexpr WPARAM kInitStatic3D = 67;
constexpr WPARAM kInitRealtime4D = 68;
constexpr const wchar_t* kSection3D = L"Settings\\3D";
constexpr const wchar_t* kOneSweep = L"THREED_ONESWEEP4D";
constexpr const wchar_t* kLive = L"THREED_LIVE4D";
constexpr const wchar_t* kSweep = L"THREEDFREEHAND_SWEEP";
constexpr const wchar_t* kFan = L"THREEDFREEHAND_FAN";
constexpr wchar_t kDegree = L'\u00B0';
constexpr int kFovSlot = 12;
constexpr int kQualitySlot = 13;

// A missing probe counts as one without a motor, so the freehand layout is used.
bool hasMotor()
{
    const KvzProbe* probe = amulet::Host().probe;
    return probe && probe->hasMotor();
}

CVariable<int>* modeVariable(const char* id)
{
    const CModeVariableCollection* modes = amulet::Host().modeVariables;
    return modes ? modes->FindIntVariable(id) : nullptr;
}

// Integer division drops the fraction: 65000 and 65900 both read 65 degrees. Without the variable
// the label is empty.
std::wstring fovLabel(const CVariable<int>* fov)
{
    return fov ? L"FOV\n" + std::to_wstring(fov->GetValue() / 1000) + kDegree : std::wstring();
}

std::wstring qualityLabel(const CVariable<int>* quality)
{
    return quality ? L"Quality\n" + std::to_wstring(quality->GetValue()) : std::wstring();
}

std::wstring parallelLabel(int length) { return L"Parallel\n" + std::to_wstring(length); }

std::wstring fanLabel(int angle) { return L"Fan\n" + std::to_wstring(angle) + kDegree; }

int profile3D(const wchar_t* name, int fallback) { return sysutil::GetProfileIntW(kSection3D, name, fallback); }

} // namespace

void CAmulet::Load3DInitPage()
{
    m_headerPages.clear();
    m_bodyPages.clear();
    if (hasMotor()) {
        AddButton(AmuletHeaderButton, L"", L"3D/4D");
        AddButton(AmuletBodyButton, kOneSweep, L"3D", 0);
        AddButton(AmuletBodyButton, kLive, L"4D", 1, -1, true);
        // Two buttons and ten blanks take slots 0 to 11, so the next two land in kFovSlot (12) and
        // kQualitySlot (13), where the knob handler rewrites their labels.
        for (int i = 0; i < 10; ++i)
            AddButton(AmuletBodyButton, L"", L"");
        AddButton(AmuletBodyButton, L"THREED_FOV", fovLabel(modeVariable("4d-fov")), -1, -1, true);
        AddButton(AmuletBodyButton, L"THREED_QUALITY", qualityLabel(modeVariable("4d-steps/frame")), -1, -1, true);
    } else {
        AddButton(AmuletHeaderButton, L"", L"Freehand 3D");
        // Twelve blanks put the freehand pair in the same slots 12 and 13; a changed count would
        // break the key checks of the knob handler.
        for (int i = 0; i < 12; ++i)
            AddButton(AmuletBodyButton, L"", L"");
        AddButton(AmuletBodyButton, kSweep, parallelLabel(profile3D(L"ParallelLen", 10)), 0);
        AddButton(AmuletBodyButton, kFan, fanLabel(profile3D(L"FanAngle", 60)), 1);
    }
    GenerateHeaderPages();
    GenerateBodyPages();
    DisplayButtons(true, true);
}

// The sculpt buttons are recognised by label, looked up with the id as slot number. The preset
// buttons are recognised by key, since the freehand labels carry a changing number.
void CAmulet::On3DButtonPressed(const std::wstring& key, int id)
{
    if (m_bodyPages.empty())
        return;
    AmuletBodyPage& page = m_bodyPages[static_cast<std::size_t>(m_bodyPage - 1)];
    const std::wstring label = id >= 0 && id < 16 ? page[static_cast<std::size_t>(id)].label : std::wstring();
    if (m_tab == Tab3D2) {
        if (label == L"Sculpt...") {
            SetSelModeID(Tab3DSculpt);
            LoadConfig(ConfigParams);
        }
    } else if (m_tab == Tab3DSculpt) {
        if (label == L"Exit Sculpt") {
            SetSelModeID(Tab3D1);
            LoadConfig(ConfigParams);
        }
    } else if (m_tab == Tab3DPresets && hasMotor()) {
        if (key != kOneSweep && key != kLive)
            return;
        const bool oneSweep = key == kOneSweep;
        amulet::PostToHost(oneSweep ? kInitStatic3D : kInitRealtime4D);
        // The two modes exclude each other, so both flags are written before the redraw.
        page[0].selected = oneSweep;
        page[1].selected = !oneSweep;
        DisplayButtons(true, true);
    } else if (m_tab == Tab3DPresets) {
        if (key != kSweep && key != kFan)
            return;
        const int geometry = key == kSweep ? 0 : 1;
        page[kFovSlot].selected = geometry == 0;
        page[kQualitySlot].selected = geometry == 1;
        sysutil::WriteProfileInt(kSection3D, L"Geometry", geometry);
        DisplayButtons(true, true);
    }
}

// Knob 0 works the left value and knob 1 the right one. The result is true on every path, even
// when nothing changes.
bool CAmulet::OnKnob3DButton(int knob, bool right)
{
    if (m_bodyPages.empty() || (knob != 0 && knob != 1))
        return true;
    AmuletBodyPage& page = m_bodyPages[static_cast<std::size_t>(m_bodyPage - 1)];
    if (hasMotor()) {
        CVariable<int>* variable = modeVariable(knob == 0 ? "4d-fov" : "4d-steps/frame");
        if (!variable)
            return true;
        // Stepping stores a changed value and tells the variable's listeners.
        VariableChangeSet changed;
        if (right)
            variable->Increment(false, changed);
        else
            variable->Decrement(false, changed);
        if (knob == 0)
            page[kFovSlot].label = fovLabel(variable);
        else
            page[kQualitySlot].label = qualityLabel(variable);
        // The new label is only held in memory here; a 100 ms timer is set instead of writing to
        // the display at once.
        SetTimer(amulet::kBodyRefreshTimer, kBodyRefreshMs);
        return true;
    }
    int length = profile3D(L"ParallelLen", 10);
    int angle = profile3D(L"FanAngle", 60);
    int geometry = -1;
    bool changedValue = false;
    if (knob == 0 && page[kFovSlot].key == kSweep) {
        geometry = 0;
        // Length moves by 1 within 5 to 25. At 25 a right turn gives 26, is clamped back to 25,
        // and so counts as no change.
        const int next = std::clamp(length + (right ? 1 : -1), 5, 25);
        changedValue = next != length;
        length = next;
    } else if (knob == 1 && page[kQualitySlot].key == kFan) {
        geometry = 1;
        const int next = std::clamp(angle + (right ? 5 : -5), 5, 90);
        changedValue = next != angle;
        angle = next;
    }
    // Past this point geometry is 0 or 1, because only those two branches can set changedValue.
    if (!changedValue)
        return true;
    sysutil::WriteProfileInt(kSection3D, L"Geometry", geometry);
    sysutil::WriteProfileInt(kSection3D, geometry == 0 ? L"ParallelLen" : L"FanAngle", geometry == 0 ? length : angle);
    // Turning a knob also selects its geometry, just as pressing that button would.
    page[kFovSlot].selected = geometry == 0;
    page[kQualitySlot].selected = geometry == 1;
    page[kFovSlot].label = parallelLabel(length);
    page[kQualitySlot].label = fanLabel(angle);
    SetTimer(amulet::kBodyRefreshTimer, kBodyRefreshMs);
    return true;
}
