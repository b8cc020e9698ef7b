/*
 * Shows the laser system's status text and, in two modes, its readings. Events arrive through
 * HandleOAStatusUpdateEvent and readings through slotOALaserStatusInfo, possibly away from the GUI
 * thread, so both post messages to the window instead of touching the shown text. WindowProc
 * receives these, has title and status updated and asks for a repaint, and Draw paints the result.
 * m_lock guards the window handle and the readings, which both sides use.
 */
#include "Zones/CZoneOAStatus.h"

#include "Presets/CModeVariableCollection.h"
#include "commonui/CStatusOA.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CValue.h"
#include "optoacoustic/Optoacoustic.h"
#include "platform/CodePage.h"
#include "platform/WideFormat.h"
#include "platform/Window.h"
#include "platform/gui/CDC.h"
#include "sysutil/sysutil.h"

#include <memory>
#include <new>
#include <string_view>

namespace {

constexpr int kOAMode = 23;
constexpr int kHexOAMode = 25;

// A reading above -0.5 as a whole number; -1 (nothing read yet) and below as unknown.
std::wstring laserValue(float value)
{
    // 12.6 reads 13 and -0.3 reads 0. A NaN fails the comparison and also shows as unknown.
    if (value > -0.5f)
        return platform::wformat(L" %d ", sysutil::round(value));
    return L" ? ";
}

// The message's copy of the event's text; null without text or memory.
std::wstring* copyStatusText(const char* data)
{
    if (!data)
        return nullptr;
    try {
        return new std::wstring(platform::cp1252ToWide(std::string_view(data)));
    } catch (const std::bad_alloc&) {
        // Running out of memory costs only the text; the status code is still posted.
        return nullptr;
    }
}

} // namespace

CZoneOAStatus::CZoneOAStatus(const ZoneInfo& info) : CZoneText(info)
{
    // The size is in tenths of a point, so this is 11 points.
    m_statusFont.CreatePointFont(110, L"Arial Bold");
    m_drawText = true;
    if (m_modevariables)
        m_modevariables->AddConsumer(this);
    Optoacoustic::setStatusCallback(&CZoneOAStatus::HandleOAStatusUpdateEvent, this);
}

CZoneOAStatus::~CZoneOAStatus()
{
    // The callback goes first, since it was registered with a raw pointer to this zone; after that
    // the slots are disconnected.
    Optoacoustic::removeStatusCallback(this);
    m_systemInfoSignal.disconnect_all_slots();
}

int CZoneOAStatus::OnCreate()
{
    if (CZoneText::OnCreate() == -1)
        return -1;
    const HWND window = GetSafeHwnd();
    std::lock_guard<std::mutex> guard(m_lock);
    m_statusWindow = window;
    // A message lost with an earlier window would leave the flag set, and slotOALaserStatusInfo
    // would then never post to the new one.
    m_readingsPosted = false;
    return 0;
}

HWND CZoneOAStatus::StatusWindow() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_statusWindow;
}

bool CZoneOAStatus::HandleOAStatusUpdateEvent(void* context, oaStatusMsg code, char* data)
{
    auto* zone = static_cast<CZoneOAStatus*>(context);
    if (!zone)
        return true;
    const HWND window = zone->StatusWindow();
    if (!platform::isWindow(window))
        return true;
    if (code == OA_STATUS_LASER_SYSINFO) {
        // The slots read the record through the pointer.
        if (data)
            zone->m_systemInfoSignal(reinterpret_cast<const oaSystemInfo*>(data));
        return true;
    }
    std::unique_ptr<std::wstring> text(copyStatusText(data));
    // A posted message owns the text, and OnOAUpdateEvent or OnDiscardedMessage deletes it. If
    // posting fails, the unique_ptr still holds the text and frees it here.
    if (platform::postMessage(window, kStatusMessage, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(text.get())))
        text.release();
    return true;
}

boost::signals2::connection CZoneOAStatus::ListenToLaserSystemInfoSignal(const SystemInfoSignal::slot_type& slot)
{
    return m_systemInfoSignal.connect(slot, boost::signals2::at_back);
}

// Readings that come faster than the window handles them share one message: exchange lets only the
// first caller post, and the repaint shows whatever was stored last. The window is tested first so
// that the flag is not set without a message under way, and a failed post clears it again.
void CZoneOAStatus::slotOALaserStatusInfo(oaImageInfo info)
{
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_readings = {info.energyShort, info.energyLong, info.temperature, info.frameRate};
        window = m_statusWindow;
    }
    // Posted outside the lock: the window layer takes its own locks, which
    // the GUI thread may hold while it waits for this one.
    if (window && !m_readingsPosted.exchange(true) && !platform::postMessage(window, kReadingsMessage, 0, 0))
        m_readingsPosted = false;
}

