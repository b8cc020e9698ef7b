/*
 * Maps window handles to CWnd objects and backs them, message-only ones apart, with Qt widgets.
 * CreateEx builds the widget and the handle and then sends WM_CREATE; Qt events and method calls
 * become messages that pass through dispatch to WindowProc and on to the handlers. Plain windows
 * draw into a back buffer, which m_bufferMutex guards against drawing from other threads.
 * SubclassWindow lets a second object take over the messages while the maker keeps the widget, the
 * handle and the buffers. DestroyWindow takes everything down through release.
 */
#include "platform/gui/CWnd.h"
#include "platform/gui/MouseTracking.h"
#include "platform/gui/WindowClass.h"

#include "platform/ThreadId.h"
#include "platform/Window.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CRgn.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/CursorPosition.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/DrawItem.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/NcFrameWidget.h"
#include "platform/gui/TabBarWidget.h"
#include "platform/gui/TreeViewWidget.h"
#include "platform/gui/WndInput.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QValidator>
#include <QWidget>

#include <algorithm>
#include <cwchar>

namespace {

// Which window a handle names. Windows live on the GUI thread, but posts
// and sends from other threads resolve handles through here too.
std::mutex& registryMutex()
{
    // Not recursive: code that holds it must not call FromHandle or send a message whose handler
    // might, or the thread blocks on itself.
    static std::mutex mutex;
    return mutex;
}

// Access it only with registryMutex held. A subclassed window has one entry, which names the
// object that took it over, not its maker.
std::map<HWND, CWnd*>& registry()
{
    static std::map<HWND, CWnd*> windows;
    return windows;
}

// The dynamic property that leads from a widget back to its CWnd. FromWidget reads it, and
// subclassing rewrites it on both the client widget and the frame.
constexpr const char* kOwnerProperty = "kvzWnd";

// Without an application every window lives on the one thread there is.
bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

bool onWidgetThread(const QWidget* widget)
{
    return !widget || QThread::currentThread() == widget->thread();
}

// The window that has the capture and the one whose updates are locked, null for none. Neither has
// a mutex, so only the GUI thread may touch them; release clears them when their window goes.
CWnd* g_capture = nullptr;
CWnd* g_locked = nullptr;

// The layer's own request to show a window from another thread; below the
// system's numbered messages and WM_APP.
constexpr UINT kShowWindowRequest = 0x03F0;

// EN_SETFOCUS and EN_KILLFOCUS, which CEdit.h names for the parents that
// wait for them.
constexpr int kEditSetFocus = 0x0100;
constexpr int kEditKillFocus = 0x0200;
// TCN_SELCHANGE, which CTabCtrl.h names.
constexpr UINT kTabSelectionChange = static_cast<UINT>(-551);

QString toQString(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

CPoint pointOf(LPARAM lParam)
{
    return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

// ES_UPPERCASE: what is typed is capitalised as it goes in; the text the
// field held before stays as it was.
class UpperCaseValidator : public QValidator {
public:
    // The text before an edit is kept by following textChanged, because validate is handed only
    // the new text. The validator is the edit's child and goes with it.
    explicit UpperCaseValidator(QLineEdit* edit) : QValidator(edit), m_before(edit->text())
    {
        QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_before = text; });
    }
    State validate(QString& input, int& cursor) const override
    {
        // The new characters end at the cursor and begin after what both
        // texts share at their start.
        const int shortest = static_cast<int>(std::min(input.size(), m_before.size()));
        int shared = 0;
        while (shared < shortest && input[shared] == m_before[shared])
            ++shared;
        // Typing x into "abc" after the a gives "axbc" with the cursor at 2: one character is
        // shared and one has grown, so the range from 1 to 2 is capitalised, giving "aXbc".
        // Counting back from the cursor matters when the new character equals the next one: a
        // typed into "aab" at 1 shares two characters, which alone would leave nothing to
        // capitalise, but 2 - 1 puts the start at 1 and gives "aAab".
        const int grown = static_cast<int>(input.size() - m_before.size());
        const int end = std::clamp(cursor, 0, static_cast<int>(input.size()));
        const int start = std::clamp(std::min(shared, end - std::max(grown, 0)), 0, end);
        input.replace(start, end - start, input.mid(start, end - start).toUpper());
        // No input is refused here; the validator serves only to rewrite it.
        return Acceptable;
    }

private:
    QString m_before;
};

// Brings the validator in line with the style and may be called repeatedly: it acts only when
// style and validator disagree, and removes no validator of another kind. Widgets other than a
// single-line edit are left alone.
void applyUpperCase(QWidget* widget, DWORD style)
{
    auto* edit = qobject_cast<QLineEdit*>(widget);
    if (!edit)
        return;
    const bool upper = (style & ES_UPPERCASE) != 0;
    const bool installed = dynamic_cast<const UpperCaseValidator*>(edit->validator()) != nullptr;
    if (upper && !installed)
        edit->setValidator(new UpperCaseValidator(edit));
    else if (!upper && installed)
        edit->setValidator(nullptr);
}

// Makes the Qt widget for a system class name. Null means there is no matching widget, and
// CreateEx then makes a plain WndWidget that the owning class paints. The order of the tests
// counts: a multi-line edit is tested before the general edit, and the particular button kinds
// before the push button that takes whatever is left.
QWidget* makeControl(const std::wstring& className, DWORD style, QWidget* parent)
{
    if (className == L"Edit" && (style & ES_MULTILINE)) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setReadOnly((style & ES_READONLY) != 0);
        return edit;
    }
    if (className == L"Edit") {
        auto* edit = new QLineEdit(parent);
        if (style & ES_PASSWORD)
            edit->setEchoMode(QLineEdit::Password);
        edit->setReadOnly((style & ES_READONLY) != 0);
        if (style & ES_NUMBER)
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        applyUpperCase(edit, style);
        edit->setAlignment((style & ES_RIGHT)    ? Qt::AlignRight | Qt::AlignVCenter
                           : (style & ES_CENTER) ? Qt::AlignHCenter | Qt::AlignVCenter
                                                 : Qt::AlignLeft | Qt::AlignVCenter);
        return edit;
    }
    if (className == L"msctls_progress32") {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(0);
        return bar;
    }
    if (className == L"msctls_trackbar32")
        return new QSlider(Qt::Horizontal, parent);
    if (className == L"SysTabControl32") {
        auto* tabs = new TabBarWidget(parent);
        tabs->setExpanding(false);
        tabs->setDrawBase(true);
        return tabs;
    }
    // An owner-drawn button is a plain window that CButton paints.
    if (className == L"Button" && (style & BS_TYPEMASK) == BS_OWNERDRAW)
        return nullptr;
    if (className == L"Button" && (style & BS_TYPEMASK) == BS_GROUPBOX)
        return new QGroupBox(parent);
    // An owner-drawn combo box is a plain window that CComboBox draws.
    if (className == L"ComboBox" && (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)))
        return nullptr;
    if (className == L"ComboBox") {
        // CBS_DROPDOWN is 2 and CBS_DROPDOWNLIST is 3, so the latter serves as the mask for both
        // bits. Testing the CBS_DROPDOWN bit alone would make drop-down lists editable too.
        auto* box = new QComboBox(parent);
        // A drop-down box has an edit field; a drop-down list has not.
        box->setEditable((style & CBS_DROPDOWNLIST) == CBS_DROPDOWN);
        return box;
    }
    if (className == L"SysTreeView32")
        return new TreeViewWidget(parent);
    // A list box is a plain window that CListBox draws and drives.
    if (className == L"ListBox")
        return nullptr;
    if (className == L"SysMonthCal32") {
        auto* calendar = new QCalendarWidget(parent);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        return calendar;
    }
    if (className == L"Static")
        return new QLabel(parent);
    // A check box the operator toggles; a plain BS_CHECKBOX changes only
    // when its owner sets it.
    if (className == L"Button" && ((style & BS_TYPEMASK) == BS_AUTOCHECKBOX || (style & BS_TYPEMASK) == BS_CHECKBOX)) {
        auto* box = new QCheckBox(parent);
        if ((style & BS_TYPEMASK) == BS_CHECKBOX)
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
        return box;
    }
    // Radio buttons keep to their WS_GROUP groups, not to Qt's one group per
    // parent (see the click below); a dialog also records its groups in
    // template order for its data exchange.
    if (className == L"Button" &&
        ((style & BS_TYPEMASK) == BS_AUTORADIOBUTTON || (style & BS_TYPEMASK) == BS_RADIOBUTTON)) {
        auto* radio = new QRadioButton(parent);
        radio->setAutoExclusive(false);
        return radio;
    }
    if (className == L"Button")
        return new QPushButton(parent);
    return nullptr;
}

