/*
 * Keeps the marks of the current registration and the history sets of earlier studies, and applies
 * the operator's fine-tuning to history marks as they are read. A set is found by an index into
 * m_historySets, whose text is the key to its marks and its offset, zoom and rotation.
 * InsertHistorySet creates a set and AppendHistoryMarker fills it; the toggle, Inc and Dec calls
 * and SetProbeOrientation then change the tuning values. GetHistorySet returns tuned copies, so
 * the stored marks stay as they were loaded.
 */
#include "gps/IOrganRegister.h"

#include "foundation/CriticalSectionLock.h"
#include "gps/GPS.h"
#include "platform/WideFormat.h"
#include "sysutil/sysutil.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

constexpr const wchar_t* kOrganRegisterTrackingSection = L"Settings\\GPSTracking";
constexpr int kFinetuneStates = 6;

// Indexed by the FinetuneState value, so the order must follow the enum.
const wchar_t* const kFinetuneLabels[kFinetuneStates] = {L"Off", L"Lt/Rt", L"Up/Dn", L"Fw/Bk", L"Rotate ST/RST",
                                                         L"Zm I/O"};

int trackingSetting(const wchar_t* name, int defaultValue)
{
    return sysutil::GetProfileIntW(kOrganRegisterTrackingSection, name, defaultValue);
}

XMatrix3by3 identityMatrix()
{
    XMatrix3by3 m;
    return m.identity();
}

// A decimal number from part of a text; -1 when it holds anything else, so
// that the date it builds is invalid.
int digitsAt(const std::wstring& text, size_t first, size_t count)
{
    int value = 0;
    for (size_t i = first; i < first + count; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return -1;
        value = value * 10 + (text[i] - L'0');
    }
    return value;
}

} // namespace

CriticalSection IOrganRegister::m_csFinetune;
CriticalSection IOrganRegister::m_csHistoryMarkers;

IOrganRegister::IOrganRegister() = default;
IOrganRegister::IOrganRegister(const IOrganRegister& other) = default;
IOrganRegister& IOrganRegister::operator=(const IOrganRegister& other) = default;
IOrganRegister::~IOrganRegister() = default;

CString IOrganRegister::GetSchemeName(RegScheme scheme)
{
    return scheme == Scheme1P ? CString(L"Scheme1P") : CString(L"Scheme3P");
}

CString IOrganRegister::GenerateID(const CString& a, const CString& b, const CString& c)
{
    return CString(platform::wformat(L"%s_%s_%s", static_cast<const wchar_t*>(a), static_cast<const wchar_t*>(b),
                                     static_cast<const wchar_t*>(c)));
}

CString IOrganRegister::FinetuneLabel(FinetuneState state)
{
    // A state outside the table gives an empty label instead of reading past its end.
    return state >= 0 && state < kFinetuneStates ? CString(kFinetuneLabels[state]) : CString();
}

void IOrganRegister::Reset()
{
    ClearMarkers();
}

void IOrganRegister::AppendMarker(const CGpsMark& mark)
{
    m_markers.push_back(mark);
}

unsigned IOrganRegister::CountMarkers() const
{
    return static_cast<unsigned>(m_markers.size());
}

const CGpsMark& IOrganRegister::GetMarker(unsigned index) const
{
    // Stands in for a missing marker, so that the method can return a reference for an index out
    // of range. A reference into the list lasts only until the list next changes.
    static const CGpsMark none;
    return index < m_markers.size() ? m_markers[index] : none;
}

void IOrganRegister::SetMarker(unsigned index, const CGpsMark& mark)
{
    if (index < m_markers.size())
        m_markers[index] = mark;
}

void IOrganRegister::ResetMarker(unsigned index)
{
    if (index < m_markers.size())
        m_markers[index].Reset();
}

bool IOrganRegister::IncMarkerIndex()
{
    // With the default of 20 the index runs from -1 up to 19; the next call returns false and
    // leaves it there.
    if (m_markerIndex >= trackingSetting(L"MarkCountMax", 20) - 1)
        return false;
    ++m_markerIndex;
    return true;
}

