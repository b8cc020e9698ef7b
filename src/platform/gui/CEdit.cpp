#include "platform/gui/CEdit.h"

#include "platform/gui/InputMessages.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include <algorithm>
#include <cstdlib>

namespace {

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
    default:
        box->undo();
        return 1;
    }
}

} // namespace

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, L"Edit", nullptr, style, rect, parent, id);
}

int CEdit::OnCreate()
{
    if (QLineEdit* edit = lineEditOf(widget())) {
        edit->setFrame(false);
        QObject::connect(edit, &QLineEdit::textChanged, edit, [this] {
            HWND self = GetSafeHwnd();
            notifyParent(EN_UPDATE);
            if (FromHandle(self) == this)
                notifyParent(EN_CHANGE);
        });
    }
    return CWnd::OnCreate();
}

void CEdit::notifyParent(UINT code)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(GetDlgCtrlID()), static_cast<int>(code)),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CEdit::SetSel(int start, int end)
{
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget())) {
        QTextCursor cursor = text->textCursor();
        const int length = text->document()->characterCount() - 1;
        if (start < 0) {
            cursor.clearSelection();
        } else {
            cursor.setPosition(std::min(start, length));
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