// WM_ACTIVATEAPP follows Qt's application state.
void connectApplicationActivation()
{
    // Stays false while there is no application, so a later CreateEx tries again. Once set, it
    // keeps further windows from adding connections that would repeat each WM_ACTIVATEAPP.
    static bool connected = false;
    if (connected || !qApp)
        return;
    connected = true;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState state) {
        CWnd::NotifyApplicationActivation(state == Qt::ApplicationActive);
    });
}

} // namespace

// The widget of a plain system window: forwards its size and paint events.
class WndWidget : public QWidget {
public:
    WndWidget(CWnd* owner, QWidget* parent) : QWidget(parent), m_owner(owner) {}

protected:
    void resizeEvent(QResizeEvent*) override { m_owner->deliverSize(); }
    void paintEvent(QPaintEvent*) override { m_owner->paintFromWidget(); }

private:
    // Remains the maker even after another object subclasses the window. The maker holds the
    // buffers and the reported size, and the messages it sends still reach the subclassing object
    // through dispatch.
    CWnd* m_owner;
};

CWnd::CWnd() = default;

// A subclassing object only hands the window back: after UnsubclassWindow it has no handle, so
// DestroyWindow does nothing and the maker's window lives on. For an own window the derived part
// is already gone, so a WM_DESTROY sent from here cannot reach this object's derived OnDestroy. A
// class that needs it must destroy its window earlier.
CWnd::~CWnd()
{
    if (m_subclassOf)
        UnsubclassWindow();
    DestroyWindow();
}

// The one place where a subclassing object gets ahead of the maker. The handle's callback stays
// bound to the maker throughout, so subclassing need not touch the handle.
LRESULT CWnd::dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    return (m_subclassedBy ? m_subclassedBy : this)->WindowProc(message, wParam, lParam);
}

// Takes over the messages of a window that another CWnd made. It fails if this object already has
// a window, if the handle is unknown or its own, or if the maker is already on either side of a
// subclassing, so there are no chains. The widget pointers copied here are borrowed; the maker
// still deletes the widgets.
BOOL CWnd::SubclassWindow(HWND window)
{
    CWnd* maker = FromHandle(window);
    if (m_hWnd || !maker || maker == this || maker->m_subclassOf || maker->m_subclassedBy)
        return false;
    m_hWnd = maker->m_hWnd;
    m_widget = maker->m_widget;
    m_frame = maker->m_frame;
    m_parent = maker->m_parent;
    m_className = maker->m_className;
    m_id = maker->m_id;
    m_style = maker->m_style;
    m_exStyle = maker->m_exStyle;
    m_font = maker->m_font;
    m_subclassOf = maker;
    maker->m_subclassedBy = this;
    {
        std::lock_guard lock(registryMutex());
        registry()[m_hWnd] = this;
    }
    if (m_widget)
        m_widget->setProperty(kOwnerProperty, QVariant::fromValue<void*>(this));
    if (m_frame)
        m_frame->setProperty(kOwnerProperty, QVariant::fromValue<void*>(this));
    // Called last, when handle, widget, registry and links are all in place, so an override can
    // use the window as its own.
    PreSubclassWindow();
    return true;
}

// Fails without a parent or when none of its direct children has the id.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    CWnd* item = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    return item && SubclassWindow(item->GetSafeHwnd());
}

// Gives the window back to its maker and returns the handle, or null if nothing was subclassed.
// Style, extended style and font go back first, since they may have changed meanwhile and
// forgetWindow clears this object's styles.
HWND CWnd::UnsubclassWindow()
{
    CWnd* maker = m_subclassOf;
    if (!maker)
        return nullptr;
    HWND window = m_hWnd;
    maker->m_style = m_style;
    maker->m_exStyle = m_exStyle;
    maker->m_font = m_font;
    maker->m_subclassedBy = nullptr;
    {
        std::lock_guard lock(registryMutex());
        registry()[window] = maker;
    }
    if (m_widget)
        m_widget->setProperty(kOwnerProperty, QVariant::fromValue<void*>(maker));
    if (m_frame)
        m_frame->setProperty(kOwnerProperty, QVariant::fromValue<void*>(maker));
    forgetWindow();
    return window;
}

