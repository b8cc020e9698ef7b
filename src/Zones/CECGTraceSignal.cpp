// The trace's signal side: the samples and events of the connection, the
// heart rate, the peaks of the frozen cine and the live R-wave test.

#include "Zones/CECGTrace.h"

#include "Zones/CSupportECGSync.h"
#include "platform/PerformanceCounter.h"
#include "platform/Window.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The process's position in the heart-rate histories.
std::atomic<int> g_heartRateIndex{0};

// The largest value a sample can have: as the starting minimum it gives way to any smaller one,
// and wave depths are measured down from it.
constexpr int kWhite = 255;

// The smallest sample of [lo, hi), the first of equal ones; peak takes its
// index and found is set when one lies below 255. The samples' sum is kept
// for the test of a real R wave.
struct WindowScan {
    int minimum = kWhite;
    long sum = 0;
};

// The caller holds the ring's lock. For samples 200, 90, 90 from position 10 on, peak becomes 11
// and sum 380. If no sample lies below 255, peak and found keep what the caller put there; found
// is never cleared here.
WindowScan scanWindow(const CBuffer& ring, int lo, int hi, std::atomic<int>& peak, bool& found)
{
    WindowScan scan;
    for (int i = lo; i < hi; ++i) {
        const int v = ring.GetBufferValue(static_cast<unsigned long>(i));
        scan.sum += v;
        if (v < scan.minimum) {
            scan.minimum = v;
            peak = i;
            found = true;
        }
    }
    return scan;
}

} // namespace

void CECGTrace::WaveformDataCallback(unsigned char* data, std::uint32_t count)
{
    // Loaded once, so that the test and the call see the same trace even if the instance changes
    // in between.
    if (CECGTrace* trace = m_instance.load())
        trace->OnWaveformData(data, count);
}

void CECGTrace::ECGMessageCallback(ecgInformation kind, std::int32_t value)
{
    if (CECGTrace* trace = m_instance.load())
        trace->OnECGMessage(kind, value);
}

// Posting only queues the message, so the connection's thread does not wait for the GUI thread to
// handle it. Without an owner window the message is dropped.
void CECGTrace::Post(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (m_ownerWindow)
        platform::postMessage(m_ownerWindow, message, wParam, lParam);
}

// While running, a delivery goes into the rings first and then to the owner window; while stopped,
// its samples are dropped and it only serves to keep the cine snapshot current.
void CECGTrace::OnWaveformData(unsigned char* data, unsigned count)
{
    if (!m_running) {
        m_stamps[1] = platform::PerformanceCounter();
        // The rings stand still while stopped: the snapshot is retaken only
        // when it would differ, so that peaks the cine review moved stay.
        CBuffer& active = ActiveLeadRing();
        const int length = static_cast<int>(active.GetReadPtr());
        // An empty ring is not compared by address: AssignLeadBuffer leaves the cine ring as it
        // was when the length is 0, so the test would otherwise hold on every delivery.
        if (length != m_cineLength || (length != 0 && m_cineRing.load() != &active))
            AssignLeadBuffer();
        return;
    }
    // Stamps the first delivery after stamp 2. Once stamp 3 has caught up, it stays until
    // TimeDelay renews stamp 2.
    if ((m_stamps[3] == 0 && m_stamps[2] != 0) || m_stamps[2] > m_stamps[3])
        m_stamps[3] = platform::PerformanceCounter();
    ECGProcess(data, count);
    // Up to four samples travel in one message, the first in the lowest byte, with their number in
    // wParam. Six samples make two messages, of 4 and 2; the samples 1, 2, 3 are packed as
    // 0x00030201.
    for (unsigned done = 0; done < count; done += 4) {
        const unsigned group = std::min(4u, count - done);
        std::uint32_t packed = 0;
        for (unsigned k = 0; k < group; ++k)
            packed |= std::uint32_t(data[done + k]) << (8 * k);
        Post(WM_ECG_DATA, group, static_cast<LPARAM>(packed));
    }
}

