#include "widgets/web/CHyperlink.h"

#include "platform/ScratchFolder.h"
#include "platform/Window.h"
#include "platform/web/BrowserApplication.h"
#include "platform/web/BrowserView.h"
#include "widgets/LoopbackHttpServer.h"
#include "widgets/display/DisplayTestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

namespace {

// The browser application windows that are open now.
std::vector<platform::web::BrowserApplication*> openBrowsers()
{
    std::vector<platform::web::BrowserApplication*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* browser = dynamic_cast<platform::web::BrowserApplication*>(CWnd::FromWidget(widget)))
            found.push_back(browser);
    }
    return found;
}

} // namespace

TEST(Hyperlink, OpensOneSmallBrowserWindowAndReusesIt)
{
    SKIP_WITHOUT_DISPLAY();
    ScratchFolder served;
    served.store("link.html", "<html><head><title>Link</title></head><body>link</body></html>");
    LoopbackHttpServer server(served.path().string());
    ASSERT_NE(server.port(), 0);

    CHyperlink link;
    ASSERT_TRUE(link.Navigate(server.url("link.html").c_str(), false));
    auto browsers = openBrowsers();
    ASSERT_EQ(browsers.size(), 1u);
    platform::web::BrowserApplication* first = browsers[0];
    const HWND firstWindow = first->get_HWND();
    CRect rect;
    first->GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(80, 60, 720, 540));
    EXPECT_EQ(first->GetStyle() & 0x30000u, 0u);
    EXPECT_FALSE(first->get_MenuBar());
    EXPECT_FALSE(first->get_StatusBar());
    EXPECT_FALSE(first->get_ToolBar());
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_TRUE(runQtUntil([&] { return first->view()->locationName() == L"Link"; }, kDisplayWaitMilliseconds));

    ASSERT_TRUE(link.Navigate(server.url("link.html").c_str(), false));
    ASSERT_EQ(openBrowsers().size(), 1u);
    EXPECT_EQ(openBrowsers()[0]->get_HWND(), firstWindow);

    // The user closes the window: the next link opens a new one.
    first->widget()->close();
    ASSERT_TRUE(runQtUntil([&] { return !platform::isWindow(firstWindow); }, kDisplayWaitMilliseconds));
    ASSERT_TRUE(link.Navigate(server.url("link.html").c_str(), true));
    browsers = openBrowsers();
    ASSERT_EQ(browsers.size(), 1u);
    const HWND secondWindow = browsers[0]->get_HWND();
    EXPECT_NE(secondWindow, nullptr);
    EXPECT_TRUE(browsers[0]->get_MenuBar());

    link.Release();
    EXPECT_FALSE(platform::isWindow(secondWindow));
    EXPECT_TRUE(openBrowsers().empty());
}