// Only drops the borrowed pointers and deletes nothing, because widget and handle belong to the
// maker. With m_hWnd null, the object can subclass or create a window again.
void CWnd::forgetWindow()
{
    m_subclassOf = nullptr;
    m_hWnd = nullptr;
    m_widget = nullptr;
    m_frame = nullptr;
    m_parent = nullptr;
    m_style = 0;
    m_exStyle = 0;
}

const MSG* CWnd::GetCurrentMessage()
{
    return platform::currentMessage();
}

// Gives null for a handle that is not registered, which callers use to skip windows destroyed in
// the meantime. For a subclassed window it gives the subclassing object.
CWnd* CWnd::FromHandle(HWND window)
{
    std::lock_guard lock(registryMutex());
    auto it = registry().find(window);
    return it == registry().end() ? nullptr : it->second;
}

// A widget without the property, such as one that Qt made inside a control, yields null.
CWnd* CWnd::FromWidget(const QObject* widget)
{
    return widget ? static_cast<CWnd*>(widget->property(kOwnerProperty).value<void*>()) : nullptr;
}

// Makes a handle without a widget, so methods that need a widget return early and
// NotifyApplicationActivation passes the window over. No WM_CREATE is sent.
BOOL CWnd::CreateMessageOnly()
{
    if (m_hWnd)
        return false;
    m_className = L"Message";
    m_hWnd = platform::createWindow(
        [this](HWND, UINT message, WPARAM wParam, LPARAM lParam) { return dispatch(message, wParam, lParam); },
        [this](const MSG& msg) { OnDiscardedMessage(msg); });
    std::lock_guard lock(registryMutex());
    registry()[m_hWnd] = this;
    return true;
}

