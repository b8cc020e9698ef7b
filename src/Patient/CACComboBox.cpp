#include "Patient/CACComboBox.h"

#include "platform/gui/GuiMessages.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>

// Watches the box's edit field: typing, the keys that open the list, the
// selection the user leaves and the return of the focus.
class ACComboWatch : public QObject {
public:
    ACComboWatch(CACComboBox* owner, QLineEdit* edit) : QObject(edit), m_owner(owner)
    {
        edit->installEventFilter(this);
        QObject::connect(edit, &QLineEdit::textEdited, this, [this](const QString&) { m_owner->offerMatches(m_typed); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Deleting offers the matches without appending to them.
            m_typed = key->key() != Qt::Key_Backspace && key->key() != Qt::Key_Delete;
            if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && !m_owner->m_completer->popup()->isVisible()) {
                m_owner->offerMatches(false);
                return true;
            }
            return false;
        }
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            m_owner->rememberSelection();
            return false;
        case QEvent::FocusIn:
            m_owner->focusGained();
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
    if (m_completer)
        return true;
    m_completer = new QCompleter(new QStringListModel(edit), edit);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setWidget(edit);
    QObject::connect(m_completer, qOverload<const QString&>(&QCompleter::activated), edit,
                     [edit](const QString& text) { edit->setText(text); });
    m_watch = new ACComboWatch(this, edit);
    return true;
}

void CACComboBox::offerMatches(bool append)
{
    QComboBox* box = acComboOf(widget());
    QLineEdit* edit = box ? box->lineEdit() : nullptr;
    if (!edit || !m_completer || !m_enumerator)
        return;
    QStringList texts;
    m_enumerator->Reset();
    wchar_t* text = nullptr;
    unsigned long fetched = 0;
    while (m_enumerator->Next(1, &text, &fetched) == S_OK && fetched == 1) {
        texts << QString::fromWCharArray(text);
        CoTaskMemFree(text);
    }
    static_cast<QStringListModel*>(m_completer->model())->setStringList(texts);
    const QString typed = edit->text();
    m_completer->setCompletionPrefix(typed);
    if (m_completer->completionCount() == 0) {
        m_completer->popup()->hide();
        return;
    }
    m_completer->complete();
    const QString first = m_completer->currentCompletion();
    const bool atEnd = !edit->hasSelectedText() && edit->cursorPosition() == typed.size();
    if (append && atEnd && !typed.isEmpty() && first.size() > typed.size()) {
        edit->setText(typed + first.mid(typed.size()));
        edit->setSelection(typed.size(), first.size() - typed.size());
    }
}

void CACComboBox::rememberSelection()
{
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
        m_savedSelection = at | (at << 16);
    }
    SendMessage(CB_SETEDITSEL, 0, static_cast<LPARAM>(m_savedSelection));
}

void CACComboBox::PreSubclassWindow()
{
    InitAutoComplete();
    CComboBox::PreSubclassWindow();
}

LRESULT CACComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        const LRESULT result = CComboBox::WindowProc(message, wParam, lParam);
        return result == -1 || !InitAutoComplete() ? -1 : result;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}
