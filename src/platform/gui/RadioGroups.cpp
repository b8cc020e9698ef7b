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
    if (!current || (style & WS_GROUP)) {
        current = new QButtonGroup(dialog);
        // The group only records its members and their order: which button
        // is checked is the buttons' own business (an automatic one clears
        // the rest of its group when clicked, a plain one waits for its
        // owner), as the window layer's click handling does it.
        current->setExclusive(false);
    }
    current->addButton(radio);
    radio->setProperty(kRadioGroupProperty, QVariant::fromValue<void*>(current));
    return current;
}

int checkedRadio(QWidget* control)
{
    QButtonGroup* group = radioGroupOf(control);
    if (!group)
        return -1;
    const auto buttons = group->buttons();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return -1;
}

void checkRadio(QWidget* control, int index)
{
    QButtonGroup* group = radioGroupOf(control);
    if (!group)
        return;
    const auto buttons = group->buttons();
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setChecked(i == index);
}

} // namespace platform::gui