// Builds the window in a fixed order: PreCreateWindow may change the styles, then come widget,
// geometry, handle, text and signal connections, then WM_CREATE, and at the end the size, the
// disabled state and showing. Fails if a window exists already, if PreCreateWindow refuses or if
// WM_CREATE answers -1.
BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id)
{
    if (m_hWnd)
        return false;
    CREATESTRUCT cs{style, exStyle};
    if (!PreCreateWindow(cs))
        return false;
    style = cs.style;
    exStyle = cs.dwExStyle;
    m_className = className ? className : L"KvzWnd";
    m_parent = parent;
    m_id = id;
    connectApplicationActivation();
    // A top-most popup is a top-level tool window of its own, above the
    // parent window it belongs to.
    const bool topMostPopup = (style & WS_POPUP) && (exStyle & WS_EX_TOPMOST);
    // Without a Qt parent the popup becomes a top-level widget. The owner is still kept in
    // m_parent, but GetChildren of that owner does not list the popup.
    QWidget* parentWidget = parent && !topMostPopup ? parent->m_widget : nullptr;
    if (HasNonClientArea()) {
        m_frame = new NcFrameWidget(this, parentWidget);
        m_frame->setProperty(kOwnerProperty, QVariant::fromValue<void*>(this));
    }
    m_widget = PaintsItself() ? nullptr : makeControl(m_className, style, m_frame ? m_frame : parentWidget);
    // Noted before the fallback below fills m_widget, after which a plain window could no longer
    // be told from a control.
    const bool standardControl = m_widget != nullptr;
    if (!m_widget)
        m_widget = new WndWidget(this, m_frame ? m_frame : parentWidget);
    QWidget* whole = windowWidget();
    if (topMostPopup)
        whole->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // This has to follow the setWindowFlags call above, which replaces the whole set of flags and
    // would wipe out WindowDoesNotAcceptFocus.
    if (exStyle & WS_EX_NOACTIVATE) {
        whole->setAttribute(Qt::WA_ShowWithoutActivating);
        m_widget->setFocusPolicy(Qt::NoFocus);
        if (whole->isWindow())
            whole->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    }
    new WndInput(this, m_widget, standardControl);
    // A tree view's items lie in its viewport, whose pointer input is the
    // window's own.
    if (auto* tree = dynamic_cast<TreeViewWidget*>(m_widget))
        new WndInput(this, tree->viewport(), false);
    m_widget->setProperty(kOwnerProperty, QVariant::fromValue<void*>(this));
    m_style = style;
    m_exStyle = exStyle;
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents, PassesPointerThrough());
    if (WNDCLASSW registered; GetClassInfoW(nullptr, m_className.c_str(), &registered) && registered.hCursor)
        SetPointerShape(registered.hCursor);
    const CRect r(rect);
    // A rectangle whose right lies left of its left, or whose bottom lies above its top, gives
    // size 0 in that direction.
    whole->setGeometry(r.left, r.top, std::max(r.Width(), 0), std::max(r.Height(), 0));
    // Both callbacks hold this object's address, so the handle must go before the object does;
    // release sees to that.
    m_hWnd = platform::createWindow(
        [this](HWND, UINT message, WPARAM wParam, LPARAM lParam) { return dispatch(message, wParam, lParam); },
        [this](const MSG& msg) { (m_subclassedBy ? m_subclassedBy : this)->OnDiscardedMessage(msg); });
    {
        std::lock_guard lock(registryMutex());
        registry()[m_hWnd] = this;
    }
    // Needs the handle just registered: layoutClient asks for the client area with WM_NCCALCSIZE
    // and returns early without one.
    layoutClient();
    if (windowName)
        SetWindowText(windowName);
    // A push button tells its parent when it is clicked. An automatic radio
    // button first takes the check from the others of its group; a plain
    // one keeps its check as it was, for its owner to set.
    if (auto* button = qobject_cast<QAbstractButton*>(m_widget); button && parent) {
        // The click handler keeps handles rather than CWnd pointers, so FromHandle finds whichever
        // object has the button at the time of the click, even one that subclassed it later.
        HWND self = m_hWnd;
        HWND owner = parent->m_hWnd;
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        const bool autoRadio = radio && (style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
        // Qt has already switched the button when clicked arrives. For a plain radio button that
        // was off, checked is true and setChecked(false) puts it back before the parent hears of
        // the click.
        QObject::connect(button, &QAbstractButton::clicked, [self, owner, id, radio, autoRadio, button](bool checked) {
            if (CWnd* window = autoRadio ? FromHandle(self) : nullptr)
                window->CheckInRadioGroup();
            else if (radio)
                button->setChecked(!checked);
            platform::sendMessage(owner, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(self));
        });
    }
    // A tab control tells its parent when the operator selects a tab.
    if (auto* tabs = qobject_cast<QTabBar*>(m_widget); tabs && parent) {
        HWND self = m_hWnd;
        HWND owner = parent->m_hWnd;
        QObject::connect(tabs, &QTabBar::currentChanged, [self, owner, id] {
            NMHDR header{self, id, kTabSelectionChange};
            platform::sendMessage(owner, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
        });
    }
    // A refused creation goes through release alone, so neither WM_DESTROY nor PostNcDestroy
    // follows.
    if (SendMessage(WM_CREATE) == -1) {
        release();
        return false;
    }
    // Reports the first size now that WM_CREATE is done; calls made before the handle existed
    // returned without sending anything. Showing comes last, so the WM_CREATE handler runs before
    // the window appears.
    deliverSize();
    if (style & WS_DISABLED)
        whole->setEnabled(false);
    if (style & WS_VISIBLE)
        whole->show();
    return true;
}

// Frees what the window holds, for DestroyWindow and for a failed creation, and resets the fields
// so that CreateEx can run again. It sends no WM_DESTROY; that is up to the caller.
void CWnd::release()
{
    // The timers have no Qt parent, so nothing else would delete them.
    for (auto& [id, timer] : m_timers)
        delete timer;
    m_timers.clear();
    // Capture and locks belong to the GUI thread; a window of a thread with
    // its own message loop never holds them.
    if (onGuiThread()) {
        if (g_capture == this)
            g_capture = nullptr;
        if (g_locked == this)
            g_locked = nullptr;
    }
    // The subclassing object outlives the window but must not keep pointers to widgets that are
    // deleted below. The link is cleared first, and a capture it held ends here too.
    if (CWnd* taker = std::exchange(m_subclassedBy, nullptr)) {
        if (onGuiThread() && g_capture == taker)
            g_capture = nullptr;
        taker->forgetWindow();
    }
    {
        // The entry goes before the handle is destroyed, so a lookup from another thread no longer
        // finds a window that is being taken down.
        std::lock_guard lock(registryMutex());
        registry().erase(m_hWnd);
    }
    platform::gui::forgetMouseTracking(m_hWnd);
    platform::destroyWindow(m_hWnd);
    m_hWnd = nullptr;
    // One delete is enough: with a non-client area the client widget is the frame's child and goes
    // with it.
    delete windowWidget();
    m_widget = nullptr;
    m_frame = nullptr;
    {
        std::lock_guard lock(m_bufferMutex);
        m_windowBuffer.reset();
    }
    m_parent = nullptr;
    m_style = 0;
    m_exStyle = 0;
    // No real size equals (-1, -1), so a window created again reports its size even if it is the
    // same as before, or 0 by 0.
    m_reportedSize = CSize(-1, -1);
    m_invalid = true;
}

void CWnd::NotifyApplicationActivation(bool active)
{
    // Handles are collected under the lock and the messages sent after it is released, because
    // handlers may look up, create or destroy windows, which needs the same mutex. Windows without
    // a widget are left out.
    std::vector<HWND> windows;
    {
        std::lock_guard lock(registryMutex());
        for (const auto& [handle, window] : registry())
            if (window->m_widget)
                windows.push_back(handle);
    }
    // A window that an earlier one's handler destroyed is skipped.
    for (HWND handle : windows)
        if (CWnd* window = FromHandle(handle))
            window->SendMessage(WM_ACTIVATEAPP, active ? 1 : 0);
}

// One window at a time can be locked: while another one is, the call fails. Locking the same
// window again succeeds and still needs only one unlock.
BOOL CWnd::LockWindowUpdate()
{
    if (!m_widget || (g_locked && g_locked != this))
        return false;
    g_locked = this;
    m_widget->setUpdatesEnabled(false);
    return true;
}

// Unlocks whichever window holds the lock, and does nothing if there is none.
void CWnd::UnlockWindowUpdate()
{
    if (CWnd* locked = std::exchange(g_locked, nullptr); locked && locked->m_widget)
        locked->m_widget->setUpdatesEnabled(true);
}

void CWnd::SetPointerShape(int shape)
{
    if (m_widget)
        m_widget->setCursor(shape == IDC_SIZENWSE ? Qt::SizeFDiagCursor
                            : shape == IDC_CROSS  ? Qt::CrossCursor
                                                  : Qt::ArrowCursor);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return false;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return true;
}

// Replaces the picture and the opacity of a layered window. A null picture changes only the
// opacity: the buffer keeps its pixels, and paintFromWidget applies the new alpha, where 128 means
// 128 / 255, about half.
BOOL CWnd::UpdateLayeredWindow(const QImage* picture, BYTE alpha)
{
    // A window given layered attributes paints itself instead.
    if (!m_widget || !(m_exStyle & WS_EX_LAYERED) || m_layeredAttributes)
        return false;
    m_layeredAlpha = alpha;
    m_invalid = false;
    if (picture) {
        std::lock_guard lock(m_bufferMutex);
        QImage& buffer = backBuffer();
        buffer.fill(Qt::transparent);
        QPainter painter(&buffer);
        // Source mode copies the picture's own alpha into the buffer instead of blending it. The
        // picture is scaled to fill the whole window.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(buffer.rect(), *picture);
    }
    m_widget->update();
    return true;
}

// A subclassing object passes the call to the maker, which holds the window. WM_DESTROY goes out
// while the children still exist, so a handler can read them; then the children go, then the
// window itself. Returns false if there is no window.
BOOL CWnd::DestroyWindow()
{
    if (m_subclassOf)
        return m_subclassOf->DestroyWindow();
    if (!m_hWnd)
        return false;
    SendMessage(WM_DESTROY);
    // GetChildren returns a list of its own, so children leaving the widget tree do not disturb
    // the loop.
    for (CWnd* child : GetChildren())
        child->DestroyWindow();
    release();
    // No member is touched after this call, so an override may delete the object.
    PostNcDestroy();
    return true;
}

// Direct children, topmost first. Widgets without a CWnd, such as the inner parts of a Qt control,
// are passed over.
std::vector<CWnd*> CWnd::GetChildren() const
{
    std::vector<CWnd*> children;
    if (!m_widget)
        return children;
    // Qt keeps siblings bottom first.
    const QObjectList& objects = m_widget->children();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if ((*it)->isWidgetType())
            if (CWnd* child = FromWidget(*it))
                children.push_back(child);
    return children;
}

// Depth first, with each child directly before its own descendants: children A and B, where A
// holds A1, give A, A1, B.
std::vector<CWnd*> CWnd::GetDescendants() const
{
    std::vector<CWnd*> all;
    for (CWnd* child : GetChildren()) {
        all.push_back(child);
        const auto below = child->GetDescendants();
        all.insert(all.end(), below.begin(), below.end());
    }
    return all;
}

// Looks at direct children only. If two share an id, the topmost one is returned.
CWnd* CWnd::GetDlgItem(int id) const
{
    for (CWnd* child : GetChildren())
        if (static_cast<int>(child->m_id) == id)
            return child;
    return nullptr;
}

// The visible and disabled bits come from the widget, since showing and enabling do not update
// m_style. A child that is shown inside a hidden parent still counts as WS_VISIBLE, because
// isHidden looks at its own state.
DWORD CWnd::GetStyle() const
{
    if (!m_widget)
        return m_style;
    DWORD style = m_style & ~(WS_VISIBLE | WS_DISABLED);
    if (!windowWidget()->isHidden())
        style |= WS_VISIBLE;
    if (!m_widget->isEnabled())
        style |= WS_DISABLED;
    return style;
}

DWORD CWnd::GetExStyle() const
{
    return m_exStyle;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    return changeStyle(m_style, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    return changeStyle(m_exStyle, remove, add, flags);
}

// Serves both style words, with the reference naming the one to change; the address comparison
// limits the upper-case update to m_style. Removal comes before adding, so a bit in both remove
// and add ends up set.
BOOL CWnd::changeStyle(DWORD& style, DWORD remove, DWORD add, UINT flags)
{
    if (!m_widget)
        return false;
    style = (style & ~remove) | add;
    if (&style == &m_style && m_className == L"Edit")
        applyUpperCase(m_widget, m_style);
    // The maker's copy has to match, because painting runs in the maker and reads its extended
    // style there.
    if (m_subclassOf) {
        m_subclassOf->m_style = m_style;
        m_subclassOf->m_exStyle = m_exStyle;
    }
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents, PassesPointerThrough());
    if (flags & SWP_FRAMECHANGED) {
        RecalcNonClient();
        Invalidate();
    }
    return true;
}

// A child window only records the bit; Qt's flag is changed for a top-level one, which is shown
// again if it was shown before.
BOOL CWnd::SetTopMost(bool topMost)
{
    if (!m_widget)
        return false;
    m_exStyle = topMost ? (m_exStyle | WS_EX_TOPMOST) : (m_exStyle & ~WS_EX_TOPMOST);
    QWidget* whole = windowWidget();
    if (whole->isWindow()) {
        const bool shown = !whole->isHidden();
        // Changing a window's flags hides it.
        whole->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
        if (shown)
            whole->show();
    }
    return true;
}

void CWnd::BringWindowToTop()
{
    if (m_widget)
        windowWidget()->raise();
}

void CWnd::SetWindowText(const std::wstring& text)
{
    // On its own thread the text passes through the window's WM_SETTEXT, so
    // a derived control sees every text set into it; another thread sets
    // the widget's text as it did before.
    if (m_hWnd && platform::windowThreadId(m_hWnd) == platform::CurrentThreadId()) {
        SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        return;
    }
    setWidgetText(text);
}

// A widget with no text of its own keeps it as its window title, and widgetText reads it back from
// there. This sends no message, so WM_SETTEXT handling can call it without starting over.
void CWnd::setWidgetText(const std::wstring& text)
{
    if (!m_widget)
        return;
    const QString q = toQString(text);
    if (auto* edit = qobject_cast<QLineEdit*>(m_widget))
        edit->setText(q);
    else if (auto* label = qobject_cast<QLabel*>(m_widget))
        label->setText(q);
    else if (auto* button = qobject_cast<QAbstractButton*>(m_widget))
        button->setText(q);
    else if (auto* group = qobject_cast<QGroupBox*>(m_widget))
        group->setTitle(q);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(m_widget))
        text->setPlainText(q);
    else if (auto* box = qobject_cast<QComboBox*>(m_widget); box && box->isEditable())
        // A drop-down box's text is its edit field's.
        box->setEditText(q);
    else
        m_widget->setWindowTitle(q);
}

