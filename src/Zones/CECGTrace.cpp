/*
 * Runs the life of the ECG trace: it attaches to the ECG connection, keeps two lead rings and a
 * display ring, and holds the gain, band and sweep settings. Create connects the trace and joins
 * the host display's overlays, Run clears the rings and starts streaming, Stop ends the run, and
 * Terminate detaches and frees the rings. Run and Stop refuse until Create has succeeded. A trace
 * built with isCopy set does not attach; it takes its state and rings from another trace through
 * CopyInit.
 */
#include "Zones/CECGTrace.h"

#include "Display/CDisplay.h"
#include "Display/CDisplayCollection.h"
#include "Zones/CSupportECGSync.h"
#include "Zones/CZone.h"
#include "commonui/LocalizedText.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/MultimediaTimers.h"
#include "platform/PerformanceCounter.h"
#include "sysutil/sysutil.h"

#include <algorithm>

// The latest trace built with isCopy false. Copies do not register, so making one for a clip
// leaves the live trace in place.
std::atomic<CECGTrace*> CECGTrace::m_instance{nullptr};

namespace {

bool contactTimerWanted()
{
    // The timer is on unless the setting holds 0; a missing setting counts as 1.
    return sysutil::GetProfileIntW(L"Settings", L"ECGContactTimer", 1) != 0;
}

} // namespace

CECGTrace::CECGTrace(bool isCopy) : m_isCopy(isCopy)
{
    // The fields are set before the trace is published, so whoever finds it through m_instance
    // does not meet unset values.
    Init(nullptr);
    if (!m_isCopy)
        m_instance = this;
}

CECGTrace::~CECGTrace()
{
    KillContactTimer();
    if (m_isCopy)
        return;
    if (m_created)
        Terminate();
    CECGTrace* self = this;
    // Clears m_instance only if it still names this trace, so a newer one stays registered. It
    // must come before WaitForDelivery, or a new delivery could still find this trace after the
    // wait.
    m_instance.compare_exchange_strong(self, nullptr);
    WaitForDelivery();
}

void CECGTrace::WaitForDelivery()
{
    // Setting a callback waits for a delivery in flight, which may have
    // reached this trace before it stopped being the live one. The live
    // trace, when it is attached, keeps its callbacks.
    CECGConnection* connection = CECGConnection::m_instance.load();
    if (!connection)
        return;
    CECGTrace* live = m_instance.load();
    // The callbacks stay only if another trace is live, created and attached to this same
    // connection. Even then they are set again, since the setting is what waits.
    const bool keep = live && live != this && live->m_created && live->Connection() == connection;
    connection->SetWaveformCallback(keep ? &WaveformDataCallback : nullptr);
    connection->SetMessageCallback(keep ? &ECGMessageCallback : nullptr);
}

