#include "Zones/CZoneMultiParam.h"

#include "Presets/CModeVariableCollection.h"
#include "platform/WideFormat.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/CDC.h"
#include "platform/gui/SysColor.h"
#include "widgets/web/CHyperlink.h"

#include <algorithm>
#include <cwchar>

namespace multi_param {

// The sunken outer and raised inner line of an etched edge.
void drawEtchedEdge(CDC* dc, const CRect& box)
{
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const auto frame = [dc](const CRect& r, COLORREF topLeft, COLORREF bottomRight) {
        if (r.Width() <= 0 || r.Height() <= 0)
            return;
        dc->FillSolidRect(CRect(r.left, r.top, r.right, r.top + 1), topLeft);
        dc->FillSolidRect(CRect(r.left, r.top, r.left + 1, r.bottom), topLeft);
        dc->FillSolidRect(CRect(r.left, r.bottom - 1, r.right, r.bottom), bottomRight);
        dc->FillSolidRect(CRect(r.right - 1, r.top, r.right, r.bottom), bottomRight);
    };
    frame(box, shadow, light);
    frame(CRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1), light, shadow);
}

long valueNumber(const std::wstring& value)
{
    return std::wcstol(value.c_str(), nullptr, 10);
}

} // namespace multi_param

CZoneMultiParam::CZoneMultiParam(const ZoneInfo& info) : CZone(info)
{
    m_linkTitles = {L"Research Forum", L"Documentation", L"Software and SDK Updates"};
    m_linkAddresses = {L"https://research.kestrava.com/forum", L"https://research.kestrava.com/documentation",
                       L"https://research.kestrava.com/updates"};
}

CZoneMultiParam::~CZoneMultiParam() = default;

int CZoneMultiParam::OnCreate()
{
    if (CZone::OnCreate() == -1)
        return -1;
    m_listFont.CreatePointFont(80, L"Verdana");
    m_moreFont.CreatePointFont(160, L"Verdana");
    m_descriptionFont.CreatePointFont(70, L"Verdana");
    m_groupFont.CreatePointFont(160, L"Verdana");
    m_linkFont.CreatePointFont(130, L"Verdana");
    LoadParameterGroups();
    SetTimer(kLinkTimer, 5000);
    return 0;
}

void CZoneMultiParam::OnTimer(std::uintptr_t id)
{
    if (id != kLinkTimer) {
        CZone::OnTimer(id);
        return;
    }
    m_linkIndex = (m_linkIndex + 1) % static_cast<int>(m_linkTitles.size());
    Invalidate();
}

void CZoneMultiParam::LoadParameterGroups()
{
    m_groups.clear();
    m_groupKey.clear();
    std::vector<CVariableBase*> created;
    m_parameters.LoadVariablesList(SOURCE_IMAGING, false, &created);
    m_parameters.LoadVariablesList(SOURCE_MAP, true, &created);
    for (CVariableBase* variable : created) {
        if (variable->GetCategory().empty())
            continue;
        std::string key = variable->GetCategory();
        if (!variable->GetSubCategory().empty())
            key += "-" + variable->GetSubCategory();
        if (m_groups.empty())
            m_groupKey = key;
        m_groups[key].push_back(variable);
    }
}

int CZoneMultiParam::GetGroupCount() const
{
    const auto found = m_groups.find(m_groupKey);
    return found == m_groups.end() ? 0 : static_cast<int>(found->second.size());
}

CVariableBase* CZoneMultiParam::GetGroupParameter(int index) const
{
    const auto found = m_groups.find(m_groupKey);
    if (found == m_groups.end() || index < 0 || index >= static_cast<int>(found->second.size()))
        return nullptr;
    return found->second[static_cast<std::size_t>(index)];
}

void CZoneMultiParam::Layout()
{
    if (!GetSafeHwnd())
        return;
    if (CWnd* parent = GetParent()) {
        CRect area;
        parent->GetClientRect(&area);
        MoveWindow(0, 0, area.Width(), area.Height(), false);
    }
    GetClientRect(&m_clientRect);
    const int width = m_clientRect.Width();
    const int height = m_clientRect.Height();
    {
        CClientDC dc(this);
        CFont* previous = dc.SelectObject(&m_listFont);
        m_lineHeight = dc.GetTextExtent(L"ABCDEFGHIJ").cy;
        dc.SelectObject(previous);
    }
    m_columnWidth = width;
    m_listRect = CRect(0, 0, width, height - 185);
    m_moreRect = CRect(0, height - 184, width, height - 149);
    m_descriptionRect = CRect(0, height - 149, width, height - 69);
    m_groupRect = CRect(0, height - 69, width, height - 34);
    m_linkRect = CRect(0, height - 34, width, height + 1);
    m_rowsPerPage = m_lineHeight > 0 ? (height - 185) / m_lineHeight - 1 : 0;
    Invalidate();
}

void CZoneMultiParam::UpdateZone(bool force)
{
    Layout();
    CZone::UpdateZone(force);
}

