/*
 * Turns a measurement collection into coloured text lines and separators painted straight onto a
 * device context. Draw selects font and pen, BuildGroups gathers the text per measurement together
 * with the widest extent, and Layout converts that into positions which Draw then paints. Nothing
 * is kept between calls: the groups are built anew for each drawing. Layout is plain arithmetic
 * without a device context, while BuildGroups relies on the font its caller has already selected.
 * DrawTip stands apart from that path and paints an icon with the instruction beside it.
 */
#include "console/AutoTraceResultList.h"

#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/MeasurementItem.h"
#include "commonui/LocalizedText.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CPen.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"

#include <algorithm>
#include <map>

namespace {

// Indent and line height of the list: the extent of three spaces.
constexpr const wchar_t* kResultSpacer = L"   ";

bool usedForResults(const CMeasurement* tool)
{
    return tool && !tool->IsDestroyed() && tool->IsVisible() && tool->getDescriptor().isValid(false);
}

// Measurements that share the active one's ID are highlighted with it, but just while the active
// one is incomplete and its descriptor supports the trace. After completion the pointer comparison
// in BuildGroups alone decides.
bool tracedLikeActive(const CMeasurement* active, const CMeasurement& tool)
{
    return active && !active->IsDestroyed() && !active->IsComplete() &&
           active->getDescriptor().supportsAutoFollicleTrace() && active->GetID() == tool.GetID();
}

} // namespace

AutoTraceResultList::Groups AutoTraceResultList::BuildGroups(const CMeasurementCollection& collection, const CDC& dc)
{
    Groups built;
    std::map<std::wstring, std::wstring> sharedTaken;
    const CMeasurement* active = collection.GetActiveMmt();
    for (int n = collection.GetMmtCount() - 1; n >= 0; --n) {
        const CMeasurement* tool = collection.GetMmt(static_cast<unsigned>(n));
        if (!usedForResults(tool) || tool->GetDisplays().empty())
            continue;
        const bool heading = tool->getDescriptor().getShowHeading();
        const int indentWidth = heading ? dc.GetTextExtent(kResultSpacer).cx : 0;
        Group group;
        const auto& outputs = tool->GetDisplays();
        for (auto pair = outputs.rbegin(); pair != outputs.rend(); ++pair) {
            const MeasurementItem item(*pair);
            // A calculation id appears once in the whole list. try_emplace yields false for an id
            // already taken, and the outer loop runs from the highest index down, so with the same
            // id in measurements 4 and 2 the text of 4 stays and that of 2 is dropped.
            if (item.isCalculation() && !sharedTaken.try_emplace(item.getId(), item.getText()).second)
                continue;
            group.lines.push_back({item.getId(), item.getText(), item.isCalculation(), heading});
            // The indent counts towards the width, or an indented line would run past the right
            // edge: text of 80 with an indent of 12 needs 92.
            built.maxWidth = std::max(built.maxWidth, static_cast<int>(dc.GetTextExtent(item.getText()).cx) + indentWidth);
        }
        if (heading) {
            // Layout works upwards, so the front entry ends up as the lowest line of its group,
            // beneath the outputs.
            group.lines.insert(group.lines.begin(), Line{tool->GetID(), tool->GetName(), false, false});
            built.maxWidth = std::max(built.maxWidth, static_cast<int>(dc.GetTextExtent(tool->GetName()).cx));
        }
        group.colour = tool == active || tracedLikeActive(active, *tool) ? kActiveColour : kOtherColour;
        built.groups.push_back(std::move(group));
    }
    return built;
}

std::vector<AutoTraceResultList::Placed> AutoTraceResultList::Layout(const Groups& groups, int lineHeight, int indent,
                                                                     int pageWidth, int pageHeight)
{
    std::vector<Placed> placed;
    const int x0 = pageWidth - groups.maxWidth;
    const int y0 = pageHeight - lineHeight;
    // The count runs on across groups, which stacks them without overlap. With a page height of
    // 100 and lines of 10, y0 is 90 and the lines fall at 90, 80, 70 and so on.
    int count = 0;
    for (const Group& group : groups.groups) {
        int y = y0;
        for (const Line& line : group.lines) {
            y = y0 - count * lineHeight;
            placed.push_back({x0 + (line.indent ? indent : 0), y, line.text, line.shared ? kSharedColour : group.colour});
            ++count;
            // The line that comes within one line height of the top is still placed, then
            // everything further up is left out, including this group's separator.
            if (y < lineHeight)
                return placed;
        }
        placed.push_back({x0, y, {}, kOtherColour, true, groups.maxWidth});
    }
    return placed;
}

void AutoTraceResultList::Draw(CDC& dc, const CMeasurementCollection& collection, CFont& font, int pageWidth,
                               int pageHeight)
{
    // The font must be selected before BuildGroups and the spacer are measured, since both use the
    // dc's current font.
    CFont* previousFont = dc.SelectObject(&font);
    CPen pen(PS_SOLID, 1, kOtherColour);
    CPen* previousPen = dc.SelectObject(&pen);
    dc.SetBkMode(TRANSPARENT);
    const Groups groups = BuildGroups(collection, dc);
    const CSize spacer = dc.GetTextExtent(kResultSpacer);
    for (const Placed& item : Layout(groups, spacer.cy, spacer.cx, pageWidth, pageHeight)) {
        if (item.separator) {
            dc.MoveTo(item.x, item.y);
            dc.LineTo(item.x + item.width, item.y);
            continue;
        }
        dc.SetTextColor(item.colour);
        dc.TextOut(item.x, item.y, item.text);
    }
    // The local pen must leave the dc before it is destroyed at the end of the scope.
    dc.SelectObject(previousPen);
    dc.SelectObject(previousFont);
}

void AutoTraceResultList::DrawTip(CDC& dc, CFont& font, const Gdiplus::Bitmap* icon, int pageHeight)
{
    CFont* previousFont = dc.SelectObject(&font);
    CPen pen(PS_SOLID, 1, kTipColour);
    CPen* previousPen = dc.SelectObject(&pen);
    dc.SetTextColor(kTipColour);
    const int h = dc.GetTextExtent(kResultSpacer).cy;
    const int base = pageHeight - h;
    const int w = icon ? static_cast<int>(icon->GetWidth()) : 0;
    const int hi = icon ? static_cast<int>(icon->GetHeight()) : 0;
    if (icon) {
        // The Graphics object ends with this block, before GDI draws text on the same dc.
        Gdiplus::Graphics graphics(&dc);
        graphics.DrawImage(icon, Gdiplus::Rect{0, base - h / 2 - hi / 2, w, hi}, 0, 0, w, hi, Gdiplus::UnitPixel);
    }
    // With a page height of 600, a line height of 16 and a 32 x 32 icon, base is 584, the icon's
    // top is 560 and the text starts at x 32, y 568. Without an icon the text starts at x 0.
    RECT place{w, base - h / 2 - hi / 4, w + 200, base + hi};
    dc.DrawText(GetStr("autoFollicle.instruction.stelvo").str(), &place, 0);
    dc.SelectObject(previousPen);
    dc.SelectObject(previousFont);
}