// On the window's own thread the text is asked for with messages, so a derived class that answers
// WM_GETTEXT itself is heard. From another thread the widget's text is read directly.
std::wstring CWnd::GetWindowText() const
{
    if (m_hWnd && platform::windowThreadId(m_hWnd) == platform::CurrentThreadId()) {
        auto* self = const_cast<CWnd*>(this);
        return AskWindowText(
            [self](UINT message, WPARAM wParam, LPARAM lParam) { return self->SendMessage(message, wParam, lParam); });
    }
    return widgetText();
}

// The size counts the terminator: "Hello" with size 4 stores "Hel" and a null and returns 3. A
// null buffer or size 0 stores nothing and returns 0.
LRESULT CWnd::CopyWindowText(const std::wstring& text, WPARAM size, LPARAM buffer)
{
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    if (!out || size == 0)
        return 0;
    const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
    std::wmemcpy(out, text.c_str(), copied);
    out[copied] = L'\0';
    return static_cast<LRESULT>(copied);
}

std::wstring CWnd::widgetText() const
{
    if (!m_widget)
        return {};
    if (auto* edit = qobject_cast<QLineEdit*>(m_widget))
        return edit->text().toStdWString();
    if (auto* label = qobject_cast<QLabel*>(m_widget))
        return label->text().toStdWString();
    if (auto* button = qobject_cast<QAbstractButton*>(m_widget))
        return button->text().toStdWString();
    if (auto* group = qobject_cast<QGroupBox*>(m_widget))
        return group->title().toStdWString();
    if (auto* text = qobject_cast<QPlainTextEdit*>(m_widget))
        return text->toPlainText().toStdWString();
    // A combo box's text is its field: the edit of a drop-down, else the item shown.
    if (auto* box = qobject_cast<QComboBox*>(m_widget))
        return box->currentText().toStdWString();
    return m_widget->windowTitle().toStdWString();
}

// Returns whether the window was disabled before, not whether the call worked. WM_ENABLE goes out
// only on a change: enabling a disabled window sends it, enabling an enabled one does not.
BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!m_widget)
        return false;
    const bool wasDisabled = !m_widget->isEnabled();
    windowWidget()->setEnabled(enable != 0);
    // The window hears of a change of its own state, as it does on the platform.
    if (wasDisabled == (enable != 0))
        SendMessage(WM_ENABLE, enable != 0 ? 1 : 0, 0);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    return m_widget && m_widget->isEnabled();
}