void CECGTrace::ECGProcess(unsigned char* data, unsigned count)
{
    if (!m_running || count == 0 || !data)
        return;
    // The idle lead ring needs no catching up: every write leaves a lead
    // ring with nothing unread.
    ActiveLeadRing().WriteCaughtUp(data, count);
    // Unlike the lead ring, the display ring keeps these samples unread until the drawing thread
    // takes them.
    m_display.WriteData(data, count);
}

void CECGTrace::OnECGMessage(ecgInformation kind, long value)
{
    switch (kind) {
    case ECG_INFO_SIGNAL_ERROR:
        // The change message carries its cause in wParam: 2 for the signal, 1 for the lead, 0 for
        // the cable.
        Post(WM_ECG_CHANGE_MSG, 2, 0);
        return;
    case ECG_INFO_HEART_RATE: {
        Post(WM_ECG_HEART_RATE, static_cast<WPARAM>(value), 0);
        int index = g_heartRateIndex.load();
        // Claims one of the six slots. A failed exchange reloads index, so after the loop it holds
        // the slot claimed here, and slot 5 is followed by 0.
        while (!g_heartRateIndex.compare_exchange_weak(index, (index + 1) % 6)) {
        }
        m_heartRates[index] = static_cast<int>(value);
        return;
    }
    case ECG_INFO_ARRHYTHMIA:
        Post(WM_ECG_ARRHYTHMIA, static_cast<WPARAM>(value), 0);
        return;
    case ECG_INFO_LEAD_ERROR:
        Post(WM_ECG_CHANGE_MSG, 1, 0);
        return;
    case ECG_INFO_CABLE_ERROR:
        Post(WM_ECG_CHANGE_MSG, 0, 0);
        return;
    case ECG_INFO_GAIN_LEAD: {
        // The lead is in the low 16 bits and the gain in the next 16: 0x00010002 means lead 2,
        // gain 1. On a difference the trace's own settings are sent again; the reported ones are
        // not adopted.
        const int lead = static_cast<int>(value & 0xFFFF);
        const int gain = static_cast<int>((static_cast<unsigned long>(value) >> 16) & 0xFFFF);
        if (lead != m_lead || gain != m_gain)
            UpdateGainLead();
        return;
    }
    case ECG_INFO_R_WAVE:
        if (CECGConnection* connection = Connection(); connection && connection->GetVersion() == ECG_VERSION_USB)
            Post(WM_ECG_R_DETECT, 0, 0);
        return;
    default:
        return;
    }
}

// Freezes the active lead ring as the cine. An empty ring sets the length to 0 but keeps the
// former ring pointer, so readers have to check the length too.
void CECGTrace::AssignLeadBuffer()
{
    CBuffer& active = ActiveLeadRing();
    active.Lock();
    m_cineLength = static_cast<int>(active.GetReadPtr());
    if (m_cineLength != 0)
        m_cineRing = &active;
    active.Unlock();
    // Called after the unlock, because finding the peaks asks the connection and takes the ring's
    // lock itself.
    ResetDrawCineVariables(0, 0);
}

int CECGTrace::CineRecordBeats()
{
    return sysutil::GetProfileIntW(L"Settings\\Capture", L"CineRecordBeat", 2);
}

// Makes the cine span the whole snapshot and looks for its peaks anew, which discards peaks moved
// by hand. False means that there are no samples.
bool CECGTrace::ResetDrawCineVariables(int, int)
{
    m_cineStart = 0;
    m_cineEnd = m_cineLength.load();
    if (m_cineLength == 0) {
        m_peaks[0] = 0;
        m_peaks[1] = 0;
        return false;
    }
    if (CBuffer* ring = m_cineRing.load())
        m_peaksFound = FindPeakPositions(*ring, CineRecordBeats());
    return true;
}

// At 200 samples a second a rate of 75 gives 0.8 s, or 160 samples; without a rate it is 150. The
// floor of 1 keeps the search windows from being empty.
int CECGTrace::SamplesPerBeat() const
{
    const int hr = GetHR();
    const double beat = hr != 0 ? 60.0 / hr : 0.75;
    return std::max(1, static_cast<int>(beat * GetSamplingRate()));
}

