#pragma once

#include <QBasicTimer>
#include <QImage>
#include <QObject>

#include <boost/optional.hpp>

#include <functional>

namespace kvz {

// Grabs one screen, or the whole desktop, at a fixed interval and hands each
// picture to a sink, in the thread that owns the grabber (the GUI thread).
class ScreenGrabber : public QObject
{
    Q_OBJECT

public:
    using Sink = std::function<void(const QImage&)>;

    explicit ScreenGrabber(QObject* parent = nullptr);
    ~ScreenGrabber() override;

    // Ignored while running, and for a rate of 0 or less. An unset screen
    // grabs the whole desktop.
    void start(const boost::optional<int>& screen, int rate, const Sink& sink);
    void stop();

private:
    void timerEvent(QTimerEvent* event) override;
    void grab();

    boost::optional<int> m_screen;
    int m_interval = 100;
    QBasicTimer m_timer;
    Sink m_sink;
};

} // namespace kvz
