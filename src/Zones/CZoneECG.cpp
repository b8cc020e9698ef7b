/*
 * Turns the ECG variables, operator actions and window messages into calls on one CECGTrace.
 * OnCreate makes the trace object, ShowECG gives it its place in the window and starts it, and
 * HideECG stops or terminates it. A change of variables enters through UpdateZone and ends in
 * UpdateZoneNoRedraw, where imaging mode and freeze state decide between hiding, stopping and
 * running. Samples arrive as WM_ECG_DATA and fill a ring buffer that GetHistoryData reads back
 * oldest first. While frozen, UpdateECGCinePos sets the cursor and left index that Draw then uses.
 */
#include "Zones/CZoneECG.h"

#include "Presets/CSystemVariableCollection.h"
#include "Zones/CZoneCine.h"
#include "Zones/CZoneCollection.h"
#include "actions/ActionState.h"
#include "commonui/CaptureProtocols.h"
#include "commonui/LocalizedText.h"
#include "foundation/CriticalSectionLock.h"
#include "platform/WideFormat.h"
#include "platform/gui/CDC.h"
#include "platform/gui/GuiMessages.h"
#include "sysutil/VariableUtility.h"

#include <algorithm>
#include <cmath>

namespace {

// Modes that show several images: the ECG stays hidden there.
bool isMultiImageMode(int mode)
{
    return mode == 6 || mode == 7 || mode == 9 || mode == 10 || mode == 12;
}

// Read and written by the zone.
constexpr EVarAccess kEcgReadWrite = static_cast<EVarAccess>(-1);
// Microseconds between two ECG samples of the B cine, that is 200 samples a second.
constexpr int kBSweepPeriod = 5000;
constexpr int kDefaultLineRepetitionPeriod = 1000000;

} // namespace

CZoneECG::CZoneECG(const ZoneInfo& info) : CSupportECGSync(info)
{
    Init(nullptr);
}

CZoneECG::~CZoneECG() = default;

// Null gives the empty state that the constructor needs. With a source, the history's size and
// position are taken over but not its samples, so GetHistoryData on a freshly made copy returns
// null.
void CZoneECG::Init(const CZoneECG* source)
{
    if (!source) {
        m_trace.reset();
        m_history.clear();
        m_historySize = 0;
        m_historyPosition = 0;
        m_historyWrapped = false;
        return;
    }
    m_clientRect = source->m_clientRect;
    m_shown = source->m_shown;
    m_historyPosition = source->m_historyPosition;
    m_historyWrapped = source->m_historyWrapped;
    m_historySize = source->m_historySize;
    m_notify = source->m_notify;
    m_userData = source->m_userData;
    // The copy draws the source's frozen cine; it neither attaches to the
    // connection nor joins the host display.
    auto trace = std::make_unique<CECGTrace>(true);
    if (source->m_trace)
        trace->CopyInit(source->m_trace.get());
    m_trace = std::move(trace);
}

void CZoneECG::CopyInit(const CSupportECGSync* source)
{
    CSupportECGSync::CopyInit(source);
    // A source of another type ends here with the base part copied. Calling Init with the null
    // result of the cast would drop this zone's trace and history.
    if (const auto* ecg = dynamic_cast<const CZoneECG*>(source))
        Init(ecg);
}

void CZoneECG::SetTrace(std::unique_ptr<CECGTrace> trace)
{
    // The old trace goes first, so that only one is ever the live one.
    m_trace.reset();
    m_trace = std::move(trace);
}

int CZoneECG::OnCreate()
{
    const int result = CSupportECGSync::OnCreate();
    // The trace is made only once the window exists, because it posts its messages there. It is
    // not yet valid: ShowECG calls its Create later.
    if (result != -1)
        SetTrace(std::make_unique<CECGTrace>(false));
    return result;
}

void CZoneECG::OnDestroy()
{
    // The trace is terminated before the base class handles the destruction, so it stops while its
    // target window is still being served. With the history emptied, OnECGData ignores any sample
    // that still arrives.
    if (m_trace && m_trace->IsValid())
        m_trace->Terminate();
    m_history.clear();
    m_history.shrink_to_fit();
    CSupportECGSync::OnDestroy();
}

void CZoneECG::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CSupportECGSync::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "LRP", VARTYPE_INTEGER, ACCESS_READ);
    for (const char* id : {"ECG Show", "ECG Lead", "ECG Amplification", "ECG Baseline", "ECG Filter",
                           "ECG R Wave On Off", "ECG R Wave Threshold"})
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, kEcgReadWrite);
}

