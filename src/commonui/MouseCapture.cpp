/*
 * Decides which registered handler receives a pointer message and keeps the points it sees inside
 * the rectangle last given to ClipCursor. HandleMouse is the entry: on touch input a press picks
 * the holder through LockNearest and a release drops it, and other messages go to the current
 * holder. Lock and Unlock change the holder and call OnReleaseMouse on the old one, while LockNext
 * walks the ordered handler list through LockFirstWithPoints. All state is static and has no
 * mutex, so the methods rely on being called from one thread.
 */
#include "commonui/MouseCapture.h"

#include "commonui/utilsOrvena.h"
#include "platform/gui/CursorClip.h"
#include "platform/gui/InputMessages.h"

#include <algorithm>

std::vector<IMouseHandler*> MouseCapture::m_handlers;
IMouseHandler* MouseCapture::m_capture = nullptr;
LockType MouseCapture::m_lockType = eLockAll;
int MouseCapture::m_autoMethod = 0;
InputType MouseCapture::m_input = eInputMouse;
CRect MouseCapture::m_lockRect;
CRect MouseCapture::m_clipRect;
bool MouseCapture::m_freeze = false;
bool MouseCapture::m_imaging = true;

namespace {

// Squared pixels: a touch press takes a point within 50 pixels.
constexpr int kNearDistance = 2500;

} // namespace

void MouseCapture::Initialize(const CRect& lockRect, InputType input)
{
    // Only the stored clip rectangle is reset here; the handler list, the current holder and the
    // system's own cursor clip stay as they are.
    m_lockRect = lockRect;
    m_input = input;
    m_clipRect = CRect();
}

bool MouseCapture::HandleMouse(UINT message, WPARAM flags, POINT point)
{
    if (!m_lockRect.PtInRect(point))
        return false;
    if (m_input == eInputTouch) {
        if (message == WM_LBUTTONDOWN) {
            LockNearest(point);
            return IsLocked();
        }
        // A move without the left button counts as a release too, which covers a button-up that
        // never arrived here.
        if (message == WM_LBUTTONUP || (message == WM_MOUSEMOVE && !(flags & MK_LBUTTON))) {
            if (!IsLocked())
                return false;
            Unlock();
            return true;
        }
    }
    if (!m_capture)
        return false;
    // A move-only holder leaves clicks to the caller: false reports them as unused.
    if (m_lockType == eLockMoveOnly && message != WM_MOUSEMOVE)
        return false;
    // The point is a by-value copy, so the clamp affects what the holder sees and not the caller's
    // coordinates.
    HandleClip(point, m_lockType);
    return m_capture->HandleMouseMessage(message, flags, point);
}

void MouseCapture::Register(IMouseHandler* handler)
{
    if (!handler || std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end())
        return;
    const int order = handler->GetLockOrder();
    // The search stops at the first strictly greater order: adding an order 2 to 1, 2, 3 inserts
    // it just before the 3.
    const auto at = std::find_if(m_handlers.begin(), m_handlers.end(),
                                 [order](IMouseHandler* other) { return other->GetLockOrder() > order; });
    m_handlers.insert(at, handler);
}

void MouseCapture::Unregister(IMouseHandler* handler)
{
    m_handlers.erase(std::remove(m_handlers.begin(), m_handlers.end(), handler), m_handlers.end());
}

void MouseCapture::Forget(IMouseHandler* handler)
{
    Unregister(handler);
    if (m_capture != handler)
        return;
    // The object is half gone: no release call into it.
    m_capture = nullptr;
    m_lockType = eLockAll;
    ClipCursor(nullptr);
}

bool MouseCapture::Lock(IMouseHandler* handler, int method)
{
    m_autoMethod = method;
    const LockType type = handler ? handler->GetLockType() : eLockAll;
    // The refusal comes before the old holder is told anything, so that one keeps its lock and
    // lock type.
    if (m_input == eInputTouch && type == eLockNotOnTouch)
        return false;
    m_lockType = type;
    // Locking the current holder again also makes it release first. A null handler just clears the
    // lock, and still returns true.
    if (m_capture)
        m_capture->OnReleaseMouse();
    m_capture = handler;
    // Called after m_capture is set, so a handler that asks GetLock from inside SetLock finds
    // itself.
    if (handler)
        handler->SetLock(m_autoMethod);
    return true;
}

