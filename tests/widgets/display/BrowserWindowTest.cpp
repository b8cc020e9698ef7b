#include "widgets/web/CWebBrowser2.h"

#include "platform/ScratchFolder.h"
#include "widgets/LoopbackHttpServer.h"
#include "widgets/display/DisplayTestApp.h"

#include <gtest/gtest.h>

namespace {

std::string page(const std::string& title)
{
    return "<html><head><title>" + title + "</title></head><body>" + title + "</body></html>";
}

// A browser window in a shown frame, and the pages it is given.
class BrowserWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!displayTestsCanRun())
            GTEST_SKIP() << "Xvfb is needed";
        ASSERT_TRUE(frame.CreateEx(0, L"", L"Browser", 0, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(browser.Create(L"help", WS_CHILD | WS_VISIBLE, CRect(10, 20, 310, 220), &frame, 5));
        frame.ShowWindow(SW_SHOW);
        served.store("first.html", page("First page"));
        served.store("second.html", page("Second page"));
    }

    // The browser has finished loading, at the address when one is given.
    bool settled(const std::wstring& url = {})
    {
        return runQtUntil(
            [&] {
                return !browser.GetBusy() && browser.GetReadyState() == 4 &&
                       (url.empty() || browser.GetLocationURL().str() == url);
            },
            kDisplayWaitMilliseconds);
    }

    CWnd frame;
    CWebBrowser2 browser;
    ScratchFolder served;
};

} // namespace

TEST_F(BrowserWindow, GoesToALoopbackPageAndBack)
{
    LoopbackHttpServer server(served.path().string());
    ASSERT_NE(server.port(), 0);
    EXPECT_EQ(browser.GetReadyState(), 0);
    EXPECT_EQ(browser.GetName().str(), L"help");
    EXPECT_EQ(browser.GetLeft(), 10);
    EXPECT_EQ(browser.GetTop(), 20);
    EXPECT_EQ(browser.GetWidth(), 300);
    EXPECT_EQ(browser.GetHeight(), 200);

    browser.Navigate(server.url("first.html").c_str());
    ASSERT_TRUE(settled(server.url("first.html")));
    EXPECT_EQ(browser.GetLocationName().str(), L"First page");
    browser.Navigate2(server.url("second.html").c_str());
    ASSERT_TRUE(settled(server.url("second.html")));
    EXPECT_EQ(browser.GetLocationName().str(), L"Second page");
    browser.GoBack();
    ASSERT_TRUE(settled(server.url("first.html")));
    EXPECT_EQ(browser.GetLocationName().str(), L"First page");
    browser.GoForward();
    ASSERT_TRUE(settled(server.url("second.html")));
}

TEST_F(BrowserWindow, KeepsSettingsWithoutCounterpartAndMovesWithItsGeometry)
{
    browser.SetSilent(true);
    browser.SetStatusText(L"ready");
    browser.SetToolBar(2);
    browser.PutProperty(L"key", CString(L"value"));
    EXPECT_TRUE(browser.GetSilent());
    EXPECT_FALSE(browser.GetOffline());
    EXPECT_EQ(browser.GetStatusText().str(), L"ready");
    EXPECT_EQ(browser.GetToolBar(), 2);
    EXPECT_EQ(browser.GetProperty_(L"key").str(), L"value");
    EXPECT_EQ(browser.GetProperty_(L"other").str(), L"");
    browser.SetWidth(250);
    browser.SetLeft(30);
    EXPECT_EQ(browser.GetWidth(), 250);
    EXPECT_EQ(browser.GetLeft(), 30);
    browser.SetVisible(false);
    EXPECT_FALSE(browser.GetVisible());
    EXPECT_EQ(browser.GetHwnd(), browser.GetSafeHwnd());
}

TEST_F(BrowserWindow, RefusesAPageWhoseCertificateDoesNotCheckOut)
{
    served.store("secret.html", page("Secret page"));
    SelfSignedHttpsServer server(served.path().string());
    ASSERT_NE(server.port(), 0);
    browser.Navigate(server.url("secret.html").c_str());
    ASSERT_TRUE(settled());
    EXPECT_NE(browser.GetLocationName().str(), L"Secret page");
}
