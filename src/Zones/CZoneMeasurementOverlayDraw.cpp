#include "Zones/CZoneMeasurementOverlay.h"

#include "Measurements/CCaliper.h"
#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementCollection.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CPen.h"
#include "platform/gui/CursorPosition.h"

#include <algorithm>
#include <set>

namespace {

constexpr COLORREF kNormalColour = 0xFFFFFF;
constexpr COLORREF kActiveColour = 0x00FFFF;
constexpr COLORREF kHoverColour = 0xFFFF64;
constexpr COLORREF kDerivedColour = 0x00D2D2;
constexpr COLORREF kOverlayTextColour = 0xC8C8C8;
constexpr int kEllipsoComparative = 18;

void AppendLines(const CMeasurement& measurement, std::vector<CZoneMeasurementOverlay::ResultItem>& items)
{
    for (const CMeasurement::DisplayLine& line : measurement.GetDisplays())
        items.push_back({line.first, line.second.first, line.second.second, false});
}

} // namespace

std::vector<CZoneMeasurementOverlay::ResultGroup> CZoneMeasurementOverlay::BuildResultGroups() const
{
    std::vector<ResultGroup> groups;
    if (!m_measurements)
        return groups;
    if (m_traceOn && !UserModeMeasurements()) {
        if (const CMeasurement* trace = CMeasurementCollection::GetRTSAMmt()) {
            ResultGroup group{{}, kNormalColour};
            AppendLines(*trace, group.items);
            if (!group.items.empty())
                groups.push_back(std::move(group));
        }
        return groups;
    }
    const CMeasurement* active = m_measurements->GetActiveMmt();
    const bool live = !Frozen();
    std::set<std::wstring> titles;
    const unsigned int count = static_cast<unsigned int>(std::max(0, m_measurements->GetMmtCount()));
    for (unsigned int i = 0; i < count; ++i) {
        const CMeasurement* measurement = m_measurements->GetMmt(i);
        if (!IsCandidate(measurement, true) || (live && measurement->IsComplete()) ||
            measurement->GetDisplays().empty())
            continue;
        const CMeasurementDescriptor& descriptor = measurement->getDescriptor();
        const std::wstring& title = descriptor.getCommonTitle();
        ResultGroup group;
        if (!descriptor.getShowHeading() && !title.empty() && !titles.insert(title).second)
            continue;
        AppendLines(*measurement, group.items);
        std::wstring heading;
        if (descriptor.getShowHeading()) {
            heading = descriptor.getName();
        } else if (!title.empty()) {
            heading = title;
            for (unsigned int j = i + 1; j < count; ++j) {
                const CMeasurement* later = m_measurements->GetMmt(j);
                if (later && later->getDescriptor().getCommonTitle() == title)
                    AppendLines(*later, group.items);
            }
        }
        if (!heading.empty()) {
            for (ResultItem& item : group.items)
                item.indented = true;
            group.items.insert(group.items.begin(), ResultItem{descriptor.getId(), heading, false, false});
        }
        const bool sameAutoTrace = active && !active->IsDestroyed() && !active->IsComplete() &&
                                   active->getDescriptor().supportsAutoTrace() && active->GetID() == measurement->GetID();
        group.colour = (measurement == active || sameAutoTrace) ? kActiveColour
                       : measurement == m_hoverMmt              ? kHoverColour
                                                                : kNormalColour;
        groups.push_back(std::move(group));
    }
    return groups;
}

