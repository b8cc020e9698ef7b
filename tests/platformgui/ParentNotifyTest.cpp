/*
 * Checks that a mouse press on a child window is announced to its ancestors with WM_PARENTNOTIFY
 * before the child itself gets it. Four nested windows write into one shared log, so comparing the
 * log with a fixed list checks the receivers, the coordinates and the order together.
 */
#include "QtTestApp.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/InputMessages.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each window writes the presses and parent notifications it hears into
// one log, in the order they come.
class NotifiedWnd : public CWnd {
public:
    NotifiedWnd(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // wParam is logged whole, so it must equal the button message: 513 is WM_LBUTTONDOWN and
        // 516 is WM_RBUTTONDOWN.
        if (message == WM_PARENTNOTIFY)
            m_log.push_back(m_name + " notified " + std::to_string(wParam) + " at " +
                            std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam)));
        else if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
            m_log.push_back(m_name + " pressed " + std::to_string(message));
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    // Held by reference: the log must outlive the windows, which is why the test declares it
    // before them.
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST(ParentNotify, AncestorsHearOfAPressOnAChildFirstUnlessItSaysNot)
{
    qtTestApp();
    std::vector<std::string> log;
    NotifiedWnd top(log, "top"), middle(log, "middle"), inner(log, "inner"), quiet(log, "quiet");
    ASSERT_TRUE(top.CreateEx(0, nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(middle.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 20, 210, 170), &top, 1));
    ASSERT_TRUE(inner.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(30, 40, 130, 140), &middle, 2));
    ASSERT_TRUE(quiet.CreateEx(WS_EX_NOPARENTNOTIFY, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(250, 0, 290, 40),
                               &top, 3));

    // Each ancestor gets the point in its own coordinates. Point (5, 6) in inner becomes (5 + 30,
    // 6 + 40) = (35, 46) in middle, then (35 + 10, 46 + 20) = (45, 66) in top.
    QTest::mouseClick(inner.widget(), Qt::LeftButton, {}, QPoint(5, 6));
    QTest::mouseClick(inner.widget(), Qt::RightButton, {}, QPoint(1, 1));
    // WS_EX_NOPARENTNOTIFY keeps top from hearing of this press.
    QTest::mouseClick(quiet.widget(), Qt::LeftButton, {}, QPoint(2, 2));
    // top has no parent, so its press is logged without any notification.
    QTest::mouseClick(top.widget(), Qt::LeftButton, {}, QPoint(5, 5));
    const std::vector<std::string> expected{
        "middle notified 513 at 35,46", "top notified 513 at 45,66",  "inner pressed 513",
        "middle notified 516 at 31,41", "top notified 516 at 41,61",  "inner pressed 516",
        "quiet pressed 513",            "top pressed 513"};
    EXPECT_EQ(expected, log);
}

} // namespace