// Types 1 and 2 go to 1 when ShowECG creates the trace and to 0 when it is hidden; type 3 tells
// whether CECGTrace reports an ECG.
void CZoneECG::PublishState(int type, int state) const
{
    ActionState::Signal(ActionStateInfo(m_info.name, ActionStateType(type)), state);
}

int CZoneECG::SweepRate() const
{
    if (HasSpectralCine(nullptr, nullptr))
        return GetIntVariable("LRP", kDefaultLineRepetitionPeriod, kDefaultLineRepetitionPeriod, nullptr, nullptr);
    return kBSweepPeriod;
}

void CZoneECG::UpdateZone(bool force)
{
    CSupportECGSync::UpdateZone(force);
    if (force) {
        m_shown = GetIntVariable("ECG Show", 0, 0, nullptr, nullptr) != 0;
        PublishState(3, CECGTrace::HasECG() ? 1 : 0);
        PublishState(2, 0);
        PublishState(1, 0);
        DoAction(m_shown ? 4 : 5, 0);
        // One byte per sample for the whole history: at 200 samples a second, 200 * 180 = 36000
        // bytes. Without a trace the rate is 0 and the present buffer stays as it is.
        const int size = static_cast<int>(GetEcgFR() * kHistorySeconds);
        if (size > 0) {
            m_history.assign(static_cast<std::size_t>(size), 0);
            m_historySize = size;
        }
    }
    if (!m_frozen) {
        // Each update outside freeze restarts the history, so the host's sample count begins again
        // at 0. A frozen zone keeps what it recorded.
        ResetHistory();
        if (m_shown && m_trace) {
            m_trace->ShowRWave(GetIntVariable("ECG R Wave On Off", 1, 1, nullptr, nullptr));
            m_trace->SetRWaveThreshold(GetIntVariable("ECG R Wave Threshold", 0, 0, nullptr, nullptr));
            m_trace->SetLead(static_cast<ecgLead>(GetIntVariable("ECG Lead", 0, 0, nullptr, nullptr)));
            m_trace->SetAmplification(
                static_cast<ecgGainLevel>(GetIntVariable("ECG Amplification", 0, 0, nullptr, nullptr)));
        }
    }
    UpdateZoneNoRedraw();
    if (GetSafeHwnd())
        Invalidate();
}

// Brings the trace in line with the variables, the mode and the freeze state without invalidating
// the window. The lock is held to the end, also while ShowECG and HideECG write variables and
// publish states.
void CZoneECG::UpdateZoneNoRedraw()
{
    if (!m_trace)
        return;
    CriticalSectionLock lock(m_zoneLock);
    bool shown = GetIntVariable("ECG Show", 0, 0, nullptr, nullptr) != 0;
    int live = 0;
    imagingMode mode = imagingMode(0);
    const bool spectral = HasSpectralCine(&live, &mode);
    const bool sweepOnly = spectral && mode != 1 && live == 0;
    const bool multiImage = isMultiImageMode(mode);
    if (multiImage) {
        shown = false;
        m_trace->SetVisible(false);
    }
    if (!shown) {
        // In a multi-image mode the variable is left alone, so the operator's choice survives and
        // the ECG can come back when the mode ends. Otherwise the variable is already 0 and is
        // written again.
        HideECG(false, !multiImage);
        return;
    }
    // In this case the trace is made visible but is neither created nor run here. Unless frozen,
    // it is stopped and the settings further down are not applied.
    if (sweepOnly) {
        m_trace->SetVisible(true);
        if (!m_frozen) {
            m_trace->Stop(false);
            return;
        }
    } else {
        ShowECG(false);
    }
    if (m_frozen) {
        // The live sweep leaves the display and the cine's ECG is kept.
        m_trace->Stop(true);
        m_trace->SetSweepResampleRate(SweepRate());
        return;
    }
    m_trace->SetAmplification(static_cast<ecgGainLevel>(GetIntVariable("ECG Amplification", -1, -1, nullptr, nullptr)));
    m_trace->SetLead(static_cast<ecgLead>(GetIntVariable("ECG Lead", -1, -1, nullptr, nullptr)));
    const int baseline = GetIntVariable("ECG Baseline", -1, -1, nullptr, nullptr);
    // -1 is the fallback for a baseline without a value; the trace then keeps the one it has.
    if (baseline != -1)
        m_trace->SetBaseline(baseline);
    m_trace->SetFilter(GetIntVariable("ECG Filter", 0, 0, nullptr, nullptr));
    m_trace->Run();
    m_trace->SetSweepResampleRate(SweepRate());
}

