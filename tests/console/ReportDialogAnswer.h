#pragma once

#include "console/ConsoleReportDlg.h"
#include "platform/gui/CWnd.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Hands the console report dialog to the answer once it is shown, from the
// dialog's own loop.
inline void answerReportDialog(std::function<void(CConsoleReportDlg&)> answer)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<CConsoleReportDlg*>(CWnd::FromWidget(top));
            if (!dialog || !top->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            answer(*dialog);
            return;
        }
    });
    timer->start(5);
}