// A null source gives the defaults. Otherwise the source's state is taken, except for m_running,
// m_hold, the owner and the connection, which stay as they are here. m_created is copied too, yet
// Create, Run and Stop still refuse on a copy.
void CECGTrace::Init(const CECGTrace* source)
{
    m_counterFrequency = platform::PerformanceFrequency();
    if (!source) {
        m_lead = ECG_LEAD_2;
        m_gain = ECG_GAIN_2;
        m_running = false;
        m_shown = true;
        m_created = false;
        m_hold = false;
        m_sweepRatio = 1.0;
        m_baseline = 0;
        m_signalRange = 0;
        m_width = 0;
        m_signalMax = 255.0;
        m_cineStart = 0;
        m_cineEnd = 0;
        m_showText = true;
        m_showRWave = true;
        m_hostDisplay = nullptr;
        m_invert = false;
        m_fullRedraw = false;
        std::fill(std::begin(m_rRing), std::end(m_rRing), 0);
        m_rPosition = 0;
        m_samplesSinceR = 0;
        m_peaks[0] = -1;
        m_peaks[1] = -1;
        for (auto& stamp : m_stamps)
            stamp = 0;
        SetMsg(GetStr("zones.text.noecg"));
    } else {
        m_lead = source->m_lead.load();
        m_gain = source->m_gain.load();
        m_shown = source->m_shown.load();
        m_created = source->m_created.load();
        m_sweepRatio = source->m_sweepRatio;
        m_baseline = source->m_baseline.load();
        m_signalRange = source->m_signalRange.load();
        m_width = source->m_width;
        m_signalMax = source->m_signalMax;
        m_cineStart = source->m_cineStart.load();
        m_cineEnd = source->m_cineEnd.load();
        m_showText = source->m_showText.load();
        m_showRWave = source->m_showRWave.load();
        m_rWaveThreshold = source->m_rWaveThreshold.load();
        m_peaks[0] = source->m_peaks[0].load();
        m_peaks[1] = source->m_peaks[1].load();
        m_peaksFound = source->m_peaksFound.load();
        for (int i = 0; i < 4; ++i)
            m_stamps[i] = source->m_stamps[i].load();
        m_drawStart = source->m_drawStart.load();
        m_counterFrequency = source->m_counterFrequency;
        m_rect = source->m_rect;
        m_hostDisplay = source->m_hostDisplay;
        m_invert = source->m_invert.load();
        m_fullRedraw = source->m_fullRedraw.load();
        {
            // The message is a string that SetMsg may replace on another thread, so it is read
            // under the source's lock.
            CriticalSectionLock lock(source->m_lock);
            SetMsg(CString(source->m_message));
        }
        // Must follow the copies of m_signalRange and m_signalMax, from which the scale is
        // derived.
        RecomputeScale();
        const std::pair<CBuffer*, const CBuffer*> rings[] = {
            {&m_leadII, &source->m_leadII}, {&m_leadOther, &source->m_leadOther}, {&m_display, &source->m_display}};
        for (const auto& [mine, theirs] : rings) {
            // The ring first gets the source's size, because CopyInit leaves a ring that is too
            // small unchanged.
            mine->Create(theirs->GetSize());
            mine->CopyInit(*theirs);
        }
        CBuffer& active = ActiveLeadRing();
        // The read index of the active lead's ring serves as the cine length; at 0 there is no
        // cine ring.
        m_cineLength = static_cast<int>(active.GetReadPtr());
        m_cineRing = m_cineLength != 0 ? &active : nullptr;
    }
    // A copy for a clip only draws the frozen cine: it keeps no contact.
    if (!m_isCopy && contactTimerWanted())
        StartContactTimer();
}

void CECGTrace::CopyInit(const CECGTrace* source)
{
    Init(source);
}

void CECGTrace::StartContactTimer()
{
    // An earlier timer is killed first, as its id would be overwritten below and Init can run more
    // than once. The callback captures nothing, so a tick carries no pointer to this trace.
    KillContactTimer();
    m_contactTimer = platform::MultimediaTimers::instance().setEvent(
        kContactPeriodMs, kContactResolutionMs, [](unsigned) { ContactTimerInterrupt(); }, true);
}

void CECGTrace::KillContactTimer()
{
    if (m_contactTimer != 0)
        platform::MultimediaTimers::instance().killEvent(m_contactTimer);
    m_contactTimer = 0;
}

