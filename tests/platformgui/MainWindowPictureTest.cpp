/*
 * Copies the main window, with a child over its right half, into a smaller image from another
 * thread. Copying works only while at least one watcher is registered, and the test follows the
 * count from none to two and back.
 */
#include "ColourBox.h"
#include "QtTestApp.h"

#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/MainWindowPicture.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <thread>

TEST(MainWindowPictureTest, OtherThreadsCopyTheMainWindowWithItsChildrenWhileItIsWatched)
{
    qtTestApp();
    ColourBox main(RGB(0, 0, 200));
    ColourBox child(RGB(200, 0, 0));
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", WS_VISIBLE, CRect(0, 0, 100, 80), nullptr, 0));
    ASSERT_TRUE(child.CreateEx(0, nullptr, L"child", WS_CHILD | WS_VISIBLE, CRect(50, 0, 100, 80), &main, 0));
    AfxSetMainWnd(&main);

    QImage target(20, 10, QImage::Format_ARGB32);
    target.fill(Qt::white);
    // With no watcher the copy is refused, and the target must keep its white fill.
    EXPECT_FALSE(MainWindowPicture::StretchInto(target, QRect(0, 0, 20, 10), QRect(0, 0, 100, 80)));
    EXPECT_EQ(target.pixel(0, 0), 0xFFFFFFFFu);

    MainWindowPicture::Watch();
    MainWindowPicture::Watch();
    EXPECT_EQ(MainWindowPicture::Watchers(), 2);
    bool copied = false;
    std::thread reader([&] { copied = MainWindowPicture::StretchInto(target, QRect(0, 0, 20, 10), QRect(0, 0, 100, 80)); });
    // The join makes the reader's writes to the flag and the image visible here.
    reader.join();
    EXPECT_TRUE(copied);
    // Squeezed five to one: the main window on the left, its child on the right.
    EXPECT_EQ(target.pixel(2, 5) & 0xFFFFFF, 0x0000C8u);
    // x 17 of 20 corresponds to about 85 of 100, inside the child, which begins at 50.
    EXPECT_EQ(target.pixel(17, 5) & 0xFFFFFF, 0xC80000u);

    MainWindowPicture::Unwatch();
    EXPECT_TRUE(MainWindowPicture::StretchInto(target, QRect(0, 0, 20, 10), QRect(0, 0, 100, 80)));
    MainWindowPicture::Unwatch();
    // One call more than there were watches: the count must stay at 0 and not go negative.
    MainWindowPicture::Unwatch();
    EXPECT_EQ(MainWindowPicture::Watchers(), 0);
    EXPECT_FALSE(MainWindowPicture::StretchInto(target, QRect(0, 0, 20, 10), QRect(0, 0, 100, 80)));
    // The main window is unregistered before it is destroyed, so no pointer to this local object
    // remains registered.
    AfxSetMainWnd(nullptr);
    child.DestroyWindow();
    main.DestroyWindow();
}
