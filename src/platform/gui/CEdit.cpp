/*
 * Makes a Qt text box, a QLineEdit for one line or a QPlainTextEdit for several, behave as an edit
 * window driven by messages. WindowProc decodes the messages and hands them to the selection,
 * password and text methods, which choose their path by the widget's actual class. OnCreate and
 * PreSubclassWindow both attach the change notifications and the colour filter, so created and
 * subclassed edits act alike. From then on Qt drives traffic the other way: a text change or a
 * paint event becomes a message sent to the parent window.
 */
#include "platform/gui/CEdit.h"

#include "platform/gui/AsyncKeyState.h"
#include "platform/gui/CDC.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"

#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include <algorithm>
#include <cstdlib>

namespace {

// Null for a several-line box and also for a null widget, since qobject_cast accepts null; callers
// need only test the result.
QLineEdit* lineEditOf(QWidget* widget)
{
    return qobject_cast<QLineEdit*>(widget);
}

// Cut, copy, paste and undo, which both kinds of text box name alike.
template <class TextBox>
LRESULT clipboardCommand(TextBox* box, UINT message)
{
    switch (message) {
    case WM_CUT:
        box->cut();
        return 0;
    case WM_COPY:
        box->copy();
        return 0;
    case WM_PASTE:
        box->paste();
        return 0;
    // Reached by WM_UNDO and EM_UNDO alike, as editText takes its other messages out first. Undo
    // answers 1 whether or not there was anything to undo.
    default:
        box->undo();
        return 1;
    }
}

QColor editColour(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// Asks the edit's parent for its colours before each paint.
class CEditColourWatch : public QObject {
public:
    // The widget is the QObject parent, so the filter is deleted together with the widget and
    // m_widget stays valid for the filter's whole life.
    CEditColourWatch(QWidget* widget, HWND edit) : QObject(widget), m_widget(widget), m_edit(edit)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ask();
        // False lets the paint event go on to the widget; the filter only looks at it.
        return false;
    }

private:
    void ask()
    {
        // The window is looked up by handle at each paint instead of keeping a CEdit pointer,
        // which could outlive its object. Without a parent the palette stays as it is.
        CWnd* edit = CWnd::FromHandle(m_edit);
        CWnd* parent = edit ? edit->GetParent() : nullptr;
        if (!parent)
            return;
        // The context only carries colours: it starts with the defaults, the parent may change
        // them while handling the message, and the text colour is read back afterwards.
        CDC dc;
        dc.SetTextColor(CEdit::DefaultTextColor());
        dc.SetBkColor(CEdit::DefaultBkColor());
        const bool isStatic = !m_widget->isEnabled() || (edit->GetStyle() & ES_READONLY);
        const LRESULT answer = parent->SendMessage(isStatic ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                   reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                                   reinterpret_cast<LPARAM>(m_edit));
        // The answer is taken as a pointer to a CBrush. Zero or a null brush brings back both
        // default colours, even if the parent set a text colour in the context.
        const auto* brush = reinterpret_cast<const CBrush*>(answer);
        QPalette palette = m_widget->palette();
        QPalette wanted = palette;
        if (brush && !brush->isNull()) {
            wanted.setColor(QPalette::Text, editColour(dc.GetTextColor()));
            wanted.setColor(QPalette::Base, editColour(brush->color()));
        } else {
            wanted.setColor(QPalette::Text, editColour(CEdit::DefaultTextColor()));
            wanted.setColor(QPalette::Base, editColour(CEdit::DefaultBkColor()));
        }
        // Setting the palette asks for another paint; only a change does.
        if (wanted.color(QPalette::Text) != palette.color(QPalette::Text) ||
            wanted.color(QPalette::Base) != palette.color(QPalette::Base))
            m_widget->setPalette(wanted);
    }

    QWidget* m_widget;
    HWND m_edit;
};

// These marks are dynamic properties of the Qt widget, not CEdit members, so they last as long as
// the widget, whichever CEdit object is attached to it.
constexpr const char* kEditKeysAsMessages = "kvzKeysAsMessages";
constexpr const char* kEditColoursWatched = "kvzColoursWatched";
constexpr const char* kEditChangesTold = "kvzChangesTold";

} // namespace

COLORREF CEdit::DefaultTextColor()
{
    return GetSysColor(COLOR_WINDOWTEXT);
}

COLORREF CEdit::DefaultBkColor()
{
    return GetSysColor(COLOR_WINDOW);
}

void CEdit::watchColours()
{
    QWidget* box = widget();
    if (!box || box->property(kEditColoursWatched).toBool())
        return;
    // Marked before the filter is installed, so a second call for the same widget adds no second
    // filter and the parent is asked once per paint.
    box->setProperty(kEditColoursWatched, true);
    new CEditColourWatch(box, GetSafeHwnd());
}