bool CECGTrace::Create(int left, int top, int right, int bottom, CSupportECGSync* owner)
{
    // A copy draws only the cine it was copied with.
    if (m_isCopy)
        return false;
    m_stamps[0] = 0;
    m_stamps[1] = 0;
    m_stamps[3] = 0;
    if (m_created) {
        Terminate();
    } else if (m_hold) {
        for (CBuffer* ring : {&m_leadII, &m_leadOther, &m_display})
            ring->Destroy();
        m_hold = false;
    }
    // An empty width stops here, after the teardown above, so such a call only closes the trace.
    if (left == right)
        return false;
    CECGConnection* connection = CECGConnection::m_instance.load();
    // Without a connection this call asks for one and fails; the trace can attach on a later call.
    if (!connection) {
        CECGConnection::CreateConnection();
        return false;
    }
    m_connection = connection;
    if (!connection->SetGainLead(static_cast<ecgGainLevel>(m_gain.load()), static_cast<ecgLead>(m_lead.load())) ||
        !connection->Start()) {
        m_connection = nullptr;
        return false;
    }
    m_leadII.Create(kLeadRingSize);
    m_leadOther.Create(kLeadRingSize);
    m_owner = owner;
    m_ownerWindow = owner ? owner->GetSafeHwnd() : nullptr;
    m_signalRange = kSignalRange;
    m_rect = CRect(left, top, right, bottom);
    m_hostDisplay = CZone::m_displays && CZone::m_modevariables
                        ? CZone::m_displays->GetHostDisplay(*CZone::m_modevariables)
                        : nullptr;
    if (m_hostDisplay) {
        // The host display's client area replaces the rectangle passed in; without a host the
        // caller's rectangle stands.
        m_hostDisplay->GetClientRect(&m_rect);
        m_hostDisplay->AddOverlay(this);
    }
    // The band's top lies 140 pixels above the bottom and it reaches 40 below.
    m_baseline = m_rect.bottom - kSignalRange + 40;
    RecomputeScale();
    m_width = m_rect.Width();
    // The old picture is dropped because GetDcReady would keep its former size. The display ring
    // holds one byte per pixel of width.
    m_display.ReleaseDC();
    m_display.Create(static_cast<unsigned long>(std::max(m_width, 0)));
    // The rings, band and scale are ready before the callbacks are set, since samples may arrive
    // from then on.
    m_created = true;
    connection->SetWaveformCallback(&WaveformDataCallback);
    connection->SetMessageCallback(&ECGMessageCallback);
    m_showRWave = true;
    return true;
}

bool CECGTrace::Run()
{
    if (!m_created || m_isCopy)
        return false;
    for (CBuffer* ring : {&m_display, &m_leadII, &m_leadOther})
        ring->Reset(1);
    m_hold = false;
    m_stamps[0] = 0;
    m_stamps[1] = 0;
    m_stamps[3] = 0;
    m_cineRing = nullptr;
    m_cineLength = 0;
    // The R-wave fields are reset under the display ring's lock, so a thread that holds it sees
    // them change together.
    m_display.Lock();
    std::fill(std::begin(m_rRing), std::end(m_rRing), 0);
    m_rPosition = 0;
    m_samplesSinceR = 0;
    m_rMark = 0;
    m_display.Unlock();
    // Set after the resets, so the new run starts with cleared rings and no old R-wave marks.
    m_running = true;
    if (CECGConnection* connection = Connection())
        connection->StartStreaming();
    return true;
}

bool CECGTrace::Stop(bool keepHidden)
{
    if (!m_created || m_isCopy || !CanDisplay())
        return false;
    // A repeated stop, with the trace already on hold, leaves this stamp as it is.
    if (!m_hold)
        m_stamps[1] = 0;
    m_running = false;
    m_hold = !keepHidden;
    CECGConnection* connection = Connection();
    // Only the mouse monitor is told to stop streaming; for other versions just m_running drops.
    if (connection && connection->GetVersion() == ECG_VERSION_MOUSE_MONITOR)
        connection->StopStreaming();
    AssignLeadBuffer();
    return true;
}

bool CECGTrace::Terminate()
{
    if (contactTimerWanted())
        KillContactTimer();
    // A copy has set no callbacks and joined no overlay list, though it shares the source's host
    // pointer, so it only gives up its own state.
    if (m_isCopy) {
        m_created = false;
    } else {
        // Must run while m_created is still true, because Stop refuses otherwise. The callbacks
        // and the overlay are then removed before the rings are destroyed.
        Stop(false);
        m_created = false;
        if (CECGConnection* connection = Connection()) {
            connection->SetWaveformCallback(nullptr);
            connection->SetMessageCallback(nullptr);
        }
        if (m_hostDisplay)
            m_hostDisplay->RemoveOverlay(this);
    }
    m_running = false;
    m_cineRing = nullptr;
    m_cineLength = 0;
    for (CBuffer* ring : {&m_leadII, &m_leadOther, &m_display})
        ring->Destroy();
    m_display.ReleaseDC();
    m_hold = false;
    return true;
}

