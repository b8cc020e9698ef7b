#include "platform/gui/RadioGroups.h"

#include "platform/gui/DialogTemplate.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVariant>

namespace {

constexpr const char* kRadioGroupProperty = "kvzRadioGroup";

QButtonGroup* radioGroupOf(QWidget* control)
{
    if (!control)
        return nullptr;
    return static_cast<QButtonGroup*>(control->property(kRadioGroupProperty).value<void*>());
}

} // namespace

namespace platform::gui {

QButtonGroup* joinRadioGroup(QWidget* dialog, QWidget* control, QButtonGroup* current, DWORD style)
{
    auto* radio = qobject_cast<QRadioButton*>(control);
    if (!radio)
        return nullptr;
    if (!current || (style & WS_GROUP))
        current = new QButtonGroup(dialog);
    current->addButton(radio);
    radio->setProperty(kRadioGroupProperty, QVariant::fromValue<void*>(current));
    return current;
}

int checkedRadio(QWidget* control)
{
    QButtonGroup* group = radioGroupOf(control);
    if (!group)
        return -1;
    QAbstractButton* checked = group->checkedButton();
    return checked ? static_cast<int>(group->buttons().indexOf(checked)) : -1;
}

void checkRadio(QWidget* control, int index)
{
    QButtonGroup* group = radioGroupOf(control);
    if (!group)
        return;
    const auto buttons = group->buttons();
    // An exclusive group keeps one button checked: none needs it off a moment.
    group->setExclusive(false);
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setChecked(i == index);
    group->setExclusive(true);
}

} // namespace platform::gui