// Two states are compared. wasVisible also depends on the ancestors and decides WM_SHOWWINDOW and
// the return value; wasShown is the window's own state and decides WM_WINDOWPOSCHANGED. Showing an
// already shown child of a hidden parent therefore sends the first message but not the second.
BOOL CWnd::ShowWindow(int command)
{
    if (!m_widget)
        return false;
    QWidget* whole = windowWidget();
    const bool wasShown = !whole->isHidden();
    const bool wasVisible = m_widget->isVisible();
    if (command == SW_SHOWNA)
        whole->setAttribute(Qt::WA_ShowWithoutActivating);
    whole->setVisible(command != SW_HIDE);
    if (wasVisible != (command != SW_HIDE))
        SendMessage(WM_SHOWWINDOW, command != SW_HIDE, 0);
    // The handle is checked again because the WM_SHOWWINDOW handler may have destroyed the window.
    if (wasShown != (command != SW_HIDE) && m_hWnd) {
        const CRect place = GetWindowPlacementRect();
        WINDOWPOS pos{m_hWnd, place.left, place.top, place.Width(), place.Height(),
                      command != SW_HIDE ? SWP_SHOWWINDOW : SWP_HIDEWINDOW};
        SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    }
    return wasVisible;
}

// Only posts a request, which WindowProc turns into ShowWindow later; the result tells whether
// posting worked, not whether the window was visible.
BOOL CWnd::ShowWindowAsync(HWND window, int command)
{
    return platform::postMessage(window, kShowWindowRequest, static_cast<WPARAM>(command), 0);
}

BOOL CWnd::IsWindowVisible() const
{
    return m_widget && m_widget->isVisible();
}

// Screen coordinates of the whole window, its frame included. Without a widget the rectangle is
// empty.
void CWnd::GetWindowRect(RECT* rect) const
{
    if (!rect)
        return;
    if (!m_widget) {
        *rect = CRect();
        return;
    }
    const QWidget* whole = windowWidget();
    const QPoint origin = whole->mapToGlobal(QPoint(0, 0));
    *rect = CRect(CPoint(origin.x(), origin.y()), CSize(whole->width(), whole->height()));
}

// Unlike GetWindowRect, a child's position is given relative to its parent, the form in which
// MoveWindow takes it.
CRect CWnd::GetWindowPlacementRect() const
{
    if (!m_widget)
        return CRect();
    const QRect g = windowWidget()->geometry();
    return CRect(CPoint(g.x(), g.y()), CSize(g.width(), g.height()));
}

// Returns the previous parent, even when nothing changes because there is no widget or the window
// is named as its own parent. A null parent makes it a top-level window.
CWnd* CWnd::SetParent(CWnd* parent)
{
    CWnd* previous = m_parent;
    if (!m_widget || parent == this)
        return previous;
    QWidget* whole = windowWidget();
    const QRect place = whole->geometry();
    const bool shown = !whole->isHidden();
    whole->setParent(parent ? parent->m_widget : nullptr);
    // Qt hides a widget when its parent changes, so place and visibility are put back by hand.
    whole->setGeometry(place);
    whole->setVisible(shown);
    m_parent = parent;
    if (m_subclassOf)
        m_subclassOf->m_parent = parent;
    WINDOWPOS pos{m_hWnd, place.x(), place.y(), place.width(), place.height(), 0};
    SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return previous;
}

void CWnd::GetClientRect(RECT* rect) const
{
    if (rect)
        *rect = m_widget ? CRect(0, 0, m_widget->width(), m_widget->height()) : CRect();
}

void CWnd::ClientToScreen(POINT* point) const
{
    if (!point || !m_widget)
        return;
    const QPoint global = m_widget->mapToGlobal(QPoint(point->x, point->y));
    *point = CPoint(global.x(), global.y());
}

void CWnd::ScreenToClient(POINT* point) const
{
    if (!point || !m_widget)
        return;
    const QPoint local = m_widget->mapFromGlobal(QPoint(point->x, point->y));
    *point = CPoint(local.x(), local.y());
}

// Each corner is converted by itself with the point version. Without a widget the rectangle keeps
// its values.
void CWnd::ScreenToClient(RECT* rect) const
{
    if (!rect)
        return;
    POINT topLeft{rect->left, rect->top};
    POINT bottomRight{rect->right, rect->bottom};
    ScreenToClient(&topLeft);
    ScreenToClient(&bottomRight);
    *rect = CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

// Takes parent coordinates, with negative sizes becoming 0. The client area is laid out before
// deliverSize, so WM_SIZE carries the new client size. WM_WINDOWPOSCHANGED follows WM_SIZE and
// also comes for a move that keeps the size, but not when nothing changed.
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    if (!m_widget)
        return;
    const QRect before = windowWidget()->geometry();
    const QRect after(x, y, std::max(width, 0), std::max(height, 0));
    windowWidget()->setGeometry(after);
    layoutClient();
    deliverSize();
    if (repaint)
        Invalidate();
    if (before != after && m_hWnd) {
        WINDOWPOS pos{m_hWnd, after.x(), after.y(), after.width(), after.height(), 0};
        SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    }
}

// Lets WM_NCCALCSIZE shrink the window's rectangle to the client area, then places the client
// widget inside the frame. With the frame at (100, 50), 200 by 150, a handler that lowers the top
// to 70 puts the client at (0, 20), 200 by 130. Does nothing without a frame.
void CWnd::layoutClient()
{
    if (!m_frame || !m_hWnd)
        return;
    const QRect g = m_frame->geometry();
    RECT area = CRect(CPoint(g.x(), g.y()), CSize(g.width(), g.height()));
    SendMessage(WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&area));
    const CRect client(area);
    m_widget->setGeometry(client.left - g.x(), client.top - g.y(), std::max(client.Width(), 0),
                          std::max(client.Height(), 0));
    InvalidateNonClient();
}

void CWnd::RecalcNonClient()
{
    layoutClient();
    deliverSize();
}

void CWnd::InvalidateNonClient()
{
    m_nonClientInvalid = true;
    if (m_frame)
        m_frame->update();
}