void CEdit::PreSubclassWindow()
{
    // An edit of a dialog template tells its changes as a created one does.
    tellChanges();
    watchColours();
}

void CEdit::tellChanges()
{
    QWidget* box = widget();
    if (!box || box->property(kEditChangesTold).toBool())
        return;
    // The window is found again on every change: a handler may destroy the
    // control, or the window may have been given back by its subclass.
    const HWND self = GetSafeHwnd();
    // Captures the handle alone. The cast gives null when the handle now belongs to no window or
    // to one that is not a CEdit, and the change then goes untold.
    const auto changed = [self] {
        auto* control = dynamic_cast<CEdit*>(FromHandle(self));
        if (!control)
            return;
        control->notifyParent(EN_UPDATE);
        // The EN_UPDATE handler has already run here and may have destroyed the control. Only the
        // pointer value is compared; control is used again only if the handle still leads to it.
        if (FromHandle(self) == control)
            control->notifyParent(EN_CHANGE);
    };
    if (QLineEdit* edit = lineEditOf(box))
        QObject::connect(edit, &QLineEdit::textChanged, edit, changed);
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(box))
        QObject::connect(lines, &QPlainTextEdit::textChanged, lines, changed);
    else
        return;
    // Set only after a connection was made, so a widget of another class is left unmarked.
    box->setProperty(kEditChangesTold, true);
}

void CEdit::TakeKeysAsMessages()
{
    if (QWidget* box = widget())
        box->setProperty(kEditKeysAsMessages, true);
}

LRESULT CEdit::EditDefault(UINT message, WPARAM wParam, LPARAM lParam)
{
    QLineEdit* edit = lineEditOf(widget());
    if (message == WM_KEYDOWN) {
        if (!edit)
            return 0;
        // The key state's top bit means the key is down, which makes the signed value negative.
        // Shift then extends the selection instead of just moving the caret.
        const bool shift = GetAsyncKeyState(static_cast<int>(VK_SHIFT)) < 0;
        switch (wParam) {
        case VK_LEFT: edit->cursorBackward(shift); break;
        case VK_RIGHT: edit->cursorForward(shift); break;
        case VK_HOME: edit->home(shift); break;
        case VK_END: edit->end(shift); break;
        case VK_DELETE:
            if (!edit->isReadOnly())
                edit->del();
            break;
        default: break;
        }
        return 0;
    }
    if (message == WM_CHAR) {
        switch (wParam) {
        // Ctrl with a letter arrives as the letter's place in the alphabet: C is 3, V is 0x16.
        // Going through SendMessage lets a derived class's WindowProc see the command first.
        case 0x03: return SendMessage(WM_COPY);
        case 0x16: return SendMessage(WM_PASTE);
        case 0x18: return SendMessage(WM_CUT);
        case 0x1A: return SendMessage(WM_UNDO);
        case VK_BACK:
            if (edit && !edit->isReadOnly())
                edit->backspace();
            return 0;
        default: break;
        }
        // Control codes below 0x20 and 0x7F are not text. The value is taken as one whole code
        // point, so 0x1F600 goes in as the two UTF-16 units Qt needs; insert also replaces a
        // selection.
        if (edit && wParam >= 0x20 && wParam != 0x7F && !edit->isReadOnly()) {
            const char32_t character = static_cast<char32_t>(wParam);
            edit->insert(QString::fromUcs4(&character, 1));
        }
        return 0;
    }
    // The qualified name bypasses virtual dispatch. A derived WindowProc that calls EditDefault
    // would otherwise be entered again without end.
    return CEdit::WindowProc(message, wParam, lParam);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"Edit", nullptr, style, rect, parent, id);
}

int CEdit::OnCreate()
{
    // The one-line box gives up the frame Qt draws by default.
    if (QLineEdit* edit = lineEditOf(widget()))
        edit->setFrame(false);
    tellChanges();
    watchColours();
    return CWnd::OnCreate();
}

void CEdit::notifyParent(UINT code)
{
    // SendMessage returns only after the parent has handled the notification, so this edit may be
    // gone afterwards. For control 100, EN_CHANGE gives a wParam of 0x03000064.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(GetDlgCtrlID()), static_cast<int>(code)),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

BOOL CEdit::SetReadOnly(bool readOnly)
{
    if (!GetSafeHwnd())
        return false;
    // The style must follow the widget's state because the colour filter reads ES_READONLY to
    // choose which message to send.
    ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0);
    if (QLineEdit* edit = lineEditOf(widget()))
        edit->setReadOnly(readOnly);
    else if (auto* block = qobject_cast<QPlainTextEdit*>(widget()))
        block->setReadOnly(readOnly);
    // The repaint makes the filter ask the parent again, now with the other message.
    Invalidate();
    return true;
}