// Records the choice in m_shown and the variable even without a trace. The trace is created if it
// is not valid, or again if force is set, and it runs only outside freeze, so a frozen zone shows
// it without starting the sweep.
void CZoneECG::ShowECG(bool force)
{
    m_shown = true;
    UpdateVariable("ECG Show", 1, nullptr);
    if (!m_trace)
        return;
    if (!m_trace->IsValid() || force) {
        if (m_trace->Create(m_clientRect.left, m_clientRect.top, m_clientRect.right, m_clientRect.bottom, this)) {
            PublishState(2, 1);
            PublishState(1, 1);
        }
    }
    if (m_trace->IsValid() && !m_frozen)
        m_trace->Run();
    m_trace->SetVisible(true);
}

// With terminate the trace is ended and ShowECG has to create it anew once it is invalid; without
// it the trace is merely stopped and can run again. Pass writeVariable as false to hide the ECG
// while keeping the stored choice.
void CZoneECG::HideECG(bool terminate, bool writeVariable)
{
    m_shown = false;
    if (writeVariable)
        UpdateVariable("ECG Show", 0, nullptr);
    PublishState(2, 0);
    PublishState(1, 0);
    if (!m_trace)
        return;
    if (m_trace->IsValid()) {
        if (terminate)
            m_trace->Terminate();
        else
            m_trace->Stop(false);
    }
    m_trace->SetVisible(false);
}

bool CZoneECG::IsEcgShown() const
{
    // IsValid comes first because it also proves that m_trace is not null before hasData is
    // called. A frozen zone counts as shown only if its trace holds data.
    return IsValid() && m_shown && (!m_frozen || m_trace->hasData());
}

bool CZoneECG::StartEcg()
{
    return IsValid() && m_trace->Run();
}

bool CZoneECG::StopEcg(bool keepHidden)
{
    return m_trace && m_trace->Stop(keepHidden);
}

bool CZoneECG::ResetDrawCineVariables(int workingDisplay, int frameCount)
{
    // The base class is reset too, but its result is dropped: the return value is the trace's, or
    // false without one.
    CSupportECGSync::ResetDrawCineVariables(workingDisplay, frameCount);
    return m_trace && m_trace->ResetDrawCineVariables(workingDisplay, frameCount);
}

void CZoneECG::SetPeak(int index, int sample)
{
    if (m_trace)
        m_trace->SetPeak(index, sample);
}

void CZoneECG::MovePeak(int index, int delta)
{
    if (m_trace)
        m_trace->MovePeak(index, delta);
}

void CZoneECG::TimeDelay(int stamp)
{
    if (m_trace)
        m_trace->TimeDelay(stamp);
}

// Converts the cine zone's cursor into a position in the ECG samples: m_ecgLeftMostIndex is the
// first sample drawn and m_cursorPosition the offset from it. Returns false and changes nothing
// without a valid trace.
bool CZoneECG::UpdateECGCinePos(int cursor, int leftIndex, int frameCount)
{
    if (!IsValid())
        return false;
    int count = GetCineCount();
    if (HasSpectralCine(nullptr, nullptr)) {
        // One ECG sample per time-line line.
        m_ecgLeftMostIndex = count - frameCount > 0 ? count - frameCount + leftIndex : leftIndex;
        m_cursorPosition = cursor;
        return true;
    }
    // The B cine's ECG is sampled every 5000 us: only the samples of the
    // cine's own time span are shown, in pages of the zone's width.
    int skip = 0;
    if (m_bFrameRate > 0) {
        // 50 frames at 25 a second span 2000000 us, or 400 samples. Of 500 samples the oldest 100
        // are skipped and 400 stay in play.
        const double span = frameCount * 1000000.0 / m_bFrameRate;
        if (count * double(kBSweepPeriod) > span) {
            const int kept = static_cast<int>(std::floor(span / kBSweepPeriod));
            skip = count - kept;
            count = kept;
        }
    }
    int p = frameCount == 0 ? count : static_cast<int>((cursor + 1) / double(frameCount) * count);
    // The upper bound is held at 0 or more because std::clamp needs its bounds in order, and count
    // can be 0.
    p = std::clamp(p, 0, std::max(count - 1, 0));
    const int w = m_clientRect.Width();
    // Integer division finds the page. Continuing the example, cursor 24 gives p = 25 / 50 * 400 =
    // 200; in a zone 150 wide the page starts at 150, the cursor stands at 50 and the left index
    // is 100 + 150 = 250. A zero width would divide by zero, so it uses page 0.
    const int page = w != 0 ? (p / w) * w : 0;
    m_cursorPosition = p - page;
    m_ecgLeftMostIndex = skip + page;
    return true;
}

