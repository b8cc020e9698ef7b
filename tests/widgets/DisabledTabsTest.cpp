#include "platformgui/QtTestApp.h"

#include "platform/gui/AsyncKeyState.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/SysColor.h"
#include "widgets/CCustomPropertyPage.h"
#include "widgets/CDisabledPropertySheet.h"
#include "widgets/CDisabledTabCtrl.h"

#include <QPalette>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr UINT kTabId = 610;

// A window holding the tab control: notes the codes of WM_NOTIFY and
// answers TCN_SELCHANGING as told.
class TabParent : public CWnd {
public:
    std::vector<UINT> codes;
    LRESULT selChangingAnswer = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
            codes.push_back(code);
            return code == TCN_SELCHANGING ? selChangingAnswer : 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A parent with a tab control of the given tab count, taken over by a
// CDisabledTabCtrl with the mask.
struct TabRig {
    TabParent parent;
    CTabCtrl plain;
    CDisabledTabCtrl tabs;

    TabRig(int count, UINT mask)
    {
        qtTestApp();
        parent.CreateEx(0, nullptr, L"tabs", WS_VISIBLE, CRect(0, 0, 420, 120), nullptr, 0);
        plain.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 40), &parent, kTabId);
        for (int i = 0; i < count; ++i)
            plain.InsertItem(i, L"Tab " + std::to_wstring(i));
        tabs.SetMask(mask);
        EXPECT_TRUE(tabs.SubclassDlgItem(kTabId, &parent));
    }

    QTabBar* bar() const { return qobject_cast<QTabBar*>(tabs.widget()); }

    void click(int tab)
    {
        QTest::mouseClick(bar(), Qt::LeftButton, Qt::NoModifier, bar()->tabRect(tab).center());
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(bar(), key, modifiers);
    }
};

MSG keyDown(WPARAM key)
{
    return MSG{nullptr, WM_KEYDOWN, key, 1};
}

TEST(DisabledTabsTest, MaskedTabsLeaveOnlyTheEnabledOneReachable)
{
    TabRig rig(3, 0b101);
    EXPECT_FALSE(rig.tabs.IsTabEnabled(0));
    EXPECT_TRUE(rig.tabs.IsTabEnabled(1));
    EXPECT_FALSE(rig.tabs.IsTabEnabled(2));
    EXPECT_EQ(1, rig.tabs.GetCurSel());
    EXPECT_EQ(1, rig.bar()->currentIndex());
    EXPECT_EQ((std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}), rig.parent.codes);
    EXPECT_TRUE(rig.tabs.GetStyle() & TCS_OWNERDRAWFIXED);

    rig.parent.codes.clear();
    rig.key(Qt::Key_Left);
    rig.key(Qt::Key_Right);
    rig.click(0);
    rig.click(2);
    EXPECT_EQ(1, rig.bar()->currentIndex());
    EXPECT_TRUE(rig.parent.codes.empty());
    // The taken-over window's handle names the new object.
    EXPECT_EQ(&rig.tabs, CWnd::FromHandle(rig.tabs.GetSafeHwnd()));
}

TEST(DisabledTabsTest, ClicksAndArrowsReachEnabledTabs)
{
    TabRig rig(4, 0b0100);
    EXPECT_EQ(0, rig.tabs.GetCurSel());
    rig.click(3);
    EXPECT_EQ(3, rig.bar()->currentIndex());
    rig.key(Qt::Key_Left); // skips the disabled tab 2
    EXPECT_EQ(1, rig.bar()->currentIndex());
    rig.key(Qt::Key_Left);
    rig.key(Qt::Key_Left); // no wrap-around
    EXPECT_EQ(0, rig.bar()->currentIndex());
}

TEST(DisabledTabsTest, MaskBitsRepeatEveryThirtyTwoTabs)
{
    CDisabledTabCtrl tabs;
    tabs.SetMask(0b10);
    EXPECT_FALSE(tabs.IsTabEnabled(1));
    EXPECT_FALSE(tabs.IsTabEnabled(33));
    EXPECT_TRUE(tabs.IsTabEnabled(32));
    EXPECT_TRUE(tabs.IsTabEnabled(34));
}

TEST(DisabledTabsTest, EnabledTabSearchVisitsEachTabOnce)
{
    TabRig rig(5, 0b10011); // enabled: 2, 3
    struct Case {
        int from;
        bool wrap;
        int next;
        int prev;
    };
    const Case cases[] = {
        {3, false, -1, 2}, {3, true, 2, 2}, {2, true, 3, 3}, {4, false, -1, 3},
        {0, false, 2, -1}, {0, true, 2, 3}, {-1, true, 2, 3}, {-1, false, 2, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.next, rig.tabs.NextEnabledTab(c.from, c.wrap)) << c.from << ' ' << c.wrap;
        EXPECT_EQ(c.prev, rig.tabs.PrevEnabledTab(c.from, c.wrap)) << c.from << ' ' << c.wrap;
    }
    TabRig lone(1, 0);
    EXPECT_EQ(-1, lone.tabs.NextEnabledTab(0, true));
    EXPECT_EQ(-1, lone.tabs.PrevEnabledTab(0, true));
    TabRig none(0, 0);
    EXPECT_EQ(-1, none.tabs.NextEnabledTab(-1, true));
}