void MouseCapture::LockNearest(POINT point)
{
    // Starting at the limit with a strict comparison leaves out a point exactly 50 pixels away (30
    // across and 40 down: 900 + 1600 = 2500). At equal distances the handler earlier in lock order
    // wins.
    int best = kNearDistance;
    IMouseHandler* nearest = nullptr;
    int index = 0;
    IMouseHandler* background = nullptr;
    for (IMouseHandler* handler : m_handlers) {
        std::vector<POINT> points;
        handler->GetAutoPoints(points);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const int dx = points[i].x - point.x;
            const int dy = points[i].y - point.y;
            const int distance = dx * dx + dy * dy;
            if (distance < best) {
                best = distance;
                nearest = handler;
                index = static_cast<int>(i);
            }
        }
        if (handler->HasBackgroundPoint())
            background = handler;
    }
    // The background is tried only when no point is in reach, and the last one in lock order is
    // used. Method -1 stands in for a point index.
    if (!nearest && background) {
        CRect rect;
        background->GetBackgroundRect(rect);
        if (rect.PtInRect(point)) {
            Lock(background, -1);
            return;
        }
    }
    // With nothing near, this passes null and drops the current lock, so HandleMouse reports the
    // press as unused.
    Lock(nearest, index);
}

// The start may lie past the end of the list, as when LockNext has no listed holder; the result is
// then none.
std::optional<bool> MouseCapture::LockFirstWithPoints(std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to && i < m_handlers.size(); ++i)
        if (m_handlers[i]->GetAutoCount() != 0)
            return Lock(m_handlers[i], 0);
    return std::nullopt;
}

bool MouseCapture::LockNext()
{
    if (m_input == eInputTouch) {
        Unlock();
        ClipCursor(nullptr);
        return false;
    }
    // With three points and method 1, the step to 2 stays with the holder; from 2 the step to 3 is
    // out of range and the search moves on to other handlers.
    ++m_autoMethod;
    if (m_capture && m_autoMethod < m_capture->GetAutoCount()) {
        m_capture->SetLock(m_autoMethod);
        return true;
    }
    ClipCursor(nullptr);
    m_autoMethod = 0;
    const auto holder = std::find(m_handlers.begin(), m_handlers.end(), m_capture);
    const bool found = m_capture && holder != m_handlers.end();
    const std::size_t position = found ? static_cast<std::size_t>(holder - m_handlers.begin()) : m_handlers.size();
    if (const auto locked = LockFirstWithPoints(position + 1, m_handlers.size()))
        return *locked;
    const bool mayWrap = !utilsOrvena::ResearchMode && utilsOrvena::GetConsoleType() != eConsoleTellun &&
                         !(m_freeze && m_imaging) && found;
    // The range includes the holder itself, tried last: with the holder at index 1 of three, the
    // order is 2, 0, 1. A lone handler thus starts over at its method 0.
    if (mayWrap)
        if (const auto locked = LockFirstWithPoints(0, position + 1))
            return *locked;
    Lock(nullptr, 0);
    return false;
}

bool MouseCapture::Unlock()
{
    if (m_capture)
        m_capture->OnReleaseMouse();
    m_capture = nullptr;
    ClipCursor(nullptr);
    return true;
}

bool MouseCapture::ClipCursor(const RECT* rect)
{
    m_clipRect = rect ? CRect(*rect) : CRect();
    const CSize screen = platform::gui::primaryScreenSize();
    CRect clip(0, 0, screen.cx, screen.cy);
    // Cuts the rectangle to the screen: -20 to 2000 across on a 1920 pixel wide screen becomes 0
    // to 1920.
    if (rect && m_input != eInputTouch)
        clip = CRect(std::max(rect->left, 0), std::max(rect->top, 0), std::min(rect->right, screen.cx),
                     std::min(rect->bottom, screen.cy));
    // This frees the system cursor only; the m_clipRect stored above still limits the points in
    // HandleClip.
    if (utilsOrvena::CursorClippingDisabled)
        return platform::gui::clipCursor(nullptr);
    return platform::gui::clipCursor(&clip);
}

void MouseCapture::HandleClip(POINT& point, LockType)
{
    // An empty rectangle means no clamping. The test also keeps the bounds in order, which
    // std::clamp requires.
    if (m_clipRect.IsRectEmpty())
        return;
    point.x = std::clamp(point.x, m_clipRect.left, m_clipRect.right);
    point.y = std::clamp(point.y, m_clipRect.top, m_clipRect.bottom);
}
