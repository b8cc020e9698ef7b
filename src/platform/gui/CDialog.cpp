/*
 * Builds a dialog window and its controls from a template and runs it modally or modeless.
 * CreateIndirect makes the window, then the controls, then sends WM_INITDIALOG, whose default
 * handler fills the controls from the members. Key presses and the close box pass through a
 * KeyFilter on each window and come back as messages to WindowProc, which leads them to OnOK,
 * OnCancel or OnClose. EndDialog records the result and quits the loop held in m_loop, after which
 * RunModalIndirect destroys the window and returns that result.
 */
#include "platform/gui/CDialog.h"

#include "platform/gui/CListBox.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/RadioGroups.h"
#include "platform/gui/EnabledPopup.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"
#include "platform/gui/WindowHooks.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

namespace {

constexpr const wchar_t* kDialogClass = L"#32770";

} // namespace

// Turns Enter and Escape anywhere in the dialog into its OK and Cancel
// commands, and the close box into WM_CLOSE, which decides for itself.
class CDialog::KeyFilter : public QObject {
public:
    // The dialog's widget is the filter's parent, so Qt deletes the filter along with it,
    // whichever control it watches.
    explicit KeyFilter(CDialog* dialog) : QObject(dialog->widget()), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Ignoring the event keeps Qt from closing the window itself; OnClose may decide to leave
        // it open.
        if (event->type() == QEvent::Close && watched == m_dialog->widget()) {
            event->ignore();
            m_dialog->SendMessage(WM_CLOSE);
            return true;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool escape = key == Qt::Key_Escape;
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // A control that takes Escape or Enter itself (a tree ending a drag),
        // then the dialog and its owners, see it before the dialog's command.
        if (escape || enter)
            if (CWnd* control = CWnd::FromWidget(watched); control && control != m_dialog) {
                MSG msg{control->GetSafeHwnd(), WM_KEYDOWN, escape ? VK_ESCAPE : VK_RETURN, 1};
                // The message climbs from the control through its parents, and the first window to
                // take it ends the key press there, without an OK or Cancel.
                for (CWnd* window = control; window; window = window->GetParent())
                    if (window->PreTranslateMessage(&msg))
                        return true;
            }
        if (escape) {
            m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
            return true;
        }
        if (enter && !wantsReturn(watched)) {
            m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
            return true;
        }
        return false;
    }

private:
    // An edit control with ES_WANTRETURN keeps Enter for its own text. Escape has no such
    // exception.
    static bool wantsReturn(QObject* watched)
    {
        const CWnd* control = CWnd::FromWidget(watched);
        return control && control->GetClassName() == L"Edit" && (control->GetStyle() & ES_WANTRETURN);
    }

    CDialog* m_dialog;
};

CDialog::~CDialog()
{
    DestroyWindow();
    m_items.clear();
}

int CDialog::DoModal()
{
    const DialogTemplate* dialog = platform::gui::findDialogTemplate(platform::resources::currentModule(), m_templateId);
    return dialog ? RunModalIndirect(*dialog) : -1;
}

int CDialog::RunModalIndirect(const DialogTemplate& dialog)
{
    if (!CreateIndirect(dialog, m_parentWnd))
        return -1;
    CWnd* owner = m_parentWnd && m_parentWnd->GetSafeHwnd() ? m_parentWnd : nullptr;
    const HWND self = GetSafeHwnd();
    // An owner that was already disabled, for instance by another modal dialog, must stay so
    // afterwards; the state is therefore noted before the owner is disabled here.
    const bool ownerWasEnabled = owner && owner->IsWindowEnabled();
    if (owner) {
        platform::gui::setEnabledPopup(owner->GetSafeHwnd(), {self, kDialogClass, false});
        owner->EnableWindow(false);
    }
    // A WM_INITDIALOG handler may already have called EndDialog. There was no loop to quit then,
    // so starting one now would wait for an end that has already happened.
    if (!m_ended) {
        ShowWindow(SW_SHOW);
        QEventLoop loop;
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
    }
    // The owner's window may have gone while the loop ran, so its handle is asked for again.
    if (owner && owner->GetSafeHwnd()) {
        platform::gui::clearEnabledPopup(owner->GetSafeHwnd(), self);
        if (ownerWasEnabled)
            owner->EnableWindow(true);
    }
    // With the window and controls gone, the same object can be run again; CreateIndirect refuses
    // while a window exists.
    DestroyWindow();
    m_items.clear();
    return m_result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_templateId = templateId;
    const DialogTemplate* dialog = platform::gui::findDialogTemplate(platform::resources::currentModule(), templateId);
    return dialog && CreateIndirect(*dialog, parent);
}