int IOrganRegister::DecMarkerIndex()
{
    if (m_markerIndex >= 0)
        --m_markerIndex;
    return m_markerIndex;
}

void IOrganRegister::ClearMarkers()
{
    m_markers.clear();
    m_markerIndex = -1;
    {
        // This lock is released before the fine-tune lock is taken, so the two are not nested
        // here. The tuning values go along with the sets because they share the same keys.
        CriticalSectionLock history(m_csHistoryMarkers);
        m_historyMarkers.clear();
        m_historySets.clear();
        m_historySetIndex = -1;
    }
    CriticalSectionLock finetune(m_csFinetune);
    m_finetuneOffsets.clear();
    m_finetuneZoom.clear();
    m_finetuneRotation.clear();
    m_rotationReference.identity();
    m_rotationCapturePending = false;
    m_rotationActive = false;
}

// The date comes first with fixed-width, zero-padded fields, so that comparing keys as text orders
// them by time. Study "A" of 5 March 2024, 09:07:30 gets the key "20240305090730_A".
CString IOrganRegister::HistoryKey(const CString& studyName, const COleDateTime& date)
{
    if (date.GetStatus() == COleDateTime::null)
        return studyName;
    if (date.GetStatus() != COleDateTime::valid)
        return CString(L"Invalid DateTime") + studyName;
    return CString(platform::wformat(L"%04d%02d%02d%02d%02d%02d_", date.GetYear(), date.GetMonth(), date.GetDay(),
                                     date.GetHour(), date.GetMinute(), date.GetSecond())) +
           studyName;
}

// Returns the index of the set, adding it if its key is new. The list runs in descending key
// order: with sets from 2024 and 2022, one from 2023 goes in at index 1 and moves the 2022 set to
// index 2. An index obtained earlier may therefore point to a different set after another
// insertion.
int IOrganRegister::InsertHistorySet(const CString& studyName, const COleDateTime& date)
{
    const std::wstring key = HistoryKey(studyName, date).str();
    int result = 0;
    CriticalSectionLock history(m_csHistoryMarkers);
    if (m_historySets.empty()) {
        m_historySets.push_back(key);
        // Creates an empty mark list, so that the key counts as known before any mark is appended.
        m_historyMarkers[key];
    } else if (m_historyMarkers.count(key)) {
        for (size_t i = 0; i < m_historySets.size(); ++i)
            if (m_historySets[i].str() == key)
                result = static_cast<int>(i);
    } else {
        m_historyMarkers[key];
        if (key < m_historySets.back().str()) {
            result = static_cast<int>(m_historySets.size());
            m_historySets.push_back(key);
        } else {
            size_t at = 0;
            while (at < m_historySets.size() && m_historySets[at].str() > key)
                ++at;
            m_historySets.insert(m_historySets.begin() + static_cast<std::ptrdiff_t>(at), key);
            result = static_cast<int>(at);
        }
    }
    CriticalSectionLock finetune(m_csFinetune);
    // try_emplace leaves existing values alone, so inserting a known set again keeps its zoom and
    // rotation.
    m_finetuneZoom.try_emplace(key, 1.0);
    m_finetuneRotation.try_emplace(key, identityMatrix());
    return result;
}

void IOrganRegister::AppendHistoryMarker(unsigned index, const CGpsMark& mark)
{
    CriticalSectionLock history(m_csHistoryMarkers);
    if (index < m_historySets.size())
        m_historyMarkers[m_historySets[index].str()].push_back(mark);
}

unsigned IOrganRegister::CountHistorySets() const
{
    CriticalSectionLock history(m_csHistoryMarkers);
    return static_cast<unsigned>(m_historySets.size());
}

// The history lock stays held while the copies are transformed, and GetHistorySetVersion takes it
// again inside, so the lock has to be re-entrant. An unknown index gives an empty list and 0.
unsigned IOrganRegister::GetHistorySet(unsigned index, std::vector<CGpsMark>& marks) const
{
    marks.clear();
    CriticalSectionLock history(m_csHistoryMarkers);
    if (index >= m_historySets.size())
        return 0;
    const auto found = m_historyMarkers.find(m_historySets[index].str());
    if (found != m_historyMarkers.end())
        marks = found->second;
    for (CGpsMark& mark : marks)
        TransformHistoryMark(static_cast<int>(index), mark);
    return static_cast<unsigned>(marks.size());
}