// The image for the whole window: the maker's if subclassed, the client's back buffer if there is
// no frame. A change of the frame's size makes a new transparent image and drops the old one, so
// hold m_bufferMutex for as long as the reference is used.
QImage& CWnd::windowBuffer()
{
    if (m_subclassOf)
        return m_subclassOf->windowBuffer();
    if (!m_frame)
        return backBuffer();
    std::lock_guard lock(m_bufferMutex);
    if (!m_windowBuffer || m_windowBuffer->size() != m_frame->size()) {
        m_windowBuffer = std::make_unique<QImage>(m_frame->size(), QImage::Format_ARGB32);
        m_windowBuffer->fill(Qt::transparent);
    }
    return *m_windowBuffer;
}

// WM_NCPAINT is sent only after InvalidateNonClient; otherwise the kept image is drawn again. The
// flag is cleared before sending, so an invalidation made by the handler is not lost.
void CWnd::paintNonClient()
{
    if (std::exchange(m_nonClientInvalid, false))
        SendMessage(WM_NCPAINT);
    std::lock_guard lock(m_bufferMutex);
    QPainter painter(m_frame);
    painter.drawImage(0, 0, windowBuffer());
}

// Sends WM_SIZE only when the client size differs from the last one reported. The new size is
// stored before sending, so a handler that ends up here again at the same size does not loop.
void CWnd::deliverSize()
{
    if (!m_hWnd || !m_widget)
        return;
    const CSize size(m_widget->width(), m_widget->height());
    if (size == m_reportedSize)
        return;
    m_reportedSize = size;
    m_invalid = true;
    {
        // The old picture no longer fits; backBuffer makes a new one at the next use.
        std::lock_guard lock(m_bufferMutex);
        m_backBuffer.reset();
    }
    SendMessage(WM_SIZE, 0, MAKELPARAM(size.cx, size.cy));
}

// Returns the client area's image, made again when the widget's size has changed. It locks by
// itself, but callers that draw must hold m_bufferMutex too, or another thread could replace the
// image under them. Such nested locking needs the mutex to be recursive.
QImage& CWnd::backBuffer()
{
    if (m_subclassOf)
        return m_subclassOf->backBuffer();
    std::lock_guard lock(m_bufferMutex);
    // Other threads draw into the buffer at the size the widget's own
    // thread gave it: only that thread may read the widget.
    if (m_backBuffer && !onWidgetThread(m_widget))
        return *m_backBuffer;
    const QSize size = m_widget ? m_widget->size() : QSize(0, 0);
    if (!m_backBuffer || m_backBuffer->size() != size) {
        // Transparent until drawn: what lies beneath the window shows there.
        m_backBuffer = std::make_unique<QImage>(size, QImage::Format_ARGB32);
        m_backBuffer->fill(Qt::transparent);
    }
    return *m_backBuffer;
}

// A layered window without attributes shows the picture from UpdateLayeredWindow and gets no
// WM_PAINT. Other windows first let WM_PAINT fill the back buffer if they are invalid, and then
// copy it to the widget.
void CWnd::paintFromWidget()
{
    if ((m_exStyle & WS_EX_LAYERED) && !m_layeredAttributes) {
        std::lock_guard lock(m_bufferMutex);
        QPainter painter(m_widget);
        painter.setOpacity(m_layeredAlpha / 255.0);
        painter.drawImage(0, 0, backBuffer());
        return;
    }
    // The buffer is cleared before WM_PAINT, so nothing of the previous picture shows through. The
    // lock is let go before the message is sent, so the handler does not run under it.
    if (std::exchange(m_invalid, false)) {
        {
            std::lock_guard lock(m_bufferMutex);
            backBuffer().fill(Qt::transparent);
        }
        SendMessage(WM_PAINT);
    }
    {
        std::lock_guard lock(m_bufferMutex);
        QPainter painter(m_widget);
        if (m_layeredAttributes) {
            paintLayered(painter);
            return;
        }
        painter.drawImage(0, 0, backBuffer());
    }
    // What a child window paints in its top-level window's colour key shows
    // what lies beneath as well.
    CWnd* top = this;
    while (top->m_parent && top->windowWidget() && !top->windowWidget()->isWindow())
        top = top->m_parent;
    if (top != this && top->m_layeredAttributes && (top->m_layeredFlags & LWA_COLORKEY))
        top->refreshColourKeyMask();
}

// Only WndWidget paints from the buffer; for a Qt control, or without a widget, this is false.
bool CWnd::showsBackBuffer() const
{
    return dynamic_cast<const WndWidget*>(m_widget) != nullptr;
}

// There are no partial areas: the answer is the whole client area or nothing, and a null rect just
// asks which.
BOOL CWnd::GetUpdateRect(RECT* rect, BOOL) const
{
    CRect area;
    if (m_invalid)
        GetClientRect(&area);
    if (rect)
        *rect = area;
    return !area.IsRectEmpty();
}

// Makes the next paint send WM_PAINT. ShowBackBuffer, by contrast, only has the existing picture
// drawn again.
void CWnd::Invalidate()
{
    m_invalid = true;
    if (m_widget)
        m_widget->update();
}

void CWnd::RedrawWindow()
{
    if (!m_widget)
        return;
    // Bound to the widget, so a request still queued when it goes is dropped.
    QMetaObject::invokeMethod(
        m_widget,
        [this] {
            Invalidate();
            UpdateWindow();
        },
        Qt::AutoConnection);
}

// The queued call lets a thread that has drawn into the buffer have it shown without touching the
// widget itself.
void CWnd::ShowBackBuffer()
{
    if (m_widget)
        QMetaObject::invokeMethod(m_widget, "update", Qt::QueuedConnection);
}

// Paints before returning, where update would wait for the event loop.
void CWnd::UpdateWindow()
{
    if (m_widget)
        m_widget->repaint();
}

// A null region gives the window its full shape back. The result is 1, or 0 without a widget, and
// the region is not deleted here.
int CWnd::SetWindowRgn(const CRgn* region, BOOL redraw)
{
    if (!m_widget)
        return 0;
    if (!region)
        windowWidget()->clearMask();
    else
        setWindowMask(region->region());
    if (redraw)
        Invalidate();
    return 1;
}

CPoint CWnd::GetCursorClientPos() const
{
    POINT point = platform::gui::lastCursorPos();
    ScreenToClient(&point);
    return CPoint(point.x, point.y);
}