bool CECGTrace::SetVisible(bool shown)
{
    // The former state is returned, so a caller can put it back.
    return m_shown.exchange(shown);
}

void CECGTrace::ClearDisplay()
{
    // With 0 the samples keep their values: the indexes return to 0 and the picture turns black.
    m_display.Reset(0);
}

void CECGTrace::SetMsg(const CString& text)
{
    CriticalSectionLock lock(m_lock);
    m_message = text.str();
}

const wchar_t* CECGTrace::LeadName(int lead)
{
    // Lead 0 and values outside 1 to 3 read as "I".
    switch (lead) {
    case 1: return L"II";
    case 2: return L"III";
    case 3: return L"STD";
    default: return L"I";
    }
}

const wchar_t* CECGTrace::GainName(int gain)
{
    switch (gain) {
    case 0: return L"G1";
    case 1: return L"G2";
    case 2: return L"G3";
    case 3: return L"G4";
    case 4: return L"G5";
    default: return L"Unknown Gain";
    }
}

std::wstring CECGTrace::GetText() const
{
    CriticalSectionLock lock(m_lock);
    // For lead 1 and gain 2 the text ends in ":II:G3".
    return m_message + L":" + LeadName(m_lead) + L":" + GainName(m_gain);
}

void CECGTrace::RecomputeScale()
{
    // Pixels per sample step: a range of 180 over a maximum of 255 gives about 0.71. It must be
    // called after each change of either value.
    m_scale = m_signalRange / m_signalMax;
}

void CECGTrace::IncAmplification()
{
    switch (m_gain) {
    case ECG_GAIN_0:
    case ECG_GAIN_1:
        SetAmplification(static_cast<ecgGainLevel>(m_gain + 1));
        return;
    case ECG_GAIN_2:
        // At the top level the band grows upward instead.
        if (m_rect.top < m_baseline) {
            // Range and baseline change by the same 10, so their sum stays: 180 and 460 become 190
            // and 450, both adding up to 640.
            m_signalRange += 10;
            m_baseline -= 10;
            RecomputeScale();
        }
        return;
    default:
        return;
    }
}

void CECGTrace::DecAmplification()
{
    switch (m_gain) {
    case ECG_GAIN_1:
        SetAmplification(ECG_GAIN_0);
        return;
    case ECG_GAIN_2:
        // The band shrinks only while the baseline lies more than kSignalRange above the bottom:
        // with 180 and a bottom of 600, below 420. Otherwise the gain level steps down instead.
        if (m_baseline + kSignalRange < m_rect.bottom) {
            m_signalRange -= 10;
            m_baseline += 10;
            RecomputeScale();
        } else {
            SetAmplification(ECG_GAIN_1);
        }
        return;
    default:
        return;
    }
}

void CECGTrace::IncBaseline()
{
    // Smaller values lie higher on the screen. With a range of 180 the baseline stops rising at
    // -60.
    if (m_baseline > -(m_signalRange / 3))
        m_baseline -= 5;
}

void CECGTrace::DecBaseline()
{
    // The lower limit mirrors the upper one: with a range of 180 and a bottom of 600 the baseline
    // stops at 540.
    if (m_baseline < m_rect.bottom - m_signalRange / 3)
        m_baseline += 5;
}

void CECGTrace::Invert()
{
    m_invert = !m_invert;
    // What is already drawn has the old polarity, so a full redraw is requested.
    m_fullRedraw = true;
}

void CECGTrace::ShowRWave(int value)
{
    CECGConnection* connection = Connection();
    // Only the value 1 turns the marks on, and with a mouse monitor they stay off whatever the
    // value.
    m_showRWave = value == 1 && !(connection && connection->GetVersion() == ECG_VERSION_MOUSE_MONITOR);
}

void CECGTrace::IncSweepR()
{
    // The ratio moves in whole steps; this caps it at 15 and DecSweepR keeps it at 1 or more.
    m_sweepRatio = std::min(m_sweepRatio + 1.0, 15.0);
}

void CECGTrace::DecSweepR()
{
    m_sweepRatio = std::max(m_sweepRatio - 1.0, 1.0);
}
