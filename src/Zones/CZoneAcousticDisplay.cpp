/*
 * Computes the acoustic indices at each refresh and turns one of them into a line of text. The
 * calculator's four values go into m_indices, either through RebuildMap or in place; SelectCurrent
 * then points m_current at one entry, and FormatText derives text, colour and warning from it.
 * Step moves m_current between refreshes and runs FormatText alone. As m_current is an iterator
 * into m_indices, code that clears the map must reset it before anyone reads it.
 */
#include "Zones/CZoneAcousticDisplay.h"

#include "Presets/CModeVariableCollection.h"
#include "commonui/utilsOrvena.h"
#include "platform/WideFormat.h"
#include "platform/gui/CDC.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "platform/gui/SystemIcons.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/UColor.h"
#include "sysutil/VariableUtility.h"

namespace {

constexpr COLORREF kAcousticRed = 255;
constexpr int kAcousticIconSize = 16;
// Applications whose thermal index of choice is soft tissue and bone.
constexpr int kAcousticTisApplication = 28;
constexpr int kAcousticTibApplication = 29;

const char* const kAcousticInputs[] = {"Power", "Focus Depth", "Gate Start", "Gate Size", "Frequency (B)",
                                       "Frequency (Color)", "PW Tx Freq", "FPS", "PRP"};

// The names stand in IndexKind order. A kind outside the table gives an empty string rather than
// null, so the result can go straight to a %s.
const wchar_t* acousticIndexName(int kind)
{
    static const wchar_t* const names[] = {L"MI", L"TIS", L"TIB", L"TIC"};
    return kind >= 0 && kind < 4 ? names[kind] : L"";
}

} // namespace

CZoneAcousticDisplay::CZoneAcousticDisplay(const ZoneInfo& info) : CZoneAcousticDisplay(info, kAllIndices)
{
}

CZoneAcousticDisplay::CZoneAcousticDisplay(const ZoneInfo& info, int kind) : CZoneText(info), m_kind(kind)
{
    // The end iterator stands for "nothing selected", which CurrentIndex reports as -1 until the
    // first refresh.
    m_current = m_indices.end();
    const QImage icon = platform::gui::systemIcon(platform::gui::SystemIcon::Warning, kAcousticIconSize);
    // Without a system icon the pointer stays null, and Draw tests for that.
    if (!icon.isNull())
        m_warningIcon = std::make_unique<Gdiplus::Bitmap>(icon);
    m_textColor = kAcousticRed;
    m_modifiable = false;
}

// Defined here because the header only forward-declares Gdiplus::Bitmap, and unique_ptr needs the
// full type to delete it.
CZoneAcousticDisplay::~CZoneAcousticDisplay() = default;

void CZoneAcousticDisplay::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZoneText::GetVariablesToAssign(list);
    for (const char* id : kAcousticInputs)
        VariableUtility::AddAssignment(list, id, VARTYPE_INTEGER, ACCESS_READ);
}

void CZoneAcousticDisplay::UpdateZone(bool force)
{
    CZoneText::UpdateZone(force);
    RefreshIndices();
}

// MI is entered even when it is -1 and then reads "--", while a thermal index is entered only from
// 0 up. In the plain zone the values 0.8, -1, 0.4, -1 give MI 0.8 and TIB 0.4.
void CZoneAcousticDisplay::RebuildMap(const double values[4])
{
    m_indices.clear();
    if (m_kind != kThermalOnly)
        m_indices[kMI] = values[kMI];
    if (m_kind != kMechanicalOnly) {
        for (int kind = kTIS; kind <= kTIC; ++kind) {
            if (values[kind] >= 0)
                m_indices[kind] = values[kind];
        }
    }
    m_current = m_indices.end();
}

