#pragma once

// A window that covers the whole first screen with a known picture, so that
// grabs of that screen show something (Qt's offscreen platform grabs only
// what its windows painted), and an event loop run for a while or until
// something has happened.

#include "Eventually.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

inline void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the condition holds; whether it does. A busy
// machine only delays what the loop brings about: only a hang reaches the
// deadline.
template<class Condition>
bool runEventsUntil(Condition condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < kvztest::kPatienceMs)
        runEventsFor(10);
    return condition();
}

class PatternScreen : public QWidget
{
public:
    static constexpr QRgb background = 0xff404040;
    static constexpr QRgb mark = 0xffe02020;
    static QRect markArea() { return {40, 30, 120, 80}; }

    PatternScreen()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        show();
        runEventsUntil([this] { return windowHandle()->isExposed(); });
        repaint();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(background));
        painter.fillRect(markArea(), QColor(mark));
    }
};
