#include "platform/gui/WndInput.h"

#include "platform/gui/AsyncKeyState.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/MouseTracking.h"
#include "platform/gui/VirtualKeys.h"
#include "platform/gui/WindowClass.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace {

// The window that last lost the focus, for the next WM_SETFOCUS.
QPointer<QWidget> g_focusLeft;

WPARAM keyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

UINT pointerMessage(const QMouseEvent& event)
{
    const bool left = event.button() == Qt::LeftButton;
    const bool right = event.button() == Qt::RightButton;
    switch (event.type()) {
    case QEvent::MouseMove:
        return WM_MOUSEMOVE;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: // a second press, as for windows without double clicks
        return left ? WM_LBUTTONDOWN : right ? WM_RBUTTONDOWN : 0;
    case QEvent::MouseButtonRelease:
        return left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : 0;
    default:
        return 0;
    }
}

void noteInputState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    platform::gui::recordInputState((modifiers & Qt::ShiftModifier) != 0, (modifiers & Qt::ControlModifier) != 0,
                                    (buttons & Qt::LeftButton) != 0, (buttons & Qt::RightButton) != 0);
}

HWND handleOf(QWidget* widget)
{
    CWnd* window = widget ? CWnd::FromWidget(widget) : nullptr;
    return window ? window->GetSafeHwnd() : nullptr;
}

} // namespace

WndInput::WndInput(CWnd* owner, QWidget* widget, bool standardControl)
    : QObject(widget), m_owner(owner), m_standardControl(standardControl)
{
    // Moves without a button pressed count too, as they do on the platform.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

bool WndInput::eventFilter(QObject*, QEvent* event)
{
    // Read before the window runs: its handler may destroy it, and this with it.
    const bool eaten = !m_standardControl;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        platform::gui::recordCursorPos(mouse.globalPos().x(), mouse.globalPos().y());
        noteInputState(mouse.modifiers(), mouse.buttons());
        if (!reachesWindow(mouse.globalPos()))
            return false;
        pointer(mouse);
        return eaten;
    }
    case QEvent::Wheel: {
        const auto& turn = static_cast<const QWheelEvent&>(*event);
        if (!reachesWindow(turn.globalPosition().toPoint()))
            return false;
        wheel(turn);
        return eaten;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        noteInputState(static_cast<const QKeyEvent&>(*event).modifiers(), QApplication::mouseButtons());
        if (static_cast<const QKeyEvent&>(*event).key() == Qt::Key_Backspace)
            platform::gui::recordBackspace(event->type() == QEvent::KeyPress);
        return key(static_cast<const QKeyEvent&>(*event)) || eaten;
    case QEvent::Leave:
        platform::gui::noteMouseLeft(m_owner->GetSafeHwnd());
        return false;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        focus(static_cast<const QFocusEvent&>(*event));
        return false; // the widget keeps its own focus handling
    default:
        return false;
    }
}

bool WndInput::reachesWindow(const QPoint& screen)
{
    // A window holding the capture takes the pointer without being asked.
    if (CWnd::GetCapture())
        return true;
    return m_owner->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x(), screen.y())) != HTTRANSPARENT;
}

// Only windows of a class with CS_DBLCLKS hear of double clicks; the list
// view's and the list box's classes are among them, as on the platform.
static bool wndInputWantsDoubleClicks(const CWnd* window)
{
    if (window->GetClassName() == L"SysListView32" || window->GetClassName() == L"ListBox")
        return true;
    WNDCLASSW registered;
    return GetClassInfoW(nullptr, window->GetClassName().c_str(), &registered) && (registered.style & CS_DBLCLKS);
}

// WM_PARENTNOTIFY up the chain of parents of a pressed child window, until
// a window that is no child or that was made with WS_EX_NOPARENTNOTIFY.
static void wndInputNotifyParents(CWnd* child, UINT message, const QPoint& screen)
{
    while (child && (child->GetStyle() & WS_CHILD) && !(child->GetExStyle() & WS_EX_NOPARENTNOTIFY)) {
        const HWND childHandle = child->GetSafeHwnd();
        CWnd* parent = child->GetParent();
        if (!parent || !parent->widget())
            return;
        const HWND parentHandle = parent->GetSafeHwnd();
        const QPoint point = parent->widget()->mapFromGlobal(screen);
        parent->SendMessage(WM_PARENTNOTIFY, message, MAKELPARAM(point.x(), point.y()));
        if (!CWnd::FromHandle(childHandle))
            return;
        child = CWnd::FromHandle(parentHandle);
    }
}

