#include "platform/gui/CEdit.h"

#include "platform/gui/InputMessages.h"

#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <cstdlib>

namespace {

QLineEdit* lineEditOf(QWidget* widget)
{
    return qobject_cast<QLineEdit*>(widget);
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
        return 1;
    case EM_LINELENGTH:
        return lineEditOf(widget()) ? lineEditOf(widget())->text().size() : 0;
    case EM_LIMITTEXT:
        if (QLineEdit* edit = lineEditOf(widget()))
            edit->setMaxLength(wParam == 0 ? 0x7FFFFFFF : static_cast<int>(wParam));
        return 0;
    case WM_SETFOCUS: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        notifyParent(EN_SETFOCUS);
        return result;
    }
    case WM_KILLFOCUS: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        notifyParent(EN_KILLFOCUS);
        return result;
    }
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