void CZoneMultiParam::RepaintNow()
{
    if (!GetSafeHwnd())
        return;
    Invalidate();
    UpdateWindow();
}

std::wstring CZoneMultiParam::FormatLine(const CVariableBase& parameter, const std::wstring& value)
{
    const wchar_t* name = parameter.GetName().c_str();
    const double number = static_cast<double>(multi_param::valueNumber(value));
    switch (parameter.GetUnit()) {
    case CValue::UNIT_NONE:
    case CValue::UNIT_UNKNOWN:
        return platform::wformat(L"%s: %s", name, value.c_str());
    case CValue::UNIT_UM:
        return platform::wformat(L"%s: %.02fmm", name, number / 1000.0);
    case CValue::UNIT_DPERCENT:
        return platform::wformat(L"%s: %.1f%%", name, number / 10.0);
    case CValue::UNIT_MDEG:
        return platform::wformat(L"%s: %.1f\u00B0", name, number / 1000.0);
    case CValue::UNIT_DHZ:
        return platform::wformat(L"%s: %.1fHz", name, number / 10.0);
    case CValue::UNIT_HZ:
        return platform::wformat(L"%s: %.1fMHz", name, number / 1000000.0);
    default:
        return platform::wformat(L"%s: %s%s", name, value.c_str(), CValue::StringFromUnit(parameter.GetUnit()));
    }
}

void CZoneMultiParam::DrawBox(CDC* dc, const CRect& box, CFont& font, const std::wstring& text, COLORREF colour,
                              UINT format)
{
    multi_param::drawEtchedEdge(dc, box);
    CFont* previous = dc->SelectObject(&font);
    dc->SetTextColor(colour);
    dc->DrawText(text, box, format);
    dc->SelectObject(previous);
}

void CZoneMultiParam::DrawList(CDC* dc)
{
    dc->SetTextColor(m_hoveredRow < 0 ? kHighlight : kTitleGrey);
    dc->TextOut(2, 0, platform::wformat(L"%s @<%d>", m_displayName.c_str(), m_stepCount));
    const int count = GetGroupCount();
    int y = m_lineHeight;
    for (int index = m_pageStart; index < count; ++index, y += m_lineHeight) {
        if (index > m_pageStart && y > m_moreRect.top - m_lineHeight)
            break;
        const CVariableBase* parameter = GetGroupParameter(index);
        const std::wstring value = m_modevariables ? m_modevariables->GetVariableValue(parameter->GetID()) : L"";
        dc->SetTextColor(index == m_pageStart + m_hoveredRow ? kHighlight : RGB(255, 255, 255));
        dc->TextOut(2, y, FormatLine(*parameter, value));
    }
}

void CZoneMultiParam::Draw(CDC* dc)
{
    CFont* previous = dc->SelectObject(&m_listFont);
    dc->SetBkMode(TRANSPARENT);
    dc->FillSolidRect(m_clientRect, ScreenBackground());
    multi_param::drawEtchedEdge(dc, m_clientRect);
    DrawList(dc);
    dc->SelectObject(previous);
    const CPoint last(m_lastX, m_lastY);
    const UINT oneLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (GetGroupCount() > m_rowsPerPage) {
        multi_param::drawEtchedEdge(dc, m_moreRect);
        dc->FillSolidRect(CRect(m_moreRect.left + 2, m_moreRect.top + 2, m_moreRect.right - 2, m_moreRect.bottom - 2),
                          kMoreFill);
        DrawBox(dc, m_moreRect, m_moreFont, L"More Parameters...", RGB(255, 255, 255), oneLine);
    }
    DrawBox(dc, m_descriptionRect, m_descriptionFont, m_description, RGB(255, 255, 255), DT_WORDBREAK);
    const std::wstring group(m_groupKey.begin(), m_groupKey.end());
    DrawBox(dc, m_groupRect, m_groupFont, group, m_groupRect.PtInRect(last) ? kHoverBox : RGB(255, 255, 255), oneLine);
    DrawBox(dc, m_linkRect, m_linkFont, m_linkTitles[static_cast<std::size_t>(m_linkIndex)],
            m_linkRect.PtInRect(last) ? kHoverBox : RGB(255, 255, 255), oneLine);
}

void CZoneMultiParam::MouseMove(CPoint point)
{
    if (!ZoneActivated())
        return;
    UpdateZone(true);
    m_lastX = point.x;
    m_lastY = point.y;
    const int rowsInHeight = m_lineHeight > 0 ? m_clientRect.Height() / m_lineHeight : 0;
    const int row = m_lineHeight > 0 ? point.y / m_lineHeight : 0;
    const int column = m_columnWidth > 0 ? point.x / m_columnWidth : 0;
    m_hoveredRow = row - 1 + rowsInHeight * column;
    RepaintNow();
}

