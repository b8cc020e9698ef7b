/*
 * Holds other zones as child windows and paints a thin frame of its own. On request it packs its
 * shown children into a column and fits its own height to them. Locking the pointer takes in the
 * containers of the whole zone collection, so a lock taken by one lets the pointer move over the
 * group. On destruction the children are handed to the parent window.
 */
#include "Zones/CZoneContainer.h"

#include "Zones/CZoneCollection.h"
#include "commonui/MouseCapture.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/InputMessages.h"
#include "sysutil/VariableUtility.h"

#include <algorithm>
#include <vector>

CZoneContainer::CZoneContainer(const ZoneInfo& info) : CZone(info)
{
}

void CZoneContainer::GetVariablesToAssign(std::vector<varAssignments>& list)
{
    CZone::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Container ID", VARTYPE_INTEGER, ACCESS_READ);
}

void CZoneContainer::Draw(CDC* dc)
{
    const COLORREF frame = GetColorVariable("Bkg Color", ScreenBackground());
    dc->Draw3dRect(m_clientRect, frame, frame);
}

void CZoneContainer::DoAction(int code, long)
{
    if (code == 0)
        StackChildren();
}

// Children keep their present order on the screen, top first, and the stable sort leaves ties in
// the order they were found. With client heights 40 and 25 they land at y 0 and 40 and the
// container becomes 65 high; with no shown child its height becomes 0.
void CZoneContainer::StackChildren()
{
    std::vector<std::pair<int, CWnd*>> shown;
    for (CWnd* child : GetDescendants()) {
        if (!child->IsWindowVisible())
            continue;
        CRect rect;
        child->GetWindowRect(&rect);
        shown.emplace_back(rect.top, child);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    int y = 0;
    for (const auto& item : shown) {
        CWnd* child = item.second;
        const CRect place = child->GetWindowPlacementRect();
        child->MoveWindow(0, y, place.Width(), place.Height(), true);
        CRect client;
        child->GetClientRect(&client);
        y += client.Height();
    }
    const CRect own = GetWindowPlacementRect();
    CRect client;
    GetClientRect(&client);
    MoveWindow(own.left, own.top, client.Width(), y, true);
}

bool CZoneContainer::LockMouse(CPoint* where)
{
    MouseCapture::Lock(this, 0);
    CRect group;
    if (m_pZones) {
        int index = 0;
        // FindType has to move index on by itself, which the continue below relies on.
        while (CZone* container = m_pZones->FindType(ZONE_CONTAINER, &index)) {
            CRect rect;
            container->GetWindowRect(&rect);
            if (rect.IsRectEmpty())
                continue;
            group = group.IsRectEmpty() ? rect
                                        : CRect(std::min<int>(group.left, rect.left), std::min<int>(group.top, rect.top),
                                                std::max<int>(group.right, rect.right),
                                                std::max<int>(group.bottom, rect.bottom));
        }
    }
    constexpr InputType directPointing = InputType(1);
    if (!group.IsRectEmpty() && MouseCapture::GetInput() != directPointing) {
        // The cursor goes to the middle of the top edge first, so it already lies inside when the
        // clip starts.
        platform::gui::setCursorPos(group.left + group.Width() / 2, group.top);
        MouseCapture::ClipCursor(&group);
    }
    if (where)
        *where = CPoint(-1, -1);
    return true;
}

LRESULT CZoneContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return 1; // erased: the zone paints all of it
    case WM_NCHITTEST:
        return 0;
    // A window gets this message before its children are destroyed, so they must change parent
    // here, ahead of the base handling.
    case WM_DESTROY:
        // The zones inside belong to the collection, not to this window.
        for (CWnd* child : GetChildren())
            child->SetParent(GetParent());
        return CZone::WindowProc(message, wParam, lParam);
    default:
        return CZone::WindowProc(message, wParam, lParam);
    }
}
