/*
 * Checks that the filter reports each key event and each left or right press once, as a Windows
 * message and key code, even when Qt passes an ignored event on from child to parent, and that it
 * falls silent when destroyed.
 */
#include "platformgui/QtTestApp.h"

#include "platform/gui/ApplicationInputFilter.h"
#include "platform/gui/InputMessages.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace application_input_filter_test {

using Seen = std::vector<std::pair<UINT, WPARAM>>;

// A window with a child that ignores its keys and clicks, which Qt then
// hands on to the parent.
class ApplicationInputFilterTest : public ::testing::Test {
protected:
    ApplicationInputFilterTest()
    {
        parent.resize(80, 80);
        child.setGeometry(10, 10, 40, 40);
        parent.show();
    }

    // Declared ahead of the widgets since members are built in this order, and a QWidget needs the
    // application to exist.
    bool m_app = (qtTestApp(), true);
    QWidget parent;
    QWidget child{&parent};
};

TEST_F(ApplicationInputFilterTest, EachKeyAndButtonPressIsReportedOnceWhileTheFilterLives)
{
    Seen seen;
    {
        ApplicationInputFilter filter([&](UINT message, WPARAM key) { seen.emplace_back(message, key); });
        QTest::keyPress(&child, Qt::Key_A);
        QTest::keyRelease(&child, Qt::Key_A);
        QTest::keyClick(&parent, Qt::Key_Delete);
        QTest::mouseClick(&child, Qt::LeftButton);
        // The middle button adds nothing to the expected list, and neither do the releases of the
        // other two.
        QTest::mouseClick(&child, Qt::MiddleButton);
        QTest::mouseClick(&parent, Qt::RightButton);
    }
    const Seen expected{{WM_KEYDOWN, 'A'},     {WM_KEYUP, 'A'},      {WM_KEYDOWN, VK_DELETE},
                        {WM_KEYUP, VK_DELETE}, {WM_LBUTTONDOWN, 0}, {WM_RBUTTONDOWN, 0}};
    EXPECT_EQ(expected, seen);
    // Gone with the filter.
    QTest::keyClick(&child, Qt::Key_B);
    EXPECT_EQ(expected, seen);
}

} // namespace application_input_filter_test
