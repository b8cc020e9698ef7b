/*
 * Runs a real modal tabbed dialog from templates registered in code and checks which page is
 * visible, where it is placed, and what becomes of the pages on OK and on Cancel. ThreePageDialog
 * adds its tabs in InitTabs and, from OnInitDialog, queues a callback that runs inside DoModal's
 * message loop. That callback drives the dialog with simulated clicks and keys, and has to close
 * it. The pages write their numbers to a PageLog owned by the test, so saves and deletions can be
 * read after the pages are gone.
 */
#include "platformgui/QtTestApp.h"

#include "widgets/CTabbedCustomDialog.h"

#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr UINT kTabbedTemplate = 4720;
constexpr UINT kPageTemplate = 4721;
// registerTabbedTemplates leaves this number out, so a page built on it gets no window.
constexpr UINT kMissingTemplate = 4722;
constexpr UINT kTabsId = 1200;

void registerTabbedTemplates()
{
    DialogTemplate dialog;
    dialog.cx = 220;
    dialog.cy = 180;
    dialog.items = {
        {L"SysTabControl32", L"", kTabsId, 5, 20, 210, 130, WS_VISIBLE},
        {L"Button", L"OK", IDOK, 10, 160, 50, 14, WS_VISIBLE},
        {L"Button", L"Cancel", IDCANCEL, 70, 160, 50, 14, WS_VISIBLE},
    };
    platform::gui::registerDialogTemplate(nullptr, kTabbedTemplate, dialog);
    DialogTemplate page;
    page.cx = 200;
    page.cy = 100;
    page.style = WS_CHILD;
    page.items = {{L"Static", L"setting", 1300, 5, 5, 100, 12, WS_VISIBLE}};
    platform::gui::registerDialogTemplate(nullptr, kPageTemplate, page);
}

// Has to outlive the pages, which hold a reference to it and write to it from their destructors.
// The tests therefore declare it before the dialog.
struct PageLog {
    std::vector<int> saved;
    std::vector<int> deleted;
};

class TestPage : public CCustomTabPageDialog {
public:
    TestPage(int number, PageLog& log, UINT templateId = kPageTemplate)
        : CCustomTabPageDialog(templateId, platform::resources::mainModule(), nullptr), m_number(number), m_log(log)
    {
        m_showTitle = 0;
    }
    ~TestPage() override { m_log.deleted.push_back(m_number); }
    void Save() override { m_log.saved.push_back(m_number); }

private:
    int m_number;
    PageLog& m_log;
};

class ThreePageDialog : public CTabbedCustomDialog {
public:
    explicit ThreePageDialog(PageLog& log) : CTabbedCustomDialog(kTabbedTemplate, kTabsId, nullptr), m_log(log) {}
    std::function<void(ThreePageDialog&)> whileOpen;
    // The dialog does not delete this page, so each test does so itself after DoModal.
    TestPage* failed = nullptr;
    // Valid only while the dialog runs: the three pages are deleted by the time the tests look at
    // the log.
    std::vector<TestPage*> pages;

protected:
    void InitTabs() override
    {
        for (int n = 1; n <= 3; ++n) {
            pages.push_back(new TestPage(n, m_log));
            AddTab("widgets.test.tab", pages.back());
        }
        // A null page leaves no tab. Five AddTab calls thus give four tabs, and the failed page's
        // tab has index 3.
        AddTab("widgets.test.null", nullptr);
        failed = new TestPage(9, m_log, kMissingTemplate);
        AddTab("widgets.test.failed", failed);
        m_tabCtrl.SetCurSel(1);
    }
    BOOL OnInitDialog() override
    {
        CTabbedCustomDialog::OnInitDialog();
        // A zero timer fires only from the event loop, so whileOpen finds the dialog already
        // running modally. With widget() as context, the call is dropped if the widget goes first.
        if (whileOpen)
            QTimer::singleShot(0, widget(), [this] { whileOpen(*this); });
        return true;
    }

private:
    PageLog& m_log;
};

class TabbedDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        registerTabbedTemplates();
    }
};

TEST_F(TabbedDialogTest, OnlyTheSelectedPageShowsAndTabChangesFollow)
{
    PageLog log;
    ThreePageDialog dialog(log);
    std::vector<bool> visibleAtStart;
    std::vector<bool> visibleAfterClick;
    std::vector<bool> visibleOnFailedTab;
    bool failedHasWindow = true;
    int tabs = 0;
    bool placedBelowTabs = false;
    dialog.whileOpen = [&](ThreePageDialog& d) {
        tabs = d.m_tabCtrl.GetItemCount();
        for (TestPage* page : d.pages)
            visibleAtStart.push_back(page->IsWindowVisible());
        CRect item;
        d.m_tabCtrl.GetItemRect(1, &item);
        const QRect tabsPlace = d.m_tabCtrl.widget()->geometry();
        const QRect pagePlace = d.pages[1]->widget()->geometry();
        // item.bottom is relative to the tab control, so the control's top is added. Horizontally,
        // a control at left 10 and 300 wide would put the page from 12 to 306.
        placedBelowTabs = pagePlace.top() == tabsPlace.top() + item.bottom + 3 &&
                          pagePlace.left() == tabsPlace.left() + 2 &&
                          pagePlace.left() + pagePlace.width() == tabsPlace.left() + tabsPlace.width() - 4 &&
                          pagePlace.top() + pagePlace.height() == tabsPlace.top() + tabsPlace.height() - 4;
        auto* bar = qobject_cast<QTabBar*>(d.m_tabCtrl.widget());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        for (TestPage* page : d.pages)
            visibleAfterClick.push_back(page->IsWindowVisible());
        // The page whose creation failed has a tab but nothing to show.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
        for (TestPage* page : d.pages)
            visibleOnFailedTab.push_back(page->IsWindowVisible());
        failedHasWindow = d.failed->GetSafeHwnd() != nullptr;
        // Ends the modal loop with IDCANCEL; without it DoModal would not return.
        QTest::keyClick(d.widget(), Qt::Key_Escape);
    };
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(4, tabs);
    EXPECT_EQ((std::vector<bool>{false, true, false}), visibleAtStart);
    EXPECT_EQ((std::vector<bool>{false, false, true}), visibleAfterClick);
    EXPECT_EQ((std::vector<bool>{false, false, false}), visibleOnFailedTab);
    EXPECT_FALSE(failedHasWindow);
    EXPECT_TRUE(placedBelowTabs);
    EXPECT_TRUE(log.saved.empty());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), log.deleted);
    // The destructor appends 9 to the log, so this comes after the check of log.deleted.
    delete dialog.failed;
}

TEST_F(TabbedDialogTest, OkSavesEveryCreatedPageInTabOrder)
{
    PageLog log;
    ThreePageDialog dialog(log);
    dialog.whileOpen = [](ThreePageDialog& d) { QTest::keyClick(d.widget(), Qt::Key_Return); };
    EXPECT_EQ(IDOK, dialog.DoModal());
    // Neither the null page nor page 9, which has no window, takes part in saving.
    EXPECT_EQ((std::vector<int>{1, 2, 3}), log.saved);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), log.deleted);
    delete dialog.failed;
}

} // namespace