CString IOrganRegister::GetHistorySetVersion(int index) const
{
    // A negative index means the current set; if there is none, it is still negative below and the
    // result is empty.
    if (index < 0)
        index = m_historySetIndex;
    CriticalSectionLock history(m_csHistoryMarkers);
    if (index < 0 || static_cast<size_t>(index) >= m_historySets.size())
        return CString();
    return m_historySets[static_cast<size_t>(index)];
}

COleDateTime IOrganRegister::GetHistorySetTime(int index) const
{
    const std::wstring key = GetHistorySetVersion(index).str();
    // Twelve characters cover the date down to the minute, and the seconds in the key are dropped.
    // A long key without a leading date fails in digitsAt and gives an invalid date.
    if (key.size() < 12)
        return COleDateTime();
    COleDateTime date;
    date.SetDateTime(digitsAt(key, 0, 4), digitsAt(key, 4, 2), digitsAt(key, 6, 2), digitsAt(key, 8, 2),
                     digitsAt(key, 10, 2), 0);
    return date;
}

// Moves towards the newer sets, that is down to index 0. It returns false there, and also when
// fewer than two sets exist.
bool IOrganRegister::NextHistorySet()
{
    if (CountHistorySets() < 2 || m_historySetIndex <= 0)
        return false;
    --m_historySetIndex;
    return true;
}

// Moves towards the older sets. With three sets it stops at index 2.
bool IOrganRegister::PrevHistorySet()
{
    const unsigned count = CountHistorySets();
    if (count < 2 || m_historySetIndex >= static_cast<int>(count) - 1)
        return false;
    ++m_historySetIndex;
    return true;
}

bool IOrganRegister::HasCurrentSet() const
{
    return m_historySetIndex >= 0 && m_historySetIndex < static_cast<int>(CountHistorySets());
}

CString IOrganRegister::ToggleFinetuneHistorySet()
{
    if (!HasCurrentSet())
        return CString();
    // Only 1 to 6 states can cycle; other settings are taken as the nearest.
    int skip = trackingSetting(L"FinetuneStateSkip", 5);
    // A setting of 0 becomes 1, which leaves only Off, and 9 becomes 6. With the default of 5,
    // Rotate (4) goes on to (4 + 1) % 5 = 0, which is Off, so zoom is reached only with a setting
    // of 6.
    skip = skip < 1 ? 1 : (skip > kFinetuneStates ? kFinetuneStates : skip);
    m_finetuneState = static_cast<FinetuneState>((m_finetuneState + 1) % skip);
    if (m_finetuneState != FinetuneRotate) {
        CriticalSectionLock finetune(m_csFinetune);
        // Stops the set from following the probe but keeps the rotation reached so far. Coming
        // back to Rotate needs an increase before the set follows again.
        m_rotationActive = false;
    }
    return FinetuneLabel(m_finetuneState);
}

void IOrganRegister::FinetuneHistorySetInc()
{
    if (HasCurrentSet() && m_finetuneState != FinetuneOff)
        FinetuneHistorySet(m_historySetIndex, m_finetuneState, true);
}

void IOrganRegister::FinetuneHistorySetDec()
{
    if (HasCurrentSet() && m_finetuneState != FinetuneOff)
        FinetuneHistorySet(m_historySetIndex, m_finetuneState, false);
}

