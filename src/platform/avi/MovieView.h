#pragma once

#include "platform/avi/MovieFrame.h"
#include "platform/gui/CWnd.h"

#include <QImage>

#include <mutex>

namespace platform::avi {

// A window that shows the latest picture of a media player, scaled to its
// client area over black. Pictures may arrive on any thread.
class MovieView : public CWnd {
public:
    void showFrame(const MovieFrame& frame);
    // The latest picture at its own size; null before the first.
    QImage picture() const;

protected:
    void OnPaint() override;
    // From here on pictures from other threads are dropped: the widget that
    // would show them is going.
    void OnDestroy() override;

private:
    // The picture scaled to the whole target over black.
    static void drawMoviePicture(QImage& target, const QImage& picture);

    mutable std::mutex m_pictureLock;
    QImage m_picture;
    bool m_closing = false;
};

} // namespace platform::avi
