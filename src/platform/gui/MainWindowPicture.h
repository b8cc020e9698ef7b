#pragma once

class QImage;
class QRect;

// The main window as it shows, its child windows drawn in, for threads that
// must not touch widgets. A window's back buffer holds that window alone;
// this picture is the whole composed client area. While anyone watches it,
// the GUI thread takes it anew every refresh period; readers copy from the
// latest one under its lock.
class MainWindowPicture {
public:
    static constexpr int kRefreshPeriod = 100;

    MainWindowPicture() = delete;

    // GUI thread. Counted: the picture is kept current from the first Watch
    // to the last Unwatch; the first Watch takes one at once.
    static void Watch();
    static void Unwatch();
    static int Watchers();
    // GUI thread: takes the picture now; none without a main window.
    static void Refresh();
    // Any thread: the source part (client coordinates of the main window)
    // stretched smoothly into target's rectangle. False, with target
    // untouched, while there is no picture.
    static bool StretchInto(QImage& target, const QRect& targetRect, const QRect& source);
};