// Draws the same picture in two palettes: green on black, or black on white for the mask. Outside
// freeze it paints just the background.
void CZoneECG::DrawEcg(CDC* dc, bool mask)
{
    if (!dc)
        return;
    CPen pen(PS_SOLID, 1, mask ? RGB(0, 0, 0) : RGB(50, 200, 50));
    CPen* previousPen = dc->SelectObject(&pen);
    CFont* previousFont = dc->SelectObject(const_cast<CFont*>(&GetZoneFont()));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(mask ? RGB(0, 0, 0) : RGB(200, 200, 200));
    dc->FillSolidRect(m_clientRect, mask ? RGB(255, 255, 255) : RGB(0, 0, 0));
    if (m_frozen && m_trace)
        m_trace->DrawCine(dc, m_cursorPosition, m_ecgLeftMostIndex, &pen, 2);
    // The old font and pen go back before the local pen is destroyed, since a GDI pen must not be
    // deleted while it is selected.
    dc->SelectObject(previousFont);
    dc->SelectObject(previousPen);
}

// Draws at the caller's position instead of the zone's stored one, passes no pen of its own and
// does not ask whether the zone is frozen.
void CZoneECG::DrawCineStorage(CDC* dc, int cursor, int leftIndex)
{
    if (m_trace)
        m_trace->DrawCine(dc, cursor, leftIndex, nullptr, 2);
}

// The trace moves only if the variable did, which keeps the two in step when the variable refuses
// to change. The caller must have checked m_trace; DoAction does so at its start.
void CZoneECG::StepThreshold(bool up)
{
    const bool changed = up ? Increment("ECG R Wave Threshold", false, nullptr)
                            : Decrement("ECG R Wave Threshold", false, nullptr);
    if (!changed)
        return;
    if (up)
        m_trace->IncreaseRWaveThresh();
    else
        m_trace->DecreaseRWaveThresh();
}

void CZoneECG::DoAction(int code, long value)
{
    if (!m_trace)
        return;
    switch (code) {
    case 0:
    case 1:
        if (code == 0)
            m_trace->IncAmplification();
        else
            m_trace->DecAmplification();
        // The trace makes the step and the gain it ends up with is written back, so the variable
        // follows whatever limit the trace applies. Lead and baseline work the same way.
        SetVariable("ECG Amplification", m_trace->GetGain());
        return;
    case 2:
        m_trace->ToggleLead();
        UpdateVariable("ECG Lead", m_trace->GetLead(), nullptr);
        return;
    case 3:
        m_trace->ToggleShowText();
        return;
    case 4:
        ShowECG(false);
        return;
    case 5:
        HideECG(false, true);
        return;
    case 6:
        // The toggle calls DoAction again with the code for hide or show, so it has the same
        // effects as those actions.
        DoAction(m_shown ? 5 : 4, value);
        return;
    case 7:
    case 8:
        // In spectral modes the sweep follows the line period from SweepRate, so the operator's
        // steps are ignored.
        if (HasSpectralCine(nullptr, nullptr))
            return;
        if (code == 7)
            m_trace->IncSweepR();
        else
            m_trace->DecSweepR();
        return;
    case 9:
    case 10:
        if (code == 9)
            m_trace->IncBaseline();
        else
            m_trace->DecBaseline();
        SetVariable("ECG Baseline", m_trace->GetBaseline());
        return;
    case 11:
        // Unlike code 5, this terminates the trace and leaves the variable unwritten, so a later
        // update can show the ECG again.
        HideECG(true, false);
        return;
    case 12:
        m_trace->Invert();
        return;
    case 13:
        m_trace->ToggleShowRWave();
        return;
    case 14:
    case 15:
        StepThreshold(code == 14);
        return;
    default:
        return;
    }
}

LRESULT CZoneECG::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ECG_HEART_RATE:
        OnHeartRate(wParam);
        return 0;
    case WM_ECG_CHANGE_MSG:
        OnChangeMsg(wParam);
        return 0;
    case WM_ECG_ARRHYTHMIA:
        OnArrhythmia(wParam);
        return 0;
    case WM_ECG_COMPUTED_DELAYS:
        OnComputedDelays(lParam);
        return 0;
    case WM_ECG_DATA:
        OnECGData(wParam, lParam);
        return 0;
    case WM_ECG_R_DETECT:
        OnRDetect();
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, since DrawEcg fills the whole client rectangle itself;
        // erasing it first would add flicker.
        return 1;
    default:
        return CSupportECGSync::WindowProc(message, wParam, lParam);
    }
}

