#include "commonui/CStageName.h"

#include "foundation/CEntity.h"
#include "platform/gui/CWnd.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <mutex>

namespace {

const wchar_t* const kStageNameSection = L"Settings\\Capture";
const wchar_t* const kActiveSequence = L"ActiveLabelSequence";

// The capture thread steps and reloads the label while the GUI thread reads it.
std::recursive_mutex& labelMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

bool CStageName::m_enabled = false;
bool CStageName::m_autoinc = false;
int CStageName::m_index = 0;
CStringArray CStageName::m_names;
CString CStageName::m_currentLabel;
CWnd* CStageName::m_pWnd = nullptr;

void CStageName::Init()
{
    std::lock_guard lock(labelMutex());
    m_index = 0;
    m_enabled = sysutil::GetProfileIntW(kStageNameSection, L"CaptureLabels", 0) == 1;
    m_autoinc = sysutil::GetProfileIntW(kStageNameSection, L"CaptureLabelsInc", 0) == 1;
    m_currentLabel = CString();
    m_names.RemoveAll();

    const std::wstring file = kvzPath::getPath(kvzPath::UserSettings, L"autolabels.xml");
    CEntity root(file.c_str(), 0);
    if (!root.IsValid())
        return;
    const std::wstring active = sysutil::GetProfileStringW(kStageNameSection, kActiveSequence, L"");
    CEntity sequence;
    if (!active.empty())
        sequence = root.Query(L"./Sequence[@name = %s]", CEntity::QuoteStr(active).c_str());
    if (!sequence.IsValid())
        sequence = root.GetFirstChildEntity();
    if (!sequence.IsValid())
        return;
    // A name that was set but not found stays, although the first sequence is used.
    if (active.empty())
        sysutil::WriteProfileStringW(kStageNameSection, kActiveSequence, sequence.GetAttribute(L"name", L"").c_str());

    for (CEntity label = sequence.GetFirstChildEntity(); label.IsValid(); ++label)
        m_names.Add(CString(label.GetText(L"")));
    if (m_names.GetSize() > 0)
        m_currentLabel = m_names[0];
}

CString CStageName::GetCurrent()
{
    std::lock_guard lock(labelMutex());
    return m_currentLabel;
}

void CStageName::SetEnabled(bool on)
{
    m_enabled = on;
    sysutil::WriteProfileInt(kStageNameSection, L"CaptureLabels", on ? 1 : 0);
    redraw();
}

void CStageName::Next()
{
    if (m_autoinc)
        step(1);
}

void CStageName::Previous()
{
    step(-1);
}

void CStageName::step(int delta)
{
    std::lock_guard lock(labelMutex());
    const int count = m_names.GetSize();
    if (count == 0 || !m_enabled)
        return;
    m_index = ((m_index + delta) % count + count) % count;
    m_currentLabel = m_names[m_index];
    redraw();
}

void CStageName::redraw()
{
    if (m_pWnd)
        m_pWnd->RedrawWindow();
}
