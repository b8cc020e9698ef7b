// The check states of the button controls among a window's children.
#include "platform/gui/CWnd.h"

#include "platform/gui/CButton.h"

#include <QAbstractButton>

#include <algorithm>

namespace {

QAbstractButton* checkableOf(const CWnd* control)
{
    auto* button = control ? qobject_cast<QAbstractButton*>(control->widget()) : nullptr;
    return button && button->isCheckable() ? button : nullptr;
}

bool isRadioButton(const CWnd* control)
{
    const DWORD type = control->GetStyle() & BS_TYPEMASK;
    return control->GetClassName() == L"Button" && (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON);
}

} // namespace

UINT CWnd::IsDlgButtonChecked(int id) const
{
    const QAbstractButton* button = checkableOf(GetDlgItem(id));
    return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CWnd::CheckDlgButton(int id, UINT check)
{
    if (QAbstractButton* button = checkableOf(GetDlgItem(id)))
        button->setChecked(check == BST_CHECKED);
}

void CWnd::CheckRadioButton(int first, int last, int id)
{
    for (CWnd* child : GetChildren()) {
        const int childId = static_cast<int>(child->GetDlgCtrlID());
        if (childId < first || childId > last)
            continue;
        if (QAbstractButton* button = checkableOf(child))
            button->setChecked(childId == id);
    }
}

void CWnd::CheckInRadioGroup()
{
    QAbstractButton* self = checkableOf(this);
    if (!self || !m_parent)
        return;
    std::vector<CWnd*> siblings = m_parent->GetChildren();
    std::reverse(siblings.begin(), siblings.end());
    const auto at = std::find(siblings.begin(), siblings.end(), this);
    if (at == siblings.end())
        return;
    auto begin = at;
    while (begin != siblings.begin() && !((*begin)->GetStyle() & WS_GROUP))
        --begin;
    auto end = at + 1;
    while (end != siblings.end() && !((*end)->GetStyle() & WS_GROUP))
        ++end;
    for (auto it = begin; it != end; ++it)
        if (QAbstractButton* button = isRadioButton(*it) ? checkableOf(*it) : nullptr)
            button->setChecked(*it == this);
}