void CEdit::SetSel(int start, int end)
{
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget())) {
        QTextCursor cursor = text->textCursor();
        // characterCount includes the closing paragraph separator, so an empty document counts 1
        // and has length 0.
        const int length = text->document()->characterCount() - 1;
        if (start < 0) {
            cursor.clearSelection();
        } else {
            cursor.setPosition(std::min(start, length));
            // The first setPosition drops the anchor at start, and KeepAnchor stretches the
            // selection from there. In "hello", 1 and -1 select positions 1 to 5.
            cursor.setPosition(end < 0 ? length : std::min(end, length), QTextCursor::KeepAnchor);
        }
        text->setTextCursor(cursor);
        return;
    }
    QLineEdit* edit = lineEditOf(widget());
    if (!edit)
        return;
    const int length = edit->text().size();
    if (start < 0) {
        edit->deselect();
        return;
    }
    // Both ends are brought within the text before they are compared. In "hello", 2 and -1 become
    // 2 and 5, a selection of 3 characters; 8 and 9 both become 5, which just puts the caret at
    // the end.
    if (end < 0 || end > length)
        end = length;
    start = std::min(start, length);
    if (start == end) {
        edit->deselect();
        edit->setCursorPosition(start);
        return;
    }
    // The caret ends at the selection's end, as on the platform.
    edit->setSelection(std::min(start, end), std::abs(end - start));
}

void CEdit::GetSel(int& start, int& end) const
{
    start = end = 0;
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget())) {
        const QTextCursor cursor = text->textCursor();
        start = cursor.selectionStart();
        end = cursor.selectionEnd();
        return;
    }
    QLineEdit* edit = lineEditOf(widget());
    if (!edit)
        return;
    // Without a selection selectionStart is -1, so the caret position serves as both ends.
    if (edit->hasSelectedText()) {
        start = edit->selectionStart();
        end = start + edit->selectedText().size();
    } else {
        start = end = edit->cursorPosition();
    }
}

void CEdit::ScrollCaret()
{
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget()))
        text->ensureCursorVisible();
}

void CEdit::SetPasswordChar(wchar_t character)
{
    QLineEdit* edit = lineEditOf(widget());
    if (!edit)
        return;
    // The echo mode hides the text and the style sheet names the character by its code, 42 for an
    // asterisk. Zero undoes both and clears the widget's style sheet.
    edit->setEchoMode(character == 0 ? QLineEdit::Normal : QLineEdit::Password);
    edit->setStyleSheet(character == 0 ? QString()
                                       : QStringLiteral("QLineEdit { lineedit-password-character: %1; }")
                                             .arg(static_cast<unsigned>(character)));
}

LRESULT CEdit::editText(UINT message, LPARAM lParam)
{
    const auto* replacement = reinterpret_cast<const wchar_t*>(lParam);
    const QString text = replacement ? QString::fromWCharArray(replacement) : QString();
    if (auto* lines = qobject_cast<QPlainTextEdit*>(widget())) {
        if (message == EM_REPLACESEL)
            lines->insertPlainText(text);
        else if (message == WM_CLEAR)
            lines->textCursor().removeSelectedText();
        else
            return clipboardCommand(lines, message);
        return 0;
    }
    QLineEdit* edit = lineEditOf(widget());
    if (!edit)
        return 0;
    // insert replaces the selection and keeps the undo history, which setText would clear. del
    // without a selection would remove the character after the caret, so WM_CLEAR checks for one
    // first.
    if (message == EM_REPLACESEL)
        edit->insert(text);
    else if (message == WM_CLEAR && edit->hasSelectedText())
        edit->del();
    else if (message != WM_CLEAR)
        return clipboardCommand(edit, message);
    return 0;
}

LRESULT CEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case EM_GETSEL: {
        int start = 0;
        int end = 0;
        GetSel(start, end);
        // A selection from 2 to 5 is answered as 0x00050002.
        return MAKELPARAM(start, end);
    }
    case EM_SETSEL:
        SetSel(static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam));
        return 0;
    case EM_SCROLLCARET:
        ScrollCaret();
        return 1;
    case EM_LINELENGTH:
        return lineEditOf(widget()) ? lineEditOf(widget())->text().size() : 0;
    case EM_SETPASSWORDCHAR:
        SetPasswordChar(static_cast<wchar_t>(wParam));
        return 0;
    case EM_LIMITTEXT:
        // Zero lifts the limit to the largest int. Qt cuts text that is already longer than the
        // new limit; a several-line box ignores the message.
        if (QLineEdit* edit = lineEditOf(widget()))
            edit->setMaxLength(wParam == 0 ? 0x7FFFFFFF : static_cast<int>(wParam));
        return 0;
    case EM_REPLACESEL:
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
        return editText(message, lParam);
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