// Searches backwards: first the lowest sample of the last beat as peak 1, then the lowest one
// around the place the given number of beats earlier as peak 0. Both peaks are 0 when nothing is
// found.
bool CECGTrace::FindPeakPositions(CBuffer& ring, int beats)
{
    if (m_cineLength == 0 || ring.GetSize() == 0)
        return false;
    m_peaks[0] = 0;
    m_peaks[1] = 0;
    bool found = false;
    // The beat's length asks the connection, whose thread holds its own
    // lock while it writes the rings: never asked with a ring held.
    const int spb = SamplesPerBeat();
    ring.Lock();
    // The display ring is searched as well, while the length was taken from a lead ring, so the
    // write pointer limits the end too.
    const int end = std::min(m_cineLength.load(), static_cast<int>(ring.GetWritePtr()));
    const int span = spb * beats;
    const int half = spb / 2;
    int hi = end;
    // A little more than one beat, so that a beat somewhat longer than the average still has its
    // peak inside. With 160 samples per beat and end 1000 the window starts at 824.
    int lo = std::max(0, end - static_cast<int>(spb * 1.1));
    for (int i = 1; i >= 0; --i) {
        scanWindow(ring, lo, hi, m_peaks[i], found);
        // Without an end peak there is no beat to count back from: the
        // positions before the ring, which read 0, would pass for one.
        if (!found)
            break;
        // With fewer beats than asked, peak 0 lands on the window's first,
        // negative, position.
        hi = m_peaks[i] - span + half;
        lo = hi - spb;
    }
    ring.Unlock();
    return found;
}

// Takes a position relative to the cine start. Peak 0 has to stay before peak 1, so a value that
// would make them meet or cross is ignored.
void CECGTrace::SetPeak(int index, int sample)
{
    if (!m_cineRing.load() || m_cineLength == 0)
        return;
    const int s = sample + m_cineStart;
    if (index == 0 && s < m_peaks[1])
        m_peaks[0] = s;
    else if (index == 1 && s > m_peaks[0])
        m_peaks[1] = s;
}

// Keeps the same order as SetPeak: with peaks at 550 and 710, moving peak 0 by 160 does nothing.
void CECGTrace::MovePeak(int index, int delta)
{
    if (!m_cineRing.load() || m_cineLength == 0)
        return;
    if (index == 0 && m_peaks[0] + delta < m_peaks[1])
        m_peaks[0] += delta;
    else if (index == 1 && m_peaks[1] + delta > m_peaks[0])
        m_peaks[1] += delta;
}

// Looks first within half a beat on either side of the peak, then beat by beat in the wanted
// direction. The scans write their candidate straight into the peak, and the test for a real wave
// reads it there, so a rejected candidate has to be put back.
int CECGTrace::AlignPeak(int index, bool later)
{
    CBuffer* ring = m_cineRing.load();
    if (!ring || m_cineLength == 0)
        return -1;
    std::atomic<int>& peak = m_peaks[index & 1];
    const int start = m_cineStart;
    const int end = m_cineEnd;
    const int spb = SamplesPerBeat();
    const int half = spb / 2;
    const int quarter = spb / 4;
    // A peak may lie outside the cine, for instance at a negative position. The inner maximum
    // keeps the bounds in order, which clamp requires.
    const int x = std::clamp(peak.load(), start, std::max(start, end));
    int lo = std::max(x - half, start);
    int hi = std::min(x + half, end);
    if (hi <= lo)
        return -1;
    // No R wave where the peaks cross or crowd, or where the window's mean
    // lies too far from its minimum for a sharp wave.
    const auto noWave = [&](const WindowScan& scan, int length) {
        // For a minimum of 55 the depth is 200, so the mean may lie at most 120 below white, that
        // is, not under 135. A broad dip pulls the mean lower and is refused.
        return m_peaks[0] >= m_peaks[1] || std::abs(m_peaks[1] - m_peaks[0]) < quarter ||
               (kWhite - scan.sum / length) > 0.6 * (kWhite - scan.minimum);
    };

    ring->Lock();
    bool found = false;
    const WindowScan first = scanWindow(*ring, lo, hi, peak, found);
    if (noWave(first, hi - lo)) {
        peak = x;
    } else if (found && (later ? peak - quarter > x : peak + quarter < x)) {
        // Only a minimum more than a quarter beat away counts as the neighbour; a nearer one is
        // the wave the peak already stands on. With 160 samples per beat and x at 500, a later one
        // has to lie beyond 540.
        ring->Unlock();
        return peak - start;
    }
    const int anchor = peak;
    // The window is one beat long and centred a beat from the anchor: for an anchor at 500 it is
    // 580 to 740 when going later, 260 to 420 when going earlier.
    if (later) {
        lo = std::max(anchor + half, start);
        hi = std::min(lo + spb, end);
    } else {
        hi = anchor - half;
        // Leaves a window of one sample at the cine start instead of one that ends before it.
        if (hi < start)
            hi = start + 1;
        lo = std::max(hi - spb, start);
    }
    for (;;) {
        if (hi <= lo) {
            ring->Unlock();
            return -1;
        }
        const WindowScan scan = scanWindow(*ring, lo, hi, peak, found);
        if (noWave(scan, hi - lo)) {
            peak = anchor;
            found = false;
        }
        // Steps a whole beat, so that the windows adjoin: 580 to 740 is followed by 740 to 900.
        lo += later ? spb : -spb;
        hi = lo + spb;
        if (lo < start || hi > end || m_peaks[0] >= m_peaks[1] || found) {
            ring->Unlock();
            return peak - start;
        }
    }
}