TEST(DisabledTabsTest, SheetKeysWrapAndANegativeParentBlocksThem)
{
    TabRig rig(4, 0b0001); // enabled: 1, 2, 3
    MSG tab = keyDown(VK_TAB);
    platform::gui::recordInputState(false, false, false, false);
    EXPECT_FALSE(rig.tabs.TranslatePropSheetMsg(&tab)); // Ctrl is not held

    rig.tabs.SetActiveTab(3);
    platform::gui::recordInputState(false, true, false, false);
    EXPECT_TRUE(rig.tabs.TranslatePropSheetMsg(&tab));
    EXPECT_EQ(1, rig.tabs.GetCurSel());
    platform::gui::recordInputState(true, true, false, false);
    EXPECT_TRUE(rig.tabs.TranslatePropSheetMsg(&tab));
    EXPECT_EQ(3, rig.tabs.GetCurSel());
    MSG pageUp = keyDown(VK_PRIOR);
    MSG pageDown = keyDown(VK_NEXT);
    platform::gui::recordInputState(false, true, false, false);
    EXPECT_TRUE(rig.tabs.TranslatePropSheetMsg(&pageUp));
    EXPECT_EQ(2, rig.tabs.GetCurSel());
    EXPECT_TRUE(rig.tabs.TranslatePropSheetMsg(&pageDown));
    EXPECT_EQ(3, rig.tabs.GetCurSel());
    MSG other = keyDown('A');
    EXPECT_FALSE(rig.tabs.TranslatePropSheetMsg(&other));

    rig.parent.selChangingAnswer = -1;
    rig.parent.codes.clear();
    EXPECT_TRUE(rig.tabs.TranslatePropSheetMsg(&tab));
    EXPECT_EQ(3, rig.tabs.GetCurSel());
    EXPECT_EQ((std::vector<UINT>{TCN_SELCHANGING}), rig.parent.codes);
    EXPECT_FALSE(rig.tabs.SetActiveTab(1));
    platform::gui::recordInputState(false, false, false, false);
}

// Where the pixels near a colour lie in a part of an image.
struct Spread {
    int count = 0;
    QRect box;
};

Spread spreadOf(const QImage& image, const QRect& area, QColor colour)
{
    Spread spread;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) > 30)
                continue;
            ++spread.count;
            spread.box |= QRect(x, y, 1, 1);
        }
    return spread;
}

TEST(DisabledTabsTest, DisabledTextIsGreyOverAHighlightCopyWithTheSameCentre)
{
    qtTestApp();
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Light, QColor(255, 0, 0));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0, 0, 255));
    palette.setColor(QPalette::ButtonText, QColor(0, 160, 0));
    QApplication::setPalette(palette);
    {
        TabRig rig(2, 0b01);
        rig.bar()->resize(rig.bar()->sizeHint());
        const QImage picture = rig.bar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect disabled = rig.bar()->tabRect(0);
        const QRect enabled = rig.bar()->tabRect(1);
        const Spread grey = spreadOf(picture, disabled, QColor(0, 0, 255));
        const Spread highlight = spreadOf(picture, disabled, QColor(255, 0, 0));
        ASSERT_GT(grey.count, 0);
        EXPECT_EQ(0, spreadOf(picture, disabled, QColor(0, 160, 0)).count);
        // The copies share their centre: the highlight shows at most at
        // the grey text's anti-aliased rim.
        EXPECT_TRUE(grey.box.adjusted(-1, -1, 1, 1).contains(highlight.box) || highlight.count == 0);
        EXPECT_NEAR(disabled.center().x(), grey.box.center().x(), 2);
        EXPECT_NEAR(disabled.center().y(), grey.box.center().y(), 2);
        EXPECT_GT(spreadOf(picture, enabled, QColor(0, 160, 0)).count, 0);
        EXPECT_EQ(0, spreadOf(picture, enabled, QColor(0, 0, 255)).count);
        EXPECT_EQ(0, spreadOf(picture, enabled, QColor(255, 0, 0)).count);
    }
    QApplication::setPalette(saved);
}

constexpr UINT kSheetPage = 4790;

TEST(DisabledTabsTest, PropertySheetAppliesItsMaskToItsOwnTabs)
{
    qtTestApp();
    for (UINT i = 0; i < 3; ++i) {
        DialogTemplate page;
        page.cx = 160;
        page.cy = 80;
        page.caption = L"Part " + std::to_wstring(i);
        platform::gui::registerDialogTemplate(nullptr, kSheetPage + i, page);
    }
    std::vector<std::unique_ptr<CCustomPropertyPage>> pages;
    CDisabledPropertySheet sheet(L"Patient", nullptr, 0);
    for (UINT i = 0; i < 3; ++i) {
        pages.push_back(std::make_unique<CCustomPropertyPage>(kSheetPage + i));
        sheet.AddPage(pages.back().get());
    }
    sheet.SetDisabledPages(0b001);
    int activeAtStart = -1;
    int afterCtrlTab = -1;
    int afterClick = -1;
    QTimer::singleShot(0, [&] {
        activeAtStart = sheet.GetActiveIndex();
        auto* bar = qobject_cast<QTabBar*>(sheet.GetTabControl()->widget());
        QTest::keyClick(bar, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(bar, Qt::Key_Tab, Qt::ControlModifier); // wraps past the disabled tab 0
        afterCtrlTab = sheet.GetActiveIndex();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
        afterClick = sheet.GetActiveIndex();
        sheet.EndDialog(IDCANCEL);
    });
    sheet.DoModal();
    EXPECT_EQ(1, activeAtStart);
    EXPECT_EQ(1, afterCtrlTab);
    EXPECT_EQ(1, afterClick);
}

} // namespace