void CZoneMeasurementOverlay::DrawResults(CDC* dc, bool mask)
{
    const auto colourOf = [mask](COLORREF colour) { return mask ? RGB(0, 0, 0) : colour; };
    CFont* previousFont = dc->SelectObject(&m_resultFont);
    CPen pen(PS_SOLID, 1, colourOf(kNormalColour));
    CPen* previousPen = dc->SelectObject(&pen);
    dc->SetBkMode(TRANSPARENT);
    if (m_traceOn && !UserModeMeasurements()) {
        if (const CMeasurement* trace = CMeasurementCollection::GetRTSAMmt())
            trace->DrawArrows(dc, m_clientRect);
    }
    const std::vector<ResultGroup> groups = BuildResultGroups();
    const int indent = dc->GetTextExtent(L"   ").cx;
    int lineHeight = 0;
    int width = 0;
    for (const ResultGroup& group : groups) {
        for (const ResultItem& item : group.items) {
            const CSize extent = dc->GetTextExtent(item.text);
            lineHeight = extent.cy;
            width = std::max<int>(width, extent.cx + (item.indented ? indent : 0));
        }
    }
    if (!groups.empty()) {
        const bool topAnchored = utilsOrvena::IsConsoleOnMainScreen() && utilsOrvena::IsFullscreen();
        const int x = topAnchored ? 20 : m_clientRect.right - width;
        std::set<std::wstring> derivedDrawn;
        const auto drawItem = [&](const ResultGroup& group, const ResultItem& item, int y) {
            if (item.derived && !derivedDrawn.insert(item.key).second)
                return false;
            dc->SetTextColor(colourOf(item.derived ? kDerivedColour : group.colour));
            dc->TextOut(x + (item.indented ? indent : 0), y, item.text);
            return true;
        };
        const auto separator = [&](int y) {
            dc->MoveTo(x, y);
            dc->LineTo(x + width, y);
        };
        int drawn = 0;
        if (topAnchored) {
            const int top = m_clientRect.top + 80;
            for (const ResultGroup& group : groups) {
                separator(top + drawn * lineHeight);
                for (const ResultItem& item : group.items)
                    drawn += drawItem(group, item, top + drawn * lineHeight) ? 1 : 0;
            }
        } else {
            for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
                for (auto item = group->items.rbegin(); item != group->items.rend(); ++item) {
                    if (item->derived && derivedDrawn.count(item->key))
                        continue;
                    drawItem(*group, *item, m_clientRect.bottom - (drawn + 1) * lineHeight);
                    ++drawn;
                }
                separator(m_clientRect.bottom - drawn * lineHeight);
            }
        }
    }
    dc->SelectObject(previousPen);
    dc->SelectObject(previousFont);
}

void CZoneMeasurementOverlay::DrawOverlayText(CDC* dc)
{
    if (m_overlayText.IsEmpty())
        return;
    CFont* previousFont = dc->SelectObject(&m_resultFont);
    const std::vector<CString> lines = utilsOrvena::WrapStr(dc, m_overlayText, m_clientRect.Width() - 150);
    if (!lines.empty()) {
        CRect measured(0, 0, m_clientRect.Width(), 0);
        dc->DrawText(lines.front().str(), &measured, DT_CALCRECT | DT_SINGLELINE);
        const int lineHeight = measured.Height();
        dc->SetTextColor(kOverlayTextColour);
        dc->SetBkMode(TRANSPARENT);
        const int count = static_cast<int>(lines.size());
        for (int k = 0; k < count; ++k) {
            const int top = m_clientRect.bottom - 30 - (count - k) * lineHeight;
            CRect line(m_clientRect.left + 10, top, m_clientRect.right, top + lineHeight);
            dc->DrawText(lines[k].str(), &line, DT_SINGLELINE);
        }
    }
    dc->SelectObject(previousFont);
}

void CZoneMeasurementOverlay::DrawAll(CDC* dc, bool mask)
{
    if (!m_measurements)
        return;
    if (!Frozen()) {
        DrawResults(dc, mask);
        return;
    }
    CMeasurement* active = m_measurements->GetActiveMmt();
    const bool comparative = CurrentMode() == kEllipsoComparative;
    const int half = m_clientRect.Width() / 2;
    const unsigned int count = static_cast<unsigned int>(std::max(0, m_measurements->GetMmtCount()));
    for (unsigned int i = 0; i < count; ++i) {
        CMeasurement* measurement = m_measurements->GetMmt(i);
        if (!IsCandidate(measurement, true))
            continue;
        measurement->Draw(dc, mask);
        if (!comparative || measurement == active || measurement->GetCaliperCount() == 0)
            continue;
        // The comparative layout repeats a finished measurement on the other image.
        const int shift = measurement->GetCaliperPt(0).x < half ? half : -half;
        dc->SetViewportOrg(shift, 0);
        measurement->Draw(dc, mask);
        dc->SetViewportOrg(0, 0);
    }
    if (UserModeMeasurements() && active && !active->SupportsDisplay(m_displayType)) {
        POINT cursor = platform::gui::lastCursorPos();
        if (GetSafeHwnd())
            ScreenToClient(&cursor);
        CCaliper caliper;
        caliper.Create(UPoint(cursor.x, cursor.y), L"");
        caliper.DrawCaliper(dc, mask, 2);
    }
    DrawResults(dc, mask);
    DrawOverlayText(dc);
}

void CZoneMeasurementOverlay::Draw(CDC* dc)
{
    DrawAll(dc, false);
}

void CZoneMeasurementOverlay::DrawMask(CDC* dc)
{
    dc->FillSolidRect(m_clientRect, RGB(255, 255, 255));
    if (!m_measurements)
        return;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* previous = dc->SelectObject(&pen);
    DrawAll(dc, true);
    dc->SelectObject(previous);
}
