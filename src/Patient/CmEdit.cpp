#include "Patient/CmEdit.h"

#include "platform/gui/InputMessages.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <cwctype>

// A double click selects the group under the pointer instead of a word.
class CmEditMouseWatch : public QObject {
public:
    CmEditMouseWatch(CmEdit* owner, QLineEdit* edit) : QObject(edit), m_owner(owner), m_edit(edit)
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        m_owner->doubleClicked(m_edit->cursorPositionAt(static_cast<QMouseEvent*>(event)->pos()));
        return true;
    }

private:
    CmEdit* m_owner;
    QLineEdit* m_edit;
};

CmEdit::CmEdit() = default;

CmEdit::~CmEdit() = default;

std::vector<CmEditChar> CmEdit::ParseMask(const CString& mask)
{
    const std::wstring& m = mask.str();
    std::vector<CmEditChar> positions;
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i] == L'\\' && i + 1 < m.size() && m[i + 1] == L'[') {
            positions.push_back({CString(), L'[', false});
            ++i;
            continue;
        }
        if (m[i] != L'[') {
            positions.push_back({CString(), m[i], false});
            continue;
        }
        std::wstring allowed;
        ++i;
        while (i < m.size() && m[i] != L']') {
            if (m[i] == L'\\' && i + 1 < m.size() && m[i + 1] == L']') {
                allowed += L']';
                i += 2;
            } else if (i + 2 < m.size() && m[i + 1] == L'-' && m[i] != L'\\' && m[i + 2] != L']') {
                for (wchar_t c = m[i]; c <= m[i + 2]; ++c)
                    allowed += c;
                i += 3;
            } else {
                allowed += m[i++];
            }
        }
        positions.push_back({CString(allowed), 0, true});
    }
    return positions;
}

void CmEdit::takeOver()
{
    TakeKeysAsMessages();
    if (auto* edit = qobject_cast<QLineEdit*>(widget())) {
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        if (!m_watch)
            m_watch = new CmEditMouseWatch(this, edit);
    }
}

int CmEdit::OnCreate()
{
    const int result = CEdit::OnCreate();
    takeOver();
    return result;
}

void CmEdit::PreSubclassWindow()
{
    takeOver();
    CEdit::PreSubclassWindow();
}

void CmEdit::SetMask(CString mask)
{
    m_positions = ParseMask(mask);
    Refresh();
}

void CmEdit::SetPromptChar(wchar_t c)
{
    m_promptChar = c;
    Refresh();
}

void CmEdit::SetDisplayChar(wchar_t c)
{
    m_displayChar = c;
    Refresh();
}

bool CmEdit::isInput(int position) const
{
    return position >= 0 && position < GetPositionCount() && m_positions[static_cast<std::size_t>(position)].input;
}

int CmEdit::inputAtOrAfter(int position) const
{
    for (int p = std::max(position, 0); p < GetPositionCount(); ++p)
        if (isInput(p))
            return p;
    return -1;
}

int CmEdit::inputAtOrBefore(int position) const
{
    for (int p = std::min(position, GetPositionCount() - 1); p >= 0; --p)
        if (isInput(p))
            return p;
    return -1;
}

int CmEdit::runEnd(int position) const
{
    int end = position;
    while (isInput(end))
        ++end;
    return end;
}

void CmEdit::selection(int& start, int& end) const
{
    GetSel(start, end);
}

void CmEdit::setSelection(int start, int end)
{
    if (end < start) {
        const int before = inputAtOrBefore(start);
        start = before >= 0 ? before : start;
    }
    if (start == end || end < start) {
        const int after = inputAtOrAfter(start);
        start = after >= 0 ? after : start;
    }
    SetSel(start, std::max(start, end));
    ScrollCaret();
}

void CmEdit::SetText(CString text)
{
    if (text.str().empty())
        return;
    for (CmEditChar& position : m_positions)
        if (position.input)
            position.character = 0;
    SetSel(0, GetPositionCount());
    InsertText(text);
    Refresh();
}

void CmEdit::ClearText()
{
    clearInputs(0, GetPositionCount());
    Refresh();
}

CString CmEdit::GetText(int start, int count) const
{
    const int total = GetPositionCount();
    if (start < 0 || start >= total)
        start = 0;
    if (count < 0 || start + count > total)
        count = total - start;
    std::wstring text;
    for (int p = start; p < start + count; ++p) {
        const CmEditChar& position = m_positions[static_cast<std::size_t>(p)];
        if (position.input && position.character)
            text += position.character;
        else if (m_textWithPrompts)
            text += position.input ? m_promptChar : position.character;
    }
    return CString(text);
}

void CmEdit::InsertText(const wchar_t* text)
{
    if (!text)
        return;
    int start = 0;
    int end = 0;
    selection(start, end);
    if (start == end)
        end = GetPositionCount();
    const wchar_t* next = text;
    for (int p = start; p < end && *next; ++p) {
        CmEditChar& position = m_positions[static_cast<std::size_t>(p)];
        if (!position.input)
            continue;
        while (*next && position.allowed.str().find(*next) == std::wstring::npos)
            ++next;
        if (!*next)
            break;
        wchar_t c = *next++;
        if (m_toLower)
            c = static_cast<wchar_t>(std::towlower(c));
        if (m_toUpper)
            c = static_cast<wchar_t>(std::towupper(c));
        position.character = c;
    }
    Refresh();
    SelectGroup(start);
}

void CmEdit::SelectGroup(int position)
{
    if (position >= GetPositionCount())
        position = 0;
    int start = inputAtOrAfter(position);
    if (start < 0)
        start = inputAtOrAfter(0);
    if (start < 0)
        return;
    setSelection(start, runEnd(start));
}