BOOL CDialog::CreateIndirect(const DialogTemplate& dialog, CWnd* parent)
{
    if (GetSafeHwnd())
        return false;
    // The dialog keeps its own copy, from which MapDialogRect converts units later on.
    m_template = dialog;
    // A null parent leaves the one given to the constructor in place.
    if (parent)
        m_parentWnd = parent;
    const bool child = (dialog.style & WS_CHILD) != 0;
    const CRect size = dialog.toPixels(0, 0, dialog.cx, dialog.cy);
    // WS_VISIBLE is held back so that the window does not show before its controls exist. A dialog
    // that is no child is made without a parent; its owner is known through m_parentWnd alone.
    if (!CreateEx(0, kDialogClass, dialog.caption.c_str(), dialog.style & ~WS_VISIBLE, size,
                  child ? m_parentWnd : nullptr, 0))
        return false;
    if (!child) {
        // Without a system menu the window has no close box either.
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (dialog.style & WS_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        widget()->setWindowFlags(flags);
    }
    // Set before the controls are made: Qt hands a parent's font down to children that have none
    // of their own.
    widget()->setFont(platform::gui::dialogFont(dialog));
    watchKeys(widget());
    QButtonGroup* radioGroup = nullptr;
    for (const DialogItemTemplate& item : dialog.items) {
        // A list box answers its messages before any member is bound to it.
        std::unique_ptr<CWnd> control =
            item.className == L"ListBox" ? std::make_unique<CListBox>() : std::make_unique<CWnd>();
        const CRect rect = dialog.toPixels(item.x, item.y, item.cx, item.cy);
        // A control that cannot be made is skipped, and the rest of the dialog is still built.
        if (!control->CreateEx(0, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD, rect, this, item.id))
            continue;
        // A control made without WS_VISIBLE stays hidden when its dialog shows.
        if (!(item.style & WS_VISIBLE))
            control->ShowWindow(SW_HIDE);
        watchKeys(control->widget());
        // The group returned for one item is handed in with the next, so the template's order
        // matters for which radio buttons belong together.
        radioGroup = platform::gui::joinRadioGroup(widget(), control->widget(), radioGroup, item.style);
        m_items.push_back(std::move(control));
    }
    // Reset before WM_INITDIALOG goes out, since its handler may call EndDialog; a later reset
    // would lose that result.
    m_ended = false;
    m_result = IDCANCEL;
    if (!child && CheckAutoCenter())
        CenterWindow();
    const LRESULT initialised = SendMessage(WM_INITDIALOG);
    platform::gui::reportWindowProcedureReturn(GetSafeHwnd(), WM_INITDIALOG, 0, 0, initialised);
    // The handler may also have destroyed the window. The creation then counts as failed, and a
    // modal run answers -1.
    if (GetSafeHwnd() && (dialog.style & WS_VISIBLE))
        ShowWindow(SW_SHOW);
    return GetSafeHwnd() != nullptr;
}

void CDialog::watchKeys(QWidget* widget)
{
    if (widget)
        widget->installEventFilter(new KeyFilter(this));
}

void CDialog::bindControl(int id, CWnd& control)
{
    // DDX_Control runs in every exchange, both ways; from the second time on, the control has its
    // window and nothing is left to do.
    if (control.GetSafeHwnd())
        return;
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [id](const auto& item) { return static_cast<int>(item->GetDlgCtrlID()) == id; });
    if (it == m_items.end())
        return;
    CWnd& placeholder = **it;
    const QRect place = placeholder.widget()->geometry();
    const std::wstring className = placeholder.GetClassName();
    const std::wstring text = placeholder.GetWindowText();
    const DWORD style = placeholder.GetStyle();
    // Erasing destroys the placeholder, so its place, text and style are read beforehand. The new
    // control does not enter m_items: it belongs to the caller.
    m_items.erase(it);
    // The edges come from left plus width because QRect::right() is one less: left 10 and width 50
    // give 60, where right() says 59.
    const CRect rect(place.left(), place.top(), place.left() + place.width(), place.top() + place.height());
    if (!control.CreateEx(0, className.c_str(), text.c_str(), style, rect, this, static_cast<UINT>(id)))
        return;
    if (!(style & WS_VISIBLE))
        control.ShowWindow(SW_HIDE);
    watchKeys(control.widget());
}