void CZoneECG::OnHeartRate(WPARAM rate)
{
    // The cast brings back a negative rate sent through the unsigned WPARAM. Such a rate keeps the
    // previous text, which is then set again and replaces any error message.
    const int value = static_cast<int>(rate);
    if (value >= 0)
        m_message = CString(platform::wformat(L"%d BPM", value));
    if (m_trace)
        m_trace->SetMsg(m_message);
}

void CZoneECG::OnChangeMsg(WPARAM kind)
{
    if (!m_trace)
        return;
    switch (kind) {
    case 0:
        m_trace->SetMsg(GetStr("zones.ecg.cableerrormsg"));
        // Of the three kinds, this one also restarts the history.
        ResetHistory();
        return;
    case 1:
        m_trace->SetMsg(GetStr("zones.ecg.leaderrormsg"));
        return;
    case 2:
        m_trace->SetMsg(GetStr("zones.ecg.signalerrormsg"));
        return;
    default:
        return;
    }
}

void CZoneECG::OnArrhythmia(WPARAM flags)
{
    if (!m_trace)
        return;
    static const std::pair<WPARAM, const char*> kinds[] = {
        {0x40, "zones.ecg.arskmsg"}, {0x200, "zones.ecg.ariregmsg"}, {0x400, "zones.ecg.arasysmsg"}};
    // The flags are tested one by one, so 0x240 sets two messages, with the one for 0x200 last.
    for (const auto& [bit, key] : kinds)
        if (flags & bit)
            m_trace->SetMsg(GetStr(key));
}

void CZoneECG::OnComputedDelays(LPARAM reset)
{
    if (!m_pZones)
        return;
    auto* cine = dynamic_cast<CZoneCine*>(m_pZones->FindType(ZONE_CINE));
    // The freeze state of the system variables takes precedence; the zone's own flag serves when
    // there are none.
    const bool frozen = m_systemvariables ? m_systemvariables->GetFreeze() : m_frozen;
    if (cine && frozen)
        cine->InitCine(reset != 0);
}

// Unpacks up to four samples, lowest byte first: count 2 with packed 0xB4A0 stores 0xA0, then
// 0xB4. The callback runs after the store and before the position moves on, and its pointer leads
// straight into the ring buffer.
void CZoneECG::OnECGData(WPARAM count, LPARAM packed)
{
    if (m_history.empty())
        return;
    const unsigned n = static_cast<unsigned>(std::min<WPARAM>(count, 4));
    for (unsigned k = 0; k < n; ++k) {
        unsigned char& slot = m_history[static_cast<std::size_t>(m_historyPosition)];
        slot = static_cast<unsigned char>((static_cast<std::uint64_t>(packed) >> (8 * k)) & 0xFF);
        if (m_notify)
            m_notify(m_userData, &slot, m_historyPosition, udtECG, 1);
        if (++m_historyPosition >= static_cast<int>(m_history.size())) {
            m_historyPosition = 0;
            m_historyWrapped = true;
        }
    }
}

void CZoneECG::OnRDetect()
{
    CaptureProtocols::Capture();
}

void CZoneECG::SetNotifyCallback(NotifyCallback callback, void* userData)
{
    m_notify = callback;
    m_userData = userData;
}

// Rewinds without clearing: old bytes stay in the buffer but no longer count in
// GetEcgHistoryCount.
void CZoneECG::ResetHistory()
{
    m_historyPosition = 0;
    m_historyWrapped = false;
}

const unsigned char* CZoneECG::GetHistoryData(int offset, int& position) const
{
    position = m_historyPosition;
    if (m_history.empty())
        return nullptr;
    int index = offset;
    if (m_historyWrapped) {
        // After a wrap the next slot to be written holds the oldest sample. With size 36000 and
        // position 100, offset 0 reads slot 100 and offset 35950 reads 36050 - 36000 = 50. Before
        // a wrap the offset is the slot itself, and callers must keep it below GetEcgHistoryCount
        // to get recorded samples.
        index = offset + m_historyPosition;
        if (index >= m_historySize)
            index -= m_historySize;
    }
    if (index < 0 || index >= static_cast<int>(m_history.size()))
        return nullptr;
    return &m_history[static_cast<std::size_t>(index)];
}
