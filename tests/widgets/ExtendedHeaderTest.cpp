#include "TestData.h"
#include "platformgui/QtTestApp.h"

#include "FakeThemeColors.h"
#include "platform/DynamicModules.h"

#include "platform/gui/GuiMessagePump.h"
#include "platform/gui/SysColor.h"
#include "widgets/CXHeaderCtrl.h"
#include "widgets/WidgetsMessages.h"

#include <QCursor>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr COLORREF kHeaderTick = RGB(51, 153, 51);
constexpr UINT kHeaderId = 30;

// The list stand-in: the box clicks and the heading clicks it is told of.
class HeaderList : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> boxClicks;
    std::vector<int> headingClicks;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_XHEADERCTRL_CHECKBOX_CLICKED && message != 0) {
            boxClicks.emplace_back(wParam, lParam);
            return 0;
        }
        if (message == WM_NOTIFY) {
            const auto* notice = reinterpret_cast<const NMHEADERW*>(lParam);
            if (notice->hdr.code == HDN_ITEMCLICKW)
                headingClicks.push_back(notice->iItem);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

struct HeaderRig {
    GuiMessagePump pump;
    HeaderList list;
    CXHeaderCtrl header;

    HeaderRig()
    {
        qtTestApp();
        list.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
        header.Create(WS_CHILD | WS_VISIBLE | HDS_BUTTONS, CRect(0, 0, 300, 30), &list, kHeaderId);
        header.SetListCtrl(&list);
        heading(0, L"Organ", false, 0);
        heading(1, L"Done", true, 1);
    }
    void heading(int col, const wchar_t* text, bool withBox, int state)
    {
        std::wstring caption(text);
        HDITEMW item;
        item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT | (withBox ? HDI_IMAGE : 0);
        item.cxy = 100;
        item.pszText = caption.data();
        item.fmt = HDF_LEFT | HDF_STRING;
        item.iImage = state;
        header.InsertItem(col, &item);
    }
    COLORREF pixel(int x, int y)
    {
        header.Invalidate();
        header.widget()->grab();
        std::lock_guard lock(header.bufferMutex());
        const QRgb p = header.backBuffer().pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
    int tickPixels(int fromX, int toX)
    {
        header.Invalidate();
        header.widget()->grab();
        std::lock_guard lock(header.bufferMutex());
        const QImage& shot = header.backBuffer();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = fromX; x < toX; ++x) {
                const QRgb p = shot.pixel(x, y);
                n += RGB(qRed(p), qGreen(p), qBlue(p)) == kHeaderTick;
            }
        return n;
    }
    // The middle of column col's box.
    QPoint boxCentre(int col)
    {
        tickPixels(0, 1); // lays the boxes out
        CRect heading;
        header.GetItemRect(col, &heading);
        const int size = CXCheckbox::BoxSize();
        return QPoint(heading.left + 3 + 3 + size / 2, heading.Height() / 2);
    }
};

TEST(ExtendedHeader, AHeadingBoxShowsItsStateAndAClickTogglesItAndTellsTheList)
{
    HeaderRig rig;
    EXPECT_EQ(rig.header.GetCheck(0), 2) << "a heading inserted without an image has no box";
    EXPECT_EQ(rig.header.GetCheck(1), 1);
    EXPECT_EQ(rig.tickPixels(0, 100), 0);
    EXPECT_GT(rig.tickPixels(100, 200), 0) << "the checked box of the second heading";

    QTest::mouseClick(rig.header.widget(), Qt::LeftButton, {}, rig.boxCentre(1));
    EXPECT_EQ(rig.header.GetCheck(1), 0);
    ASSERT_EQ(rig.list.boxClicks.size(), 1u);
    EXPECT_EQ(rig.list.boxClicks[0], (std::pair<WPARAM, LPARAM>{static_cast<WPARAM>(-1), 1}));
    EXPECT_EQ(rig.tickPixels(100, 200), 0);
    HDITEMW item;
    item.mask = HDI_IMAGE;
    rig.header.GetItem(1, &item);
    EXPECT_EQ(item.iImage, 0) << "the heading's image follows the box";

    QTest::mouseClick(rig.header.widget(), Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(rig.list.boxClicks.size(), 1u) << "a click beside the box leaves it";
    EXPECT_EQ(rig.list.headingClicks, (std::vector<int>{1, 0}));
}

TEST(ExtendedHeader, ItsHeightFollowsLinesLineHeightAndSpacing)
{
    HeaderRig rig;
    struct Case {
        int lines;
        int perLine;
        int height;
        int rowsFrom;
    };
    // The defaults: 3 pixels lower than the caption, rows from the caption's
    // height; two lines of a 22-pixel caption; a hidden header.
    for (const Case& c : {Case{1, 22, 19, 22}, Case{2, 22, 35, 38}, Case{1, 2, -1, 2}}) {
        rig.header.SetHeightInLines(c.lines);
        rig.header.SetHeightPerLine(c.perLine);
        RECT area{0, 0, 300, 200};
        WINDOWPOS place;
        HDLAYOUT layout{&area, &place};
        rig.header.SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
        EXPECT_EQ(place.cy, c.height) << c.lines << " x " << c.perLine;
        EXPECT_EQ(area.top, c.rowsFrom) << c.lines << " x " << c.perLine;
        EXPECT_EQ(area.right, 300);
    }
    rig.header.ModifyProperty(3, 1);
    RECT area{0, 0, 300, 200};
    WINDOWPOS place;
    HDLAYOUT layout{&area, &place};
    rig.header.SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    EXPECT_EQ(area.right, 302) << "a border widens the list's area";
    EXPECT_EQ(rig.header.ModifyProperty(5, 1), 0);
}

TEST(ExtendedHeader, AColumnThatTakesNoInputStartsNoClick)
{
    HeaderRig rig;
    EXPECT_EQ(rig.header.SetAllowUserInput(1, 0), 1);
    QTest::mouseClick(rig.header.widget(), Qt::LeftButton, {}, rig.boxCentre(1));
    EXPECT_EQ(rig.header.GetCheck(1), 1) << "the box stays";
    EXPECT_TRUE(rig.list.boxClicks.empty());
    EXPECT_TRUE(rig.list.headingClicks.empty());
    rig.header.SetAllowUserInput(-1, 0);
    QTest::mouseClick(rig.header.widget(), Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_TRUE(rig.list.headingClicks.empty()) << "nor any column while the header takes none";
    rig.header.SetAllowUserInput(-1, 1);
    QTest::mouseClick(rig.header.widget(), Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_EQ(rig.list.headingClicks, (std::vector<int>{0}));
    EXPECT_EQ(rig.header.GetAllowUserInput(40), 0) << "out of range";
}

TEST(ExtendedHeader, DeletingAColumnMovesTheLaterColumnsSettingsDown)
{
    HeaderRig rig;
    EXPECT_EQ(rig.header.SetItemColor(1, RGB(200, 0, 0)), 1);
    EXPECT_EQ(rig.header.GetItemColor(0), static_cast<COLORREF>(-1)) << "takes the header's";
    EXPECT_EQ(rig.header.DeleteItem(0), 1);
    EXPECT_EQ(rig.header.GetItemCount(), 1);
    EXPECT_EQ(rig.header.GetItemColor(0), RGB(200, 0, 0));
    EXPECT_EQ(rig.header.GetCheck(0), 1);
    EXPECT_GT(rig.tickPixels(0, 100), 0) << "the box is drawn in its new column";

    EXPECT_EQ(rig.header.DeleteColumn(3), 0);
    EXPECT_EQ(rig.header.GetCheck(5), 2);
    EXPECT_EQ(rig.header.GetItemColor(50), CXHeaderCtrl::kNoColor);
    EXPECT_EQ(rig.header.SetItemColor(-2, 0), 0);
    EXPECT_EQ(rig.header.SetItemColor(-1, RGB(0, 0, 200)), 1);
    EXPECT_EQ(rig.header.GetTextColor(), RGB(0, 0, 200));
}

TEST(ExtendedHeader, HeadingsAreFlatWithoutTheThemeModuleAndThemedWithIt)
{
    {
        HeaderRig flat;
        flat.header.SetBkColor(RGB(10, 200, 10));
        EXPECT_EQ(flat.pixel(50, 28), RGB(10, 200, 10)) << "the background colour to the bottom";
    }
    platform::modules::setModuleFile(L"UxTheme.dll", KVZ_FAKE_THEME_PATH);
    HeaderRig themed;
    platform::modules::setModuleFile(L"UxTheme.dll", "");
    themed.header.SetBkColor(RGB(10, 200, 10));
    // Away from the headings: none is hot.
    QCursor::setPos(themed.header.widget()->mapToGlobal(QPoint(50, 300)));
    EXPECT_EQ(themed.pixel(50, 28), fakeThemePartColor(1, 1)) << "the theme's heading, its bottom three pixels free";
    EXPECT_EQ(themed.pixel(50, 20), RGB(10, 200, 10)) << "the text area above them";
    QCursor::setPos(themed.header.widget()->mapToGlobal(QPoint(150, 10)));
    EXPECT_EQ(themed.pixel(150, 28), fakeThemePartColor(1, 2)) << "the heading under the pointer is hot";
    EXPECT_EQ(themed.pixel(50, 28), fakeThemePartColor(1, 1));
}

} // namespace
