#pragma once

#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/Message.h"
#include "platform/gui/GdiTypes.h"
#include "platform/gui/GuiMessages.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CFont;
class CRgn;
class QImage;
class QObject;
class QPainter;
class QRegion;
class QTimer;
class QWidget;

// A system window: a window of the message layer (so posting, sending,
// isWindow and discard handlers work on its handle) backed by a Qt widget.
// Messages run through WindowProc, whose default calls the On... handlers.
// The widget's resize and paint events become WM_SIZE and WM_PAINT; painting
// goes into a back buffer that the widget shows. Its pointer, wheel, key and
// focus events become the input messages (see WndInput).
//
// The class names "Edit", "ComboBox", "ListBox", "Static" and "Button" make
// the matching Qt control instead of a plain widget.
//
// A window whose class answers HasNonClientArea has a frame around its
// client area: its widget is then the client area, inside a frame widget
// that is the window (see windowWidget).
class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // rect is in the parent's client coordinates (screen ones for a
    // top-level window). False when WM_CREATE answers -1; no window is left.
    virtual BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id);
    // Asked by CreateEx before the window is made; false refuses it.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // A window without a widget that only takes messages.
    BOOL CreateMessageOnly();
    // Takes over the window that another window object made, as subclassing
    // does on the platform: from then on its messages, key pre-translation
    // and handle and widget look-ups reach this object, which shares the
    // window without owning it. False when this object has a window, or the
    // handle names no window or one already taken over.
    BOOL SubclassWindow(HWND window);
    // The same for the parent's child of that control id.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    // Gives the window back to its maker; its handle, or null. Destroying
    // the object that took a window over gives it back too.
    HWND UnsubclassWindow();
    // Runs once this object has taken a window over.
    virtual void PreSubclassWindow() {}
    // WM_DESTROY, then the children; ~CWnd reaches only this class's version.
    virtual BOOL DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(HWND window);
    // The message the calling thread's window procedure is handling, with
    // its time stamp; null outside a procedure.
    static const MSG* GetCurrentMessage();
    // The window a widget of the layer belongs to; null for any other.
    static CWnd* FromWidget(const QObject* widget);
    // The client area's widget.
    QWidget* widget() const { return m_widget; }
    // The widget of the whole window: the frame around the client area of
    // a window with a non-client area, else the client area's own.
    QWidget* windowWidget() const { return m_frame ? m_frame : m_widget; }

    CWnd* GetParent() const { return m_parent; }
    // The window moves under another parent (null: it becomes a top-level
    // window), at the same place in the new parent's client coordinates;
    // it stays shown or hidden. The previous parent, or null.
    CWnd* SetParent(CWnd* parent);
    // Direct children, topmost first.
    std::vector<CWnd*> GetChildren() const;
    // Children and their descendants depth first, topmost first.
    std::vector<CWnd*> GetDescendants() const;
    void BringWindowToTop();
    // A top-level window above every window that is not top-most itself
    // (WS_EX_TOPMOST), or back among the others. False without a window.
    BOOL SetTopMost(bool topMost);
    std::wstring GetClassName() const { return m_className; }
    UINT GetDlgCtrlID() const { return m_id; }
    // The window answers to another control id; the previous one.
    int SetDlgCtrlID(int id);
    // The direct child with that control id, or null.
    CWnd* GetDlgItem(int id) const;

    // Check boxes and radio buttons among the children: BST_CHECKED or
    // BST_UNCHECKED (0 for a control that is neither, or none of that id).
    UINT IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, UINT check);
    // Checks the radio button id and clears the others with ids from first
    // to last.
    void CheckRadioButton(int first, int last, int id);
    // This radio button checked, the others of its group cleared: its
    // siblings in creation order from the last one with WS_GROUP up to it,
    // and after it up to the next one with WS_GROUP.
    void CheckInRadioGroup();

    // The styles given at creation as changed since; WS_VISIBLE and
    // WS_DISABLED follow the window's own state.
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // SWP_FRAMECHANGED in flags repaints the window. False without a window.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);

    // WM_SETFONT; the window keeps the pointer, the caller the font.
    void SetFont(CFont* font, BOOL redraw = true);
    // Null while the window uses the default font.
    CFont* GetFont() const { return m_font; }

    // Sends WM_SETTEXT, whose default processing sets the text.
    void SetWindowText(const std::wstring& text);
    // Sends WM_GETTEXTLENGTH and WM_GETTEXT, whose default processing reads
    // the text, so a control that answers them itself gives the same text
    // however it is asked. From another thread, as SetWindowText: the
    // widget's own text.
    std::wstring GetWindowText() const;
    // WM_GETTEXT's answer: as much of the text as fits into the buffer of
    // size characters with its terminator; the number of characters copied.
    static LRESULT CopyWindowText(const std::wstring& text, WPARAM size, LPARAM buffer);
    BOOL EnableWindow(BOOL enable);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int command);
    // Any thread: the window's own thread shows or hides it when it next
    // takes its messages. False for a handle that names no window.
    static BOOL ShowWindowAsync(HWND window, int command);
    BOOL IsWindowVisible() const;

    void GetWindowRect(RECT* rect) const;
    void GetClientRect(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ScreenToClient(POINT* point) const;
    // Both corners.
    void ScreenToClient(RECT* rect) const;
    // x and y in the parent's client coordinates (screen ones for a
    // top-level window); the size is the whole window's. Sends
    // WM_WINDOWPOSCHANGED when the place or size changed.
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = true);
    // The window's rectangle, as MoveWindow takes it.
    CRect GetWindowPlacementRect() const;
    // Moves and sizes the window as MoveWindow does (SWP_NOMOVE and
    // SWP_NOSIZE keep either), places it right below the sibling
    // insertAfter among its parent's children (not with SWP_NOZORDER, a
    // null or foreign window or a window without parent), and shows or
    // hides it (SWP_SHOWWINDOW, SWP_HIDEWINDOW).
    // False without a window.
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void Invalidate();
    // Asks WM_NCCALCSIZE for the client rectangle again and repaints the
    // non-client area (the platform's SWP_FRAMECHANGED).
    void RecalcNonClient();
    // Paints the non-client area at the next paint event.
    void InvalidateNonClient();
    // The picture of the whole window that CWindowDC draws into; the
    // non-client area shows it. The client area's back buffer outside a
    // window without one.
    QImage& windowBuffer();
    // The area waiting for WM_PAINT: the client area while the window is
    // invalid, else empty (whole windows are repainted). True when not empty.
    BOOL GetUpdateRect(RECT* rect, BOOL erase = false) const;
    // Paints an invalid window now: WM_PAINT runs before it returns.
    void UpdateWindow();
    // Invalidates and paints at once on the window's own thread; another
    // thread's request runs there as soon as it takes its events (waiting
    // for it could deadlock a GUI thread that waits for the caller).
    void RedrawWindow();
    // Shows the back buffer again without WM_PAINT; any thread may ask.
    void ShowBackBuffer();

    // Only the region (in window coordinates) remains of the window: outside
    // it the window neither paints nor takes the pointer, and what lies
    // beneath shows and is reached. The window keeps a copy; null gives the
    // whole window back. Non-zero when there is a window.
    int SetWindowRgn(const CRgn* region, BOOL redraw);
    // The pointer's position in client coordinates: where it last moved
    // over a window of the layer or was put.
    CPoint GetCursorClientPos() const;

    // WM_TIMER with the id every elapse milliseconds until KillTimer.
    std::uintptr_t SetTimer(std::uintptr_t id, unsigned elapse);
    BOOL KillTimer(std::uintptr_t id);
    // The period of a running timer in milliseconds; 0 when it is not set.
    unsigned TimerElapse(std::uintptr_t id) const;

    CWnd* SetCapture();
    static BOOL ReleaseCapture();
    static CWnd* GetCapture();

    // Keyboard focus: the window that had it, or null. A window made with
    // WS_EX_NOACTIVATE does not take it.
    CWnd* SetFocus();
    static CWnd* GetFocus();

    // While a window is locked its widget shows no updates; null (or
    // UnlockWindowUpdate) unlocks it. False when another window is locked.
    BOOL LockWindowUpdate();
    static void UnlockWindowUpdate();

    // The pointer's shape over the window: IDC_ARROW or IDC_SIZENWSE.
    void SetPointerShape(int shape);

    // WM_ACTIVATEAPP to every window of the layer: the application became
    // active or inactive. The layer calls it when Qt's application state
    // changes.
    static void NotifyApplicationActivation(bool active);

    // Asked for each key message before its window handles it, first of
    // the window, then of its parents in turn; true eats the message.
    virtual BOOL PreTranslateMessage(MSG* msg);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // A window made with WS_EX_LAYERED shows picture (scaled to its size;
    // null keeps the last one) at the constant opacity alpha, without
    // WM_PAINT. False for any other window.
    BOOL UpdateLayeredWindow(const QImage* picture, BYTE alpha);
    // A window made with WS_EX_LAYERED paints itself through WM_PAINT from
    // then on, as any other window. With LWA_COLORKEY the pixels it paints in
    // the key colour (0x00bbggrr), its child windows' included, are left
    // out: the window's mask leaves them, so what lies beneath shows; with
    // LWA_ALPHA it shows at the constant opacity alpha. False for any other
    // window.
    BOOL SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags);

    // The back buffer behind the paint and client contexts; other threads
    // may draw into it under bufferMutex.
    QImage& backBuffer();
    std::recursive_mutex& bufferMutex() { return m_subclassOf ? m_subclassOf->m_bufferMutex : m_bufferMutex; }

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Asked once by CreateEx: true gives the window a non-client area.
    virtual bool HasNonClientArea() const { return false; }
    // Asked once by CreateEx: true makes a plain window that the class
    // paints, even where its class name would make one of Qt's controls.
    virtual bool PaintsItself() const { return false; }
    // The default processing of the current message.
    LRESULT Default();
    // Whether pointer input passes through the window to what lies beneath;
    // asked at creation and after every style change.
    virtual bool PassesPointerThrough() const { return (m_exStyle & WS_EX_TRANSPARENT) != 0; }
    virtual int OnCreate();
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnPaint();
    virtual void OnTimer(std::uintptr_t id);
    virtual void OnDestroy();
    // Input: points in client coordinates, except the wheel's screen point;
    // flags are the MK_ key flags.
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    // Asked, at a screen point, before each pointer or wheel message; the
    // answer HTTRANSPARENT lets that message go to what lies beneath.
    virtual LRESULT OnNcHitTest(CPoint point);
    virtual void OnKeyDown(UINT key, UINT repeatCount, UINT flags);
    virtual void OnChar(UINT character, UINT repeatCount, UINT flags);
    // The window that had the focus, or that takes it; null when none of
    // the layer's.
    virtual void OnSetFocus(CWnd* oldWindow);
    virtual void OnKillFocus(CWnd* newWindow);
    // Runs last in DestroyWindow, once the window is gone; a window object
    // that owns itself deletes itself here. Not reached from ~CWnd for the
    // derived part, which is already destroyed then.
    virtual void PostNcDestroy() {}
    // A message posted to this window that it will never handle (it was
    // destroyed first); frees what the message hands over. A window that
    // owns such messages destroys itself before its object goes, so that
    // the derived handler still runs.
    virtual void OnDiscardedMessage(const MSG& msg) { (void)msg; }