void IOrganRegister::FinetuneHistorySet(int index, FinetuneState state, bool increase)
{
    // The key is fetched before the fine-tune lock is taken, because fetching it needs the history
    // lock, which must come first.
    const std::wstring key = GetHistorySetVersion(index).str();
    const double sign = increase ? 1.0 : -1.0;
    CriticalSectionLock finetune(m_csFinetune);
    const auto shift = [&](double lateral, double depth, double normal) {
        const CGpsMark offset = kvz::gps::Dll::getInstance(true)->GetOffsetToImagePlane(lateral, depth, normal);
        // The first shift of a set creates its entry here; later ones add to it, so the offset is
        // the sum of all steps.
        CGpsMark& total = m_finetuneOffsets[key];
        total.SetPosition(total.GetPosition() + offset.GetPosition());
    };
    switch (state) {
    case FinetuneLateral:
        shift(sign, 0, 0);
        break;
    case FinetuneAxial:
        shift(0, -sign, 0);
        break;
    case FinetuneNormal:
        shift(0, 0, sign);
        break;
    case FinetuneRotate:
        if (increase) {
            // Only asks for a capture. The reference is taken from the next orientation that
            // SetProbeOrientation receives, as no probe angles are at hand here.
            m_rotationCapturePending = true;
            m_rotationActive = true;
        } else {
            m_finetuneRotation[key].identity();
            m_rotationActive = false;
        }
        break;
    case FinetuneZoom: {
        // The setting is a percentage of the original size, so 1 moves the zoom from 1.00 to 1.01,
        // not by a share of its present value.
        const double step = trackingSetting(L"FinetuneZoomStepPercentage", 1) / 100.0 * sign;
        double& zoom = m_finetuneZoom.try_emplace(key, 1.0).first->second;
        zoom += step;
        // Steps of a hundredth do not add up exactly: what rounding leaves
        // of a zoom stepped down to zero is zero.
        if (std::fabs(zoom) < 1e-9)
            zoom = 0.0;
        // Brings a zoom that went below zero back up by whole steps: at 30 percent, 0.1 goes to
        // -0.2 and returns to 0.1. The test for a zero step prevents an endless loop.
        while (zoom < 0 && step != 0)
            zoom += std::fabs(step);
        break;
    }
    default:
        break;
    }
}

// Lets the current set turn with the probe while Rotate is active. The first call after an
// increase stores the reference, and each later call derives the rotation from it.
void IOrganRegister::SetProbeOrientation(const XVector3by1& angles)
{
    if (m_finetuneState != FinetuneRotate || !HasCurrentSet())
        return;
    const std::wstring key = GetHistorySetVersion(m_historySetIndex).str();
    CriticalSectionLock finetune(m_csFinetune);
    if (!m_rotationActive)
        return;
    XMatrix3by3 probe;
    probe.rotateZYX(angles.x, angles.y, angles.z);
    XMatrix3by3& rotation = m_finetuneRotation.try_emplace(key, identityMatrix()).first->second;
    if (m_rotationCapturePending) {
        // Chosen so that probe * reference equals the present rotation: the set does not jump when
        // following starts, and later moves only by the probe's turn since this moment.
        m_rotationReference = XMatrix3by3::invert(probe) * rotation;
        m_rotationCapturePending = false;
    } else {
        rotation = probe * m_rotationReference;
    }
}

// Applies the tuning in a fixed order: rotation about the registration origin, zoom about the
// image plane centre, then the offset. Changing the order would move the marks, since the offset
// would then be turned or scaled too. Reset marks hold no position and are left alone.
void IOrganRegister::TransformHistoryMark(int index, CGpsMark& mark) const
{
    if (mark.IsReset())
        return;
    const std::wstring key = GetHistorySetVersion(index).str();
    const XVector3by1 origin = GetOriginPosition();
    CriticalSectionLock finetune(m_csFinetune);
    XVector3by1 p = mark.GetPosition();
    if (const auto rotation = m_finetuneRotation.find(key); rotation != m_finetuneRotation.end())
        p = rotation->second * (p - origin) + origin;
    // A zoom of 0 or 1 leaves the position unscaled and saves the call for the plane centre.
    if (const auto zoom = m_finetuneZoom.find(key); zoom != m_finetuneZoom.end() && zoom->second != 0.0 &&
                                                    zoom->second != 1.0) {
        const XVector3by1 centre = kvz::gps::Dll::getInstance(true)->GetImagePlaneCenter().GetPosition();
        // With the centre at x = 10 and a zoom of 1.5, a mark at x = 14 moves to 16, while one at
        // the centre stays put.
        p = (p - centre) * zoom->second + centre;
    }
    if (const auto offset = m_finetuneOffsets.find(key); offset != m_finetuneOffsets.end())
        p += offset->second.GetPosition();
    mark.SetPosition(p);
}