void CZoneAcousticDisplay::RefreshIndices()
{
    m_warning = true;
    m_textColor = kAcousticRed;
    m_modifiable = false;
    // Nothing can be computed without both, so the map, the selection and the text keep their last
    // state.
    if (m_probe == nullptr || m_modevariables == nullptr) {
        m_warning = false;
        return;
    }
    const int mode = m_modevariables->GetModeID();
    const int probe = m_probe->getId();
    bool rebuild = mode != m_lastMode || probe != m_lastProbe;
    m_lastMode = mode;
    m_lastProbe = probe;

    // A value still negative after the calculator ran counts as unavailable.
    double values[4] = {-1, -1, -1, -1};
    m_calculator.FindModeIndices(*this, probe, imagingMode(mode), values[kMI], values[kTIS], values[kTIB],
                                 values[kTIC]);
    // A thermal index that came or went changes what the map holds: build
    // it again, so the screen never keeps an index that no longer holds.
    if (!rebuild && m_kind != kMechanicalOnly) {
        for (int kind = kTIS; kind <= kTIC && !rebuild; ++kind)
            rebuild = (m_indices.count(kind) != 0) != (values[kind] >= 0);
    }
    if (rebuild) {
        RebuildMap(values);
    } else {
        // The keys are the same as before, so only the values are replaced.
        for (auto& [kind, value] : m_indices)
            value = values[kind];
    }
    // Selects afresh at each refresh, which discards a choice made with Step.
    SelectCurrent();
    FormatText();
}

void CZoneAcousticDisplay::SelectCurrent()
{
    m_current = m_indices.end();
    if (m_kind != kMechanicalOnly && m_modevariables != nullptr) {
        const int application = m_modevariables->GetAppID();
        int preferred = -1;
        if (application == kAcousticTisApplication)
            preferred = kTIS;
        else if (application == kAcousticTibApplication)
            preferred = kTIB;
        // With no preference the key is -1, which the map never holds, so the search falls through
        // to the largest value. The same happens when the preferred index is unavailable.
        const auto found = m_indices.find(preferred);
        if (found != m_indices.end()) {
            m_current = found;
            return;
        }
    }
    // The strict comparison leaves a tie with the lower kind: MI 0.9, TIS 1.2 and TIB 1.2 select
    // TIS.
    for (auto it = m_indices.begin(); it != m_indices.end(); ++it) {
        if (m_current == m_indices.end() || it->second > m_current->second)
            m_current = it;
    }
}

void CZoneAcousticDisplay::FormatText()
{
    m_warning = false;
    if (m_indices.empty() || m_current == m_indices.end()) {
        m_text.clear();
    } else {
        const wchar_t* name = acousticIndexName(m_current->first);
        const double value = m_current->second;
        // Only MI can raise the warning, and it is judged on the unrounded value.
        m_warning = m_current->first == kMI && value >= 1.0;
        if (utilsOrvena::IsResearchModeActive())
            m_text = platform::wformat(L"%s< (?)", name);
        else if (value < 0)
            m_text = platform::wformat(L"%s< --", name);
        else
            m_text = platform::wformat(L"%s<%.2f", name, value);
    }
    // Two entries or more give the operator something to step through, hence the modifiable flag
    // and the other text colour. Red remains for research mode or a missing colour variable.
    const bool several = m_indices.size() >= 2;
    m_modifiable = several;
    const CVariable<UColor>* colour =
        m_modevariables != nullptr ? m_modevariables->FindColorVariable(several ? "interface zone text color optim"
                                                                                 : "interface zone text color normal")
                                   : nullptr;
    m_textColor = colour != nullptr && !utilsOrvena::IsResearchModeActive() ? colour->GetValue().ToColorRef()
                                                                            : kAcousticRed;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

// Wraps at both ends: with TIS, TIB and TIC held, a step back from TIS lands on TIC. The empty map
// has to leave first, since moving an iterator there is undefined.
void CZoneAcousticDisplay::Step(bool forward)
{
    if (m_indices.empty())
        return;
    if (m_current == m_indices.end()) {
        m_current = m_indices.begin();
    } else if (forward) {
        ++m_current;
        if (m_current == m_indices.end())
            m_current = m_indices.begin();
    } else {
        if (m_current == m_indices.begin())
            m_current = m_indices.end();
        --m_current;
    }
    FormatText();
}

bool CZoneAcousticDisplay::IconShown() const
{
    return !m_text.empty() && (m_warning || utilsOrvena::IsResearchModeActive());
}

CString CZoneAcousticDisplay::GetText()
{
    return CString(IconShown() ? L"     " + m_text : m_text);
}

void CZoneAcousticDisplay::Draw(CDC* dc)
{
    // The base draws first so that the icon ends up on top.
    CZoneText::Draw(dc);
    if (IconShown() && m_warningIcon) {
        Gdiplus::Graphics graphics(dc);
        graphics.DrawImage(m_warningIcon.get(), (m_clientRect.Height() - kAcousticIconSize) / 2, 0);
    }
}