void CDialog::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    // In a modal run the window is destroyed once the loop has returned. A modeless dialog is just
    // hidden and keeps its window and controls.
    if (m_loop)
        m_loop->quit();
    else
        ShowWindow(SW_HIDE);
}

BOOL CDialog::UpdateData(BOOL save)
{
    // Each call has a fresh exchange, so an earlier failure does not carry over.
    CDataExchange exchange(this, save != 0);
    DoDataExchange(&exchange);
    return !exchange.m_failed;
}

CRect CDialog::MapDialogRect(const CRect& units) const
{
    return m_template.toPixels(units.left, units.top, units.Width(), units.Height());
}

BOOL CDialog::OnInitDialog()
{
    // This first exchange also binds the controls named in DDX_Control, so an override should call
    // this method before it uses them.
    UpdateData(false);
    return true;
}

void CDialog::OnOK()
{
    // A failed exchange leaves the dialog open for the entry to be corrected.
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM)
{
    // Just the id is looked at, not the notification code in the high word. An override has to
    // pass on the ids it does not handle, or OK and Cancel stop working.
    switch (LOWORD(static_cast<LPARAM>(wParam))) {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    default:
        return false;
    }
}

BOOL CDialog::OnNotify(WPARAM, LPARAM, LRESULT*)
{
    return false;
}

BOOL CDialog::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    return true;
}

void CDialog::eraseBackground()
{
    CPaintDC dc(this);
    // The message carries a pointer to the CDC itself, which WindowProc casts back; it is valid
    // just while the message is handled.
    SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc));
}

void CDialog::CenterWindow()
{
    CRect area;
    if (m_parentWnd && m_parentWnd->GetSafeHwnd()) {
        m_parentWnd->GetWindowRect(&area);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect geometry = screen->geometry();
        area = CRect(geometry.left(), geometry.top(), geometry.left() + geometry.width(), geometry.top() + geometry.height());
    }
    CRect window;
    GetWindowRect(&window);
    // Half the spare room goes on each side: a 300 wide window over an 800 wide owner at 100
    // starts at 350. A window wider than its owner sticks out equally on both sides.
    MoveWindow(area.left + (area.Width() - window.Width()) / 2, area.top + (area.Height() - window.Height()) / 2,
               window.Width(), window.Height(), false);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    case WM_NOTIFY: {
        LRESULT result = 0;
        // The answer travels in result, which stays 0 unless an override sets it; the returned
        // BOOL is not used here.
        OnNotify(wParam, lParam, &result);
        return result;
    }
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_ERASEBKGND:
        return OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    case WM_PAINT:
        // The background has to be painted before the base class handles WM_PAINT, or it would
        // cover what that draws.
        eraseBackground();
        return CWnd::WindowProc(message, wParam, lParam);
    case WM_KEYDOWN:
        // Keys that arrive as messages instead of Qt events bypass KeyFilter and get the same two
        // commands here.
        if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
            OnCommand(MAKEWPARAM(wParam == VK_ESCAPE ? IDCANCEL : IDOK, BN_CLICKED), 0);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