void CZoneMultiParam::NextGroup(bool forward)
{
    m_description.clear();
    m_pageStart = 0;
    if (m_groups.empty())
        return;
    auto current = m_groups.find(m_groupKey);
    if (forward) {
        if (current != m_groups.end())
            ++current;
        if (current == m_groups.end())
            current = m_groups.begin();
    } else {
        if (current == m_groups.begin())
            current = m_groups.end();
        --current;
    }
    m_groupKey = current->first;
}

void CZoneMultiParam::PageForward()
{
    m_pageStart += m_rowsPerPage;
    if (m_pageStart >= GetGroupCount() || m_pageStart < 0)
        m_pageStart = 0;
}

void CZoneMultiParam::PageBack()
{
    const int count = GetGroupCount();
    m_pageStart -= m_rowsPerPage;
    if (m_pageStart < 0 && m_rowsPerPage > 0)
        m_pageStart = m_rowsPerPage * (count / m_rowsPerPage);
    if (m_pageStart >= count || m_pageStart < 0)
        m_pageStart = 0;
}

void CZoneMultiParam::MouseChangeVariableValueRelease(CPoint)
{
    // The title line is no parameter, on any page.
    const CVariableBase* parameter = m_hoveredRow >= 0 ? GetGroupParameter(m_pageStart + m_hoveredRow) : nullptr;
    const CPoint last(m_lastX, m_lastY);
    if (m_groupRect.PtInRect(last)) {
        NextGroup(true);
    } else if (m_descriptionRect.PtInRect(last)) {
        // The description box only shows.
    } else if (m_moreRect.PtInRect(last)) {
        PageForward();
    } else if (m_linkRect.PtInRect(last)) {
        if (!m_hyperlink)
            m_hyperlink = std::make_unique<CHyperlink>();
        m_hyperlink->Navigate(m_linkAddresses[static_cast<std::size_t>(m_linkIndex)].c_str(), true);
    } else if (!parameter) {
        m_stepCount *= 2;
        if (m_stepCount > kMaxStepCount)
            m_stepCount = 1;
    } else {
        m_description = parameter->GetDescription();
    }
    Invalidate();
}

void CZoneMultiParam::WheelChangeVariableValue(int delta)
{
    if (!ZoneActivated())
        return;
    const CPoint last(m_lastX, m_lastY);
    if (m_groupRect.PtInRect(last)) {
        NextGroup(delta > 0);
    } else if (m_moreRect.PtInRect(last)) {
        if (delta < 0)
            PageForward();
        else if (delta > 0)
            PageBack();
    } else if (m_descriptionRect.PtInRect(last)) {
        // Only repainted.
    } else if (m_linkRect.PtInRect(last)) {
        m_linkIndex = (m_linkIndex + 1) % static_cast<int>(m_linkTitles.size());
    } else if (m_hoveredRow < 0) {
        m_stepCount = std::clamp(m_stepCount + (delta > 0 ? 1 : -1), 1, kMaxStepCount);
    } else {
        const CVariableBase* parameter = GetGroupParameter(m_pageStart + m_hoveredRow);
        if (!parameter)
            return;
        auto changed = std::make_unique<VariableChangeSet>();
        const bool up = delta > 0;
        if (m_modevariables) {
            const char* id = parameter->GetID().c_str();
            switch (parameter->GetType()) {
            case VARTYPE_INTEGER:
                StepIntVariable(m_modevariables->FindIntVariable(id), *changed, up, m_stepCount);
                break;
            case VARTYPE_STRING:
                StepStringVariable(m_modevariables->FindStringVariable(id), *changed, up, m_stepCount);
                break;
            case VARTYPE_BOOLEAN:
                StepBoolVariable(m_modevariables->FindBooleanVariable(id), *changed, up, m_stepCount);
                break;
            default:
                break;
            }
        }
        UpdateVarMultiple(std::move(changed), false);
    }
    Invalidate();
}

namespace multi_param {

template <typename T> void stepVariable(CVariable<T>* variable, VariableChangeSet& changed, bool up, int count)
{
    if (!variable)
        return;
    for (int step = 0; step < count; ++step)
        if (!(up ? variable->Increment(false, changed) : variable->Decrement(false, changed)))
            return;
}

} // namespace multi_param

void CZoneMultiParam::StepIntVariable(CVariable<int>* variable, VariableChangeSet& changed, bool up, int count)
{
    multi_param::stepVariable(variable, changed, up, count);
}

void CZoneMultiParam::StepStringVariable(CVariable<std::wstring>* variable, VariableChangeSet& changed, bool up,
                                         int count)
{
    multi_param::stepVariable(variable, changed, up, count);
}

void CZoneMultiParam::StepBoolVariable(CVariable<bool>* variable, VariableChangeSet& changed, bool up, int count)
{
    multi_param::stepVariable(variable, changed, up, count);
}

void CZoneMultiParam::ResetRPMenu(UINT, int, int)
{
    m_pageStart = 0;
    UpdateZone(true);
    RepaintNow();
}
