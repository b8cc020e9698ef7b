/*
 * Keeps one shared snapshot of the main window, grabbed on the GUI thread and copied out by
 * readers on other threads. The first watcher starts a repeating timer that replaces the snapshot,
 * and the last one to leave stops it and drops the image. The mutex guards just the image; the
 * watcher count and the timer rely on staying on the GUI thread.
 */
#include "platform/gui/MainWindowPicture.h"

#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <mutex>

namespace {

struct PictureState {
    std::mutex mutex;
    QImage picture;
    // GUI thread only.
    int watchers = 0;
    std::unique_ptr<QTimer> timer;
};

PictureState& pictureState()
{
    static PictureState state;
    return state;
}

} // namespace

void MainWindowPicture::Watch()
{
    PictureState& state = pictureState();
    if (state.watchers++ > 0)
        return;
    state.timer = std::make_unique<QTimer>();
    QObject::connect(state.timer.get(), &QTimer::timeout, [] { Refresh(); });
    state.timer->start(kRefreshPeriod);
    Refresh();
}

void MainWindowPicture::Unwatch()
{
    PictureState& state = pictureState();
    // A surplus call is ignored, so the count never goes below zero; after two Watch calls the
    // first Unwatch leaves the timer running.
    if (state.watchers <= 0 || --state.watchers > 0)
        return;
    state.timer.reset();
    std::lock_guard lock(state.mutex);
    state.picture = QImage();
}

int MainWindowPicture::Watchers()
{
    return pictureState().watchers;
}

void MainWindowPicture::Refresh()
{
    const CWnd* main = AfxGetMainWnd();
    QImage picture;
    // Grabbing and converting happen before the lock is taken, so a reader waits only for the
    // final move. Without a main window the null image still replaces the old one.
    if (main && main->widget())
        picture = main->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    PictureState& state = pictureState();
    std::lock_guard lock(state.mutex);
    state.picture = std::move(picture);
}

bool MainWindowPicture::StretchInto(QImage& target, const QRect& targetRect, const QRect& source)
{
    PictureState& state = pictureState();
    std::lock_guard lock(state.mutex);
    if (state.picture.isNull())
        return false;
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Source mode overwrites the target's pixels instead of blending with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(targetRect, state.picture, source);
    return true;
}