void WndInput::pointer(const QMouseEvent& event)
{
    UINT message = pointerMessage(event);
    if (message == WM_LBUTTONDOWN && event.type() == QEvent::MouseButtonDblClick && !CWnd::GetCapture() &&
        wndInputWantsDoubleClicks(m_owner))
        message = WM_LBUTTONDBLCLK;
    if (!message)
        return;
    CWnd* target = CWnd::GetCapture();
    if (!target || !target->widget())
        target = m_owner;
    const HWND handle = target->GetSafeHwnd();
    if ((message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) && !CWnd::GetCapture())
        wndInputNotifyParents(target, message, event.globalPos());
    // An ancestor may have destroyed the window on the way.
    target = CWnd::FromHandle(handle);
    if (!target || !target->widget())
        return;
    const QPoint point = target->widget()->mapFromGlobal(event.globalPos());
    target->SendMessage(message, keyFlags(event.buttons(), event.modifiers()), MAKELPARAM(point.x(), point.y()));
}

void WndInput::wheel(const QWheelEvent& event)
{
    const int delta = event.angleDelta().y();
    if (delta == 0)
        return;
    const QPoint screen = event.globalPosition().toPoint();
    const WPARAM flags = keyFlags(event.buttons(), event.modifiers()) |
                         (static_cast<WPARAM>(static_cast<unsigned short>(delta)) << 16);
    m_owner->SendMessage(WM_MOUSEWHEEL, flags, MAKELPARAM(screen.x(), screen.y()));
}

// An edit that takes its keys as messages (CEdit::TakeKeysAsMessages) has
// had them: its own processing ran as its handlers asked. Tab, Enter and
// Escape, and keys an edit does not use, still reach the widget.
static bool takenAsMessages(QWidget* widget, const QKeyEvent& event)
{
    if (!widget || !widget->property("kvzKeysAsMessages").toBool())
        return false;
    if ((event.modifiers() & Qt::ControlModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return true;
    switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return false;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Insert:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return !event.text().isEmpty();
    }
}

// Offers a key message to the window and its parents before it is handled.
static bool preTranslated(CWnd* window, MSG& msg)
{
    for (CWnd* w = window; w; w = w->GetParent())
        if (w->PreTranslateMessage(&msg))
            return true;
    return false;
}

bool WndInput::key(const QKeyEvent& event)
{
    // A held key repeats its down and characters with the previous-state
    // bit set; it is let go once.
    const bool repeat = event.isAutoRepeat();
    const LPARAM state = 1 | (repeat ? LPARAM(1) << 30 : 0);
    if (event.type() == QEvent::KeyRelease) {
        if (const WPARAM vk = platform::gui::virtualKeyOf(event.key()); vk && !repeat)
            m_owner->SendMessage(WM_KEYUP, vk, state | (LPARAM(1) << 30) | (LPARAM(1) << 31));
        return false;
    }
    QPointer<QObject> alive(this);
    if (const WPARAM vk = platform::gui::virtualKeyOf(event.key())) {
        // With Alt held the platform reports a system key.
        const bool alt = (event.modifiers() & Qt::AltModifier) && vk != VK_MENU;
        MSG msg{m_owner->GetSafeHwnd(), alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, state};
        // A window taken over by another object is offered to that object.
        if (preTranslated(CWnd::FromHandle(m_owner->GetSafeHwnd()), msg))
            return true;
        if (!alive)
            return true;
        m_owner->SendMessage(msg.message, vk, state);
    }
    // Ctrl with a letter types its control character (Ctrl+V is 0x16),
    // whatever text the platform's key event carries.
    const bool control = (event.modifiers() & Qt::ControlModifier) && !(event.modifiers() & Qt::AltModifier);
    if (control && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
        m_owner->SendMessage(WM_CHAR, static_cast<WPARAM>(event.key() - Qt::Key_A + 1), state);
        return !alive || takenAsMessages(m_owner->widget(), event);
    }
    for (const uint character : event.text().toUcs4()) {
        if (!alive)
            return true;
        m_owner->SendMessage(WM_CHAR, character, state);
    }
    return !alive || takenAsMessages(m_owner->widget(), event);
}

void WndInput::focus(const QFocusEvent& event)
{
    QWidget* self = m_owner->widget();
    if (event.type() == QEvent::FocusIn) {
        QWidget* left = g_focusLeft == self ? nullptr : g_focusLeft.data();
        m_owner->SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(handleOf(left)));
        return;
    }
    g_focusLeft = self;
    m_owner->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(handleOf(QApplication::focusWidget())));
}