// Setting an id that is already running restarts that timer with the new interval instead of
// adding a second one. An interval of 0 becomes 1 millisecond. Returns the id, or 0 without a
// window.
std::uintptr_t CWnd::SetTimer(std::uintptr_t id, unsigned elapse)
{
    if (!m_hWnd)
        return 0;
    // A window of a thread with its own message loop: its queue times it.
    if (!onGuiThread())
        return platform::setTimer(m_hWnd, id, elapse);
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer;
        // Never before its time, as a window's timer comes: a coarse one
        // may fire a twentieth of its interval early.
        timer->setTimerType(Qt::PreciseTimer);
        // The handle is captured, not the object, so WM_TIMER passes through dispatch and reaches
        // a subclassing object as well.
        HWND window = m_hWnd;
        QObject::connect(timer, &QTimer::timeout, [window, id] { platform::sendMessage(window, WM_TIMER, id, 0); });
    }
    timer->start(static_cast<int>(std::max(elapse, 1u)));
    return id;
}

// Knows only the timers kept in m_timers; for others the answer is 0.
unsigned CWnd::TimerElapse(std::uintptr_t id) const
{
    const auto it = m_timers.find(id);
    return it == m_timers.end() ? 0u : static_cast<unsigned>(it->second->interval());
}

BOOL CWnd::KillTimer(std::uintptr_t id)
{
    if (!onGuiThread())
        return platform::killTimer(m_hWnd, id);
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return false;
    delete it->second;
    m_timers.erase(it);
    return true;
}

// The capture has already moved when the previous holder hears of it, so GetCapture in its handler
// names the new one, whose handle is in lParam. Taking a capture already held sends nothing.
CWnd* CWnd::SetCapture()
{
    CWnd* previous = std::exchange(g_capture, this);
    if (previous && previous != this)
        previous->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
    return previous;
}

BOOL CWnd::ReleaseCapture()
{
    // Cleared before the message, so a handler that releases again finds no holder and the call
    // ends there.
    CWnd* previous = std::exchange(g_capture, nullptr);
    if (previous)
        previous->SendMessage(WM_CAPTURECHANGED);
    return true;
}

CWnd* CWnd::GetCapture()
{
    return g_capture;
}

// Returns the window that had the focus before, read before it moves. A WS_EX_NOACTIVATE window
// leaves the focus where it is.
CWnd* CWnd::SetFocus()
{
    CWnd* previous = GetFocus();
    if (m_widget && !(m_exStyle & WS_EX_NOACTIVATE))
        m_widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

// Null if nothing has the focus or the focused widget carries no CWnd of its own.
CWnd* CWnd::GetFocus()
{
    return FromWidget(QApplication::focusWidget());
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

// The result starts at 0, which is what the caller gets if the send does not fill it in.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    platform::sendMessage(m_hWnd, message, wParam, lParam, &result);
    return result;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::postMessage(m_hWnd, message, wParam, lParam);
}

// Takes messages apart and calls the matching handler. A derived class overrides it to answer
// messages first and passes the rest on here.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), pointOf(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), pointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), pointOf(lParam));
        return 0;
    case WM_NCHITTEST:
        return OnNcHitTest(pointOf(lParam));
    // The wheel distance is signed, and the cast to short keeps it so: a turn towards the user
    // arrives as -120, not as 65416.
    case WM_MOUSEWHEEL:
        return OnMouseWheel(static_cast<UINT>(GET_KEYSTATE_WPARAM(wParam)),
                            static_cast<short>(GET_WHEEL_DELTA_WPARAM(wParam)), pointOf(lParam));
    // The low 16 bits are the repeat count and the rest the flags: 0x014B0001 gives count 1 and
    // flags 0x014B. WM_CHAR is split the same way.
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF), static_cast<UINT>(lParam >> 16));
        return 0;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF), static_cast<UINT>(lParam >> 16));
        return 0;
    // The field's own handler runs before the parent is told. The class name is copied when a
    // window is subclassed, so an edit field taken over this way still tells its parent.
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        // An edit field tells its parent that it has the focus.
        if (m_className == L"Edit" && m_parent)
            m_parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(m_id), kEditSetFocus),
                                  reinterpret_cast<LPARAM>(m_hWnd));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        if (m_className == L"Edit" && m_parent)
            m_parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(m_id), kEditKillFocus),
                                  reinterpret_cast<LPARAM>(m_hWnd));
        return 0;
    case WM_SETTEXT: {
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        setWidgetText(text ? text : L"");
        return 1;
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(widgetText().size());
    case WM_GETTEXT:
        return CopyWindowText(widgetText(), wParam, lParam);
    case WM_DRAWITEM: {
        // Handed back to the control, which draws itself.
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (CWnd* control = item ? FromHandle(item->hwndItem) : nullptr; control && control != this)
            return control->SendMessage(OCM_DRAWITEM, wParam, lParam);
        return 0;
    }
    // The added 0x2000 is the platform's offset for reflected messages: WM_CTLCOLORSTATIC, 0x0138,
    // reaches the control as 0x2138. The control != this test keeps a control from sending the
    // message back to itself.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        // Reflected to the control, which may colour itself.
        if (CWnd* control = FromHandle(reinterpret_cast<HWND>(lParam)); control && control != this)
            return control->SendMessage(message + 0x2000, wParam, lParam);
        return 0;
    case kShowWindowRequest:
        ShowWindow(static_cast<int>(wParam));
        return 0;
    // The font is kept as a pointer and not owned, so it must outlive its use by the window. A
    // null font, or one not yet created, selects the default font.
    case WM_SETFONT:
        m_font = reinterpret_cast<CFont*>(wParam);
        if (m_widget)
            m_widget->setFont(m_font && m_font->IsCreated() ? m_font->font() : CFont::defaultFont().font());
        if (lParam)
            Invalidate();
        return 0;
    default:
        return Default();
    }
}

// Where messages without a handler end. The 0 also answers for the handlers below that call it,
// such as OnCreate and OnMouseWheel.
LRESULT CWnd::Default()
{
    return 0;
}

// The 0 lets CreateEx go on; an override that returns -1 has the new window released.
int CWnd::OnCreate()
{
    return static_cast<int>(Default());
}

void CWnd::OnSize(UINT, int, int)
{
    Default();
}

void CWnd::OnPaint()
{
    Default();
}

void CWnd::OnTimer(std::uintptr_t)
{
    Default();
}

void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}

BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return static_cast<BOOL>(Default());
}

// The whole window counts as client area unless an override answers otherwise.
LRESULT CWnd::OnNcHitTest(CPoint)
{
    return HTCLIENT;
}

void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnSetFocus(CWnd*)
{
    Default();
}

void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
