/*
 * Turns a laser record into an overlay in two halves that meet in m_copy. The slot unpacks the
 * record into a local copy, moves it in under m_lock and posts kRecordMessage; the window
 * procedure answers with Invalidate, so the next paint formats whatever copy is newest by then.
 * The handle used for posting is guarded by the same lock: a record that arrives before creation
 * or after WM_DESTROY is stored but posts nothing.
 */
#include "Zones/CZoneOATechInfo.h"

#include "Presets/CModeVariableCollection.h"
#include "platform/CodePage.h"
#include "platform/WideFormat.h"
#include "platform/Window.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"

#include <cstring>

namespace {

constexpr int kTechTextInset = 35;
constexpr std::size_t kLaserStateBytes = 24;

// Shifts the wanted bit down to position 0 and masks off the rest, so the result is 0 or 1: for
// the word 0x14, bits 2 and 4 give 1 and bit 3 gives 0.
std::int16_t switchBit(std::uint16_t word, int bit)
{
    return static_cast<std::int16_t>((word >> bit) & 1);
}

} // namespace

CZoneOATechInfo::CZoneOATechInfo(const ZoneInfo& info) : CZoneOnDisplay(info)
{
    if (m_modevariables)
        m_modevariables->AddConsumer(this);
}

int CZoneOATechInfo::OnCreate()
{
    if (CZoneOnDisplay::OnCreate() == -1)
        return -1;
    std::lock_guard<std::mutex> guard(m_lock);
    m_recordWindow = GetSafeHwnd();
    return 0;
}

LRESULT CZoneOATechInfo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRecordMessage) {
        Invalidate();
        return 0;
    }
    if (message == WM_DESTROY) {
        // The slot posts while holding this lock, so once the handle is cleared no further post
        // can go to the dying window.
        std::lock_guard<std::mutex> guard(m_lock);
        m_recordWindow = nullptr;
    }
    return CZoneOnDisplay::WindowProc(message, wParam, lParam);
}

void CZoneOATechInfo::slotOALaserSystemInfo(const oaSystemInfo* info)
{
    if (!info)
        return;
    // Filled without the lock, so a drawing in progress delays only the final move, not the
    // unpacking.
    Copy copy;
    copy.header = info->header;
    copy.energyShort = info->energyShort;
    copy.energyLong = info->energyLong;
    copy.temperature = info->temperature;
    copy.waterFlow = info->waterFlow;
    copy.pulsesShort = info->pulsesShort;
    copy.pulsesLong = info->pulsesLong;
    const std::uint16_t word = info->switches;
    // The two lowest bits stay together as one number from 0 to 3; the word 0x16 gives interlocks
    // 2, flow switch 1, thermal switch 0 and shutter 1.
    copy.interlocks = static_cast<std::int16_t>(word & 3);
    copy.flowSwitch = switchBit(word, 2);
    copy.thermalSwitch = switchBit(word, 3);
    copy.shutterOpen = switchBit(word, 4);
    copy.pedalOpen = switchBit(word, 5);
    copy.pedalClosed = switchBit(word, 6);
    copy.levelSwitch = switchBit(word, 7);
    copy.gain = info->gain;
    copy.attenuatorShort = info->attenuatorShort;
    copy.attenuatorLong = info->attenuatorLong;
    // Up to the first zero byte, and never past the field.
    const char* state = info->laserState;
    copy.laserState.assign(state, strnlen(state, kLaserStateBytes));
    std::memcpy(&copy.further32, info->reserved66, sizeof(copy.further32));
    std::memcpy(&copy.further16, info->reserved66 + sizeof(copy.further32), sizeof(copy.further16));
    std::lock_guard<std::mutex> guard(m_lock);
    m_copy = std::move(copy);
    if (m_recordWindow)
        platform::postMessage(m_recordWindow, kRecordMessage, 0, 0);
}

std::wstring CZoneOATechInfo::FormatTechInfo() const
{
    // Held during the whole formatting, because c refers into m_copy; all the lines thus come from
    // one record.
    std::lock_guard<std::mutex> guard(m_lock);
    const Copy& c = m_copy;
    return platform::wformat(
        L"EnergyShort: %.2f \nEnergyLong: %.2f \nTemperture: %.2f \nWaterFlow: %.2f \nPulseCountShort: %u "
        L"\nPulseCountLong: %u \nInterlocks: %d \nH2OFlowSwitch: %d \nH2OThermalSwitch: %d \nShutterOpen: %d "
        L"\nInPedalNO %d \nInPedalNC %d \nH2OLevelSwitch %d \nOAGain %.2f \nLaserAttenuatorPostionShort %.2f "
        L"\nLaserAttenuatorPostionLong %.2f \nLaserState %s",
        static_cast<double>(c.energyShort), static_cast<double>(c.energyLong), static_cast<double>(c.temperature),
        static_cast<double>(c.waterFlow), c.pulsesShort, c.pulsesLong, static_cast<int>(c.interlocks),
        static_cast<int>(c.flowSwitch), static_cast<int>(c.thermalSwitch), static_cast<int>(c.shutterOpen),
        static_cast<int>(c.pedalOpen), static_cast<int>(c.pedalClosed), static_cast<int>(c.levelSwitch),
        static_cast<double>(c.gain), static_cast<double>(c.attenuatorShort), static_cast<double>(c.attenuatorLong),
        platform::cp1252ToWide(c.laserState).c_str());
}

void CZoneOATechInfo::UpdateZone(bool force)
{
    CZoneOnDisplay::UpdateZone(force);
    if (GetSafeHwnd())
        RedrawWindow();
}

void CZoneOATechInfo::Draw(CDC* dc)
{
    DrawTechInfo(dc, 0);
}

void CZoneOATechInfo::DrawMask(CDC* dc)
{
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    DrawTechInfo(dc, 0);
}

void CZoneOATechInfo::DrawTechInfo(CDC* dc, int)
{
    dc->SetBkMode(TRANSPARENT);
    // Read at each drawing, so GetTechMode reports the mode the last drawing saw; without mode
    // variables it is 0 and no text appears.
    m_techMode = m_modevariables ? m_modevariables->GetIntVariable("oa-tech mode", 0) : 0;
    if (m_techMode == 0)
        return;
    CFont font;
    font.CreatePointFont(100, L"Courier New");
    CFont* previous = dc->SelectObject(&font);
    dc->SetTextColor(kTextColour);
    CRect area = m_clientRect;
    area.left += kTechTextInset;
    area.top += kTechTextInset;
    dc->DrawText(FormatTechInfo(), area);
    // The local font must be out of the device context before it is destroyed at the end of the
    // method.
    dc->SelectObject(previous);
}
