#pragma once

#include "platform/gui/CWnd.h"
#include "platform/gui/GuiMessages.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace zones_test {

// The zone property dialog on the screen, while one runs.
template <typename Dialog>
Dialog* openZoneDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<Dialog*>(CWnd::FromWidget(widget)); dialog && widget->isVisible())
            return dialog;
    return nullptr;
}

// Runs check on the dialog as soon as it runs, then presses the button.
template <typename Dialog>
void whileZoneDialogRuns(std::function<void(Dialog&)> check, int button)
{
    QTimer::singleShot(0, [check, button] {
        Dialog* dialog = openZoneDialog<Dialog>();
        ASSERT_NE(dialog, nullptr);
        check(*dialog);
        dialog->SendMessage(WM_COMMAND, static_cast<WPARAM>(button), 0);
    });
}

} // namespace zones_test