void CmEdit::Refresh()
{
    std::wstring shown;
    for (const CmEditChar& position : m_positions) {
        if (!position.input)
            shown += position.character;
        else if (position.character)
            shown += m_displayChar ? m_displayChar : position.character;
        else
            shown += m_promptChar;
    }
    int start = 0;
    int end = 0;
    selection(start, end);
    SetWindowText(shown);
    const int length = static_cast<int>(shown.size());
    SetSel(std::min(start, length), std::min(end, length));
}

void CmEdit::clearInputs(int start, int end)
{
    for (int p = start; p < end; ++p)
        if (isInput(p))
            m_positions[static_cast<std::size_t>(p)].character = 0;
}

void CmEdit::OnChar(UINT character, UINT, UINT)
{
    int start = 0;
    int end = 0;
    selection(start, end);
    if (start >= GetPositionCount() || character == VK_BACK)
        return;
    const wchar_t typed[2] = {static_cast<wchar_t>(character), 0};
    InsertText(typed);
    const int target = inputAtOrAfter(start);
    if (target >= 0 && m_positions[static_cast<std::size_t>(target)].allowed.str().find(typed[0]) != std::wstring::npos)
        SelectGroup(target + 1);
}

void CmEdit::selectPreviousGroup()
{
    int start = 0;
    int end = 0;
    selection(start, end);
    const int groupStart = inputAtOrBefore(start);
    int p = groupStart;
    while (isInput(p))
        --p;
    const int previous = inputAtOrBefore(p);
    if (previous < 0) {
        selectLastGroup();
        return;
    }
    selectRunOf(previous);
}

void CmEdit::selectRunOf(int input)
{
    int first = input;
    while (isInput(first - 1))
        --first;
    setSelection(first, runEnd(first));
}

void CmEdit::selectNextGroup()
{
    int start = 0;
    int end = 0;
    selection(start, end);
    const int next = inputAtOrAfter(runEnd(end));
    SelectGroup(next < 0 ? 0 : next);
}

void CmEdit::selectLastGroup()
{
    const int last = inputAtOrBefore(GetPositionCount() - 1);
    if (last >= 0)
        selectRunOf(last);
}

void CmEdit::OnKeyDown(UINT key, UINT repeatCount, UINT flags)
{
    int start = 0;
    int end = 0;
    selection(start, end);
    const bool selected = start != end;
    switch (key) {
    case VK_BACK:
    case VK_DELETE: {
        int at = start;
        if (selected) {
            clearInputs(start, end);
        } else if (key == VK_BACK && start > 0) {
            at = inputAtOrBefore(start - 1);
            if (at < 0)
                return;
            clearInputs(at, at + 1);
        } else if (key == VK_DELETE && isInput(start)) {
            clearInputs(start, start + 1);
        }
        Refresh();
        SetSel(at, at);
        return;
    }
    case VK_SHIFT:
        m_shiftDown = true;
        return;
    case VK_CONTROL:
        m_controlDown = true;
        return;
    case VK_HOME:
    case VK_END:
        if (m_shiftDown)
            break;
        if (key == VK_HOME)
            SelectGroup(0);
        else
            selectLastGroup();
        return;
    case VK_PRIOR:
        selectPreviousGroup();
        return;
    case VK_NEXT:
        selectNextGroup();
        return;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        const bool back = key == VK_LEFT || key == VK_UP;
        if (m_controlDown) {
            back ? selectPreviousGroup() : selectNextGroup();
            return;
        }
        if (m_shiftDown)
            break;
        int caret = back ? (selected ? start : start - 1) : (selected ? end : end + 1);
        caret = std::clamp(caret, 0, GetPositionCount());
        const int input = back ? inputAtOrBefore(caret) : inputAtOrAfter(caret);
        if (input >= 0)
            caret = input;
        SetSel(caret, caret);
        ScrollCaret();
        return;
    }
    default:
        break;
    }
    EditDefault(WM_KEYDOWN, key, static_cast<LPARAM>(repeatCount | (flags << 16)));
}

void CmEdit::enterPressed()
{
    int start = 0;
    int end = 0;
    selection(start, end);
    SelectGroup(start);
    selection(start, end);
    if (end < GetPositionCount()) {
        SelectGroup(end);
        return;
    }
    // The group ends the mask: on to the next control of the dialog.
    QWidget* self = widget();
    QWidget* next = self ? self->nextInFocusChain() : nullptr;
    while (next && next != self &&
           !((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()))
        next = next->nextInFocusChain();
    if (!next || next == self) {
        SelectGroup(0);
        return;
    }
    next->setFocus(Qt::TabFocusReason);
}

void CmEdit::mouseReleased()
{
    int start = 0;
    int end = 0;
    selection(start, end);
    if (start == end) {
        const int input = inputAtOrAfter(start);
        if (input >= 0)
            SetSel(input, input);
        return;
    }
    for (int p = start; p < end; ++p)
        if (!isInput(p)) {
            SelectGroup(start);
            return;
        }
}

void CmEdit::doubleClicked(int position)
{
    const int input = inputAtOrBefore(position);
    if (input < 0)
        SelectGroup(position);
    else
        selectRunOf(input);
}

void CmEdit::OnSetFocus(CWnd* oldWindow)
{
    CEdit::OnSetFocus(oldWindow);
    SelectGroup(0);
}

LRESULT CmEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYUP:
        if (wParam == VK_RETURN)
            enterPressed();
        else if (wParam == VK_SHIFT)
            m_shiftDown = false;
        else if (wParam == VK_CONTROL)
            m_controlDown = false;
        else
            break;
        return 0;
    case WM_LBUTTONUP: {
        const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
        mouseReleased();
        return result;
    }
    case WM_RBUTTONUP:
        return 0;
    default:
        break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}