private:
    friend class WndWidget;
    friend class NcFrameWidget;
    void deliverSize();
    void layoutClient();
    void paintNonClient();
    void paintFromWidget();
    // The back buffer as a window given layered attributes shows it.
    void paintLayered(QPainter& painter);
    // Whether the window's widget shows its back buffer (a plain window),
    // not one of Qt's controls.
    bool showsBackBuffer() const;
    // The mask of a window with a colour key: what it and its visible
    // descendants paint outside the key.
    void refreshColourKeyMask();
    QRegion outsideColourKey(std::uint32_t key);
    // Qt reads an empty mask as none at all: an empty region leaves nothing
    // of the window.
    static QRegion windowMaskOf(const QRegion& shown);
    void setWindowMask(const QRegion& shown);
    void release();
    BOOL changeStyle(DWORD& style, DWORD remove, DWORD add, UINT flags);
    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void forgetWindow();
    void setWidgetText(const std::wstring& text);
    std::wstring widgetText() const;

    HWND m_hWnd = nullptr;
    QWidget* m_widget = nullptr;
    QWidget* m_frame = nullptr;
    CWnd* m_parent = nullptr;
    std::wstring m_className;
    UINT m_id = 0;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    CFont* m_font = nullptr;
    CSize m_reportedSize{-1, -1};
    // WM_PAINT runs at the next paint event only when something asked for
    // it; other paint events just show the back buffer.
    bool m_invalid = true;
    std::map<std::uintptr_t, QTimer*> m_timers;
    std::recursive_mutex m_bufferMutex;
    std::unique_ptr<QImage> m_backBuffer;
    std::unique_ptr<QImage> m_windowBuffer;
    bool m_nonClientInvalid = true;
    BYTE m_layeredAlpha = 255;
    // Set by SetLayeredWindowAttributes: the layered window paints itself.
    bool m_layeredAttributes = false;
    DWORD m_layeredFlags = 0;
    COLORREF m_colourKey = 0;
    // The object that took this window over, and the window's maker.
    CWnd* m_subclassedBy = nullptr;
    CWnd* m_subclassOf = nullptr;
};

// The text a window procedure gives: its answer to WM_GETTEXTLENGTH, then
// to WM_GETTEXT with a buffer of that length. ask(message, wParam, lParam)
// hands a message to the procedure.
template <class Ask>
std::wstring AskWindowText(Ask ask)
{
    const LRESULT length = ask(WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = ask(WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length)));
    return text;
}
