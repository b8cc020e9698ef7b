#include "screendvr/ScreenGrabber.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace kvz {
namespace {

// The pixmap of the chosen screen, or of the whole desktop; a null pixmap
// without a screen (no GUI application, or a screen number it lacks).
QPixmap grabDesktop(const boost::optional<int>& screenNumber)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    if (!screenNumber)
        return primary->grabWindow(0, primary->virtualGeometry().x(), primary->virtualGeometry().y(),
                                   primary->virtualGeometry().width(), primary->virtualGeometry().height());
    if (*screenNumber < 0 || *screenNumber >= screens.size())
        return {};
    QScreen* screen = screens.at(*screenNumber);
    const QRect area = screen->geometry();
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
}

} // namespace

ScreenGrabber::ScreenGrabber(QObject* parent) : QObject(parent) {}

ScreenGrabber::~ScreenGrabber() = default;

void ScreenGrabber::start(const boost::optional<int>& screen, int rate, const Sink& sink)
{
    // A rate of 0 would divide by zero, a negative one give a negative interval.
    if (m_timer.isActive() || rate <= 0)
        return;
    m_screen = screen;
    m_interval = 1000 / rate;
    m_sink = sink;
    m_timer.start(m_interval, this);
}

void ScreenGrabber::stop()
{
    m_timer.stop();
}

void ScreenGrabber::timerEvent(QTimerEvent*)
{
    grab();
}

void ScreenGrabber::grab()
{
    const QImage image = grabDesktop(m_screen).toImage();
    if (m_sink)
        m_sink(image);
}

} // namespace kvz
