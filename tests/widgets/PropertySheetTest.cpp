#include "platformgui/QtTestApp.h"

#include "commonui/LocalizedText.h"
#include "platform/ResourceStrings.h"
#include "platform/gui/GuiMessagePump.h"
#include "widgets/CCustomPropertyPage.h"
#include "widgets/CCustomPropertySheet.h"

#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr UINT kFirstPage = 4730;

void registerPageTemplates()
{
    for (UINT i = 0; i < 3; ++i) {
        DialogTemplate page;
        page.cx = 180;
        page.cy = 90 + 10 * static_cast<int>(i);
        page.caption = L"Page " + std::to_wstring(i + 1);
        page.items = {{L"Static", L"value", 1400, 5, 5, 80, 12, WS_VISIBLE}};
        platform::gui::registerDialogTemplate(nullptr, kFirstPage + i, page);
    }
}

class TestSheet : public CCustomPropertySheet {
public:
    TestSheet() : CCustomPropertySheet(L"Styles", nullptr, 0) {}
    explicit TestSheet(UINT captionId) : CCustomPropertySheet(captionId, nullptr, 0) {}
    std::function<void(TestSheet&)> whileOpen;
    using CCustomPropertySheet::SetWizardMode;

    BOOL OnInitDialog() override
    {
        const BOOL result = CCustomPropertySheet::OnInitDialog();
        if (whileOpen)
            QTimer::singleShot(0, widget(), [this] { whileOpen(*this); });
        return result;
    }
};

struct SheetRig {
    std::vector<std::unique_ptr<CCustomPropertyPage>> pages;
    TestSheet sheet;
    SheetRig()
    {
        for (UINT i = 0; i < 3; ++i) {
            pages.push_back(std::make_unique<CCustomPropertyPage>(kFirstPage + i));
            sheet.AddPage(pages.back().get());
        }
    }
};

QRect placeOf(const CRect& rect)
{
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

void clickButton(CWnd& sheet, UINT id)
{
    qobject_cast<QPushButton*>(sheet.GetDlgItem(static_cast<int>(id))->widget())->click();
}

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        registerPageTemplates();
        m_pump = std::make_unique<GuiMessagePump>();
    }

    // The sheet posts itself the page placement.
    std::unique_ptr<GuiMessagePump> m_pump;
};

TEST_F(PropertySheetTest, ColourReachesOnlyPagesAddedAfterIt)
{
    CCustomPropertyPage first(kFirstPage);
    CCustomPropertyPage second(kFirstPage + 1);
    CCustomPropertyPage third(kFirstPage + 2);
    CCustomPropertySheet sheet;
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    sheet.SetCascadeBkColor(RGB(10, 20, 30));
    sheet.AddPage(&third);
    EXPECT_EQ(0, first.m_useBkColor);
    EXPECT_EQ(0, second.m_useBkColor);
    EXPECT_EQ(1, third.m_useBkColor);
    EXPECT_EQ(RGB(10, 20, 30), third.m_bkColor);
}

TEST_F(PropertySheetTest, ResizingPagesWithoutPagesIsAnError)
{
    CCustomPropertySheet sheet;
    sheet.SetResizePages(true);
    EXPECT_THROW(sheet.DoModal(), std::invalid_argument);
}

TEST_F(PropertySheetTest, NoCloseBoxTranslatedTabsAndEscapeCancels)
{
    SheetRig rig;
    bool closeBox = true;
    std::wstring firstTab;
    rig.sheet.whileOpen = [&](TestSheet& s) {
        closeBox = s.widget()->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        firstTab = s.GetTabControl()->GetItemText(0);
        s.widget()->close();
        QTest::keyClick(s.widget(), Qt::Key_Escape);
    };
    EXPECT_EQ(IDCANCEL, rig.sheet.DoModal());
    EXPECT_FALSE(closeBox);
    EXPECT_EQ(TranslateStr(L"Page 1").str(), firstTab);
}

TEST_F(PropertySheetTest, CaptionFromTheStringTable)
{
    platform::resources::registerString(platform::resources::mainModule(), 4791, L"Button styles");
    CCustomPropertyPage page(kFirstPage);
    TestSheet sheet(4791u);
    sheet.AddPage(&page);
    std::wstring caption;
    sheet.whileOpen = [&](TestSheet& s) {
        caption = s.GetWindowText();
        QTest::keyClick(s.widget(), Qt::Key_Escape);
    };
    EXPECT_EQ(IDCANCEL, sheet.DoModal());
    EXPECT_EQ(L"Button styles", caption);
}

TEST_F(PropertySheetTest, WizardHidesTabsAndPlacesPagesAboveNext)
{
    SheetRig rig;
    rig.sheet.SetWizardMode();
    rig.sheet.SetResizePages(true);
    bool tabsHidden = false;
    QRect expected;
    std::vector<QRect> places;
    rig.sheet.whileOpen = [&](TestSheet& s) {
        tabsHidden = !s.GetTabControl()->IsWindowVisible();
        CRect client;
        s.GetClientRect(&client);
        const QRect next = s.GetDlgItem(static_cast<int>(ID_WIZNEXT))->widget()->geometry();
        expected = QRect(0, 0, client.Width(), next.top() - 2);
        places.push_back(s.GetActivePage()->widget()->geometry());
        clickButton(s, ID_WIZNEXT);
        QCoreApplication::processEvents();
        places.push_back(s.GetActivePage()->widget()->geometry());
        EXPECT_EQ(1, s.GetActiveIndex());
        clickButton(s, ID_WIZFINISH);
    };
    EXPECT_EQ(static_cast<int>(ID_WIZFINISH), rig.sheet.DoModal());
    EXPECT_TRUE(tabsHidden);
    EXPECT_EQ(expected, placeOf(rig.sheet.m_pageRect));
    ASSERT_EQ(2u, places.size());
    EXPECT_EQ(expected, places[0]);
    EXPECT_EQ(expected, places[1]);
}

TEST_F(PropertySheetTest, ApplyAndTabChangeReplaceTheActivePage)
{
    SheetRig rig;
    rig.sheet.SetResizePages(true);
    QRect pageRect;
    QRect afterApply;
    QRect afterTab;
    rig.sheet.whileOpen = [&](TestSheet& s) {
        pageRect = placeOf(s.m_pageRect);
        s.GetActivePage()->MoveWindow(0, 0, 20, 20, false);
        clickButton(s, ID_APPLY_NOW);
        QCoreApplication::processEvents();
        afterApply = s.GetActivePage()->widget()->geometry();
        auto* bar = qobject_cast<QTabBar*>(s.GetTabControl()->widget());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(2, s.GetActiveIndex());
        afterTab = s.GetActivePage()->widget()->geometry();
        clickButton(s, IDOK);
    };
    EXPECT_EQ(IDOK, rig.sheet.DoModal());
    EXPECT_FALSE(pageRect.isEmpty());
    EXPECT_EQ(pageRect, afterApply);
    EXPECT_EQ(pageRect, afterTab);
}

} // namespace