LRESULT CZoneOAStatus::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kStatusMessage:
        return OnOAUpdateEvent(wParam, lParam);
    case kReadingsMessage:
        // Cleared before the repaint, so a reading that comes in from here on posts its own
        // message and is not missed.
        m_readingsPosted = false;
        Invalidate();
        return 0;
    case WM_DESTROY: {
        std::lock_guard<std::mutex> guard(m_lock);
        // Events that look from now on find no window. The lock ends with this block, before the
        // base class handles the message.
        m_statusWindow = nullptr;
        break;
    }
    default:
        break;
    }
    return CZoneText::WindowProc(message, wParam, lParam);
}

void CZoneOAStatus::OnDiscardedMessage(const MSG& msg)
{
    // Only the status message carries a heap object; the readings message has nothing to free.
    if (msg.message == kStatusMessage)
        delete reinterpret_cast<std::wstring*>(msg.lParam);
}

LRESULT CZoneOAStatus::OnOAUpdateEvent(WPARAM code, LPARAM lParam)
{
    // Taken over first, so the text is freed in every case, including codes that do not use it.
    const std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lParam));
    switch (static_cast<oaStatusMsg>(code)) {
    case OA_STATUS_UNDEFINED:
        m_status = L"undefined";
        break;
    case OA_STATUS_INITIALIZING:
        m_status = L"Initializing";
        break;
    case OA_STATUS_CONNECTED:
        m_status = L"Connected";
        break;
    case OA_STATUS_RUNNING:
        m_status = L"Running";
        break;
    case OA_STATUS_STOPPED:
        m_status = L"Stopped";
        break;
    case OA_STATUS_DISCONNECTED:
        m_status = L"Disconnected";
        break;
    case OA_STATUS_ERROR:
        m_status = L"Error";
        break;
    case OA_STATUS_STATE_TEXT:
        if (text)
            CStatusOA::setState(OA_STATUS_STATE_TEXT, CString(*text));
        break;
    case OA_STATUS_TRIGGER:
        // The trigger state is not shown; the zone only repaints.
        break;
    case OA_STATUS_LASER_TEXT:
        if (text)
            m_title = *text;
        break;
    default:
        m_title.clear();
        m_status.clear();
        break;
    }
    Invalidate();
    return 0;
}

void CZoneOAStatus::Draw(CDC* dc)
{
    CZoneText::Draw(dc);
    DrawLaserStatus(dc, 0);
}

void CZoneOAStatus::DrawLaserStatus(CDC* dc, int)
{
    m_drawnLines.clear();
    dc->SetBkMode(TRANSPARENT);
    utilsOrvena::DrawGradient(dc, m_clientRect, m_bkgColor, m_bkgColor2);
    dc->SetTextColor(kTextColour);
    if (m_drawText) {
        CFont* previous = dc->SelectObject(&m_statusFont);
        const int titleHeight = dc->GetTextExtent(m_title).cy;
        const int statusHeight = dc->GetTextExtent(m_status).cy;
        const int height = m_clientRect.Height();
        const int x = m_clientRect.left + ((m_borderStyle & 1) ? 2 : 0);
        const auto write = [&](int y, const std::wstring& line) {
            dc->TextOut(x, m_clientRect.top + y, line);
            m_drawnLines.push_back(line);
        };
        // The block is laid out around the middle: with a height of 300 and lines of 20 the title
        // starts at 140 and the status at 160. The readings follow at 190, 210, 230 and 250, since
        // adding 2 to rows moves down by half of two line heights, one line.
        write((height - titleHeight) / 2, m_title);
        write((height + statusHeight) / 2, m_status);
        const int mode = m_modevariables ? static_cast<int>(m_modevariables->GetModeID()) : -1;
        if (mode == kOAMode || mode == kHexOAMode) {
            // Copied under the lock and drawn without it, so a thread bringing new readings does
            // not wait for the drawing.
            LaserReadings readings;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                readings = m_readings;
            }
            struct Line {
                const char* label;
                float value;
                std::wstring unit;
            };
            const Line lines[] = {
                {"oa.laser.energyshort", readings.energyShort, L"mJ"},
                {"oa.laser.energylong", readings.energyLong, L"mJ"},
                {"oa.laser.temperature", readings.temperature, CValue::StringFromUnit(CValue::UNIT_DEGC)},
                {"oa.laser.framerate", readings.frameRate, L"FPS"},
            };
            int rows = 4;
            for (const Line& line : lines) {
                write((height + rows * statusHeight) / 2, GetStr(line.label).str() + laserValue(line.value) + line.unit);
                rows += 2;
            }
        }
        dc->SelectObject(previous);
    }
    utilsOrvena::DrawBorder(dc, m_clientRect, m_borderStyle, m_borderColor, m_borderColor2);
}
