#pragma once

#include "Eventually.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <functional>

// The one QApplication of a test program, made on first use on the main
// thread and kept until the program ends.
inline QApplication& qtTestApp()
{
    static int argc = 1;
    static char name[] = "kvztest";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Runs Qt's event loop until done() or the time is up; done()'s last answer.
inline bool runQtUntil(const std::function<bool()>& done, int milliseconds = kvztest::kPatienceMs)
{
    qtTestApp();
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