// Averages the filled slots only, as a 0 would pull the mean down. The division drops the
// fraction: 70 and 71 give 70.
int CECGTrace::GetHR() const
{
    int sum = 0;
    int count = 0;
    for (const auto& rate : m_heartRates) {
        const int value = rate.load();
        if (value != 0) {
            sum += value;
            ++count;
        }
    }
    return count != 0 ? sum / count : 0;
}

// The period is in microseconds, so 5000 gives 200 samples a second. Without a connection or a
// period the rate is 1, which spares callers a division by zero.
double CECGTrace::GetSamplingRate() const
{
    CECGConnection* connection = Connection();
    if (!connection)
        return 1.0;
    const int period = connection->GetECGSamplingInfo().GetECGFinalSamplingPeriod();
    return period != 0 ? 1000000.0 / period : 1.0;
}

// In microseconds: peaks at 630 and 950 with a period of 5000 give 1600000, or 1.6 s. Without a
// connection the result is 0.
double CECGTrace::GetBeatsDuration() const
{
    CECGConnection* connection = Connection();
    const double period = connection ? connection->GetECGSamplingInfo().GetECGFinalSamplingPeriod() : 0.0;
    int smaller = std::min(m_peaks[0].load(), m_peaks[1].load());
    const int greater = std::max(m_peaks[0].load(), m_peaks[1].load());
    // With too few beats peak 0 is negative; the time then counts from the first position drawn.
    if (smaller < 0)
        smaller = m_drawStart;
    return (greater - smaller) * period;
}

// The time from the later peak to the cine's end, in microseconds: 50 samples of 5000 make 250000.
double CECGTrace::GetBeatsDurationOffset() const
{
    CECGConnection* connection = Connection();
    const double period = connection ? connection->GetECGSamplingInfo().GetECGFinalSamplingPeriod() : 0.0;
    return (m_cineEnd - std::max(m_peaks[0].load(), m_peaks[1].load())) * period;
}

// Converts an index counted in steps of the given period into one in ECG samples: index 10 at
// 20000 becomes 40 at a final period of 5000. The product is formed in 64 bits, as it can exceed
// an int.
int CECGTrace::GetCineIndex(int index, int period) const
{
    CECGConnection* connection = Connection();
    const int final = connection ? connection->GetECGSamplingInfo().GetECGFinalSamplingPeriod() : 0;
    if (final == 0 || period / final == 1)
        return index;
    return static_cast<int>(static_cast<long long>(index) * period / final);
}

