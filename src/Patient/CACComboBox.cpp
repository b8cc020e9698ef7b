/*
 * Completes typed text in a combo box from the box's own entries and restores the edit selection
 * on focus. InitAutoComplete() builds a completer, a suggestion list and an event watch on the
 * edit field. The watch sends edits to offerMatches(), keys to suggestionKey(), and focus changes
 * and releases to the methods that keep the selection or close the list. The completer serves as a
 * matcher only; the list and the appended text are handled here. Until InitAutoComplete() has
 * succeeded, the suggestion methods do nothing.
 */
#include "Patient/CACComboBox.h"

#include "platform/gui/GuiMessages.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QStringListModel>

#include <algorithm>
#include <cwchar>

// Watches the box's edit field: typing, the keys that open the list, the
// selection the user leaves and the return of the focus.
class ACComboWatch : public QObject {
public:
    ACComboWatch(CACComboBox* owner, QComboBox* box, QLineEdit* edit) : QObject(edit), m_owner(owner)
    {
        edit->installEventFilter(this);
        // The box has the focus and hands its focus events to the field
        // past any filter.
        box->installEventFilter(this);
        // textEdited reports the user's edits but not setText(), so the text that offerMatches()
        // writes does not call it again.
        QObject::connect(edit, &QLineEdit::textEdited, this, [this](const QString&) { m_owner->offerMatches(m_typed); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The box is watched for its focus events alone; its other events pass through untouched.
        const bool onBox = qobject_cast<QComboBox*>(watched) != nullptr;
        if (onBox && event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Deleting offers the matches without appending to them.
            m_typed = key->key() != Qt::Key_Backspace && key->key() != Qt::Key_Delete;
            // True keeps the key from the field. The key press comes before the textEdited it
            // causes, so m_typed already describes that edit when the matches are offered.
            return m_owner->suggestionKey(key->key());
        }
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            m_owner->rememberSelection();
            return false;
        case QEvent::FocusIn:
            // After the field's own focus handling, which selects all when
            // the focus came by the keyboard.
            QMetaObject::invokeMethod(this, [this] { m_owner->focusGained(); }, Qt::QueuedConnection);
            return false;
        case QEvent::FocusOut:
            m_owner->closeSuggestions();
            return false;
        default:
            return false;
        }
    }

private:
    CACComboBox* m_owner;
    bool m_typed = true;
};

namespace {

QComboBox* acComboOf(QWidget* widget)
{
    return qobject_cast<QComboBox*>(widget);
}

} // namespace

CACComboBox::CACComboBox() = default;

CACComboBox::~CACComboBox()
{
    // The watch calls back into this object, so it must not outlive it. If the field has already
    // gone and taken its child along, the QPointer is null and the delete does nothing.
    delete m_watch.data();
    if (m_enumerator)
        m_enumerator->Release();
}

bool CACComboBox::InitAutoComplete()
{
    QComboBox* box = acComboOf(widget());
    QLineEdit* edit = box ? box->lineEdit() : nullptr;
    if (!edit)
        return false;
    if (!m_enumerator)
        m_enumerator = new CComboBoxEnum(this);
    // Both PreSubclassWindow() and WM_CREATE lead here; a second call keeps the existing
    // completer, list and watch.
    if (m_completer)
        return true;
    // The box's own inline completion gives way to this one.
    box->setCompleter(nullptr);
    m_completer = new QCompleter(new QStringListModel(edit), edit);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_suggestions = new QListWidget(edit);
    // The list must not take the focus from the field: FocusOut closes the suggestions, so they
    // would vanish as soon as they opened.
    m_suggestions->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    m_suggestions->setAttribute(Qt::WA_ShowWithoutActivating);
    m_suggestions->setFocusPolicy(Qt::NoFocus);
    QObject::connect(m_suggestions, &QListWidget::itemClicked, edit, [this, edit](QListWidgetItem* item) {
        edit->setText(item->text());
        closeSuggestions();
    });
    m_watch = new ACComboWatch(this, box, edit);
    return true;
}

void CACComboBox::offerMatches(bool append)
{
    QComboBox* box = acComboOf(widget());
    QLineEdit* edit = box ? box->lineEdit() : nullptr;
    if (!edit || !m_completer || !m_enumerator)
        return;
    QStringList texts;
    // Rewinds the enumerator, since an earlier pass left it at its end.
    m_enumerator->Reset();
    wchar_t* text = nullptr;
    unsigned long fetched = 0;
    while (m_enumerator->Next(1, &text, &fetched) == S_OK && fetched == 1) {
        texts << QString::fromWCharArray(text);
        // Each text is handed over by Next() and has to be freed here once it is copied.
        CoTaskMemFree(text);
    }
    static_cast<QStringListModel*>(m_completer->model())->setStringList(texts);
    const QString typed = edit->text();
    m_completer->setCompletionPrefix(typed);
    m_suggestions->clear();
    // setCurrentRow() returns false past the last match, which ends the loop. An empty field has
    // an empty prefix and so offers all the texts.
    for (int row = 0; m_completer->setCurrentRow(row); ++row)
        m_suggestions->addItem(m_completer->currentCompletion());
    if (m_suggestions->count() == 0) {
        closeSuggestions();
        return;
    }
    // The list is a window of its own, so it is placed in screen coordinates. QRect's bottom() is
    // the last row inside: a field at y 100 with height 20 ends at 119, and the list starts at
    // 120. Beyond eight matches the height stays that of eight rows.
    const QRect field(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    const int rows = std::min(m_suggestions->count(), 8);
    m_suggestions->setGeometry(field.left(), field.bottom() + 1, field.width(),
                               rows * m_suggestions->sizeHintForRow(0) + 4);
    m_suggestions->show();
    // The loop above left the completer on the last match; the first one is to be appended.
    m_completer->setCurrentRow(0);
    const QString first = m_completer->currentCompletion();
    const bool atEnd = !edit->hasSelectedText() && edit->cursorPosition() == typed.size();
    if (append && atEnd && !typed.isEmpty() && first.size() > typed.size()) {
        // Keeps the user's own letters and adds only the rest: "ab" with the match "Abdomen"
        // becomes "abdomen" with "domen" selected, so the next character typed replaces the
        // addition.
        edit->setText(typed + first.mid(typed.size()));
        edit->setSelection(typed.size(), first.size() - typed.size());
    }
}

bool CACComboBox::suggestionKey(int key)
{
    QComboBox* box = acComboOf(widget());
    QLineEdit* edit = box ? box->lineEdit() : nullptr;
    if (!m_suggestions || !edit)
        return false;
    const bool open = m_suggestions->isVisible();
    // On a closed list the key only opens it, without appending, and counts as taken even when
    // nothing matches.
    if ((key == Qt::Key_Down || key == Qt::Key_Up) && !open) {
        offerMatches(false);
        return true;
    }
    if (!open)
        return false;
    switch (key) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const int step = key == Qt::Key_Down ? 1 : -1;
        // With no current row (-1), Down gives 0 and Up gives -2, clamped to 0; at the last row
        // Down stays there. An open list has at least one entry, so the upper limit is not below
        // 0.
        const int row = std::clamp(m_suggestions->currentRow() + step, 0, m_suggestions->count() - 1);
        m_suggestions->setCurrentRow(row);
        edit->setText(m_suggestions->item(row)->text());
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        closeSuggestions();
        // Taken, so a key that closes the list has no further effect in the field.
        return true;
    default:
        return false;
    }
}

void CACComboBox::closeSuggestions()
{
    if (m_suggestions)
        m_suggestions->hide();
}

std::vector<std::wstring> CACComboBox::GetOfferedTexts() const
{
    std::vector<std::wstring> texts;
    if (!m_suggestions || !m_suggestions->isVisible())
        return texts;
    for (int row = 0; row < m_suggestions->count(); ++row)
        texts.push_back(m_suggestions->item(row)->text().toStdWString());
    return texts;
}

void CACComboBox::rememberSelection()
{
    // Start in the low word, end in the high word: characters 2 to 5 give 0x00050002. A caret at
    // the very start gives 0, which also stands for nothing saved and is therefore skipped.
    const auto selection = static_cast<std::uint32_t>(SendMessage(CB_GETEDITSEL));
    if (selection != 0 && selection != m_savedSelection)
        m_savedSelection = selection;
}

void CACComboBox::focusGained()
{
    if (m_savedSelection == 0)
        return;
    QComboBox* box = acComboOf(widget());
    QLineEdit* edit = box ? box->lineEdit() : nullptr;
    if (!edit)
        return;
    const QPoint inside = edit->mapFromGlobal(QCursor::pos());
    if (edit->rect().contains(inside)) {
        const auto at = static_cast<std::uint32_t>(edit->cursorPositionAt(inside));
        // The same position in both words is a caret without a selection: 3 gives 0x00030003.
        m_savedSelection = at | (at << 16);
    }
    SendMessage(CB_SETEDITSEL, 0, static_cast<LPARAM>(m_savedSelection));
}

int CACComboBox::CompareItem(const COMPAREITEMSTRUCT* items) const
{
    // Two null texts count as equal, one null text as different, and a null struct gives 0.
    if (!items || !items->itemData1 || !items->itemData2)
        return items && items->itemData1 == items->itemData2 ? 1 : 0;
    const auto* first = reinterpret_cast<const wchar_t*>(items->itemData1);
    const auto* second = reinterpret_cast<const wchar_t*>(items->itemData2);
    return std::wcscmp(first, second) == 0 ? 1 : 0;
}

void CACComboBox::PreSubclassWindow()
{
    // The result is ignored here: a box without an edit field is still subclassed, just without
    // completion.
    InitAutoComplete();
    CComboBox::PreSubclassWindow();
}

LRESULT CACComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        const LRESULT result = CComboBox::WindowProc(message, wParam, lParam);
        // Answers -1, a failed creation, also when the created box has no edit field to complete.
        return result == -1 || !InitAutoComplete() ? -1 : result;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}
