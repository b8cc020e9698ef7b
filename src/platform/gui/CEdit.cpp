#include "platform/gui/CEdit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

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
    } else if (auto* line = qobject_cast<QLineEdit*>(widget())) {
        if (start < 0)
            line->deselect();
        else
            line->setSelection(start, (end < 0 ? line->text().size() : end) - start);
    }
}

void CEdit::GetSel(int& start, int& end) const
{
    start = end = 0;
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget())) {
        const QTextCursor cursor = text->textCursor();
        start = cursor.selectionStart();
        end = cursor.selectionEnd();
    } else if (auto* line = qobject_cast<QLineEdit*>(widget())) {
        start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        end = start + line->selectedText().size();
    }
}

void CEdit::ScrollCaret()
{
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget()))
        text->ensureCursorVisible();
}