void CECGTrace::TimeDelay(int stamp)
{
    if (stamp < 0 || stamp > 3)
        return;
    // Starts at -1, so that only a 0 written by the owner suppresses the stamp.
    int live = -1;
    if (m_owner && m_owner->HasSpectralCine(&live, nullptr) && live == 0)
        return;
    m_stamps[stamp] = platform::PerformanceCounter();
}

// Seconds from stamp 2 to the first delivery after it, which OnWaveformData stamps. Until that has
// come the result is 0.
double CECGTrace::ComputeInitialDelay() const
{
    const std::int64_t second = m_stamps[2];
    const std::int64_t third = m_stamps[3];
    if (second == 0 || third <= second || m_counterFrequency == 0)
        return 0.0;
    return static_cast<double>(third - second) / static_cast<double>(m_counterFrequency);
}

void CECGTrace::SetLead(ecgLead lead)
{
    // Stored before the update, which sends the members. It can also switch the active ring; while
    // stopped, the next delivery then retakes the cine from that ring.
    m_lead = lead;
    UpdateGainLead();
}

void CECGTrace::SetAmplification(ecgGainLevel gain)
{
    m_gain = gain;
    UpdateGainLead();
}

void CECGTrace::ToggleLead()
{
    // Steps through 0 to 3 and starts over.
    m_lead = (m_lead + 1) % 4;
    UpdateGainLead();
}

void CECGTrace::UpdateGainLead()
{
    if (CECGConnection* connection = Connection())
        connection->SetGainLead(static_cast<ecgGainLevel>(m_gain.load()), static_cast<ecgLead>(m_lead.load()));
}

void CECGTrace::SetFilter(int type)
{
    if (type < 0 || type > 3)
        return;
    if (CECGConnection* connection = Connection())
        connection->SetFilterType(static_cast<ecgFilterType>(type));
}

void CECGTrace::SetSweepResampleRate(int rate)
{
    if (rate <= 0)
        return;
    // Uses the process's connection, so it works even while this trace holds none. The rate is set
    // between stopping and restarting the stream.
    CECGConnection* connection = CECGConnection::m_instance.load();
    if (!connection)
        return;
    connection->StopStreaming();
    connection->SetECGSamplingInfo(rate);
    connection->StartStreaming();
}

void CECGTrace::MeasureContact()
{
    CECGConnection* connection = Connection();
    if (connection && connection->GetVersion() != ECG_VERSION_MOUSE_MONITOR)
        connection->Start();
}

void CECGTrace::ContactTimerInterrupt()
{
    if (CECGTrace* trace = m_instance.load())
        trace->MeasureContact();
}

// Has to get the samples in order, as it compares the newest ones with those 3 and 6 back. An R
// wave is a dip in the values: the middle average lies below both others by more than the
// threshold and below the mean of the ring.
bool CECGTrace::detectRWaveOnDraw(unsigned char sample)
{
    m_rRing[m_rPosition] = sample;
    const int gain = m_gain;
    const int t = m_rWaveThreshold + (gain == 0 ? 2 : gain == 1 ? 3 : 5);
    constexpr int d = 3;
    // Four samples around c over five: the averages are compared with one
    // another, so the scale does not matter.
    const auto average = [this](int c) {
        return (m_rRing[(c - 2) & 63] + m_rRing[(c - 1) & 63] + m_rRing[c & 63] + m_rRing[(c + 1) & 63]) / 5;
    };
    // The mask wraps negative positions too: at position 2, six back is -4, which becomes slot 60.
    const int e = average(m_rPosition - 2 * d);
    const int f = average(m_rPosition - d);
    const int g = average(m_rPosition);
    ++m_samplesSinceR;
    m_rPosition = (m_rPosition + 1) & 63;
    int total = 0;
    for (unsigned char v : m_rRing)
        total += v;
    // At least 61 samples have to pass between two detections, about 0.3 s at 200 a second, so one
    // beat is not reported twice. This also holds back the first 60 samples after the start.
    if (e - f > t && g - f > t && f < total / 64 && m_samplesSinceR >= 61) {
        m_samplesSinceR = 0;
        return true;
    }
    return false;
}
